// The game started on a copy of the content with one file of each kind
// damaged or missing: every fault leaves one line in gerr.log naming the
// file and what is wrong, and the game still reaches its main menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/jpeg_file.h"
#include "common/virtual_display.h"
#include "foundation/temp_dir.h"

namespace {

const std::string kQuor = std::string(QUOR_BINARY_DIR) + "/app/quor";

// A 16 x 16 JPEG of one grey level, in CMYK when asked (a kind the reader refuses).
std::string jpeg(bool cmyk)
{
    const int components = cmyk ? 4 : 1;
    // Quality 75 is libjpeg's own default.
    const std::vector<uint8_t> bytes =
        makeJpeg(16, 16, components, std::vector<uint8_t>(size_t(16 * 16 * components), 100), 75);
    return std::string(bytes.begin(), bytes.end());
}

// A JPEG whose frame header claims 20000 x 20000 pixels.
std::string hugeJpeg()
{
    std::string bytes = jpeg(false);
    size_t sof = bytes.find("\xFF\xC0");
    if (sof != std::string::npos)
        bytes.replace(sof + 5, 4, "\x4E\x20\x4E\x20");
    return bytes;
}

// A TGA header of run-length compressed true colour, 4 x 4.
std::string rleTga()
{
    std::string h(18, '\0');
    h[2] = 10;
    h[12] = 4;
    h[14] = 4;
    h[16] = 32;
    return h + std::string(64, '\x7f');
}

// A JPEG whose frame header says 4000 x 3000 over the data of 300 x 199 pixels.
std::string oversizedJpeg()
{
    std::vector<uint8_t> grey(300 * 199);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i * 7 % 253);
    const std::vector<uint8_t> bytes = makeJpeg(300, 199, 1, grey, 75);
    std::string out(bytes.begin(), bytes.end());
    size_t sof = out.find("\xFF\xC0");
    if (sof != std::string::npos)
        out.replace(sof + 5, 4, "\x0B\xB8\x0F\xA0");
    return out;
}

// The first part of a shipped file: percent of its bytes, or a byte count.
std::string cut(const char* file, int percent, size_t bytes = 0)
{
    std::string whole = readFile(file);
    return whole.substr(0, bytes ? bytes : whole.size() * size_t(percent) / 100);
}

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(ContentFaults, EachDamagedFileLeavesOneLogLine)
{
    ASSERT_EQ(access(kQuor.c_str(), X_OK), 0) << "build the quor target first";
    if (access(QUOR_BINARY_DIR "/data/gfx", F_OK) != 0)
        GTEST_SKIP() << "content not generated";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // The copy: a tree of links to the shipped files, damaged ones replaced.
    ASSERT_EQ(std::system("cp -rs '" QUOR_BINARY_DIR "/data' data"), 0);
    enum Kind { kWrite, kMissing, kFolder, kLoop };
    struct Damage {
        const char* file;
        std::string bytes;  // what takes the file's place when written
        Kind kind;
        const char* line;   // what the log says after "content: FILE: "
    } damages[] = {
        {"data/gfx/menu/cloud3.jpg", cut("data/gfx/menu/cloud3.jpg", 50), kWrite, "JPEG cut short"},
        {"data/gfx/menu/loading.jpg", cut("data/gfx/menu/loading.jpg", 0, 200), kWrite, "JPEG cut short"},
        {"data/gfx/map/map.jpg", oversizedJpeg(), kWrite, "JPEG cut short"},
        {"data/music/game1.ogg", cut("data/music/game1.ogg", 50), kWrite, "Ogg cut short"},
        {"data/fonts/game.fh", cut("data/fonts/game.fh", 50), kWrite, "font metrics cut short"},
        {"data/fonts/upgrade.tga", cut("data/fonts/upgrade.tga", 50), kWrite, "TGA shorter than the pixels"},
        {"data/scripts/menu/main.ini", cut("data/scripts/menu/main.ini", 30), kWrite, "cut short inside its line"},
        {"data/scripts/game/bonuses.ini", "no header here\r\njust=words\r\n", kWrite, "a script with no sections"},
        {"data/scripts/game/obstacles.ini", "", kFolder, "a folder, not a file"},
        {"data/gfx/menu/twig1.tga", "", kFolder, "a folder, not a file"},
        {"data/gfx/menu/twig2.tga", "", kLoop, "a loop of symbolic links, not a file"},
        {"data/gfx/menu/sky.jpg", "not a picture at all", kWrite, "JPEG does not decode"},
        {"data/gfx/menu/cloud1.jpg", jpeg(true), kWrite, "CMYK JPEG, a kind that is not read"},
        {"data/gfx/menu/castle.jpg", hugeJpeg(), kWrite, "more than a sprite holds"},
        {"data/gfx/menu/flag.tga", rleTga(), kWrite, "run-length compressed TGA"},
        {"data/gfx/menu/twig3.tga", "", kMissing, "missing"},
        {"data/fonts/digits.fh", "", kMissing, "font metrics missing"},
        {"data/sound/item_destroy_a.wav", "RIFF....nothing", kWrite, "not a sound of its kind"},
        {"data/music/menu.ogg", "", kMissing, "missing"},
        {"data/scripts/game/fx.ini", "", kMissing, "missing"},
    };
    for (const Damage& d : damages) {
        ASSERT_EQ(unlink(d.file), 0) << d.file;
        if (d.kind == kWrite)
            writeFile(d.file, d.bytes);
        if (d.kind == kFolder) {
            EXPECT_EQ(mkdir(d.file, 0755), 0) << d.file;
        }
        if (d.kind == kLoop) {
            EXPECT_EQ(symlink(strrchr(d.file, '/') + 1, d.file), 0) << d.file;
        }
    }
    // An alpha picture of another size than its picture.
    std::string sprites = readFile("data/scripts/sprites.ini");
    ASSERT_EQ(unlink("data/scripts/sprites.ini"), 0);
    size_t at = sprites.find("name=data/gfx/menu/cloud2.jpg");
    ASSERT_NE(at, std::string::npos);
    sprites.insert(at, "alpha=data/fonts/digits.tga\r\n");
    writeFile("data/scripts/sprites.ini", sprites);

    std::string cmd = "env XDG_RUNTIME_DIR='" + dir.path() + "' timeout 300 '" + kQuor +
                      "' --headless --frames 400 >out.txt 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile("out.txt");
    std::string log = readFile("gerr.log");
    for (const Damage& d : damages) {
        std::string line = std::string("content: ") + d.file + ": ";
        EXPECT_EQ(countOf(log, line), 1) << d.file << "\n" << log;
        size_t at = log.find(line);
        std::string said = at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(said.find(d.line), std::string::npos) << d.file << "\n" << log;
    }
    EXPECT_EQ(countOf(log, "content: data/fonts/digits.tga: alpha picture of"), 1) << log;
    // Nothing else is at fault: the name cut short in the cut script's last
    // line is told by the script's line alone.
    const std::string main = cut("data/scripts/menu/main.ini", 30);
    const std::string dangling = main.substr(main.rfind('=') + 1);
    EXPECT_EQ(countOf(log, "content: "), int(std::size(damages)) + 1) << log;
    EXPECT_EQ(countOf(log, "content: " + dangling + ":"), 0) << log;
    // The game runs on without a box for any of them.
    const std::string out = readFile("out.txt");
    for (const char* box : {"file not found", "unknown file format", "x-size of", "y-size of"})
        EXPECT_EQ(out.find(box), std::string::npos) << box << "\n" << out;
}

