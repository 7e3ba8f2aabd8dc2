#pragma once
// CArr: the growable array of the whole program. 16-bit count and capacity,
// capacity rounded up to the next multiple of the growth step strictly above
// the size asked for. Index 0xFFFF means "no index".
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

constexpr uint16_t kNoIndex = 0xFFFF;

template <typename T>
class CArr {
public:
    explicit CArr(uint8_t step = 16) : m_step(step ? step : 16) {}
    CArr(const CArr& o) : m_step(o.m_step) { copyFrom(o); }
    CArr& operator=(const CArr& o)
    {
        if (this != &o) {
            release();
            copyFrom(o);
        }
        return *this;
    }
    ~CArr() { release(); }

    // Appends; returns the new item's index, or kNoIndex when the 16-bit
    // count is full (nothing changes then).
    uint16_t add(const T& item)
    {
        if (m_count == 0xFFFF)
            return kNoIndex;
        if (m_count == m_capacity) {
            // The item may live in the storage that growing releases.
            T copy = item;
            if (!grow())
                return kNoIndex;
            m_items[m_count] = std::move(copy);
            return m_count++;
        }
        m_items[m_count] = item;
        return m_count++;
    }

    // Inserts at pos (appends when pos > count); returns the index used.
    uint16_t insert(uint16_t pos, const T& item)
    {
        if (pos > m_count)
            return add(item);
        if (m_count == 0xFFFF)
            return kNoIndex;
        // Held aside: the item may be one of ours, moved or released below.
        T copy = item;
        if (m_count == m_capacity && !grow())
            return kNoIndex;
        for (uint16_t i = m_count; i > pos; --i)
            m_items[i] = std::move(m_items[i - 1]);
        m_items[pos] = std::move(copy);
        ++m_count;
        return pos;
    }

    // Adds unless an equal item is present (then kNoIndex).
    uint16_t addUnique(const T& item)
    {
        if (find(item) != kNoIndex)
            return kNoIndex;
        return add(item);
    }

    // addUnique of every item of other in order; returns how many were added.
    uint16_t addAll(const CArr& other)
    {
        uint16_t added = 0;
        for (uint16_t i = 0; i < other.m_count; ++i)
            if (addUnique(other.m_items[i]) != kNoIndex)
                ++added;
        return added;
    }

    uint16_t find(const T& item) const
    {
        for (uint16_t i = 0; i < m_count; ++i)
            if (m_items[i] == item)
                return i;
        return kNoIndex;
    }

    // Removes n items from start; later items keep their order.
    void remove(uint16_t start, uint16_t n = 1)
    {
        if (start > m_count)
            return;
        if (n > m_count - start)
            n = m_count - start;
        for (uint16_t i = start; i + n < m_count; ++i)
            m_items[i] = std::move(m_items[i + n]);
        m_count -= n;
    }

    // Rebuilds the storage for n items (rounded up to the step unless exact).
    void resize(uint16_t n, bool keep, bool zero, bool exact)
    {
        if (n == m_count) {
            if (!keep && zero)
                m_count = 0;
            return;
        }
        uint32_t cap = exact ? n : roundUp(n);
        if (cap > 0xFFFF)
            cap = 0xFFFF;
        T* items = cap ? new T[cap]() : nullptr;
        if (zero && cap && std::is_trivially_copyable_v<T>)
            std::memset(static_cast<void*>(items), 0, sizeof(T) * cap);
        uint16_t kept = 0;
        if (keep) {
            kept = m_count < n ? m_count : n;
            for (uint16_t i = 0; i < kept; ++i)
                items[i] = std::move(m_items[i]);
        }
        delete[] m_items;
        m_items = items;
        m_capacity = static_cast<uint16_t>(cap);
        m_count = kept;
    }

    void clear() { m_count = 0; }
    uint16_t count() const { return m_count; }
    uint16_t capacity() const { return m_capacity; }
    T& at(uint16_t i) { return m_items[i]; }
    const T& at(uint16_t i) const { return m_items[i]; }
    T& operator[](uint16_t i) { return m_items[i]; }
    const T& operator[](uint16_t i) const { return m_items[i]; }
    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

    // Releases the storage; the array becomes {null, 0, 0, step}.
    void release()
    {
        delete[] m_items;
        m_items = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

private:
    uint32_t roundUp(uint32_t n) const { return n + m_step - (n % m_step); }

    bool grow()
    {
        uint32_t cap = roundUp(uint32_t(m_count) + 1);
        if (cap > 0xFFFF)
            cap = 0xFFFF;
        if (cap <= m_capacity)
            return false;
        T* items = new T[cap]();
        for (uint16_t i = 0; i < m_count; ++i)
            items[i] = std::move(m_items[i]);
        delete[] m_items;
        m_items = items;
        m_capacity = static_cast<uint16_t>(cap);
        return true;
    }

    void copyFrom(const CArr& o)
    {
        m_items = o.m_capacity ? new T[o.m_capacity]() : nullptr;
        for (uint16_t i = 0; i < o.m_count; ++i)
            m_items[i] = o.m_items[i];
        m_count = o.m_count;
        m_capacity = o.m_capacity;
    }

    T* m_items = nullptr;
    uint16_t m_count = 0;
    uint16_t m_capacity = 0;
    uint8_t m_step;
};
