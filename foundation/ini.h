#pragma once
// The one reader and writer of every INI script. The last ten files touched
// are cached; texts come back in one shared 2048-byte buffer that the next
// call overwrites, so callers copy what they keep. Every change is written
// to disk at once; writing is for 8-bit files (a UTF-16 file is left as it
// is) and for paths of at most 255 characters; a write the disk refuses is
// kept and retried (see iniWaitingFiles). Names and values written
// must not hold line breaks.
#include <cstdint>
#include <string>
#include <vector>
#include "foundation/str.h"

using wchar16 = uint16_t;  // a display character: each script byte widened

// The value of key in section, or "" when the file, section or key is absent.
const char* iniGetString(const char* file, const char* section, const char* key);
// atoi / atof of the value: 0 when absent.
int iniGetInt(const char* file, const char* section, const char* key);
float iniGetFloat(const char* file, const char* section, const char* key);
// Sets the key (adding section and key when absent) and writes the file.
void iniSetString(const char* file, const char* section, const char* key, const char* value);
void iniSetInt(const char* file, const char* section, const char* key, int value);
// Removes the section and its lines and writes the file; nothing when absent.
void iniDeleteSection(const char* file, const char* section);
// Writes every header name zero-terminated, ended by one more zero; at most
// outSize bytes are written.
void iniGetSections(const char* file, char* out, int outSize = 4096);
// Every non-empty header name of the file in file order, duplicates
// included, however many there are (names are cut at 2047 characters). The
// list stays valid until the file next changes or leaves the cache.
const std::vector<std::string>& iniSectionNames(const char* file);
// The value as a display text; a value beginning with '#' is looked up in
// the chosen language's translation file, then in data/translation.ini
// (empty when untranslated in both).
const wchar16* iniGetText(const char* file, const char* section, const char* key);
// The display text of a '#' key in the player's language, else in English.
const wchar16* iniText(const char* key);
// The text of key among the lines before the file's first header, or empty.
const wchar16* iniTranslate(const char* file, const char* key);
// Whether a script is there to read: a missing file, one that gives no
// content and one with no section leave a line in the log (once per file).
bool iniCheckScript(const char* file);

// Writes what still waits for the disk, then releases every cached file (at
// exit, and in tests between fixtures).
void iniCloseAll();
// A change the disk refuses stays in memory (lookups see it, eviction never
// drops it) and is written again at every later write, at the end of every
// hold and at iniCloseAll, until it reaches the disk. How many files wait:
int iniWaitingFiles();
// A kind of failed write (FileFault of foundation/file.h) not yet told to the
// player, or 0. Each kind is given once until every waiting change has
// reached the disk; a failure after that is told again.
int iniTakeSaveFault();
// True when the last iniSetString/iniSetInt/iniDeleteSection reached the disk
// (or, inside a hold, the cache that iniEndWrite writes).
bool iniLastWriteOk();

// Holds the changes to one file in the cache until the matching iniEndWrite;
// holds nest. The outermost end writes the file once, atomically, when its
// content differs from the start of the hold (or an earlier write failed).
// The bytes are those the same changes written one by one leave.
void iniBeginWrite(const char* file);
// False when the file's one write did not reach the disk.
bool iniEndWrite(const char* file);
// true: every change goes to the disk at once even inside a hold.
void iniSetWriteEachKey(bool each);
// Whole-file writes made to disk since the start (tests count them).
int32_t iniDiskWrites();

// The section names of one file, at most 128 of 31 characters.
class CIniSectionList {
public:
    CIniSectionList();
    // Appends the file's headers at count (callers reusing a table reset count).
    void load(const char* file);
    const char* name(int i) const { return names[i]; }

    char names[128][32];
    uint16_t count;
    CStr file;
};

// Length of a zero-terminated display text.
int wstrLen(const wchar16* s);
