#pragma once
// A small reader of the content scripts for the content checks: sections in
// file order with their keys, read the way the game's INI reader reads them
// (first value of a key wins, names without case).
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace content_test {

inline std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
    // An absent key and a key with an empty value both give "", so a caller cannot tell them
    // apart.
    std::string get(const std::string& k) const {
        for (auto& kv : keys)
            if (lower(kv.first) == lower(k)) return kv.second;
        return "";
    }
};

struct Script {
    std::vector<Section> sections;
    bool loaded = false;
    // The pointer leads into sections, so it holds only while this Script lives and its list is
    // not changed.
    const Section* find(const std::string& n) const {
        for (auto& s : sections)
            if (lower(s.name) == lower(n)) return &s;
        return nullptr;
    }
    std::string get(const std::string& sec, const std::string& key) const {
        const Section* s = find(sec);
        return s ? s->get(key) : "";
    }
};

// The build folder: it holds the game's data/ tree, scripts and generated media.
inline std::string root() { return QUOR_BINARY_DIR; }

// An empty file counts as missing.
inline bool exists(const std::string& rel) {
    struct stat st;
    return stat((root() + "/" + rel).c_str(), &st) == 0 && st.st_size > 0;
}

inline Script load(const std::string& rel) {
    Script s;
    std::ifstream f(root() + "/" + rel, std::ios::binary);
    if (!f) return s;
    s.loaded = true;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos) continue;
        line = line.substr(p);
        if (line[0] == '[') {
            size_t e = line.find(']');
            // For [main] the bracket is at 5, so 4 characters are taken. Without a closing bracket
            // the rest of the line becomes the name.
            s.sections.push_back({line.substr(1, e - 1), {}});
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || s.sections.empty()) continue;
        std::string k = line.substr(0, eq);
        while (!k.empty() && (k.back() == ' ' || k.back() == '\t')) k.pop_back();
        std::string v = line.substr(eq + 1);
        size_t vs = v.find_first_not_of(" \t");
        v = vs == std::string::npos ? "" : v.substr(vs);
        // After an empty first value a repeated key is stored too, but get still answers with the
        // first one.
        if (s.sections.back().get(k).empty()) s.sections.back().keys.push_back({k, v});
    }
    return s;
}

// Keys before the first section of the translation file.
inline std::map<std::string, std::string> translations() {
    std::map<std::string, std::string> t;
    std::ifstream f(root() + "/data/translation.ini", std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') break;
        size_t eq = line.find('=');
        // Here the last of several equal keys wins, unlike in load. Keys are stored in lower case,
        // so look them up through lower.
        if (eq != std::string::npos) t[lower(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return t;
}

}  // namespace content_test
