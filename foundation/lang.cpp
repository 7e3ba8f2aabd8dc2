/*
 * Keeps one chosen language in two static buffers, its code and the path of its translation file,
 * which langSelect fills and the other functions read. langSelect empties both first, so English
 * is the state left whenever no name leads to a folder. Each candidate passes through tryName,
 * which trims and checks it, to tryCode, which fills both buffers only once the translation file
 * has opened. The pointers handed out are to these buffers, so a later langSelect changes the text
 * behind them.
 */
#include "foundation/lang.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/file.h"
#include "foundation/ini.h"

namespace {

char g_code[16];
char g_translation[64];

bool set(const char* v) { return v && v[0]; }

bool fileThere(const char* path)
{
    FILE* f = fileOpen(path, 1);
    if (!f)
        return false;
    fileClose(f);
    return true;
}

// Takes code as the language when its folder holds a translation file.
bool tryCode(const char* code)
{
    char path[64];
    if (std::snprintf(path, sizeof path, "data/lang/%s/translation.ini", code) >= int(sizeof path))
        return false;
    if (!fileThere(path))
        return false;
    std::snprintf(g_code, sizeof g_code, "%s", code);
    std::snprintf(g_translation, sizeof g_translation, "%s", path);
    return true;
}

// One locale name: 1 found a folder, 2 named English, 0 nothing.
int tryName(const char* name, size_t n)
{
    char code[16];
    size_t len = 0;
    // ll_CC.codeset@modifier: the codeset and modifier say nothing of the words.
    while (len < n && name[len] != '.' && name[len] != '@')
        ++len;
    // A name of 16 or more characters is refused, not cut, so a code that passes also fits g_code
    // whole.
    if (len == 0 || len >= sizeof code)
        return 0;
    std::memcpy(code, name, len);
    code[len] = 0;
    for (size_t i = 0; i < len; ++i) {
        char c = code[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
        if (!ok)
            return 0;  // no path tricks through the environment
    }
    // For "de_AT.UTF-8" code is now "de_AT" and base is 2: the folder de_AT is tried first, then
    // de.
    const char* cut = std::strpbrk(code, "_-");
    size_t base = cut ? size_t(cut - code) : len;
    // Tested before the disk is touched, so "en_GB" ends the search even if a later name in the
    // list has a folder.
    if (base == 2 && (code[0] == 'e' || code[0] == 'E') && (code[1] == 'n' || code[1] == 'N'))
        return 2;
    if (cut && tryCode(code))
        return 1;
    code[base] = 0;
    return tryCode(code) ? 1 : 0;
}

}  // namespace

const char* langSelect(const char* language, const char* lcAll, const char* lcMessages, const char* lang)
{
    g_code[0] = 0;
    g_translation[0] = 0;
    const char* locale = set(lcAll) ? lcAll : set(lcMessages) ? lcMessages : set(lang) ? lang : nullptr;
    // Returning here leaves the language list unread: with the locale "C.UTF-8", a list of "de"
    // still gives English.
    if (!locale || !std::strcmp(locale, "C") || !std::strncmp(locale, "C.", 2) || !std::strcmp(locale, "POSIX"))
        return g_code;
    // An empty entry, as in "de::fr", has length 0; tryName gives 0 for it and the loop steps over
    // the colon.
    for (const char* p = set(language) ? language : ""; *p;) {
        const char* end = std::strchr(p, ':');
        size_t n = end ? size_t(end - p) : std::strlen(p);
        int r = tryName(p, n);
        if (r)
            return g_code;
        p += n;
        if (*p == ':')
            ++p;
    }
    tryName(locale, std::strlen(locale));
    return g_code;
}

const char* langSelectFromEnvironment()
{
    return langSelect(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                      std::getenv("LANG"));
}

const char* langCurrent() { return g_code; }

const char* langTranslationFile() { return g_translation; }

const char* langFile(const char* path, char* buf, int size)
{
    if (!g_code[0] || !path || std::strncmp(path, "data/", 5) != 0 || size <= 0)
        return path;
    // The twice-sized pictures keep their languages' twins under data/2x/ too.
    const bool twice = std::strncmp(path + 5, "2x/", 3) == 0;
    // Skips "data/2x/" (8 characters) or "data/" (5), since the language folder goes between that
    // prefix and the rest.
    const char* rest = path + (twice ? 8 : 5);
    // A twin path that does not fit is dropped for the English one; buf may be overwritten even
    // when path is returned.
    if (std::snprintf(buf, size_t(size), "data/%slang/%s/%s", twice ? "2x/" : "", g_code, rest) >= size)
        return path;
    return fileThere(buf) ? buf : path;
}

namespace {

// Windows-1252's letters and signs in 0x80 .. 0x9F; the other bytes are
// their own code points.
const uint16_t kCp1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

// Three bytes are enough because the largest code point passed in is 0x2122; 0x20AC becomes E2 82
// AC.
void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string langMessage(const char* key, const char* fallback)
{
    const wchar16* text = iniText(key);
    if (!text[0])
        return fallback ? fallback : "";
    std::string out;
    // Each unit is one byte of the file, Windows-1252.
    for (const wchar16* p = text; *p; ++p) {
        const uint32_t b = *p & 0xFF;
        // Byte 0x80 takes table entry 0, 0x20AC; byte 0xE4 lies outside the table and is encoded
        // as itself, C3 A4.
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
    }
    return out;
}
