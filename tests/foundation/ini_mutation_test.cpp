// Thousands of damaged versions of realistic scripts go through every INI
// operation and the packed-file reader: nothing may crash or read outside
// its buffers (run under AddressSanitizer), and what the reader answers must
// stay consistent with what the writer stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/file.h"
#include "foundation/ini.h"
#include "common/temp_dir.h"

namespace {

const char kSpriteScript[] =
    "; board sprites: one section per sprite\r\n"
    "[element_red]\r\n"
    "file=data/sprites/elements.jpg\r\n"
    "alpha=data/sprites/elements_a.png\r\n"
    "x=0\r\n"
    "y=0\r\n"
    "w=48\r\n"
    "h=48\r\n"
    "frames=8\r\n"
    "fps=12.5\r\n"
    "\r\n"
    "[element_blue]\r\n"
    "file=data/sprites/elements.jpg\r\n"
    "alpha = data/sprites/elements_a.png\r\n"
    "x=48\r\n"
    "y=0\r\n"
    "w=48\r\n"
    "h=48\r\n"
    "frames=8\r\n"
    "\r\n"
    "[cursor]\r\n"
    "file=data/sprites/cursor.png\r\n"
    "w=32\r\n"
    "h=32\r\n"
    "hotx=2\r\n"
    "hoty=2\r\n";

const char kMenuScript[] =
    "[main_menu]\r\n"
    "type=window\r\n"
    "x=0\r\n"
    "y=0\r\n"
    "w=800\r\n"
    "h=600\r\n"
    "back=menu_back t\r\n"
    "\r\n"
    "[play]\r\n"
    "type=button\r\n"
    "parent=main_menu\r\n"
    "text=#play\r\n"
    "font=big\r\n"
    "sprite=button_big t\r\n"
    "x=300\r\n"
    "y=220\r\n"
    "sound=click\r\n"
    "\r\n"
    "[options]\r\n"
    "type=button\r\n"
    "parent=main_menu\r\n"
    "text=#options\r\n"
    "x=300\r\n"
    "y=290\r\n"
    "\r\n"
    "[player_name]\r\n"
    "type=edit\r\n"
    "text=Player\r\n"
    "maxlen=15\r\n";

const char kLevelScript[] =
    "[1]\n"
    "type=ARCADE\n"
    "time=120\n"
    "kinds=5\n"
    "row0=..1111..\n"
    "row1=.111111.\n"
    "row2=11211211\n"
    "row3=11111111\n"
    "locks=00000000\n"
    "[2]\n"
    "type=PUZZLE\n"
    "time=0\n"
    "goal=r10 b10\n"
    "row0=22222222\n"
    "row1=2l2222l2\n"
    "[3]\n"
    "type=ARCADE\n"
    "\ttime = 90\n"
    "picture=data/adventure/piece3.jpg\n";

const char kTranslation[] =
    "; texts\r\n"
    "#play=Play\r\n"
    "#options=Options\r\n"
    "#title=Quor\r\n"
    "[unused]\r\n"
    "#late=Late\r\n";

struct Script {
    std::string name;
    std::string text;
    std::string names;  // the 8-bit text its sections and keys are read from
};

// A translation file in UTF-16 little-endian, its first line left for the byte-order mark.
std::string wideTranslation()
{
    std::string out = "\xFF\xFE";
    auto put = [&out](const std::string& narrow) {
        for (char c : narrow) {
            out += c;
            out += '\0';
        }
    };
    put(std::string("\r\n#wide=") + kTranslation);
    // A character beyond 8 bits opens the first key, and an odd byte ends the file.
    out.insert(out.size() - 2 * std::strlen(kTranslation), "\x1F\x04\r\0\n\0", 6);
    out += 'x';
    return out;
}

// Sections and keys named in a script, found by a plain reading of its lines.
void namesOf(const std::string& text, std::vector<std::string>& sections, std::vector<std::string>& keys)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) {
            line = line.substr(first);
            size_t close = line.find(']');
            size_t eq = line.find('=');
            if (line[0] == '[' && close != std::string::npos)
                sections.push_back(line.substr(1, close - 1));
            else if (eq != std::string::npos && eq > 0)
                keys.push_back(line.substr(0, line.find_first_of(" \t=")));
        }
        pos = end + 1;
    }
}

