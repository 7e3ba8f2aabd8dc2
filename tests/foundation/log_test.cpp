#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "common/small_disk.h"
#include "common/temp_dir.h"

namespace {

// Single-digit values show that the banner pads nothing: they must come out as 7:3:2007 and 9:5:3.
LogTime marchSeventh()
{
    return {7, 3, 2007, 9, 5, 3};
}

LogTime newYear()
{
    return {31, 12, 1999, 23, 59, 58};
}

class LogTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        // Closed before the clock is set, so that the test's first message opens a new file and
        // its banner carries the pinned time.
        logClose();
        logSetClock(marchSeventh);
    }
    void TearDown() override
    {
        logClose();
        logSetClock(nullptr);
    }
};

// The log without its first line, once that line is checked to be the build banner.
std::string afterBuildLine(const std::string& text)
{
    size_t end = text.find('\n');
    if (end == std::string::npos)
        return "<no build line>";
    // "Quor build " then the sources' date and time, e.g. "Mar 07 2007 09:05:03".
    std::string line = text.substr(0, end);
    // A is a capital, a is a small letter, 9 is a digit and # is a digit or a space, because
    // __DATE__ pads a one-digit day with a space. Other characters stand for themselves, so the
    // fixed words must contain none of these four.
    const std::string shape = "Quor build Aaa #9 9999 99:99:99";
    // Equal sizes are required first; this keeps line[i] in range in the loop.
    bool ok = line.size() == shape.size();
    for (size_t i = 0; ok && i < shape.size(); ++i) {
        char c = line[i];
        switch (shape[i]) {
        case 'A': ok = c >= 'A' && c <= 'Z'; break;
        case 'a': ok = c >= 'a' && c <= 'z'; break;
        case '9': ok = c >= '0' && c <= '9'; break;
        case '#': ok = c == ' ' || (c >= '0' && c <= '9'); break;
        default: ok = c == shape[i];
        }
    }
    // The marker text makes the caller's comparison fail and print the offending line.
    if (!ok)
        return "<bad build line: " + line + ">";
    return text.substr(end + 1);
}

TEST_F(LogTest, BannersThenMessagesAsFormatted)
{
    EXPECT_EQ(readFile("gerr.log"), "<missing>");
    logPrint("sound %d: %s\n", 4, "click.ogg");
    logPrint("no break");
    logPrint("%c", '!');
    EXPECT_EQ(afterBuildLine(readFile("gerr.log")),
              "------------------- Run data: 7:3:2007 time: 9:5:3 -------------------\n"
                       "sound 4: click.ogg\nno break!");
}

TEST_F(LogTest, ANewRunStartsAFreshFile)
{
    logPrint("first run\n");
    logClose();
    logSetClock(newYear);
    logOpen();
    // Opening an open log must change nothing: a single banner is expected below.
    logOpen();
    logPrint("second run\n");
    EXPECT_EQ(afterBuildLine(readFile("gerr.log")),
              "------------------- Run data: 31:12:1999 time: 23:59:58 -------------------\n"
                       "second run\n");
}

// A content file is reported once per run however often it is met (names
// compared without regard to case), and again after the log is closed.
TEST_F(LogTest, ContentFaultsAreReportedOncePerFile)
{
    logContentFault("data/a.tga", "missing");
    logContentFault("DATA/A.TGA", "missing");
    logContentFault("data/a.tga", "run-length compressed TGA");
    logContentFault("data/b.ini", "a script with no sections");
    logContentFault("", "nothing");
    logContentFault(nullptr, "nothing");
    std::string text = afterBuildLine(readFile("gerr.log"));
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "content: data/a.tga: missing\ncontent: data/b.ini: a script with no sections\n");
    logClose();
    logContentFault("data/a.tga", "missing");
    text = afterBuildLine(readFile("gerr.log"));
    EXPECT_EQ(text.substr(text.find('\n') + 1), "content: data/a.tga: missing\n");
}

// A script that gives nothing to read, or was cut short, is one line naming
// it and what is wrong; a whole one is none.
TEST_F(LogTest, ScriptFaultsNameTheScript)
{
    writeFile("whole.ini", "[a]\r\nx=1\r\n");
    writeFile("nosections.ini", "x=1\r\n");
    writeFile("cut.ini", "[a]\r\nx=1\r\n[b]\r\nnormal=da");
    writeFile("cutheader.ini", "[a]\r\nx=1\r\n[lo");
    writeFile("empty.ini", "");
    ASSERT_EQ(::mkdir("folder.ini", 0755), 0);
    ASSERT_EQ(::symlink("loop.ini", "loop.ini"), 0);
    const struct {
        const char* file;
        const char* line;  // after "content: FILE: "; null for none
    } cases[] = {
        {"whole.ini", nullptr},
        {"missing.ini", "missing"},
        {"nosections.ini", "a script with no sections"},
        {"cut.ini", "cut short inside its line \"normal=da\" (no line break at the end)"},
        {"cutheader.ini", "cut short inside its line \"[lo\" (no line break at the end)"},
        {"empty.ini", "empty"},
        {"folder.ini", "a folder, not a file"},
        {"loop.ini", "a loop of symbolic links, not a file"},
    };
    std::string expected;
    for (const auto& c : cases) {
        EXPECT_EQ(iniCheckScript(c.file), c.line == nullptr) << c.file;
        iniCheckScript(c.file);  // once per file
        if (c.line)
            expected += std::string("content: ") + c.file + ": " + c.line + "\n";
    }
    // What a cut script still holds reads as ever; the name cut short in its
    // last line is told by the script's line, not as a missing file of its own.
    EXPECT_STREQ(iniGetString("cut.ini", "b", "normal"), "da");
    logContentFault("da", "missing");
    std::string text = afterBuildLine(readFile("gerr.log"));
    EXPECT_EQ(text.substr(text.find('\n') + 1), expected);
}

