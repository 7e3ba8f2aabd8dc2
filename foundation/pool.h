#pragma once
// CPool: objects created sixteen at a time and recycled, never reset, while
// the pool lives. The free list is a stack: the last freed is handed out first.
#include "foundation/arr.h"

template <typename T>
class CPool {
public:
    CPool() = default;
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;
    ~CPool() { destroyAll(); }

    // Takes an object from the free list (creating a batch when it is empty)
    // and moves it to the active list. Its fields are as it was released.
    T* acquire()
    {
        while (m_free.count() == 0)
            for (uint16_t i = 0; i < m_batch; ++i)
                m_free.add(new T());
        T* obj = m_free.at(m_free.count() - 1);
        m_free.remove(m_free.count() - 1, 1);
        m_active.add(obj);
        return obj;
    }

    // Gives an active object back; null or unknown objects are ignored.
    void release(T* obj)
    {
        if (!obj)
            return;
        uint16_t i = m_active.find(obj);
        if (i == kNoIndex)
            return;
        m_active.remove(i, 1);
        m_free.add(obj);
    }

    // Destroys every object on both lists and releases their storage.
    void destroyAll()
    {
        for (T* obj : m_active)
            delete obj;
        for (T* obj : m_free)
            delete obj;
        m_active.release();
        m_free.release();
    }

    CArr<T*>& active() { return m_active; }
    const CArr<T*>& active() const { return m_active; }
    CArr<T*>& freeList() { return m_free; }
    uint16_t batch() const { return m_batch; }

private:
    CArr<T*> m_free;
    CArr<T*> m_active;
    uint16_t m_batch = 16;
};
