// Every language under data/lang/ against the English texts: the same keys,
// nothing left empty, Windows-1252 bytes only, and every character with a
// glyph in each font that draws it (the pictures' words are drawn by the
// generator, so only their keys and bytes are checked).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content_ini.h"

using namespace content_test;

namespace {

struct Line {
    std::string key, value;
    int number;
};

// key=value lines before the first section, as the game's lookup sees them.
std::vector<Line> textLines(const std::string& rel) {
    std::vector<Line> lines;
    std::ifstream f(root() + "/" + rel, std::ios::binary);
    std::string line;
    for (int n = 1; std::getline(f, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') break;
        size_t eq = line.find('=');
        if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        lines.push_back({line.substr(0, eq), line.substr(eq + 1), n});
    }
    return lines;
}

std::vector<std::string> languages() {
    std::vector<std::string> langs;
    for (auto& e : std::filesystem::directory_iterator(root() + "/data/lang"))
        if (e.is_directory()) langs.push_back(e.path().filename().string());
    std::sort(langs.begin(), langs.end());
    return langs;
}

// Glyph codes with a width in a font's metrics (.fh beside the picture).
std::set<int> glyphsOf(const std::string& fontPicture) {
    std::set<int> codes;
    std::ifstream f(root() + "/" + fontPicture.substr(0, fontPicture.rfind('.')) + ".fh", std::ios::binary);
    std::vector<int> n;
    int v;
    while (f >> v) n.push_back(v);
    size_t count = n.size() >= 3 ? size_t(n[2]) : 0;
    for (size_t g = 0, i = 3; g < count && i + 5 < n.size(); ++g, i += 6)
        if (n[i + 4] > 0) codes.insert(n[i]);
    return codes;
}

// A font's advances by character code, as the game measures a text: codes
// below 33 advance by half the line height, others by offset + width + extra.
struct Advances {
    int space = 0;
    std::map<int, int> of;
    int width(const std::string& text) const {
        int w = 0;
        for (unsigned char c : text) {
            auto it = of.find(c);
            w += c < 33 ? space : it != of.end() ? it->second : 0;
        }
        return w;
    }
};

Advances advancesOf(const std::string& fontPicture) {
    Advances a;
    std::ifstream f(root() + "/" + fontPicture.substr(0, fontPicture.rfind('.')) + ".fh", std::ios::binary);
    std::vector<int> n;
    int v;
    while (f >> v) n.push_back(v);
    if (n.size() < 3) return a;
    a.space = n[1] / 2;
    for (size_t g = 0, i = 3; g < size_t(n[2]) && i + 5 < n.size(); ++g, i += 6) a.of[n[i]] = n[i + 3] + n[i + 4] + n[i + 5];
    return a;
}

// Which fonts draw which text key: the font named in the script section
// that shows it; a key no section shows with a font (shop descriptions,
// element names) is held against every font of the game.
std::map<std::string, std::set<std::string>> fontsOfKeys(std::set<std::string>& allFonts) {
    std::map<std::string, std::set<std::string>> of;
    for (auto& e : std::filesystem::recursive_directory_iterator(root() + "/data/scripts")) {
        if (e.path().extension() != ".ini") continue;
        Script s = load(std::filesystem::relative(e.path(), root()).string());
        for (const Section& sec : s.sections) {
            std::set<std::string> fonts;
            std::vector<std::string> keys;
            for (auto& kv : sec.keys) {
                const std::string& v = kv.second;
                if (v.rfind("data/fonts/", 0) == 0) fonts.insert(v);
                if (!v.empty() && v[0] == '#') keys.push_back(lower(v));
            }
            allFonts.insert(fonts.begin(), fonts.end());
            for (auto& k : keys) of[k].insert(fonts.begin(), fonts.end());
        }
    }
    Script fontTable = load("data/scripts/fonts.ini");
    for (const Section& sec : fontTable.sections) allFonts.insert(sec.get("name"));
    return of;
}

// Bytes a translation must not hold: control codes, the five holes of
// Windows-1252, and UTF-8 sequences (a file saved in the wrong encoding).
std::string badBytes(const std::string& v) {
    for (size_t i = 0; i < v.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(v[i]);
        if (c < 32 || c == 127) return "control code " + std::to_string(c);
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return "no Windows-1252 character " + std::to_string(c);
        // UTF-8 of accented letters (C3 xx, C5 xx) and of punctuation (E2 80 xx); "é"
        // before a no-break space is E9 A0, so the lead bytes are named.
        unsigned char next = i + 1 < v.size() ? static_cast<unsigned char>(v[i + 1]) : 0;
        if ((c == 0xC3 || c == 0xC5) && next >= 0x80 && next <= 0xBF) return "UTF-8 sequence";
        if (c == 0xE2 && next == 0x80) return "UTF-8 sequence";
    }
    if (!v.empty() && (v.front() == ' ' || v.back() == ' ')) return "plain space at an end";
    if (v.find("  ") != std::string::npos) return "two plain spaces";
    return "";
}

void sameKeys(const std::string& english, const std::string& other) {
    std::map<std::string, int> en, own;
    for (const Line& l : textLines(english)) en[lower(l.key)]++;
    ASSERT_FALSE(en.empty()) << english;
    for (const Line& l : textLines(other)) {
        std::string k = lower(l.key);
        EXPECT_EQ(++own[k], 1) << other << ":" << l.number << ": " << l.key << " twice";
        EXPECT_TRUE(en.count(k)) << other << ":" << l.number << ": " << l.key << " is no English key";
        EXPECT_FALSE(l.value.empty()) << other << ":" << l.number << ": " << l.key << " is empty";
        std::string bad = badBytes(l.value);
        EXPECT_EQ(bad, "") << other << ":" << l.number << ": " << l.key;
    }
    for (auto& [k, n] : en) EXPECT_TRUE(own.count(k)) << other << ": no line for " << k;
}

}  // namespace

TEST(Translations, EveryLanguageHasExactlyTheEnglishKeys) {
    std::vector<std::string> langs = languages();
    ASSERT_GE(langs.size(), 2u);
    for (const std::string& l : langs) {
        SCOPED_TRACE(l);
        ASSERT_TRUE(exists("data/lang/" + l + "/translation.ini"));
        sameKeys("data/translation.ini", "data/lang/" + l + "/translation.ini");
        ASSERT_TRUE(exists("data/lang/" + l + "/pictures.ini"));
        sameKeys("data/pictures.ini", "data/lang/" + l + "/pictures.ini");
    }
    // The English files keep to the same bytes.
    for (const char* f : {"data/translation.ini", "data/pictures.ini"})
        for (const Line& l : textLines(f)) EXPECT_EQ(badBytes(l.value), "") << f << ":" << l.number;
}

TEST(Translations, EveryCharacterHasAGlyphInTheFontsThatDrawIt) {
    std::set<std::string> allFonts;
    auto fontsOf = fontsOfKeys(allFonts);
    ASSERT_FALSE(allFonts.empty());
    std::map<std::string, std::set<int>> glyphs;
    for (const std::string& f : allFonts) {
        glyphs[f] = glyphsOf(f);
        ASSERT_FALSE(glyphs[f].empty()) << f << ": no glyphs (content not generated?)";
    }
    std::vector<std::string> files{"data/translation.ini"};
    for (const std::string& l : languages()) files.push_back("data/lang/" + l + "/translation.ini");
    for (const std::string& file : files)
        for (const Line& l : textLines(file)) {
            // The desktop draws the message boxes' texts, not the game's fonts.
            if (l.key.rfind("#box_", 0) == 0) continue;
            auto it = fontsOf.find(lower(l.key));
            const std::set<std::string>& fonts = it != fontsOf.end() && !it->second.empty() ? it->second : allFonts;
            for (const std::string& f : fonts)
                for (unsigned char c : l.value) {
                    if (c <= 32) continue;  // spaces advance without a glyph
                    EXPECT_TRUE(glyphs[f].count(c)) << file << ":" << l.number << ": " << l.key << ": byte " << int(c)
                                                    << " has no glyph in " << f;
                }
        }
}

// Every button's caption fits the button's width in every language: the
// whole text when it has no plain space to wrap at, else its longest piece
// between plain spaces. (A text window's xs is no bound: titles and dialog
// lines are centred on it and may be wider.)
TEST(Translations, ButtonCaptionsFitTheirButtons) {
    std::vector<std::string> files{"data/translation.ini"};
    for (const std::string& l : languages()) files.push_back("data/lang/" + l + "/translation.ini");
    std::vector<std::map<std::string, std::string>> texts;
    for (const std::string& file : files) {
        std::map<std::string, std::string> t;
        for (const Line& l : textLines(file)) t[lower(l.key)] = l.value;
        texts.push_back(t);
    }
    std::map<std::string, Advances> fonts;
    int checked = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(root() + "/data/scripts/menu")) {
        if (e.path().extension() != ".ini") continue;
        std::string rel = std::filesystem::relative(e.path(), root()).string();
        for (const Section& sec : load(rel).sections) {
            std::string key = lower(sec.get("name")), font = sec.get("font");
            int xs = atoi(sec.get("xs").c_str());
            if (key.empty() || key[0] != '#' || font.empty() || xs <= 0) continue;
            if (lower(sec.get("type")).find("button") == std::string::npos) continue;
            if (!fonts.count(font)) fonts[font] = advancesOf(font);
            for (size_t f = 0; f < files.size(); ++f) {
                auto it = texts[f].find(key);
                if (it == texts[f].end()) continue;
                std::string piece, widest;
                int most = 0;
                for (size_t i = 0; i <= it->second.size(); ++i) {
                    if (i == it->second.size() || it->second[i] == ' ') {
                        int w = fonts[font].width(piece);
                        if (w > most) most = w, widest = piece;
                        piece.clear();
                    } else {
                        piece += it->second[i];
                    }
                }
                checked++;
                EXPECT_LE(most, xs) << files[f] << ": " << key << " in " << rel << " [" << sec.name << "] is " << most
                                    << " pixels wide in " << font << ", the window " << xs;
            }
        }
    }
    EXPECT_GT(checked, 60);
}
