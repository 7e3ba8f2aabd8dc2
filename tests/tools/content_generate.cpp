// The generator is deterministic: a run into a fresh folder gives the bytes the
// build's own run gave, and a run over an up-to-date folder rewrites nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "graphics/image.h"

namespace fs = std::filesystem;

namespace {
// Reads every regular file below dir whole, in binary, and keys it by its path relative to dir.
// Relative keys let the snapshots of two different roots be compared name by name.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        files[fs::relative(e.path(), dir).string()] = ss.str();
    }
    return files;
}

// Builds a root under the temp folder holding only the inputs copied below, so whatever else a run
// leaves under data/ was generated. The process id in the name keeps parallel test programs apart,
// and the removal clears leftovers of an earlier process with the same id.
fs::path freshRoot(const char* name) {
    fs::path root = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data/scripts/game");
    fs::copy(fs::path(QUOR_SOURCE_DIR) / "data/scripts/game/levels", root / "data/scripts/game/levels",
             fs::copy_options::recursive);
    // The words drawn into pictures, in every language.
    fs::path src = QUOR_SOURCE_DIR;
    fs::copy_file(src / "data/pictures.ini", root / "data/pictures.ini");
    for (auto& e : fs::directory_iterator(src / "data/lang")) {
        // A language without its own pictures.ini is passed over; copy_file would throw on the
        // absent source.
        if (!fs::exists(e.path() / "pictures.ini")) continue;
        fs::create_directories(root / "data/lang" / e.path().filename());
        fs::copy_file(e.path() / "pictures.ini", root / "data/lang" / e.path().filename() / "pictures.ini");
    }
    return root;
}

// Returns the raw status of std::system, where 0 means the generator started and exited with
// success. Its error output still reaches the test log.
int run(const fs::path& root) {
    std::string cmd = std::string(QUOR_BINARY_DIR) + "/tools/gen/quor-gen " + root.string() + " > /dev/null";
    return std::system(cmd.c_str());
}
}  // namespace

TEST(ContentGenerate, TwoRunsGiveIdenticalFiles) {
#ifdef QUOR_SANITIZED
    // The sanitized generator already ran once over the whole pack to build
    // this content; the bytes are compared in the plain build.
    GTEST_SKIP() << "a second sanitized run of the generator adds nothing";
#endif
    // The build's content is the first run (the generator reruns whenever it
    // or its inputs change); one fresh run is the second.
    fs::path a = freshRoot("quor_gen_a");
    ASSERT_EQ(run(a), 0);
    auto sa = snapshot(a / "data");
    std::map<std::string, std::string> sb;
    for (auto& [name, bytes] : snapshot(fs::path(QUOR_BINARY_DIR) / "data"))
        if (sa.count(name)) sb[name] = bytes;
    ASSERT_GT(sa.size(), 300u);
    // Pictures with words come once per language, and differ from the English.
    for (const char* lang : {"de", "fr"})
        for (const char* pic : {"gfx/comics/page1.jpg", "gfx/shop/back.jpg", "gfx/menu/loading.jpg"}) {
            std::string own = std::string("lang/") + lang + "/" + pic;
            ASSERT_TRUE(sa.count(own)) << own;
            EXPECT_NE(sa[own], sa[pic]) << own;
        }
    EXPECT_EQ(sa.size(), sb.size());
    size_t total = 0;
    for (auto& [name, bytes] : sa) {
        auto it = sb.find(name);
        ASSERT_NE(it, sb.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
        total += bytes.size();
    }
    // The 1x pack and the 2x twins each stay within their disk budget.
    size_t twins = 0;
    for (auto& [name, bytes] : sa)
        if (name.rfind("2x/", 0) == 0) twins += bytes.size();
    EXPECT_LT(total - twins, 40u * 1024 * 1024);
    EXPECT_LT(twins, 60u * 1024 * 1024);
    // A second run over the same folder leaves every file untouched.
    auto mtime = [](const fs::path& p) { return fs::last_write_time(p); };
    fs::path probe = a / "data/gfx/menu/sky.jpg";
    auto before = mtime(probe);
    ASSERT_EQ(run(a), 0);
    EXPECT_EQ(before, mtime(probe));
    fs::remove_all(a);
}

TEST(ContentGenerate, PicturesUseEveryReaderPath) {
    fs::path data = fs::path(QUOR_BINARY_DIR) / "data/gfx";
    int tga32 = 0, tga24 = 0, palette = 0, jpg = 0;
    for (auto& e : fs::recursive_directory_iterator(data)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        unsigned char h[18] = {0};
        f.read(reinterpret_cast<char*>(h), 18);
        if (e.path().extension() == ".jpg") {
            EXPECT_TRUE(h[0] == 0xFF && h[1] == 0xD8) << e.path();
            jpg++;
        } else if (h[1] == 1 && h[16] == 8) palette++;
        else if (h[16] == 32) tga32++;
        else if (h[16] == 24) tga24++;
    }
    EXPECT_GT(tga32, 0);
    EXPECT_GT(tga24, 0);
    EXPECT_GT(palette, 0);
    EXPECT_GT(jpg, 0);
}

// Every picture and font picture has a 2x twin of exactly twice its size in
// the same format, so a sprite made from it keeps its logical size.
TEST(ContentGenerate, EveryPictureHasATwinOfTwiceItsSize) {
    fs::path data = fs::path(QUOR_BINARY_DIR) / "data";
    int pairs = 0;
    for (const char* dir : {"gfx", "fonts", "lang"})
        for (auto& e : fs::recursive_directory_iterator(data / dir)) {
            if (!e.is_regular_file()) continue;
            std::string ext = e.path().extension().string();
            if (ext != ".tga" && ext != ".jpg") continue;
            std::string rel = fs::relative(e.path(), data).string();
            std::string twin = (data / "2x" / rel).string() + (ext == ".tga" ? "z" : "");
            cFileImage* one = imageLoad(e.path().c_str());
            cFileImage* two = imageLoad(twin.c_str());
            ASSERT_NE(one, nullptr) << rel;
            ASSERT_NE(two, nullptr) << twin;
            EXPECT_EQ(2 * std::abs(one->width), std::abs(two->width)) << rel;
            EXPECT_EQ(2 * std::abs(one->height), std::abs(two->height)) << rel;
            EXPECT_EQ(one->bitsPerPixel, two->bitsPerPixel) << rel;
            delete one;
            delete two;
            pairs++;
        }
    EXPECT_GT(pairs, 300);
}