std::vector<Script> scripts()
{
    std::vector<Script> out = {{"sprites", kSpriteScript, kSpriteScript},
                               {"menu", kMenuScript, kMenuScript},
                               {"levels", kLevelScript, kLevelScript},
                               {"translation", kTranslation, kTranslation},
                               {"wide translation", wideTranslation(), std::string("#wide=\r\n") + kTranslation}};
    // The game's own scripts join in when they exist.
    std::filesystem::path dir = std::filesystem::path(QUOR_SOURCE_DIR) / "data" / "scripts";
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".ini" && it->file_size() < 256 * 1024)
            found.push_back(it->path());
    std::sort(found.begin(), found.end());
    // An even sample of a large content tree keeps the run short.
    constexpr size_t kMost = 24;
    if (found.size() > kMost) {
        std::vector<std::filesystem::path> sample;
        for (size_t i = 0; i < kMost; ++i)
            sample.push_back(found[i * found.size() / kMost]);
        found.swap(sample);
    }
    for (const auto& p : found) {
        std::string text = readFile(p.string());
        if (text != "<missing>" && !text.empty())
            out.push_back({p.filename().string(), text, text});
    }
    return out;
}

// Truncations and bit flips of one script, with a few bytes that matter to the reader dropped in.
std::vector<std::string> mutants(const std::string& text, std::mt19937& rng, int count)
{
    std::vector<std::string> out;
    int cuts = count / 4;
    for (int i = 0; i <= cuts; ++i)
        out.push_back(text.substr(0, text.size() * size_t(i) / size_t(cuts)));
    static const char kSpecial[] = {'[', ']', '=', '\r', '\n', '\0', ' ', '\t', '#', char(0xFF), char(0xFE)};
    std::uniform_int_distribution<size_t> at(0, text.size() - 1);
    while (int(out.size()) < count) {
        std::string m = text;
        int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            size_t p = at(rng);
            if (rng() % 3 == 0)
                m[p] = kSpecial[rng() % sizeof kSpecial];
            else
                m[p] = char(m[p] ^ (1 << (rng() % 8)));
        }
        if (rng() % 8 == 0)
            m.resize(at(rng));
        if (rng() % 16 == 0)
            m.insert(0, "\xFF\xFE");
        out.push_back(m);
    }
    return out;
}

// The section listing must stay inside the caller's buffer and end with its two zeros.
void checkSections(const char* file)
{
    for (int size : {1, 2, 7, 64, 4096}) {
        std::vector<char> buf(size_t(size) + 32, '\x5a');
        iniGetSections(file, buf.data(), size);
        for (size_t i = size_t(size); i < buf.size(); ++i)
            ASSERT_EQ(buf[i], '\x5a') << "wrote past " << size;
        int p = 0;
        while (p < size && buf[size_t(p)]) {
            while (p < size && buf[size_t(p)])
                ++p;
            ++p;
        }
        ASSERT_LT(p, size + 1) << "list not ended inside " << size;
    }
    CIniSectionList list;
    list.load(file);
    ASSERT_LE(list.count, 128);
    for (int i = 0; i < list.count; ++i)
        ASSERT_LT(std::strlen(list.name(i)), 32u);
}

// Every read the content loaders make, over the names the script should hold.
std::string readEverything(const char* file, const std::vector<std::string>& sections,
                           const std::vector<std::string>& keys)
{
    std::string answers;
    for (const std::string& s : sections)
        for (const std::string& k : keys) {
            answers += iniGetString(file, s.c_str(), k.c_str());
            answers += '|';
            answers += std::to_string(iniGetInt(file, s.c_str(), k.c_str()));
            answers += std::to_string(iniGetFloat(file, s.c_str(), k.c_str()));
            const wchar16* text = iniGetText(file, s.c_str(), k.c_str());
            answers += std::to_string(wstrLen(text));
        }
    for (const std::string& k : keys)
        answers += std::to_string(wstrLen(iniTranslate(file, k.c_str())));
    for (const char* k : {"#play", "#late", "#wide", "", "#"})
        answers += std::to_string(wstrLen(iniTranslate(file, k)));
    return answers;
}

void exercise(const std::string& mutant, const std::vector<std::string>& sections,
              const std::vector<std::string>& keys, std::mt19937& rng)
{
    const char* file = "m.ini";
    iniCloseAll();
    writeFile(file, mutant);
    checkSections(file);
    readEverything(file, sections, keys);
    bool wide = mutant.size() >= 2 && mutant[0] == '\xFF' && mutant[1] == '\xFE';

    const std::string& s = sections[rng() % sections.size()];
    const std::string& k = keys[rng() % keys.size()];
    iniSetString(file, s.c_str(), k.c_str(), "changed");
    EXPECT_EQ(iniLastWriteOk(), !wide);
    iniSetString(file, "fuzz-new", "k", "x");
    if (!wide) {
        EXPECT_STREQ(iniGetString(file, "fuzz-new", "k"), "x");
    }
    iniSetInt(file, s.c_str(), "count", 12);
    iniDeleteSection(file, sections[rng() % sections.size()].c_str());
    checkSections(file);

    // What the cache answers is what the disk now holds.
    std::string cached = readEverything(file, sections, keys) + iniGetString(file, "fuzz-new", "k");
    iniCloseAll();
    std::string reread = readEverything(file, sections, keys) + iniGetString(file, "fuzz-new", "k");
    EXPECT_EQ(cached, reread);
    if (wide) {
        EXPECT_EQ(readFile(file), mutant);
    }
}

