#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "foundation/file.h"
#include "foundation/ini.h"
#include "common/temp_dir.h"

namespace {

class FileTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
};

// A packed block as tools write it, built here straight with zlib.
std::string packBytes(const std::string& plain, const char* sizeField)
{
    uLongf length = compressBound(uLong(plain.size()));
    std::string out(16 + length, '\0');
    std::memcpy(out.data(), "HEADER!!", 8);
    std::memcpy(out.data() + 8, sizeField, std::strlen(sizeField) < 8 ? std::strlen(sizeField) : 8);
    compress(reinterpret_cast<Bytef*>(out.data() + 16), &length, reinterpret_cast<const Bytef*>(plain.data()),
             uLong(plain.size()));
    out.resize(16 + length);
    return out;
}

std::string readAll(const char* path, int32_t* size)
{
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    *size = fileReadAll(path, &data);
    if (!data)
        return "<null>";
    std::string out(reinterpret_cast<char*>(data), size_t(*size));
    delete[] data;
    return out;
}

TEST_F(FileTest, NullSafeWrappers)
{
    EXPECT_EQ(fileOpen(nullptr, 1), nullptr);
    EXPECT_EQ(fileOpen("", 2), nullptr);
    EXPECT_EQ(fileOpen("missing", 1), nullptr);
    EXPECT_EQ(fileOpen(".", 1), nullptr);
    EXPECT_EQ(fileOpen("x", 3), nullptr);
    EXPECT_EQ(fileClose(nullptr), 0);
    EXPECT_EQ(fileSize(nullptr), 0);
    char buf[4];
    EXPECT_EQ(fileRead(nullptr, buf, 4), 0);
    EXPECT_EQ(fileWrite(nullptr, buf, 4), 0);

    FILE* f = fileOpen("w.bin", 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fileWrite(f, "abcdef", 6), 6);
    EXPECT_EQ(fileWrite(f, nullptr, 6), 0);
    EXPECT_EQ(fileWrite(f, "x", 0), 0);
    // Flushed at once: visible before the close.
    EXPECT_EQ(readFile("w.bin"), "abcdef");
    EXPECT_EQ(fileClose(f), 1);

    f = fileOpen("w.bin", 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fileRead(f, buf, 2), 2);
    EXPECT_EQ(fileSize(f), 6);
    EXPECT_EQ(fileRead(f, buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "cd");
    EXPECT_EQ(fileRead(f, buf, 0), 0);
    EXPECT_EQ(fileRead(f, nullptr, 2), 0);
    fileClose(f);
}

TEST_F(FileTest, ReadAllPlainAndEmpty)
{
    int32_t size = -1;
    writeFile("plain.txt", std::string("a\0b\r\n", 5));
    EXPECT_EQ(readAll("plain.txt", &size), std::string("a\0b\r\n", 5));
    EXPECT_EQ(size, 5);
    writeFile("empty.txt", "");
    EXPECT_EQ(readAll("empty.txt", &size), "<null>");
    EXPECT_EQ(size, 0);
    EXPECT_EQ(readAll("missing.txt", &size), "<null>");
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fileReadAll("plain.txt", nullptr), 0);
}

TEST_F(FileTest, ReadAllUnpacksPathsEndingInLowercaseZ)
{
    std::string plain;
    for (int i = 0; plain.size() < 1234; ++i)
        plain += "line " + std::to_string(i) + "\n";
    plain.resize(1234);
    std::string block = packBytes(plain, "1234");
    writeFile("sprites.iniz", block);
    writeFile("sprites.iniZ", block);
    int32_t size = 0;
    EXPECT_EQ(readAll("sprites.iniz", &size), plain);
    EXPECT_EQ(size, 1234);
    // An uppercase Z is a plain file.
    EXPECT_EQ(readAll("sprites.iniZ", &size), block);

    // The size field follows the atoi rule: leading blanks, digits up to anything else.
    writeFile("spaced.z", packBytes(plain, "  1234xy"));
    EXPECT_EQ(readAll("spaced.z", &size), plain);
    // A declared size above the content still yields what the stream holds.
    writeFile("roomy.z", packBytes(plain, "5000"));
    EXPECT_EQ(readAll("roomy.z", &size), plain);
}