// A script cut at any length: a line exactly when the cut falls inside a
// line, and what is left reads as the same lines of the whole file.
TEST_F(LogTest, ScriptCutAtAnyLength)
{
    const std::string whole = "[panel]\r\ntype=sprite\r\nx=420\r\n\r\n[title]\r\nname=#menu_title\r\nfont=data/f.tga\r\n";
    for (size_t n = whole.find(']') + 1; n < whole.size(); ++n) {
        logClose();
        std::remove("gerr.log");
        iniCloseAll();
        const std::string part = whole.substr(0, n);
        writeFile("cut.ini", part);
        const bool inside = part.back() != '\n' && part.back() != '\r';
        EXPECT_EQ(iniCheckScript("cut.ini"), !inside) << n;
        const std::string text = readFile("gerr.log");
        EXPECT_EQ(text.find("content: cut.ini: cut short inside its line") != std::string::npos, inside)
            << n << "\n" << text;
        const size_t value = whole.find("sprite");
        const std::string kept = n <= value ? "" : whole.substr(value, std::min<size_t>(n - value, 6));
        EXPECT_EQ(iniGetString("cut.ini", "panel", "type"), kept) << n;
    }
}

TEST_F(LogTest, LongMessagesAreCutAt1024)
{
    std::string big(3000, 'm');
    logPrint("%s|", big.c_str());
    std::string text = afterBuildLine(readFile("gerr.log"));
    size_t banner = text.find('\n') + 1;
    // The cut also takes the '|' that follows the 3000 letters, and no line break is added.
    EXPECT_EQ(text.substr(banner), std::string(1024, 'm'));
}

// A tool's echo reads every message once, never the banners; the file keeps
// them too. Messages that fall back to standard error are not echoed there
// a second time.
TEST_F(LogTest, AnEchoSeesEachMessageOnce)
{
    FILE* echo = std::tmpfile();
    ASSERT_NE(echo, nullptr);
    logEcho(echo);
    logPrint("first %d\n", 1);
    logContentFault("data/a.tga", "missing");
    logEcho(nullptr);
    logPrint("unseen\n");
    std::rewind(echo);
    std::string seen;
    for (int c; (c = std::fgetc(echo)) != EOF;)
        seen += char(c);
    std::fclose(echo);
    EXPECT_EQ(seen, "first 1\ncontent: data/a.tga: missing\n");
    std::string text = afterBuildLine(readFile("gerr.log"));
    EXPECT_EQ(text.substr(text.find('\n') + 1), "first 1\ncontent: data/a.tga: missing\nunseen\n");

    logClose();
    ASSERT_EQ(std::remove("gerr.log"), 0);
    ASSERT_EQ(mkdir("gerr.log", 0755), 0);
    logEcho(stderr);
    testing::internal::CaptureStderr();
    logPrint("once\n");
    std::string err = testing::internal::GetCapturedStderr();
    logEcho(nullptr);
    size_t at = err.find("once\n");
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("once\n", at + 1), std::string::npos) << "echoed twice: " << err;
    rmdir("gerr.log");
}

TEST_F(LogTest, UnwritableLogDropsMessages)
{
    // A folder with the log's name makes the open fail even for root, whom permission bits would
    // not stop.
    ASSERT_EQ(mkdir("gerr.log", 0755), 0);
    logPrint("dropped %d\n", 1);
    logPrint(nullptr);
    struct stat st{};
    ASSERT_EQ(stat("gerr.log", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace

// A log that cannot be created or written (a full disk, a read-only
// folder) must not leave the failures it reports unseen: the messages go to
// standard error after one line that says why.
TEST(LogFallback, MessagesTheLogCannotKeepGoToStandardError)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    logClose();
    ASSERT_EQ(mkdir("gerr.log", 0755), 0);
    testing::internal::CaptureStderr();
    logPrint("first %d\n", 1);
    logPrint("second\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gerr.log cannot be created"), std::string::npos) << err;
    EXPECT_NE(err.find("first 1\nsecond\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Run data"), std::string::npos) << "no banner on standard error";
    logClose();
    rmdir("gerr.log");

    // Open, then the disk fills: the message that does not fit goes there too.
    // Long enough that standard error's capture file stays under the limit too.
    logPrint("kept %s\n", std::string(400, 'k').c_str());
    std::string before = readFile("gerr.log");
    testing::internal::CaptureStderr();
    {
        FileSizeLimit disk(before.size());
        ASSERT_TRUE(disk.ok());
        logPrint("refused\n");
    }
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gerr.log cannot be written"), std::string::npos) << err;
    EXPECT_NE(err.find("refused\n"), std::string::npos) << err;
    EXPECT_EQ(readFile("gerr.log"), before);
    logClose();
}