class IniMutationTest : public ::testing::Test {
protected:
    // Every mutant is written a few times; a memory-backed folder keeps fsync cheap.
    TempDir dir{std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"};
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        ASSERT_EQ(mkdir("data", 0755), 0);
        writeFile("data/translation.ini", kTranslation);
    }
};

TEST_F(IniMutationTest, DamagedScriptsThroughEveryOperation)
{
    std::mt19937 rng(20070307);
    std::vector<Script> all = scripts();
    // The intact wide seed really is read as 16-bit text.
    writeFile("w.ini", all[4].text);
    ASSERT_EQ(wstrLen(iniTranslate("w.ini", "#play")), 4);
    ASSERT_EQ(iniTranslate("w.ini", "#wide")[0], 0x041F);
    int total = 0;
    for (const Script& script : all) {
        std::vector<std::string> sections, keys;
        namesOf(script.names, sections, keys);
        sections.insert(sections.end(), {"", "[", "a]b", "a\nb", "x\r\n[", std::string(40, 's'), "MAIN_MENU"});
        keys.insert(keys.end(), {"", "=", "zz", "X"});
        // Many sections and keys in a real script: sample them to keep the run short.
        std::shuffle(sections.begin(), sections.end(), rng);
        std::shuffle(keys.begin(), keys.end(), rng);
        sections.resize(std::min<size_t>(sections.size(), 12));
        keys.resize(std::min<size_t>(keys.size(), 12));
        int count = script.name == "sprites" || script.name == "menu" || script.name == "levels" ||
                            script.name == "wide translation"
                        ? 1200
                        : 200;
        for (const std::string& m : mutants(script.text, rng, count)) {
            exercise(m, sections, keys, rng);
            if (HasFailure()) {
                ADD_FAILURE() << "in a mutant of " << script.name << ":\n" << m;
                return;
            }
            ++total;
        }
    }
    EXPECT_GE(total, 4800);
}

TEST_F(IniMutationTest, DamagedPackedScripts)
{
    std::mt19937 rng(1251);
    for (const char* text : {kSpriteScript, kMenuScript, kLevelScript}) {
        std::vector<std::string> sections, keys;
        namesOf(text, sections, keys);
        writeFile("ref.ini", text);
        iniCloseAll();
        std::string plain = readEverything("ref.ini", sections, keys);
        uint8_t* block = nullptr;
        int32_t n = filePack(reinterpret_cast<const uint8_t*>(text), int32_t(std::strlen(text)), &block);
        ASSERT_GT(n, 16);
        std::string packed(reinterpret_cast<char*>(block), size_t(n));
        delete[] block;
        for (const std::string& m : mutants(packed, rng, 1000)) {
            uint8_t* out = nullptr;
            int32_t size = fileUnpack(reinterpret_cast<const uint8_t*>(m.data()), int32_t(m.size()), &out);
            ASSERT_EQ(size == 0, out == nullptr);
            // Any content handed out is the intact script: zlib's checksum guards the rest.
            if (out) {
                EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(size)), text);
            }
            delete[] out;
            iniCloseAll();
            writeFile("m.iniz", m);
            writeFile("empty.ini", "");
            std::string answers = readEverything("m.iniz", sections, keys);
            EXPECT_EQ(answers, size ? plain : readEverything("empty.ini", sections, keys));
            checkSections("m.iniz");
            // A packed file that gave no content is never written over; one
            // that did (or an empty one) takes the change, packed again.
            iniSetString("m.iniz", "fuzz-new", "k", "x");
            const bool kept = size == 0 && !m.empty();
            EXPECT_EQ(iniLastWriteOk(), !kept);
            iniCloseAll();
            if (kept) {
                EXPECT_EQ(readFile("m.iniz"), m);
            } else {
                EXPECT_STREQ(iniGetString("m.iniz", "fuzz-new", "k"), "x");
                EXPECT_EQ(readEverything("m.iniz", sections, keys), answers);
            }
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
