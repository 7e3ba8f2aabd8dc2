#pragma once
// CStr: 8-bit text with 16-bit length and capacity, grown in steps of 64.
// A string built from a null or empty text has no storage (text() is null)
// until it receives text; the default constructor always allocates.
#include <cstdint>

class CStr {
public:
    CStr();
    CStr(const char* text);
    CStr(const CStr& other);
    CStr& operator=(const CStr& other) { return assign(other); }
    CStr& operator=(const char* text) { return assign(text); }
    ~CStr();

    CStr& assign(const char* text);
    CStr& assign(char c);
    CStr& assign(int value);
    CStr& assign(const CStr& other);
    CStr& append(const char* text);
    CStr& append(char c);
    CStr& append(int value);
    CStr& append(const CStr& other);

    const char* text() const { return m_text; }
    // The text, or "" when there is no storage: for callers that print it.
    const char* c_str() const { return m_text ? m_text : ""; }
    uint16_t length() const { return m_length; }
    uint16_t capacity() const { return m_capacity; }

    int16_t find(char c, uint16_t start = 0, uint16_t end = 0) const;
    bool equals(const char* text) const;
    bool compare(const char* text, uint16_t n, bool caseSensitive) const;
    bool isDigits() const;
    int toInt() const;
    CStr substr(uint16_t pos, uint16_t n) const;

    // Grows the storage to the multiple of 64 strictly above n; false for n = 0
    // or past the 16-bit limit.
    bool reserve(uint32_t n);

private:
    void clearText();

    uint16_t m_length = 0;
    uint16_t m_capacity = 0;
    uint16_t m_step = 64;
    char* m_text = nullptr;
};

// Copies at most size - 1 characters and always terminates; returns the
// position in src after the last character copied. Null pointers: nothing.
const char* strCopyN(char* dest, const char* src, int size);

// ASCII case-blind comparison: 0 equal, -1 / 1 by the first difference
// (bytes taken as signed); 1 when either text is null.
int strCmpNoCase(const char* a, const char* b);
