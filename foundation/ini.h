#pragma once
// The one reader and writer of every INI script. The last ten files touched
// are cached; texts come back in one shared 2048-byte buffer that the next
// call overwrites, so callers copy what they keep.
#include <cstdint>
#include "foundation/str.h"

using wchar16 = uint16_t;  // a display character: each script byte widened

const char* iniGetString(const char* file, const char* section, const char* key);
int iniGetInt(const char* file, const char* section, const char* key);
float iniGetFloat(const char* file, const char* section, const char* key);
void iniSetString(const char* file, const char* section, const char* key, const char* value);
void iniSetInt(const char* file, const char* section, const char* key, int value);
void iniDeleteSection(const char* file, const char* section);
// Writes every header name zero-terminated, ended by one more zero; at most
// outSize bytes are written.
void iniGetSections(const char* file, char* out, int outSize = 4096);
const wchar16* iniGetText(const char* file, const char* section, const char* key);
const wchar16* iniTranslate(const char* file, const char* key);
void iniCloseAll();
// True when the last iniSetString/iniSetInt/iniDeleteSection reached the disk.
bool iniLastWriteOk();

// The section names of one file, at most 128 of 31 characters.
class CIniSectionList {
public:
    CIniSectionList();
    void load(const char* file);
    const char* name(int i) const { return names[i]; }

    char names[128][32];
    uint16_t count;
    CStr file;
};

// Length of a zero-terminated display text.
int wstrLen(const wchar16* s);
