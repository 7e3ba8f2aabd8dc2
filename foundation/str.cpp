/*
 * Owns one heap buffer per string and routes construction, assignment and appending through
 * append(const char*), which asks reserve for room and then copies. Assigning first wipes the
 * buffer with clearText, so capacity is kept and a failed growth leaves an empty string, while a
 * failed append leaves the text as it was. Length stays below capacity, which leaves room for the
 * closing zero; queries rely on that length and treat missing storage as a separate case. Two free
 * functions copy and compare plain C texts.
 */
#include "foundation/str.h"

#include <cstdio>
#include <cstring>

namespace {

// The largest capacity the 16-bit field holds that is a multiple of the step.
constexpr uint32_t kMaxCapacity = 0xFFFF;

char foldUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

}  // namespace

CStr::CStr()
{
    reserve(2);
}

CStr::CStr(const char* text)
{
    append(text);
}

// Copying an empty string yields one without storage, even if the source had a buffer, because
// append asks for no room when there is nothing to add.
CStr::CStr(const CStr& other)
{
    append(other.m_text);
}

CStr::~CStr()
{
    delete[] m_text;
}

// Zeroes the storage for reuse; assign never shrinks a string.
void CStr::clearText()
{
    if (m_text)
        std::memset(m_text, 0, m_capacity);
    m_length = 0;
}

CStr& CStr::assign(const char* text)
{
    // A text taken from our own storage would be wiped by the clear.
    if (text && m_text && text >= m_text && text < m_text + m_capacity) {
        CStr copy(text);
        clearText();
        return append(copy.m_text);
    }
    clearText();
    return append(text);
}

CStr& CStr::assign(char c)
{
    clearText();
    return append(c);
}

CStr& CStr::assign(int value)
{
    clearText();
    return append(value);
}

CStr& CStr::assign(const CStr& other)
{
    if (&other == this)
        return *this;
    return assign(other.m_text);
}

CStr& CStr::append(const char* text)
{
    if (!text)
        return *this;
    // Growing releases the old storage, so a text inside it is copied first.
    if (m_text && text >= m_text && text < m_text + m_capacity) {
        CStr copy(text);
        return append(copy.m_text);
    }
    // A length equal to the capacity must also grow, since the zero needs a byte: 60 + 4
    // characters in 64 bytes grow to 128. An oversized text is clamped to a need that reserve
    // refuses, so the 32-bit sum cannot wrap.
    size_t k = std::strlen(text);
    uint32_t need = uint32_t(m_length) + uint32_t(k > kMaxCapacity ? kMaxCapacity + 1 : k);
    if (need >= m_capacity && !reserve(need))
        return *this;
    std::memcpy(m_text + m_length, text, k);
    m_length = uint16_t(need);
    m_text[m_length] = 0;
    return *this;
}

CStr& CStr::append(char c)
{
    uint32_t need = uint32_t(m_length) + 2;
    if (need >= m_capacity && !reserve(need))
        return *this;
    m_text[m_length++] = c;
    m_text[m_length] = 0;
    return *this;
}

CStr& CStr::append(int value)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, "%d", value);
    return append(digits);
}

CStr& CStr::append(const CStr& other)
{
    return append(other.m_text);
}

// Searches [start, end); an end of 0 or past the text means the whole length.
int16_t CStr::find(char c, uint16_t start, uint16_t end) const
{
    if (!m_text || m_length == 0 || start > m_length || (end != 0 && end < start))
        return -1;
    uint16_t limit = (end != 0 && end <= m_length) ? end : m_length;
    for (uint16_t i = start; i < limit; ++i)
        if (m_text[i] == c)
            return int16_t(i);
    return -1;
}

// Null matches only a string without storage, and such a string does not equal "".
bool CStr::equals(const char* text) const
{
    if (!text)
        return !m_text;
    if (!m_text)
        return false;
    return std::strlen(text) == m_length && std::memcmp(m_text, text, m_length) == 0;
}

// Both lengths must match even when n limits the characters compared; n = 0 compares them all.
bool CStr::compare(const char* text, uint16_t n, bool caseSensitive) const
{
    if (!text)
        return !m_text;
    if (!m_text)
        return false;
    if (std::strlen(text) != m_length)
        return false;
    uint16_t count = (n == 0 || n > m_length) ? m_length : n;
    for (uint16_t i = 0; i < count; ++i) {
        char a = m_text[i], b = text[i];
        if (caseSensitive ? a != b : foldUpper(a) != foldUpper(b))
            return false;
    }
    return true;
}

bool CStr::isDigits() const
{
    for (uint16_t i = 0; i < m_length; ++i)
        if (m_text[i] < '0' || m_text[i] > '9')
            return false;
    return true;
}

// Signs are not digits, so "-5" gives 0, as does an empty text, which isDigits alone would accept.
int CStr::toInt() const
{
    if (!m_text || m_length == 0 || !isDigits())
        return 0;
    // Accumulated unsigned so that an overlong number wraps instead of overflowing.
    uint32_t value = 0;
    for (uint16_t i = 0; i < m_length; ++i)
        value = value * 10u + uint32_t(m_text[i] - '0');
    return int(value);
}

CStr CStr::substr(uint16_t pos, uint16_t n) const
{
    CStr out(nullptr);
    if (!m_text || pos > m_length || n == 0)
        return out;
    // From 5 characters, pos 3 and n 9 take the last 2.
    uint16_t take = uint16_t(m_length - pos) < n ? uint16_t(m_length - pos) : n;
    if (take == 0)
        return out;
    if (!out.reserve(take))
        return out;
    std::memcpy(out.m_text, m_text + pos, take);
    out.m_length = take;
    return out;
}

bool CStr::reserve(uint32_t n)
{
    if (n == 0)
        return false;
    // 63 gives 64, but 64 gives 128; the largest capacity reached is 65472.
    uint32_t cap = n + m_step - (n % m_step);
    if (cap > kMaxCapacity)
        return false;
    // Never shrinks: the text already held must stay whole.
    if (cap <= m_capacity)
        return true;
    // The zeroed block supplies the terminator, as only m_length bytes are copied over.
    char* text = new char[cap]();
    if (m_text)
        std::memcpy(text, m_text, m_length);
    delete[] m_text;
    m_text = text;
    m_capacity = uint16_t(cap);
    return true;
}

const char* strCopyN(char* dest, const char* src, int size)
{
    if (!dest || !src || size <= 0)
        return src;
    int i = 0;
    for (; i < size - 1 && src[i]; ++i)
        dest[i] = src[i];
    dest[i] = 0;
    return src + i;
}

int strCmpNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return 1;
    for (;; ++a, ++b) {
        if (!*a || !*b) {
            // A text that ends first is the smaller one.
            if (!*a && !*b)
                return 0;
            return *a ? 1 : -1;
        }
        // Signed comparison puts bytes from 0x80 up before ASCII.
        signed char ca = static_cast<signed char>(foldUpper(*a));
        signed char cb = static_cast<signed char>(foldUpper(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}
