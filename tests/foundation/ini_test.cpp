#include <gtest/gtest.h>

#include <string>

#include "foundation/ini.h"
#include "temp_dir.h"

namespace {

[[maybe_unused]] std::u16string wide(const wchar16* s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s), size_t(wstrLen(s)));
}

class IniTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
};

TEST_F(IniTest, SectionsBoundKeyLookups)
{
    writeFile("a.ini", "[a]\r\nx = 5\r\n[b]\r\nx=7\r\n");
    EXPECT_EQ(iniGetInt("a.ini", "a", "x"), 5);
    EXPECT_EQ(iniGetInt("a.ini", "b", "x"), 7);
    EXPECT_STREQ(iniGetString("a.ini", "a", "y"), "");
    EXPECT_STREQ(iniGetString("a.ini", "c", "x"), "");
    EXPECT_STREQ(iniGetString("missing.ini", "a", "x"), "");
}

TEST_F(IniTest, SetStringCreatesFile)
{
    iniSetString("new.ini", "s", "k", "v");
    EXPECT_TRUE(iniLastWriteOk());
    EXPECT_EQ(readFile("new.ini"), "[s]\r\nk=v\r\n");
}

}  // namespace
