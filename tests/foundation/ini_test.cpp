#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "foundation/ini.h"
#include "common/temp_dir.h"

namespace {

std::u16string wide(const wchar16* s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s), size_t(wstrLen(s)));
}

// UTF-16 little-endian bytes of an ASCII text, with the byte-order mark first.
std::string utf16File(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// The section names written by iniGetSections, one per entry.
std::vector<std::string> sectionsOf(const char* file, int size = 4096)
{
    std::vector<char> buf(size_t(size) + 16, '\x7f');
    iniGetSections(file, buf.data(), size);
    std::vector<std::string> out;
    for (const char* p = buf.data(); *p; p += std::strlen(p) + 1)
        out.push_back(p);
    return out;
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
    EXPECT_EQ(iniGetInt("missing.ini", "a", "x"), 0);
    EXPECT_EQ(iniGetFloat("missing.ini", "a", "x"), 0.0f);
    EXPECT_STREQ(iniGetString(nullptr, "a", "x"), "");
    EXPECT_STREQ(iniGetString("a.ini", nullptr, "x"), "");
    EXPECT_STREQ(iniGetString("a.ini", "a", nullptr), "");
}

// A header line that goes on with a '[' still opens its section: a key
// written there reads back.
TEST_F(IniTest, HeaderLineWithATrailingBracketKeepsItsKeys)
{
    writeFile("t.ini", "[a][\r\nx=1\r\n[b]\r\nx=2\r\n");
    EXPECT_EQ(iniGetInt("t.ini", "a", "x"), 1);
    EXPECT_EQ(iniGetInt("t.ini", "b", "x"), 2);
    iniSetInt("t.ini", "a", "y", 3);
    EXPECT_EQ(iniGetInt("t.ini", "a", "y"), 3);
    iniCloseAll();
    EXPECT_EQ(iniGetInt("t.ini", "a", "y"), 3);
    EXPECT_EQ(iniGetInt("t.ini", "b", "x"), 2);
}

TEST_F(IniTest, ValueAndKeyRules)
{
    writeFile("v.ini",
              "[s]\n"
              "spaced=  value with spaces  \n"
              "double==5\n"
              "empty=\n"
              "\t  Tabbed \t= \t9\n"
              "xs=1\n"
              ";x=5\n"
              "// x=6\n"
              "quoted=\"a;b\" # c\n"
              "dup=first\n"
              "DUP=second\n"
              "last=end");
    struct Case {
        const char* key;
        const char* want;
    } cases[] = {
        {"spaced", "value with spaces  "},
        {"double", "5"},
        {"empty", ""},
        {"tabbed", "9"},
        {"TABBED", "9"},
        {"x", ""},  // xs, ;x and // x are not the key x
        {"quoted", "\"a;b\" # c"},
        {"dup", "first"},
        {"last", "end"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(iniGetString("v.ini", "s", c.key), c.want) << c.key;
}

TEST_F(IniTest, HeaderRules)
{
    writeFile("h.ini",
              "  [MAIN] trailing text\r\n"
              "k=upper\r\n"
              "[ main ]\r\nk=spaced\r\n"
              "[mainx]\r\nk=longer\r\n"
              "x [inner]\r\nk=notheader\r\n"
              "[main]\r\nk=second\r\n"
              "[inner]\r\nk=real\r\n");
    EXPECT_STREQ(iniGetString("h.ini", "main", "k"), "upper");
    EXPECT_STREQ(iniGetString("h.ini", " main ", "k"), "spaced");
    EXPECT_STREQ(iniGetString("h.ini", "MAINX", "k"), "longer");
    EXPECT_STREQ(iniGetString("h.ini", "inner", "k"), "real");
    // The text after ']' begins the section: it is read like any line.
    EXPECT_STREQ(iniGetString("h.ini", "main", "trailing"), "");
}

TEST_F(IniTest, LineBreakStyles)
{
    writeFile("crlf.ini", "[a]\r\n\r\nx=1\r\n\r\n\r\n[b]\ry=2\rz=3\n\n[c]\n\tw=4");
    EXPECT_EQ(iniGetInt("crlf.ini", "a", "x"), 1);
    EXPECT_EQ(iniGetInt("crlf.ini", "b", "y"), 2);
    EXPECT_EQ(iniGetInt("crlf.ini", "b", "z"), 3);
    EXPECT_EQ(iniGetInt("crlf.ini", "c", "w"), 4);
    EXPECT_STREQ(iniGetString("crlf.ini", "b", "y"), "2");
}

TEST_F(IniTest, NumberConversions)
{
    writeFile("n.ini", "[n]\na=12abc\nb=abc\nc=-3\nd=0.5\ne= 42\nf=99999999999\n");
    EXPECT_EQ(iniGetInt("n.ini", "n", "a"), 12);
    EXPECT_EQ(iniGetInt("n.ini", "n", "b"), 0);
    EXPECT_EQ(iniGetInt("n.ini", "n", "c"), -3);
    EXPECT_EQ(iniGetInt("n.ini", "n", "e"), 42);
    EXPECT_FLOAT_EQ(iniGetFloat("n.ini", "n", "d"), 0.5f);
    EXPECT_FLOAT_EQ(iniGetFloat("n.ini", "n", "c"), -3.0f);
    iniGetInt("n.ini", "n", "f");  // out of range: any value, no crash
}

TEST_F(IniTest, LongValuesAreCutAtTheSharedBuffer)
{
    std::string big(5000, 'v');
    writeFile("long.ini", "[s]\nk=" + big + "\nnext=1\n");
    EXPECT_EQ(std::strlen(iniGetString("long.ini", "s", "k")), 2047u);
    EXPECT_EQ(iniGetInt("long.ini", "s", "next"), 1);
    EXPECT_EQ(wstrLen(iniGetText("long.ini", "s", "k")), 1023);
}

TEST_F(IniTest, SetStringCreatesFile)
{
    iniSetString("new.ini", "s", "k", "v");
    EXPECT_TRUE(iniLastWriteOk());
    EXPECT_EQ(readFile("new.ini"), "[s]\r\nk=v\r\n");
    EXPECT_STREQ(iniGetString("new.ini", "s", "k"), "v");
}

TEST_F(IniTest, SetStringEditsInPlace)
{
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        // Replacing swallows the blank lines after the old value.
        {"[s]\r\nk = old\r\n\r\nm=1\r\n", "s", "k", "new", "[s]\r\nk = new\r\nm=1\r\n"},
        // A new key becomes the first line of its section.
        {"[s]\r\na=1\r\n[t]\r\nb=2\r\n", "t", "n", "v", "[s]\r\na=1\r\n[t]\r\nn=v\r\nb=2\r\n"},
        {"[s]\r\na=1\r\n", "S", "A", "9", "[s]\r\na=9\r\n"},
        {"[s]\r\na=1\r\n", "t", "b", "2", "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
        // The last line has no break: the new header still starts a line.
        {"[s]\r\na=1", "t", "b", "2", "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
        {"[s]\na=1\n", "t", "b", "2", "[s]\na=1\n[t]\r\nb=2\r\n"},
        // An empty value and an empty new value.
        {"[s]\r\nk=\r\nm=1\r\n", "s", "k", "x", "[s]\r\nk=x\r\nm=1\r\n"},
        {"[s]\r\nk=abc\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
        {"[s]\r\nk=abc", "s", "k", "d", "[s]\r\nk=d\r\n"},
    };
    for (const Case& c : cases) {
        iniCloseAll();
        writeFile("e.ini", c.before);
        iniSetString("e.ini", c.section, c.key, c.value);
        EXPECT_TRUE(iniLastWriteOk());
        EXPECT_EQ(readFile("e.ini"), c.after) << c.before;
        EXPECT_STREQ(iniGetString("e.ini", c.section, c.key), c.value) << c.before;
    }
}

TEST_F(IniTest, SetIntAndLaterLookups)
{
    iniSetInt("p.ini", "MAIN", "volume", -7);
    iniSetInt("p.ini", "MAIN", "level", 3);
    iniSetString("p.ini", "Anna", "score", "100");
    iniSetInt("p.ini", "MAIN", "volume", 80);
    EXPECT_EQ(readFile("p.ini"), "[MAIN]\r\nlevel=3\r\nvolume=80\r\n[Anna]\r\nscore=100\r\n");
    EXPECT_EQ(iniGetInt("p.ini", "main", "volume"), 80);
    EXPECT_EQ(iniGetInt("p.ini", "anna", "score"), 100);
}

TEST_F(IniTest, OverlongWritesAreCutOrRefused)
{
    std::string value(3000, 'w');
    iniSetString("big.ini", "s", "k", value.c_str());
    EXPECT_TRUE(iniLastWriteOk());
    std::string got = readFile("big.ini");
    // The written line, break included, stays within 2047 characters.
    EXPECT_EQ(got, "[s]\r\nk=" + std::string(2043, 'w') + "\r\n");
    iniSetString("big.ini", "s", "k", value.c_str());
    EXPECT_EQ(readFile("big.ini"), "[s]\r\nk=" + std::string(2045, 'w') + "\r\n");

    std::string longName(3000, 'n');
    iniSetString("big.ini", longName.c_str(), "k", "v");
    EXPECT_FALSE(iniLastWriteOk());
    iniSetString("big.ini", "s", longName.c_str(), "v");
    EXPECT_FALSE(iniLastWriteOk());
    iniCloseAll();
    EXPECT_EQ(readFile("big.ini"), "[s]\r\nk=" + std::string(2045, 'w') + "\r\n");
}

TEST_F(IniTest, DeleteSection)
{
    struct Case {
        const char* before;
        const char* section;
        const char* after;
    } cases[] = {
        {"[a]\r\nx=1\r\n[b]\r\ny=2\r\n", "a", "[b]\r\ny=2\r\n"},
        {"[a]\r\nx=1\r\n[b]\r\ny=2\r\n", "B", "[a]\r\nx=1\r\n"},
        {"[a]\r\nx=1\r\n\r\n; note\r\n  [b]\r\ny=2\r\n", "a", "[b]\r\ny=2\r\n"},
        {"top=1\r\n[a]\r\nx=1\r\n[c]\r\n", "a", "top=1\r\n[c]\r\n"},
        {"[a]", "a", ""},
        {"[a]\r\n[a]\r\nx=2\r\n", "a", "[a]\r\nx=2\r\n"},
        // The section ends at any line beginning with '['.
        {"[a]\r\nx=1\r\n[broken\r\ny=2\r\n", "a", "[broken\r\ny=2\r\n"},
    };
    for (const Case& c : cases) {
        iniCloseAll();
        writeFile("d.ini", c.before);
        iniDeleteSection("d.ini", c.section);
        EXPECT_TRUE(iniLastWriteOk()) << c.before;
        EXPECT_EQ(readFile("d.ini"), c.after) << c.before;
    }
    iniCloseAll();
    writeFile("d.ini", "[a]\r\n");
    struct stat before{};
    stat("d.ini", &before);
    iniDeleteSection("d.ini", "zzz");
    EXPECT_FALSE(iniLastWriteOk());
    EXPECT_EQ(readFile("d.ini"), "[a]\r\n");
}

TEST_F(IniTest, SectionListing)
{
    writeFile("l.ini", "\r\n  [one]\r\nk=1\r\n[Two]x\r\n[one]\r\n[broken\r\n x[not]\r\n[]\r\n[last]");
    EXPECT_EQ(sectionsOf("l.ini"), (std::vector<std::string>{"one", "Two", "one"}));
    std::vector<char> buf(64, '\x7f');
    iniGetSections("l.ini", buf.data(), 64);
    // "[]" is listed as an empty name, which reads as the end of the list.
    EXPECT_EQ(std::string(buf.data(), 16), std::string("one\0Two\0one\0\0last\0\0", 16));
    EXPECT_TRUE(sectionsOf("missing.ini").empty());
}

TEST_F(IniTest, SectionListingRespectsTheOutputSize)
{
    writeFile("l.ini", "[aaaa]\n[bbbb]\n[cccc]\n");
    std::vector<char> buf(32, '\x7f');
    iniGetSections("l.ini", buf.data(), 12);
    EXPECT_EQ(std::string(buf.data(), 12), std::string("aaaa\0bbbb\0\0", 11) + '\x7f');
    iniGetSections("l.ini", buf.data(), 1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 'a');
}

TEST_F(IniTest, SectionListTable)
{
    std::string script;
    for (int i = 1; i <= 130; ++i)
        script += "[" + std::to_string(i) + "]\r\nmap=m\r\n";
    script += "[" + std::string(31, 'L') + "]\r\n[" + std::string(40, 'M') + "]\r\n";
    writeFile("levels.ini", script);
    CIniSectionList levels;
    levels.load("levels.ini");
    EXPECT_EQ(levels.count, 128);
    EXPECT_STREQ(levels.name(0), "1");
    EXPECT_STREQ(levels.name(127), "128");
    EXPECT_STREQ(levels.file.text(), "levels.ini");

    writeFile("names.ini", "[" + std::string(31, 'L') + "]\r\n[" + std::string(40, 'M') + "]\r\n[c]\r\n");
    CIniSectionList names;
    names.load("names.ini");
    ASSERT_EQ(names.count, 3);
    EXPECT_EQ(std::string(names.name(0)), std::string(31, 'L'));
    EXPECT_EQ(std::string(names.name(1)), std::string(31, 'M'));
    EXPECT_STREQ(names.name(2), "c");
    // A reused table is reset by its caller.
    names.count = 0;
    names.load("levels.ini");
    EXPECT_EQ(names.count, 128);
}

TEST_F(IniTest, CacheEvictsByAgeOfLoading)
{
    for (int i = 0; i < 11; ++i)
        writeFile("f" + std::to_string(i) + ".ini", "[s]\nk=" + std::to_string(i) + "\n");
    EXPECT_EQ(iniGetInt("f0.ini", "s", "k"), 0);
    writeFile("f0.ini", "[s]\nk=100\n");
    // Cached: the change on disk is not seen, and a differently cased path is the same slot.
    EXPECT_EQ(iniGetInt("F0.INI", "s", "k"), 0);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(iniGetInt(("f" + std::to_string(i) + ".ini").c_str(), "s", "k"), i);
        EXPECT_EQ(iniGetInt("f0.ini", "s", "k"), 0);  // reading it often does not keep it
    }
    EXPECT_EQ(iniGetInt("f10.ini", "s", "k"), 10);
    EXPECT_EQ(iniGetInt("f0.ini", "s", "k"), 100);
    // Reloading f0 took the slot of f1, the oldest then.
    writeFile("f1.ini", "[s]\nk=101\n");
    writeFile("f2.ini", "[s]\nk=102\n");
    EXPECT_EQ(iniGetInt("f2.ini", "s", "k"), 2);
    EXPECT_EQ(iniGetInt("f1.ini", "s", "k"), 101);
    // A differently written path to the same file takes its own slot.
    writeFile("f3.ini", "[s]\nk=103\n");
    EXPECT_EQ(iniGetInt("./f3.ini", "s", "k"), 103);
}

TEST_F(IniTest, MissingFileTakesASlotAndIsCreatedLater)
{
    EXPECT_STREQ(iniGetString("later.ini", "s", "k"), "");
    writeFile("later.ini", "[s]\nk=disk\n");
    EXPECT_STREQ(iniGetString("later.ini", "s", "k"), "");
    iniSetString("later.ini", "s", "k", "mine");
    EXPECT_EQ(readFile("later.ini"), "[s]\r\nk=mine\r\n");
    iniCloseAll();
    EXPECT_STREQ(iniGetString("later.ini", "s", "k"), "mine");
}

TEST_F(IniTest, OverlongPathsAreNotCached)
{
    std::string path = std::string(300, 'p');
    EXPECT_STREQ(iniGetString(path.c_str(), "s", "k"), "");
    iniSetString(path.c_str(), "s", "k", "v");
    EXPECT_FALSE(iniLastWriteOk());
    EXPECT_STREQ(iniGetString(path.c_str(), "s", "k"), "");
}

TEST_F(IniTest, TextsAndTranslation)
{
    ASSERT_EQ(mkdir("data", 0755), 0);
    writeFile("data/translation.ini", "#title=Quor \xC8gra\r\n#empty=\r\n[later]\r\n#late=no\r\n");
    writeFile("menu.ini", "[menu]\r\ncaption=#title\r\nplain=Hello\r\nmissing=#nothing\r\nlate=#late\r\n"
                          "blank=#empty\r\nhigh=\xE9\xFF\r\n");
    EXPECT_EQ(wide(iniGetText("menu.ini", "menu", "caption")), u"Quor \u00C8gra");
    EXPECT_EQ(wide(iniGetText("menu.ini", "menu", "plain")), u"Hello");
    EXPECT_EQ(wide(iniGetText("menu.ini", "menu", "missing")), u"");
    EXPECT_EQ(wide(iniGetText("menu.ini", "menu", "late")), u"");  // only lines before the first header
    EXPECT_EQ(wide(iniGetText("menu.ini", "menu", "blank")), u"");
    EXPECT_EQ(wide(iniGetText("menu.ini", "menu", "absent")), u"");
    // Each byte is widened as it stands: no code-page conversion.
    EXPECT_EQ(wide(iniGetText("menu.ini", "menu", "high")), u"\u00E9\u00FF");
    EXPECT_EQ(wide(iniTranslate("data/translation.ini", "")), u"");
    EXPECT_EQ(wide(iniTranslate("data/translation.ini", nullptr)), u"");
    EXPECT_EQ(wide(iniTranslate("data/translation.ini", "#TITLE")), u"Quor \u00C8gra");
}

TEST_F(IniTest, WideTranslationFile)
{
    ASSERT_EQ(mkdir("data", 0755), 0);
    // A unit beyond 8 bits: U+0416 in #d.
    std::string file = utf16File("#a=x\r\n#b=bee\r\n#c=  spaced\r\n#d=") + std::string("\x16\x04", 2) +
                       utf16File("!\r\n[s]\r\nk=sect\r\n").substr(2);
    writeFile("data/translation.ini", file);
    writeFile("menu.ini", "[m]\r\na=#a\r\nb=#b\r\nd=#d\r\nc=#c\r\n");
    // The first line starts with the byte-order mark and never matches.
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "a")), u"");
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "b")), u"bee");
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "c")), u"spaced");
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "d")), u"\u0416!");
    // Strings from a wide file keep the low byte of each unit.
    EXPECT_STREQ(iniGetString("data/translation.ini", "s", "k"), "sect");
    EXPECT_EQ(sectionsOf("data/translation.ini"), std::vector<std::string>{"s"});
    // Writing is for 8-bit files: a wide file is left untouched.
    iniSetString("data/translation.ini", "s", "k", "new");
    EXPECT_FALSE(iniLastWriteOk());
    iniDeleteSection("data/translation.ini", "s");
    EXPECT_FALSE(iniLastWriteOk());
    EXPECT_EQ(readFile("data/translation.ini"), file);
}

