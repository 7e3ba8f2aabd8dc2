/*
 * Pins down the exact behaviour of CStr, a string with 16-bit length and capacity whose buffer
 * grows in steps of 64 bytes, and of the free functions strCopyN and strCmpNoCase. Much of it
 * concerns edges: when the buffer grows, how a string without storage differs from an empty one,
 * and what happens at the largest capacity, 65472. Capacities are compared as exact numbers, so a
 * change of the growth rule shows up here even if the texts stay right.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/str.h"

namespace {

// 63 characters and the terminator fill 64 bytes exactly; the 64th character forces the next step,
// 128.
TEST(CStrTest, DefaultHasStorageAndGrowsPastSixtyThree)
{
    CStr s;
    EXPECT_EQ(s.capacity(), 64);
    EXPECT_EQ(s.length(), 0);
    ASSERT_NE(s.text(), nullptr);
    EXPECT_STREQ(s.text(), "");
    s.append(std::string(63, 'a').c_str());
    EXPECT_EQ(s.capacity(), 64);
    s.append("b");
    EXPECT_EQ(s.capacity(), 128);
    EXPECT_EQ(s.length(), 64);
    EXPECT_EQ(std::string(s.text()), std::string(63, 'a') + "b");
}

TEST(CStrTest, CharAppendsReallocateTwoBytesEarly)
{
    CStr s;
    std::string grownAt;
    uint16_t cap = s.capacity();
    for (int i = 0; i < 200; ++i) {
        s.append('x');
        if (s.capacity() != cap) {
            // length() - 1 is the length before the append. At 62 the buffer already grows,
            // although the 63rd character and its terminator would still fit in 64 bytes.
            grownAt += std::to_string(s.length() - 1) + " ";
            cap = s.capacity();
        }
    }
    EXPECT_EQ(grownAt, "62 126 190 ");
    EXPECT_EQ(s.length(), 200);
    EXPECT_EQ(std::string(s.text()), std::string(200, 'x'));
}

// Without storage, text() is null and c_str() still gives "". Such a string equals null but not
// "", while a default-constructed one has a buffer and answers the other way round.
TEST(CStrTest, EmptyTextMeansNoStorage)
{
    CStr empty("");
    CStr null(nullptr);
    for (CStr* s : {&empty, &null}) {
        EXPECT_EQ(s->text(), nullptr);
        EXPECT_EQ(s->capacity(), 0);
        EXPECT_FALSE(s->equals(""));
        EXPECT_TRUE(s->equals(nullptr));
        EXPECT_STREQ(s->c_str(), "");
        EXPECT_EQ(s->substr(0, 5).text(), nullptr);
        s->append("");
        EXPECT_EQ(s->text(), nullptr);
    }
    CStr copy(empty);
    EXPECT_EQ(copy.text(), nullptr);
    CStr with;
    EXPECT_TRUE(with.equals(""));
    EXPECT_FALSE(with.equals(nullptr));
}

TEST(CStrTest, AssignReusesStorageAndChains)
{
    CStr s(std::string(100, 'q').c_str());
    EXPECT_EQ(s.capacity(), 128);
    // The argument type selects the overload: 'c' is added as a character, 12 as decimal digits.
    s.assign("ab").append('c').append(12).append(CStr("-x"));
    EXPECT_STREQ(s.text(), "abc12-x");
    EXPECT_EQ(s.length(), 7);
    EXPECT_EQ(s.capacity(), 128);
    // The old tail must be zeroed, not left behind the terminator.
    EXPECT_EQ(s.text()[8], 0);
    EXPECT_EQ(s.text()[99], 0);
    s.assign(-42);
    EXPECT_STREQ(s.text(), "-42");
    s.assign('z');
    EXPECT_STREQ(s.text(), "z");
    s.assign(s);
    EXPECT_STREQ(s.text(), "z");
    CStr t;
    t = s;
    EXPECT_STREQ(t.text(), "z");
    EXPECT_NE(t.text(), s.text());
    t = "other";
    EXPECT_STREQ(t.text(), "other");
}

TEST(CStrTest, TextFromItsOwnStorageSurvives)
{
    CStr s("abcdef");
    // Source and destination overlap here, so clearing the buffer before copying would lose the
    // text.
    s.assign(s.text() + 2);
    EXPECT_STREQ(s.text(), "cdef");
    CStr grow(std::string(60, 'g').c_str());
    // 120 characters do not fit in 64 bytes, so the buffer is replaced while the argument still
    // points into the old one, which must live until the copy is done.
    grow.append(grow.text());
    EXPECT_EQ(std::string(grow.text()), std::string(120, 'g'));
}

TEST(CStrTest, FindRanges)
{
    struct Case {
        const char* text;
        char c;
        // The end is exclusive, and 0 stands for the end of the text.
        uint16_t start, end;
        int16_t want;
    } cases[] = {
        {"abc", 'a', 5, 0, -1},   // start past the length
        {"abca", 'a', 1, 2, -1},  // end 2 looks at index 1 only
        {"abca", 'b', 1, 2, 1},
        {"abca", 'a', 1, 0, 3},
        {"abca", 'a', 2, 1, -1},  // end before start
        {"abca", 'a', 0, 99, 0},  // end past the length means the whole text
        {"abc", 'c', 3, 0, -1},
        {"abc", 'z', 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStr(c.text).find(c.c, c.start, c.end), c.want) << c.text << " " << c.start << " " << c.end;
    EXPECT_EQ(CStr("").find('a'), -1);
    // The terminator is not part of the searched text.
    EXPECT_EQ(CStr().find('\0'), -1);
}

TEST(CStrTest, EqualsAndCompare)
{
    CStr abc("abc");
    EXPECT_TRUE(abc.equals("abc"));
    EXPECT_FALSE(abc.equals("ABC"));
    EXPECT_FALSE(abc.equals("abcd"));
    EXPECT_FALSE(abc.equals("ab"));
    EXPECT_FALSE(abc.equals(nullptr));
    // The second argument limits how many characters are compared, 0 meaning the whole text; the
    // third asks for case to matter.
    EXPECT_TRUE(abc.compare("ABC", 0, false));
    EXPECT_FALSE(abc.compare("ABCD", 0, false));
    EXPECT_FALSE(abc.compare("ABC", 0, true));
    EXPECT_TRUE(abc.compare("abX", 2, true));
    EXPECT_FALSE(abc.compare("aXc", 2, true));
    EXPECT_TRUE(abc.compare("ABC", 100, false));
    EXPECT_TRUE(CStr("").compare(nullptr, 0, true));
    EXPECT_FALSE(CStr("").compare("", 0, true));
}

// toInt gives 0 for a text that isDigits rejects, so "12a" is 0 and not 12. An empty text counts
// as digits and is also 0.
TEST(CStrTest, DigitsAndNumbers)
{
    struct Case {
        const char* text;
        bool digits;
        int value;
    } cases[] = {
        {"0042", true, 42}, {"-5", false, 0}, {"12a", false, 0}, {" 7", false, 0},
        {"", true, 0},      {"7", true, 7},   {"+3", false, 0},  {"2147483647", true, 2147483647},
    };
    for (const Case& c : cases) {
        CStr s(c.text);
        EXPECT_EQ(s.isDigits(), c.digits) << c.text;
        EXPECT_EQ(s.toInt(), c.value) << c.text;
    }
}

TEST(CStrTest, Substrings)
{
    CStr s("abcd");
    // A start at or past the length, or a count of 0, gives a string without storage; a count that
    // is too long is clipped to what remains.
    EXPECT_EQ(s.substr(4, 3).text(), nullptr);
    EXPECT_EQ(s.substr(5, 3).text(), nullptr);
    EXPECT_EQ(s.substr(1, 0).text(), nullptr);
    EXPECT_STREQ(s.substr(1, 100).text(), "bcd");
    EXPECT_STREQ(s.substr(1, 2).text(), "bc");
    EXPECT_EQ(s.substr(1, 2).length(), 2);
}

// The capacity is the first multiple of 64 above n: 63 gives 64, but 64 gives 128. For 65472 that
// would be 65536, which 16 bits cannot hold, so the request is refused.
TEST(CStrTest, ReserveRoundsStrictlyAbove)
{
    struct Case {
        uint32_t n;
        uint16_t cap;
    } cases[] = {{1, 64}, {63, 64}, {64, 128}, {100, 128}, {65471, 65472}};
    for (const Case& c : cases) {
        CStr s(nullptr);
        EXPECT_TRUE(s.reserve(c.n)) << c.n;
        EXPECT_EQ(s.capacity(), c.cap) << c.n;
    }
    CStr s(nullptr);
    EXPECT_FALSE(s.reserve(0));
    EXPECT_EQ(s.text(), nullptr);
    EXPECT_FALSE(s.reserve(65472));
    EXPECT_FALSE(s.reserve(1u << 20));
    // Never shrinks, so the text held stays whole.
    CStr big(std::string(200, 'b').c_str());
    EXPECT_TRUE(big.reserve(10));
    EXPECT_EQ(big.capacity(), 256);
    EXPECT_EQ(std::string(big.text()), std::string(200, 'b'));
}

TEST(CStrTest, GrowthPastTheSixteenBitLimitIsRefused)
{
    std::string chunk(30000, 'c');
    CStr s(chunk.c_str());
    s.append(chunk.c_str());
    EXPECT_EQ(s.length(), 60000);
    s.append(chunk.c_str());
    // The append is refused whole: no part of the third chunk is added, and the text held stays as
    // it was.
    EXPECT_EQ(s.length(), 60000);
    EXPECT_EQ(std::string(s.text()), std::string(60000, 'c'));
    // A character needs two spare bytes, a text one: the last character fits only as text.
    for (int i = 0; i < 6000; ++i)
        s.append('d');
    // Of the 6000 characters offered 5470 are taken, and the rest leave the string unchanged.
    EXPECT_EQ(s.length(), 65470);
    s.append("e");
    EXPECT_EQ(s.length(), 65471);
    uint16_t cap = s.capacity();
    s.append("e");
    s.append('e');
    EXPECT_EQ(s.length(), 65471);
    EXPECT_EQ(s.capacity(), cap);
    EXPECT_EQ(s.text()[65470], 'e');
    // The terminator sits in the last byte of the 65472.
    EXPECT_EQ(s.text()[65471], 0);
}

// The size counts the terminator, so 4 copies three characters. The result points at the first
// source character not copied, which lets a caller continue from there.
TEST(StrFunctionsTest, CopyNBoundsAndTerminates)
{
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    const char* src = "abcdefghij";
    const char* rest = strCopyN(buf, src, 4);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(rest, src + 3);
    rest = strCopyN(buf, "ab", 8);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(*rest, 0);
    strCopyN(buf, "zz", 1);
    EXPECT_STREQ(buf, "");
    // The marker shows that a size of 0 writes nothing, not even a terminator, and that a null
    // source leaves the buffer alone.
    buf[0] = 'q';
    strCopyN(buf, "zz", 0);
    EXPECT_EQ(buf[0], 'q');
    strCopyN(nullptr, "a", 4);
    strCopyN(buf, nullptr, 4);
    EXPECT_EQ(buf[0], 'q');
}

TEST(StrFunctionsTest, CmpNoCase)
{
    // A text that ends first sorts first, whatever follows in the other: "ab" comes before
    // "ab\xE0" although \xE0 is negative as a signed byte and so below the terminator.
    struct Case {
        const char* a;
        const char* b;
        int want;
    } cases[] = {
        {"Main", "MAIN", 0}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"a", "B", -1},
        {"b", "A", 1},       {"", "", 0},       {"[", "a", 1},    // '[' sorts after 'A' once folded
        {"\xE0", "a", -1},   // bytes compare as signed
        {"ab", "ab\xE0", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strCmpNoCase(c.a, c.b), c.want) << c.a << " / " << c.b;
    // Null on either side gives 1, even on both, so two nulls do not compare equal and swapping
    // the arguments does not flip the sign.
    EXPECT_EQ(strCmpNoCase(nullptr, "a"), 1);
    EXPECT_EQ(strCmpNoCase("a", nullptr), 1);
    EXPECT_EQ(strCmpNoCase(nullptr, nullptr), 1);
}

}  // namespace
