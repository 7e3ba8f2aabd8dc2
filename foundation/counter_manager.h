#pragma once
// CBaseCounterManager: a table of owned, reference-counted resources whose
// indices never move; a freed slot is reused by the next addition.
#include <cstdint>
#include "foundation/str.h"

template <typename T>
class CBaseCounterManager {
public:
    explicit CBaseCounterManager(int32_t capacity = 200) : m_capacity(capacity > 0 ? capacity : 0)
    {
        m_items = new T*[m_capacity]();
    }
    CBaseCounterManager(const CBaseCounterManager&) = delete;
    CBaseCounterManager& operator=(const CBaseCounterManager&) = delete;
    ~CBaseCounterManager() { destroyAll(); }

    // Stores the object in the first free slot (or a new one); returns its index.
    int32_t add(T* obj)
    {
        for (int32_t i = 0; i < m_count; ++i)
            if (!m_items[i]) {
                m_items[i] = obj;
                return i;
            }
        if (m_count == m_capacity) {
            int32_t cap = m_capacity + m_capacity / 2;
            if (cap < 4)
                cap = 4;
            T** items = new T*[cap]();
            for (int32_t i = 0; i < m_count; ++i)
                items[i] = m_items[i];
            delete[] m_items;
            m_items = items;
            m_capacity = cap;
        }
        m_items[m_count] = obj;
        return m_count++;
    }

    // Empties the slot holding obj (the object is not destroyed); returns it or null.
    T* remove(T* obj)
    {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_items[i] == obj) {
                m_items[i] = nullptr;
                return obj;
            }
        return nullptr;
    }

    // First live object whose name() equals name, ignoring ASCII case.
    T* findByName(const char* name) const
    {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_items[i] && strCmpNoCase(m_items[i]->name(), name) == 0)
                return m_items[i];
        return nullptr;
    }

    void destroyAll()
    {
        for (int32_t i = 0; i < m_count; ++i)
            delete m_items[i];
        delete[] m_items;
        m_items = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    T* at(int32_t i) const { return (i >= 0 && i < m_count) ? m_items[i] : nullptr; }
    int32_t indexOf(const T* obj) const
    {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_items[i] == obj)
                return i;
        return -1;
    }

private:
    T** m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