TEST_F(FileTest, UnpackLeavesSpareRoom)
{
    std::string block = packBytes("hello", "5");
    uint8_t* out = nullptr;
    ASSERT_EQ(fileUnpack(reinterpret_cast<const uint8_t*>(block.data()), int32_t(block.size()), &out), 5);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "hello");
    // 256 spare bytes beyond the content, zeroed so a caller may terminate a text.
    for (int i = 5; i < 5 + 256; ++i)
        EXPECT_EQ(out[i], 0);
    delete[] out;
}

TEST_F(FileTest, PackedFilesThatDoNotInflateFail)
{
    std::string plain(3000, 'q');
    std::string good = packBytes(plain, "3000");
    std::string corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0x55;
    std::string cases[] = {
        packBytes(plain, "100"),          // declared smaller than the content
        packBytes(plain, "abc"),          // no size at all
        packBytes(plain, "-5"),           // negative size
        good.substr(0, good.size() - 4),  // checksum cut off
        good.substr(0, 16),               // header only
        good.substr(0, 10),               // shorter than the header
        corrupt,
        std::string(16, '9') + "not a zlib stream",
    };
    for (const std::string& block : cases) {
        writeFile("bad.z", block);
        int32_t size = -1;
        EXPECT_EQ(readAll("bad.z", &size), "<null>");
        EXPECT_EQ(size, 0);
        uint8_t* out = reinterpret_cast<uint8_t*>(1);
        EXPECT_EQ(fileUnpack(reinterpret_cast<const uint8_t*>(block.data()), int32_t(block.size()), &out), 0);
        EXPECT_EQ(out, nullptr);
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(fileUnpack(nullptr, 40, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(FileTest, PackRoundTrip)
{
    std::string plain = "[sprite]\r\nfile=data/a.png\r\n";
    uint8_t* block = nullptr;
    int32_t n = filePack(reinterpret_cast<const uint8_t*>(plain.data()), int32_t(plain.size()), &block);
    ASSERT_GT(n, 16);
    std::string bytes(reinterpret_cast<char*>(block), size_t(n));
    delete[] block;
    EXPECT_EQ(bytes.substr(0, 16), "QUORPACK27      ");
    // The stream is plain zlib: zlib itself reads it back.
    std::string back(27, '\0');
    uLongf length = 27;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &length,
                         reinterpret_cast<const Bytef*>(bytes.data() + 16), uLong(n - 16)),
              Z_OK);
    EXPECT_EQ(back, plain);
    uint8_t* none = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(filePack(nullptr, 5, &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(filePack(reinterpret_cast<const uint8_t*>("x"), 100000000, &none), 0);
}

TEST_F(FileTest, SaveReplacesTheWholeFile)
{
    writeFile("t.ini", "old content that is longer");
    chmod("t.ini", 0640);
    EXPECT_EQ(fileSave("t.ini", "new", 3), 3);
    EXPECT_EQ(readFile("t.ini"), "new");
    struct stat st{};
    ASSERT_EQ(stat("t.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // An empty content is a success of its own, told apart by fileReplace.
    EXPECT_TRUE(fileReplace("t.ini", nullptr, 0));
    EXPECT_EQ(readFile("t.ini"), "");
    EXPECT_EQ(fileSave(nullptr, "x", 1), 0);
    EXPECT_EQ(fileSave("", "x", 1), 0);
    EXPECT_EQ(fileSave("t.ini", nullptr, 1), 0);
    // No temporaries are left beside the target.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        entries += e.path().filename() != "t.ini";
    EXPECT_EQ(entries, 0);
}

TEST_F(FileTest, SaveThroughASymbolicLinkReplacesTheFileItNames)
{
    ASSERT_EQ(mkdir("real", 0755), 0);
    writeFile("real/profiles.ini", "old");
    ASSERT_EQ(symlink("real/profiles.ini", "profiles.ini"), 0);
    EXPECT_EQ(fileSave("profiles.ini", "new", 3), 3);
    struct stat st{};
    ASSERT_EQ(lstat("profiles.ini", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile("real/profiles.ini"), "new");
}

TEST_F(FileTest, FailedSaveKeepsTheOldFile)
{
    ASSERT_EQ(mkdir("taken", 0755), 0);
    writeFile("taken/inside", "keep");
    // The target is a folder: the rename cannot replace it.
    EXPECT_EQ(fileSave("taken", "data", 4), 0);
    EXPECT_EQ(readFile("taken/inside"), "keep");
    // The folder does not exist, or is a file.
    EXPECT_EQ(fileSave("nowhere/x.ini", "data", 4), 0);
    writeFile("plainfile", "keep");
    EXPECT_EQ(fileSave("plainfile/x.ini", "data", 4), 0);
    EXPECT_EQ(readFile("plainfile"), "keep");
    auto entries = std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 2);
}

TEST_F(FileTest, WriteCutShortKeepsTheOldFile)
{
    writeFile("profiles.ini", "[MAIN]\r\ncurrent=Anna\r\n");
    // A file size limit makes the write stop part way, as a full disk would.
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 10;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string big(100, 'b');
    int32_t saved = fileSave("profiles.ini", big.data(), int32_t(big.size()));
    iniSetString("profiles.ini", "MAIN", "current", "Boris");
    bool iniOk = iniLastWriteOk();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(iniOk);
    EXPECT_EQ(readFile("profiles.ini"), "[MAIN]\r\ncurrent=Anna\r\n");
    // No temporary is left; the log (which the limit keeps empty) may be there.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename() != "gerr.log")
            left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"profiles.ini"});
}

// A save that cannot be written reports 0 and leaves the old file whole,
// with no temporary beside it. Root writes into read-only folders, so the
// folder is also refused by what root cannot override: a path under a
// regular file, and a file size limit of 0 (writes fail as on a full disk).
TEST_F(FileTest, FailedSaveInAReadOnlyFolder)
{
    const std::string kOld = "[main]\r\nx=1\r\n";
    ASSERT_EQ(mkdir("ro", 0755), 0);
    writeFile("ro/game.ini", kOld);
    auto entries = [] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("ro"))
            n += e.is_regular_file() || e.is_directory();
        return n;
    };
    const bool root = geteuid() == 0;
    // Read-only folder: effective for every user but root.
    if (!root) {
        ASSERT_EQ(chmod("ro", 0555), 0);
        EXPECT_EQ(fileSave("ro/game.ini", "broken", 6), 0) << "read-only folder";
        chmod("ro", 0755);
        EXPECT_EQ(readFile("ro/game.ini"), kOld);
    }
    // A path under a regular file: no user can make it.
    EXPECT_EQ(fileSave("ro/game.ini/inner.ini", "broken", 6), 0) << "path under a file";
    EXPECT_EQ(readFile("ro/game.ini"), kOld);
    // Writes refused by a file size limit of 0 (SIGXFSZ ignored, the write fails with EFBIG).
    struct rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = was;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    const int32_t saved = fileSave("ro/game.ini", "broken", 6);
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(saved, 0) << "a write that fails must be reported";
    EXPECT_EQ(readFile("ro/game.ini"), kOld) << "the old file stays whole";
    EXPECT_EQ(entries(), 1) << "no temporary is left beside it";
    // The same save goes through once writes are allowed again.
    EXPECT_EQ(fileSave("ro/game.ini", "fixed", 5), 5);
    EXPECT_EQ(readFile("ro/game.ini"), "fixed");
}

TEST_F(FileTest, IniWriteFailureIsReportedAndTheCacheKeepsTheChange)
{
    // A folder takes the name once the missing file is cached: the write fails.
    EXPECT_STREQ(iniGetString("profiles.ini", "MAIN", "current"), "");
    ASSERT_EQ(mkdir("profiles.ini", 0755), 0);
    iniSetString("profiles.ini", "MAIN", "current", "Anna");
    EXPECT_FALSE(iniLastWriteOk());
    EXPECT_STREQ(iniGetString("profiles.ini", "MAIN", "current"), "Anna");
    struct stat st{};
    ASSERT_EQ(stat("profiles.ini", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    iniSetString("ok.ini", "MAIN", "current", "Anna");
    EXPECT_TRUE(iniLastWriteOk());
}

TEST_F(FileTest, AFileThatGaveNoContentIsNotOverwritten)
{
    // A packed script whose stream is damaged reads as empty; a write must not replace it.
    std::string damaged = packBytes("[MAIN]\r\ncurrent=Anna\r\n", "24");
    damaged[20] ^= 0x40;
    writeFile("profiles.iniz", damaged);
    EXPECT_STREQ(iniGetString("profiles.iniz", "MAIN", "current"), "");
    iniSetString("profiles.iniz", "MAIN", "current", "Boris");
    EXPECT_FALSE(iniLastWriteOk());
    iniDeleteSection("profiles.iniz", "MAIN");
    EXPECT_FALSE(iniLastWriteOk());
    EXPECT_EQ(readFile("profiles.iniz"), damaged);
    // An empty file is rewritten like a missing one.
    writeFile("empty.ini", "");
    iniSetString("empty.ini", "MAIN", "current", "Boris");
    EXPECT_TRUE(iniLastWriteOk());
    EXPECT_EQ(readFile("empty.ini"), "[MAIN]\r\ncurrent=Boris\r\n");
}

}  // namespace

// A kill between writing the temporary and its rename leaves name.~PID.N:
// those of processes that are gone go, everything else stays.
TEST_F(FileTest, OrphanedTemporariesOfGoneProcessesAreRemoved)
{
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(gone, &status, 0), gone);
    std::string dead = std::to_string(gone);
    std::string live = std::to_string(getppid());
    const char* kept[] = {"profiles.ini", "game.ini.~1.0", "profiles.ini.~", "profiles.ini.~12",
                          "profiles.ini.~x.1", "profiles.ini.~12.3b", "xprofiles.ini.~1.1"};
    for (const char* name : kept)
        writeFile(name, "k");
    writeFile("profiles.ini.~" + live + ".0", "live");
    writeFile("profiles.ini.~" + dead + ".0", "half");
    writeFile("profiles.ini.~" + dead + ".17", "");
    EXPECT_EQ(fileRemoveOrphans("profiles.ini"), 2);
    EXPECT_EQ(readFile("profiles.ini.~" + dead + ".0"), "<missing>");
    EXPECT_EQ(readFile("profiles.ini.~" + dead + ".17"), "<missing>");
    EXPECT_EQ(readFile("profiles.ini.~" + live + ".0"), "live");
    for (const char* name : kept)
        EXPECT_EQ(readFile(name), "k") << name;
    // Beside a target in another folder, and through a link to it.
    ASSERT_EQ(mkdir("sub", 0700), 0);
    writeFile("sub/p.ini.~" + dead + ".2", "half");
    ASSERT_EQ(symlink("sub/p.ini", "link.ini"), 0);
    writeFile("sub/p.ini", "x");
    EXPECT_EQ(fileRemoveOrphans("link.ini"), 1);
    EXPECT_EQ(fileRemoveOrphans("missing/p.ini"), 0);
    EXPECT_EQ(fileRemoveOrphans(""), 0);
    EXPECT_EQ(fileRemoveOrphans(nullptr), 0);
}

// Why a path gives no content, for the content lines of the log: a folder or
// a loop of links in place of a file is not "missing".
TEST_F(FileTest, FaultSaysWhyAPathGivesNoContent)
{
    writeFile("plain.txt", "words");
    writeFile("empty.txt", "");
    writeFile("damaged.mapz", "HEADER!!12      not a zlib stream");
    writeFile("unreadable.txt", "secret");
    std::filesystem::create_directory("folder.ini");
    std::filesystem::create_symlink("loop.ini", "loop.ini");
    std::filesystem::create_symlink("gone.ini", "dangling.ini");
    // A named pipe nobody writes to: reading it must not wait for a writer.
    ASSERT_EQ(::mkfifo("pipe.ini", 0644), 0);
    writeFile("file", "");
    ::chmod("unreadable.txt", 0);
    const bool root = ::geteuid() == 0;  // root reads any file
    const struct {
        const char* path;
        const char* fault;
    } cases[] = {
        {"plain.txt", nullptr},
        {"missing.ini", "missing"},
        {"dangling.ini", "missing"},
        {"", "missing"},
        {"file/under.ini", "missing (a file stands where a folder of its path should be)"},
        {"empty.txt", "empty"},
        {"damaged.mapz", "a packed file that does not unpack"},
        {"folder.ini", "a folder, not a file"},
        {"loop.ini", "a loop of symbolic links, not a file"},
        {"pipe.ini", "not a plain file"},
        {"unreadable.txt", root ? nullptr : "not readable (permission denied)"},
    };
    // A read that waits on the pipe ends the test program here instead.
    ::alarm(20);
    for (const auto& c : cases) {
        const char* got = fileFault(c.path);
        EXPECT_STREQ(got, c.fault) << c.path;
        // A path with a fault gives no content, and one without does.
        uint8_t* data = nullptr;
        EXPECT_EQ(fileReadAll(c.path, &data) > 0, got == nullptr) << c.path;
        delete[] data;
    }
    ::alarm(0);
}
