// Writes the disk refuses: why (the failure kinds), that the change is kept
// in memory whatever is read meanwhile and written once space returns, and
// that each kind is told once. The disks are the test's own: a file-size
// limit, a path under a regular file, and a small tmpfs in a private mount
// namespace where the machine allows one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/small_disk.h"
#include "common/temp_dir.h"
#include "foundation/file.h"
#include "foundation/ini.h"
#include "foundation/log.h"

namespace {

const std::string kOld = "[s]\r\nk=old\r\n";

class SaveFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        logClose();
        writeFile("a.ini", kOld);
    }
    void TearDown() override
    {
        iniCloseAll();
        logClose();
    }
    // Reads n other files, each into a slot of its own.
    static void readOthers(int n)
    {
        for (int i = 0; i < n; ++i) {
            std::string name = "other" + std::to_string(i) + ".ini";
            writeFile(name, "[x]\r\nv=" + std::to_string(i) + "\r\n");
            EXPECT_EQ(iniGetInt(name.c_str(), "x", "v"), i);
        }
    }
    TempDir dir;
};

}  // namespace

TEST(FileFaultKind, ErrnoValuesAndWhatTheyMeanToThePlayer)
{
    const struct {
        int error;
        FileFault kind;
    } cases[] = {
        {0, FILE_FAULT_NONE},          {ENOSPC, FILE_FAULT_FULL},      {EDQUOT, FILE_FAULT_FULL},
        {EFBIG, FILE_FAULT_FULL},      {EROFS, FILE_FAULT_READ_ONLY}, {EACCES, FILE_FAULT_READ_ONLY},
        {EPERM, FILE_FAULT_READ_ONLY}, {ENOTDIR, FILE_FAULT_OTHER},   {EIO, FILE_FAULT_OTHER},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileFaultOf(c.error), c.kind) << std::strerror(c.error);
}

TEST_F(SaveFaultTest, AFailedReplaceTellsWhy)
{
    writeFile("blocker", "x");
    EXPECT_FALSE(fileReplace("blocker/a.ini", "y", 1));
    EXPECT_EQ(fileLastError(), ENOTDIR);
    {
        FileSizeLimit disk(4);
        ASSERT_TRUE(disk.ok());
        EXPECT_FALSE(fileReplace("a.ini", "too long", 8));
        EXPECT_EQ(fileLastError(), EFBIG);
    }
    EXPECT_EQ(readFile("a.ini"), kOld);
    EXPECT_TRUE(fileReplace("a.ini", "ok", 2));
    EXPECT_EQ(fileLastError(), 0);
}

// A refused change outlives the ten-slot cache: other files read before the
// next save leave it in memory, the disk keeps the old bytes while it is
// refused, and the next write of any file (a save event) writes it.
TEST_F(SaveFaultTest, ARefusedChangeOutlivesTenOtherFilesAndIsWrittenAtTheNextSave)
{
    FileSizeLimit disk(kOld.size());
    ASSERT_TRUE(disk.ok());
    iniSetString("a.ini", "s", "k", "new value");
    EXPECT_FALSE(iniLastWriteOk());
    EXPECT_EQ(iniWaitingFiles(), 1);
    readOthers(12);
    EXPECT_EQ(readFile("a.ini"), kOld) << "byte-identical while the disk refuses";
    EXPECT_STREQ(iniGetString("a.ini", "s", "k"), "new value") << "the change is still what is read";
    readOthers(12);
    disk.lift();
    EXPECT_EQ(readFile("a.ini"), kOld);
    iniSetString("b.ini", "s", "k", "v");
    EXPECT_EQ(readFile("a.ini"), "[s]\r\nk=new value\r\n");
    EXPECT_EQ(iniWaitingFiles(), 0);
}

// One line when a file's writes start to fail, with the reason, and one
// when it is written again; not one for every refused write between.
TEST_F(SaveFaultTest, TheLogNamesTheRefusedFileOnceAndItsRecovery)
{
    writeFile("blocker", "x");
    for (const char* value : {"1", "2", "3"})
        iniSetString("blocker/b.ini", "s", "k", value);
    std::remove("blocker");
    ASSERT_EQ(mkdir("blocker", 0700), 0);
    iniSetString("a.ini", "s", "k", "v");
    std::string log = readFile("gerr.log");
    const std::string refused = "ini: could not write blocker/b.ini (Not a directory)";
    EXPECT_NE(log.find(refused), std::string::npos) << log;
    EXPECT_EQ(log.find(refused), log.rfind(refused)) << log;
    EXPECT_NE(log.find("ini: blocker/b.ini written after an earlier failure"), std::string::npos) << log;
    EXPECT_EQ(readFile("blocker/b.ini"), "[s]\r\nk=3\r\n");
}