TEST_F(IniTest, PackedScriptsReadAndStayPacked)
{
    writeFile("plain.ini", "[s]\r\nk=v\r\n");
    iniSetString("packed.iniz", "s", "k", "v");
    EXPECT_TRUE(iniLastWriteOk());
    std::string disk = readFile("packed.iniz");
    ASSERT_GE(disk.size(), 16u);
    EXPECT_EQ(disk.substr(0, 8), "QUORPACK");
    iniCloseAll();
    EXPECT_STREQ(iniGetString("packed.iniz", "s", "k"), "v");
}

}  // namespace

// A hold keeps the changes in the cache: the file is written once at the
// outermost end, not at all when nothing changed, and never lost by the
// cache reusing slots or by closing it while held.
TEST_F(IniTest, HeldChangesReachTheDiskOnceAtTheEnd)
{
    writeFile("h.ini", "[a]\r\nx=1\r\n");
    int32_t writes = iniDiskWrites();
    iniBeginWrite("h.ini");
    iniBeginWrite("h.ini");
    iniSetInt("h.ini", "a", "x", 2);
    iniSetInt("h.ini", "b", "y", 3);
    EXPECT_TRUE(iniLastWriteOk());
    EXPECT_TRUE(iniEndWrite("h.ini"));
    EXPECT_EQ(readFile("h.ini"), "[a]\r\nx=1\r\n") << "an inner end writes nothing";
    // Twelve other files pass through the ten slots meanwhile.
    for (int i = 0; i < 12; ++i)
        iniGetString(("o" + std::to_string(i) + ".ini").c_str(), "a", "x");
    iniSetInt("h.ini", "a", "z", 4);
    EXPECT_EQ(iniDiskWrites(), writes);
    EXPECT_TRUE(iniEndWrite("h.ini"));
    EXPECT_EQ(iniDiskWrites(), writes + 1);
    EXPECT_EQ(readFile("h.ini"), "[a]\r\nz=4\r\nx=2\r\n[b]\r\ny=3\r\n");

    // A change undone within the hold leaves the file alone.
    iniBeginWrite("h.ini");
    iniSetInt("h.ini", "a", "x", 9);
    iniSetInt("h.ini", "a", "x", 2);
    EXPECT_TRUE(iniEndWrite("h.ini"));
    EXPECT_EQ(iniDiskWrites(), writes + 1);

    // Closing the cache while held writes what it holds.
    iniBeginWrite("h.ini");
    iniDeleteSection("h.ini", "b");
    iniCloseAll();
    EXPECT_EQ(readFile("h.ini"), "[a]\r\nz=4\r\nx=2\r\n");
    EXPECT_TRUE(iniEndWrite("h.ini"));

    // Each change at once when asked, hold or not.
    iniSetWriteEachKey(true);
    iniBeginWrite("h.ini");
    iniSetInt("h.ini", "a", "x", 5);
    EXPECT_EQ(iniGetInt("h.ini", "a", "x"), 5);
    iniCloseAll();
    EXPECT_EQ(iniGetInt("h.ini", "a", "x"), 5);
    iniEndWrite("h.ini");
    iniSetWriteEachKey(false);

    // Every slot held: the oldest goes to disk before it is reused.
    iniCloseAll();
    for (int i = 0; i < 11; ++i) {
        std::string name = "held" + std::to_string(i) + ".ini";
        iniBeginWrite(name.c_str());
        iniSetInt(name.c_str(), "a", "x", i);
    }
    EXPECT_EQ(readFile("held0.ini"), "[a]\r\nx=0\r\n");
    for (int i = 0; i < 11; ++i)
        iniEndWrite(("held" + std::to_string(i) + ".ini").c_str());
    EXPECT_EQ(readFile("held10.ini"), "[a]\r\nx=10\r\n");
}
