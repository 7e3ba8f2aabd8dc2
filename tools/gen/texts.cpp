// The words drawn into pictures, read from data/pictures.ini (English) and
// data/lang/<code>/pictures.ini: Windows-1252 like the game's own texts,
// turned into UTF-8 for cairo. A key a language lacks stays English.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "gen.h"

namespace gen {

// Indexed by byte - 128 for bytes 128 to 159; the other bytes equal their Unicode number. 0 marks
// a byte without a character, which utf8 drops.
const uint16_t cp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
                            0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

namespace {

// Three output bytes are enough, because no value here exceeds 0xFFFF. Byte 0x80 maps to 0x20AC
// and comes out as E2 82 AC. The loop variable must be unsigned, or high bytes would turn negative
// and miss the table.
std::string utf8(const std::string& cp1252) {
    std::string o;
    for (unsigned char c : cp1252) {
        uint32_t u = c >= 128 && c < 160 ? cp1252High[c - 128] : c;
        if (!u) continue;
        // A no-break space is drawn as a plain one.
        if (u == 0xA0) u = ' ';
        if (u < 0x80) {
            o += char(u);
        } else if (u < 0x800) {
            o += char(0xC0 | (u >> 6));
            o += char(0x80 | (u & 63));
        } else {
            o += char(0xE0 | (u >> 12));
            o += char(0x80 | ((u >> 6) & 63));
            o += char(0x80 | (u & 63));
        }
    }
    return o;
}

// key=value lines before the first section, keys as written.
std::map<std::string, std::string> readTexts(const std::string& path) {
    std::map<std::string, std::string> t;
    std::ifstream f(path, std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
        // Binary mode leaves the CR of a CRLF line ending in place, and it would end up in the
        // value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') break;
        size_t eq = line.find('=');
        if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        // Only the first '=' splits the line, so a value may contain more. emplace keeps the first
        // of duplicate keys.
        t.emplace(line.substr(0, eq), utf8(line.substr(eq + 1)));
    }
    return t;
}

// Reads each language's file once, under the lock. The reference stays good after the lock is
// released because map entries don't move and none is changed or erased. A file that can't be
// opened is remembered as an empty map.
const std::map<std::string, std::string>& textsOf(const std::string& lang) {
    static std::mutex lock;
    static std::map<std::string, std::map<std::string, std::string>> files;
    std::lock_guard<std::mutex> g(lock);
    auto it = files.find(lang);
    if (it == files.end()) {
        std::string p = out.root + (lang.empty() ? "/data/pictures.ini" : "/data/lang/" + lang + "/pictures.ini");
        it = files.emplace(lang, readTexts(p)).first;
    }
    return it->second;
}
}  // namespace

// English, the empty name, always comes first; the sort starts after it. Without a lang folder the
// error code leaves the loop empty and English stands alone.
std::vector<std::string> pictureLanguages() {
    std::vector<std::string> langs{""};
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(out.root + "/data/lang", ec))
        if (std::filesystem::exists(e.path() / "pictures.ini")) langs.push_back(e.path().filename().string());
    std::sort(langs.begin() + 1, langs.end());
    return langs;
}

// substr(5) cuts the leading "data/", so path must begin with it: "data/gfx/a.tga" in "de" becomes
// "data/lang/de/gfx/a.tga".
std::string langPath(const std::string& lang, const std::string& path) {
    return lang.empty() ? path : "data/lang/" + lang + "/" + path.substr(5);
}

// An empty translation counts as lacking, but an empty English text is returned as it is.
std::string pictureText(const std::string& lang, const std::string& key) {
    const auto& own = textsOf(lang);
    auto it = own.find(key);
    if (it != own.end() && !it->second.empty()) return it->second;
    const auto& en = textsOf("");
    it = en.find(key);
    if (it != en.end()) return it->second;
    std::fprintf(stderr, "quor-gen: no picture text %s\n", key.c_str());
    return "";
}

}  // namespace gen