// The places a waiting change is written again: a save event of another
// file that changes nothing, the next save of the file itself, and exit.
TEST_F(SaveFaultTest, AWaitingChangeIsWrittenAtTheEndOfAnyHoldAndAtExit)
{
    // EXIT_CACHED: the refused file is still in the cache at exit, not evicted.
    enum Retry { HOLD_OF_ANOTHER_FILE, SAME_FILE, EXIT, EXIT_CACHED };
    for (Retry retry : {HOLD_OF_ANOTHER_FILE, SAME_FILE, EXIT, EXIT_CACHED}) {
        writeFile("a.ini", kOld);
        writeFile("c.ini", "[s]\r\nk=1\r\n");
        iniCloseAll();
        {
            FileSizeLimit disk(kOld.size());
            iniBeginWrite("a.ini");
            iniSetString("a.ini", "s", "k", "held change");
            EXPECT_FALSE(iniEndWrite("a.ini")) << retry;
            if (retry != EXIT_CACHED)
                readOthers(11);
        }
        EXPECT_EQ(readFile("a.ini"), kOld) << retry;
        if (retry == HOLD_OF_ANOTHER_FILE) {
            iniBeginWrite("c.ini");
            iniSetString("c.ini", "s", "k", "1");
            EXPECT_TRUE(iniEndWrite("c.ini"));
        } else if (retry == SAME_FILE) {
            iniBeginWrite("a.ini");
            EXPECT_TRUE(iniEndWrite("a.ini")) << "written although this event changed nothing";
        } else {
            iniCloseAll();
        }
        EXPECT_EQ(readFile("a.ini"), "[s]\r\nk=held change\r\n") << retry;
        EXPECT_EQ(iniWaitingFiles(), 0) << retry;
    }
}

// Each kind is given to the screens once; after every waiting change has
// reached the disk, a new failure is given again.
TEST_F(SaveFaultTest, EachKindIsToldOnceUntilEverythingIsWritten)
{
    EXPECT_EQ(iniTakeSaveFault(), FILE_FAULT_NONE);
    {
        FileSizeLimit disk(4);
        iniSetString("a.ini", "s", "k", "one");
        iniSetString("a.ini", "s", "k", "two");
        EXPECT_EQ(iniTakeSaveFault(), FILE_FAULT_FULL);
        iniSetString("a.ini", "s", "k", "three");
        EXPECT_EQ(iniTakeSaveFault(), FILE_FAULT_NONE) << "the same kind again";
        writeFile("blocker", "x");
        iniSetString("blocker/b.ini", "s", "k", "v");
        EXPECT_EQ(iniTakeSaveFault(), FILE_FAULT_OTHER) << "another kind";
    }
    writeFile("blocker/b.ini", "");
    std::remove("blocker");
    ASSERT_EQ(mkdir("blocker", 0700), 0);
    iniSetString("a.ini", "s", "k", "four");
    EXPECT_EQ(iniWaitingFiles(), 0);
    EXPECT_EQ(readFile("blocker/b.ini"), "[s]\r\nk=v\r\n") << "the other waiting file too";
    FileSizeLimit again(4);
    iniSetString("a.ini", "s", "k", "five");
    EXPECT_EQ(iniTakeSaveFault(), FILE_FAULT_FULL) << "told again after everything was written";
}

// A real small disk: full (ENOSPC), then read-only (EROFS). The saves fail
// with the disk's own errors, the file stays byte-identical, and what was
// refused is written once space returns.
TEST_F(SaveFaultTest, ARealFullAndReadOnlyDisk)
{
    std::string folder = dir.path() + "/disk";
    int rc = runOnSmallDisk(folder, 64, [&folder] {
        int failures = 0;
        auto check = [&failures](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "small disk: %s\n", what);
                ++failures;
            }
        };
        iniCloseAll();
        logClose();
        writeFile("a.ini", kOld);
        check(fillDisk("filler") > 0, "filled");
        std::string big(1500, 'x');
        iniSetString("a.ini", "s", "k", big.c_str());
        check(!iniLastWriteOk(), "a save on a full disk fails");
        check(fileLastError() == ENOSPC, "ENOSPC");
        check(iniTakeSaveFault() == FILE_FAULT_FULL, "told as a full disk");
        check(readFile("a.ini") == kOld, "byte-identical while full");
        std::remove("filler");
        iniSetString("b.ini", "s", "k", "v");
        check(readFile("a.ini") == "[s]\r\nk=" + big + "\r\n", "written once space returned");
        // A file open for writing (the log) would keep the disk writable.
        logClose();
        check(remountReadOnly(folder), "made read-only");
        iniSetString("a.ini", "s", "k", "later");
        check(fileLastError() == EROFS, "EROFS");
        check(iniTakeSaveFault() == FILE_FAULT_READ_ONLY, "told as read-only");
        check(readFile("a.ini") == "[s]\r\nk=" + big + "\r\n", "byte-identical while read-only");
        logClose();
        return failures;
    });
    if (rc == kNoSmallDisk)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(rc, 0) << "checks failed on the small disk (see above)";
}
