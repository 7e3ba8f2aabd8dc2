/*
 * Checks how a language is chosen from four locale settings and what that choice then changes. The
 * fixture lays out a small data tree, and a call to langSelect or langSelectFromEnvironment picks
 * a folder under data/lang. Later calls to iniGetText, langMessage and langFile take no language
 * argument: they follow the last selection, which is shared state, so a test has to select before
 * it reads. Texts also pass through the ini cache, so a file changed after it was read needs
 * iniCloseAll before the change shows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "common/temp_dir.h"
#include "foundation/ini.h"
#include "foundation/lang.h"

namespace {

std::u16string wide(const wchar16* s)
{
    // Copies unit by unit up to the terminating zero, so the pointer must not be null; an empty
    // text gives an empty string.
    std::u16string out;
    while (*s)
        out += char16_t(*s++);
    return out;
}

// A game folder with English, a German file that lacks keys and a French
// one; Spanish has a folder but no translation file.
class LangTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        // mkdir makes one level at a time, so each parent stands before its children in this list.
        for (const char* d : {"data", "data/lang", "data/lang/de", "data/lang/fr", "data/lang/pt_BR", "data/lang/es",
                              "data/gfx", "data/lang/de/gfx", "data/2x", "data/2x/gfx", "data/2x/lang",
                              "data/2x/lang/de", "data/2x/lang/de/gfx"})
            ASSERT_EQ(mkdir(d, 0755), 0) << d;
        writeFile("data/translation.ini", "#play=Play\r\n#quit=Quit\r\n#only=English only\r\n");
        // Two different gaps on purpose: #quit is present but empty, #only is absent. Both have to
        // end in the English text.
        writeFile("data/lang/de/translation.ini", "; German\r\n#play=Spielen\r\n#quit=\r\n");
        writeFile("data/lang/fr/translation.ini", "#play=Jouer\r\n");
        writeFile("data/lang/pt_BR/translation.ini", "#play=Jogar\r\n");
        writeFile("menu.ini", "[m]\r\nplay=#play\r\nquit=#quit\r\nonly=#only\r\nnone=#none\r\n");
        writeFile("data/gfx/page.jpg", "en");
        writeFile("data/gfx/plain.jpg", "en");
        writeFile("data/lang/de/gfx/page.jpg", "de");
        writeFile("data/2x/gfx/page.jpg", "en 2x");
        writeFile("data/2x/lang/de/gfx/page.jpg", "de 2x");
    }
    // The selection outlives the fixture, so it is put back to English here; otherwise a test that
    // starts without selecting would inherit the language of the one before.
    void TearDown() override { langSelect(nullptr, nullptr, nullptr, nullptr); }
    // GoogleTest builds a new fixture for each test, so files rewritten by one test are laid out
    // afresh by SetUp for the next.
    TempDir dir;
};

// A null field means the variable is unset, while "" means set but empty. The expected value is a
// folder name under data/lang, with "" standing for English.
struct EnvCase {
    const char *language, *lcAll, *lcMessages, *lang, *expected;
};

TEST_F(LangTest, ChoosesFromTheEnvironmentLikeGettext)
{
    // The first non-empty value of lcAll, lcMessages and lang is the locale; if it is C, POSIX or
    // absent, the language list is ignored. Otherwise the list is tried from left to right before
    // the locale. For "ja:de_AT" with fr_FR.UTF-8, ja has no folder, de_AT has none either but
    // shortens to de, which has a translation file, so the result is de and French is never
    // reached.
    const EnvCase cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8@euro", "fr"},
        {nullptr, nullptr, nullptr, "fr", "fr"},
        {nullptr, nullptr, nullptr, "C", ""},
        {nullptr, nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, nullptr, "", ""},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", ""},
        {nullptr, nullptr, nullptr, "es_ES.UTF-8", ""},    // folder without a translation file
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", "pt_BR"},  // the country's own folder first
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "fr"},
        {nullptr, "", "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", ""},
        {"fr:de", nullptr, nullptr, "de_DE.UTF-8", "fr"},
        {"ja:de_AT", nullptr, nullptr, "fr_FR.UTF-8", "de"},
        {"en:de", nullptr, nullptr, "de_DE.UTF-8", ""},     // English named first wins
        {"ja", nullptr, nullptr, "de_DE.UTF-8", "de"},      // nothing in the list: the locale
        {"fr", nullptr, nullptr, "C", ""},                  // the C locale ignores LANGUAGE
        {"fr", nullptr, nullptr, nullptr, ""},
        {"::", nullptr, nullptr, "fr_FR", "fr"},
        {nullptr, nullptr, nullptr, "../de", ""},           // no path tricks
        {nullptr, nullptr, nullptr, "de/../fr", ""},
        // Territory, codeset and modifier, each alone and together.
        {nullptr, nullptr, nullptr, "de_DE@euro", "de"},
        {nullptr, nullptr, nullptr, "de.ISO-8859-1", "de"},
        {nullptr, nullptr, nullptr, "de_CH", "de"},
        {nullptr, nullptr, nullptr, "de_AT.UTF-8@euro", "de"},
        {nullptr, nullptr, nullptr, "pt_BR@mod", "pt_BR"},
        {nullptr, nullptr, nullptr, "fr@euro", "fr"},
        {nullptr, nullptr, nullptr, "xx_YY.UTF-8@mod", ""},
        {"de_CH@euro:fr", nullptr, nullptr, "fr_FR.UTF-8", "de"},
        // C and POSIX in any of the three, LANGUAGE set or not.
        {"fr", "POSIX", nullptr, "de_DE.UTF-8", ""},
        {"fr", nullptr, "C.UTF-8", "de_DE.UTF-8", ""},
        {nullptr, nullptr, "C", "de_DE.UTF-8", ""},
        {"", nullptr, nullptr, "fr_FR", "fr"},
    };
    for (const EnvCase& c : cases) {
        std::string where = std::string(c.language ? c.language : "-") + " " + (c.lcAll ? c.lcAll : "-") + " " +
                            (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-");
        // Nothing is reset between rows, so each call must fully replace the previous choice, also
        // when the result is English.
        EXPECT_STREQ(langSelect(c.language, c.lcAll, c.lcMessages, c.lang), c.expected) << where;
        EXPECT_STREQ(langCurrent(), c.expected) << where;
        std::string file = c.expected[0] ? std::string("data/lang/") + c.expected + "/translation.ini" : "";
        EXPECT_EQ(langTranslationFile(), file) << where;
    }
}

// The same through the environment itself: each variable read under its
// own name (the suite runs with LC_ALL=C, which would hide the others).
TEST_F(LangTest, ChoosesFromTheEnvironmentsOwnVariables)
{
    // This order must match the values array built from each case below, since both are indexed by
    // the same i.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[4];
    bool had[4];
    for (int i = 0; i < 4; ++i) {
        const char* v = std::getenv(names[i]);
        // Kept apart from the saved text because an unset variable and an empty one both save as
        // "" but must be restored differently.
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    const EnvCase cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "fr"},
        {"fr:de", nullptr, nullptr, "de_DE.UTF-8", "fr"},
        {"fr", "C", nullptr, "de_DE.UTF-8", ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const EnvCase& c : cases) {
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        std::string where;
        for (int i = 0; i < 4; ++i) {
            // A null value has to remove the variable: setenv needs a real string, and a leftover
            // from the previous row would change the result.
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
            where += std::string(names[i]) + "=" + (values[i] ? values[i] : "(unset)") + " ";
        }
        EXPECT_STREQ(langSelectFromEnvironment(), c.expected) << where;
    }
    // The checks above are EXPECT, not ASSERT, so a failing row still gets here and the process
    // environment is restored for later tests.
    for (int i = 0; i < 4; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST_F(LangTest, TextsFallBackToEnglishKeyByKey)
{
    langSelect(nullptr, nullptr, nullptr, "de_DE.UTF-8");
    // Two lookups in one: menu.ini gives "#play", and the leading # makes that a key to look up in
    // the translation files.
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "play")), u"Spielen");
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "quit")), u"Quit");  // left empty: English
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "only")), u"English only");
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "none")), u"");
    langSelect(nullptr, nullptr, nullptr, "C");
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "play")), u"Play");
    // A language whose translation file vanished after the choice reads English.
    langSelect(nullptr, nullptr, nullptr, "fr_FR");
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "play")), u"Jouer");
    // The French file is cached by the lookup above. Without closing, the removed file would still
    // answer "Jouer".
    iniCloseAll();
    std::remove("data/lang/fr/translation.ini");
    EXPECT_EQ(wide(iniGetText("menu.ini", "m", "play")), u"Play");
}

// The desktop's boxes get UTF-8: the files' Windows-1252 bytes (umlauts,
// the curly apostrophe of 0x92) become their characters; a key no file
// holds gives the fallback, a key the language lacks English.
TEST_F(LangTest, MessagesForTheDesktopAreUtf8)
{
    writeFile("data/translation.ini", "#box_title=Error\r\n#box_gone=No OpenGL\r\n");
    // The literal is split after \xFC because a hex escape takes every hex digit that follows, and
    // the f and e of "fe" would be read as part of it.
    writeFile("data/lang/de/translation.ini", "#box_title=Fehler\r\n#box_gone=Pr\xFC" "fe den Treiber\r\n");
    writeFile("data/lang/fr/translation.ini", "#box_gone=Impossible d\x92ouvrir \x80\r\n");
    // Drops any cached copy of the files SetUp wrote, so the new contents are read.
    iniCloseAll();
    langSelect(nullptr, nullptr, nullptr, "de_DE.UTF-8");
    EXPECT_EQ(langMessage("#box_title", "x"), "Fehler");
    EXPECT_EQ(langMessage("#box_gone", "x"), "Pr\xC3\xBC" "fe den Treiber");
    EXPECT_EQ(langMessage("#box_none", "fallback"), "fallback");
    langSelect(nullptr, nullptr, nullptr, "fr_FR");
    // Byte 0x92 is U+2019, three bytes E2 80 99 in UTF-8, and 0x80 is the euro sign U+20AC, E2 82
    // AC. Taken as Latin-1 they would be control characters instead.
    EXPECT_EQ(langMessage("#box_gone", "x"), "Impossible d\xE2\x80\x99ouvrir \xE2\x82\xAC");
    // The French file has no #box_title, so English answers before the fallback "x" is considered.
    EXPECT_EQ(langMessage("#box_title", "x"), "Error");
}

TEST_F(LangTest, PicturesHaveTwinsInTheLanguage)
{
    char buf[128];
    EXPECT_STREQ(langFile("data/gfx/page.jpg", buf, sizeof buf), "data/gfx/page.jpg");  // English
    langSelect(nullptr, nullptr, nullptr, "de_DE.UTF-8");
    EXPECT_STREQ(langFile("data/gfx/page.jpg", buf, sizeof buf), "data/lang/de/gfx/page.jpg");
    EXPECT_STREQ(langFile("data/gfx/plain.jpg", buf, sizeof buf), "data/gfx/plain.jpg");
    // The language part goes in after data/2x, not straight after data, so a double-size picture
    // is matched with a double-size twin.
    EXPECT_STREQ(langFile("data/2x/gfx/page.jpg", buf, sizeof buf), "data/2x/lang/de/gfx/page.jpg");
    EXPECT_STREQ(langFile("data/2x/gfx/plain.jpg", buf, sizeof buf), "data/2x/gfx/plain.jpg");
    EXPECT_STREQ(langFile("other/gfx/page.jpg", buf, sizeof buf), "other/gfx/page.jpg");
    EXPECT_EQ(langFile(nullptr, buf, sizeof buf), nullptr);
    // Too small a buffer keeps the English path.
    char tiny[10];
    // The German path needs 25 characters plus the terminator. Even the 17 of the English path
    // exceed the 10 bytes, so the result cannot be a copy in the buffer.
    EXPECT_STREQ(langFile("data/gfx/page.jpg", tiny, sizeof tiny), "data/gfx/page.jpg");
    langSelect(nullptr, nullptr, nullptr, "fr_FR.UTF-8");
    // French has a translation file but no gfx folder: pictures fall back one by one,
    // independently of the texts.
    EXPECT_STREQ(langFile("data/gfx/page.jpg", buf, sizeof buf), "data/gfx/page.jpg");
}

}  // namespace