// In a window as well, damaged pictures and fonts leave their lines and the
// game runs on: no modal box waits for a click (one did for each, with the
// text "file not found" for files that were there).
TEST(ContentFaults, InAWindowNoBoxHoldsTheGame)
{
    ASSERT_EQ(access(kQuor.c_str(), X_OK), 0) << "build the quor target first";
    if (access(QUOR_BINARY_DIR "/data/gfx", F_OK) != 0)
        GTEST_SKIP() << "content not generated";
    if (!onPath("Xvfb"))
        GTEST_SKIP() << "no Xvfb";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    VirtualDisplay display("1024x768x24");
    ASSERT_FALSE(display.name().empty());
    ASSERT_EQ(std::system("cp -rs '" QUOR_BINARY_DIR "/data' data"), 0);
    const struct {
        const char* file;
        std::string bytes;
        const char* line;
    } damages[] = {
        {"data/fonts/upgrade.tga", cut("data/fonts/upgrade.tga", 50), "TGA shorter than the pixels"},
        {"data/gfx/menu/sky.jpg", cut("data/gfx/menu/sky.jpg", 0, 200), "JPEG cut short"},
        {"data/gfx/menu/cloud1.jpg", jpeg(true), "CMYK JPEG"},
        {"data/gfx/menu/cloud2.jpg", "garbage, not a picture", "JPEG does not decode"},
    };
    for (const auto& d : damages) {
        ASSERT_EQ(unlink(d.file), 0) << d.file;
        writeFile(d.file, d.bytes);
    }
    // Active without the focus: other tests' windows may take it.
    writeFile("game.ini", "[main]\r\nname=Quor\r\nx=-1\r\ny=-1\r\nxs=640\r\nys=480\r\nAlwaysActive=1\r\n");
    std::string cmd = "env DISPLAY=" + display.name() + " XDG_RUNTIME_DIR='" + dir.path() +
                      "' ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" + kQuor +
                      "' --device soft --frames 300 >out.txt 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status) << readFile("out.txt");
    const std::string log = readFile("gerr.log");
    for (const auto& d : damages)
        EXPECT_NE(log.find(std::string("content: ") + d.file + ": " + d.line), std::string::npos) << d.file << log;
}
