#pragma once
#include <string>

// The player's language: a folder data/lang/<code>/ whose translation.ini
// and pictures stand in for the English ones, key by key and file by file.
// English is the empty code and needs no folder.

// Chooses the language the way gettext reads the environment: the locale is
// the first set one of lcAll, lcMessages, lang; "C" or "POSIX" (or none)
// means English, otherwise the colon-separated list in language is tried
// before the locale itself. Each name is tried as ll_CC and as ll (codeset
// and modifier dropped); the first with a folder holding translation.ini
// wins, and "en" stops the search at English. Null values count as unset.
// Returns the chosen code ("" for English).
const char* langSelect(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
// langSelect with LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
const char* langSelectFromEnvironment();
// The chosen code; "" for English.
const char* langCurrent();
// The chosen language's translation file, or "" for English.
const char* langTranslationFile();
// The language's twin of a path under data/ (data/lang/de/gfx/a.jpg for
// data/gfx/a.jpg, data/2x/lang/de/gfx/a.jpg for data/2x/gfx/a.jpg) when that
// file exists, else path itself. The twin is
// written into buf; the result is path or buf.
const char* langFile(const char* path, char* buf, int size);
// The text of a translation key ('#' included) in the player's language,
// or English, as UTF-8 for the desktop's own boxes; fallback when no
// translation file holds the key (a game folder without data/).
std::string langMessage(const char* key, const char* fallback);
