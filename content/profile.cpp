// The profile store on profiles.ini and the loading, saving and creating of
// the one profile record.
#include "content/profile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "content/settings.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "graphics/gr.h"
#include "platform/window.h"
#include "sound/sound.h"

QuorProfile g_profile;

namespace {

// Values above this read back as the default, so sums saturate here.
constexpr int kValueMax = 268435455;

char s_file[256] = "profiles.ini";
char s_selected[kProfileNameMax + 1];  // empty: no section selected
char s_current[kProfileNameMax + 1];   // empty: no current player
char s_text[2048];

// The sound system takes the volumes as those of effects and of music.
void volumeToSound(float sound, float music)
{
    sndSetTypeVolume(sound, SNDTYPE_SOUND);
    sndSetTypeVolume(music, SNDTYPE_MUSIC);
}

// A running render device is rebuilt in the other mode; before the device
// exists, its start takes the profile's mode.
void screenToDevice(bool fullScreen)
{
    if (grDevice() && grFullScreen() != fullScreen)
        grInit(800, 600, 32, fullScreen);
}

ProfileVolumeHook s_volumeHook = volumeToSound;
ProfileScreenHook s_screenHook = screenToDevice;
bool s_loadedOnce = false;   // a profile was loaded in this run
bool s_justCreated = false;  // the next load follows createProfile
bool s_screenMode = true;    // the screen's current mode as last switched

const char* const kModeGroups[2] = {"ARCADE", "PUZZLE"};
// Bonus keys by QuorBonusIndex.
const char* const kBonusKeys[BONUS_COUNT] = {"X2", "BLACKHOLE", "QUAKE", "ICE",
                                             "FLASH", "POWER", "RANDOM"};
// The order in which the mode keys are read and written.
const QuorBonusIndex kBonusFileOrder[BONUS_COUNT] = {BONUS_X2,  BONUS_BLACKHOLE, BONUS_FLASH,
                                                     BONUS_ICE, BONUS_POWER,     BONUS_QUAKE,
                                                     BONUS_RANDOM};

void composeKey(char* out, int size, const char* group, const char* key)
{
    std::snprintf(out, size, "%s_%s", group, key);
}

// A whole decimal value with an optional sign; false for anything else.
bool parseInt(const char* text, long long& value)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    const char* end = p;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p || end - start > 18)
        return false;
    value = std::strtoll(start, nullptr, 10);
    return true;
}

void checkWrite()
{
    if (!iniLastWriteOk())
        logPrint("profiles: could not write %s\n", s_file);
}

}  // namespace

ProfileSaveEvent::ProfileSaveEvent()
{
    strCopyN(m_file, s_file, sizeof m_file);
    iniBeginWrite(m_file);
}

ProfileSaveEvent::~ProfileSaveEvent()
{
    if (!iniEndWrite(m_file))
        logPrint("profiles: could not write %s\n", m_file);
}

namespace {

// The file's sections, every one of them: a player past any fixed list
// would be invisible to profileExists and overwritten by a new player of
// the same name.
const std::vector<std::string>& sections()
{
    return iniSectionNames(s_file);
}

int percent(float volume)
{
    return static_cast<int>(std::lround(volume * 100.0f));
}

void loadMode(QuorModeRecord& m, const char* group)
{
    char key[8] = "IB0";
    for (int i = 0; i < 4; ++i) {
        key[2] = static_cast<char>('0' + i);
        m.armour[i] = profileGetInt(group, key, 0, 3, 0);
    }
    m.level = static_cast<uint16_t>(profileGetInt(group, "LEVEL", 0, kValueMax, 1));
    m.score = profileGetInt(group, "SCORE", 0, kValueMax, 0);
    m.money = static_cast<uint16_t>(profileGetInt(group, "MONEY", 0, kValueMax, 0));
    for (QuorBonusIndex b : kBonusFileOrder)
        m.bonusLevels[b] = static_cast<uint8_t>(profileGetInt(group, kBonusKeys[b], 0, 3, 0));
}

void saveMode(const QuorModeRecord& m, const char* group)
{
    char key[8] = "IB0";
    for (int i = 0; i < 4; ++i) {
        key[2] = static_cast<char>('0' + i);
        profileSetInt(group, key, m.armour[i]);
    }
    profileSetInt(group, "LEVEL", m.level);
    profileSetInt(group, "SCORE", m.score);
    profileSetInt(group, "MONEY", m.money);
    for (QuorBonusIndex b : kBonusFileOrder)
        profileSetInt(group, kBonusKeys[b], m.bonusLevels[b]);
}

// The screen switch of a load: on the first load of the run (unless a new
// player was just created) and whenever the mode differs from the screen's.
void applyScreenMode()
{
    bool want = g_profile.fullScreen == 1;
    bool first = !s_loadedOnce;
    s_loadedOnce = true;
    // A running device knows its mode better than the last switch made here.
    if (grDevice())
        s_screenMode = grFullScreen();
    if (first ? s_justCreated : want == s_screenMode)
        return;
    s_screenMode = want;
    if (s_screenHook)
        s_screenHook(want);
}

}  // namespace

// --- profile store ---

const char* profileFile()
{
    return s_file;
}

void profileSetFile(const char* path)
{
    strCopyN(s_file, path ? path : "", sizeof s_file);
    s_selected[0] = 0;
}

bool profileNameValid(const char* name)
{
    if (!name || !*name)
        return false;
    size_t n = std::strlen(name);
    if (n > static_cast<size_t>(kProfileNameMax))
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == ']')
            return false;
    }
    return true;
}

// Selecting writes main_name, which also creates a missing section.
bool profileSelect(const char* name)
{
    if (!profileNameValid(name))
        return false;
    strCopyN(s_selected, name, sizeof s_selected);
    iniSetString(s_file, s_selected, "main_name", s_selected);
    checkWrite();
    return true;
}

int profileGetInt(const char* group, const char* key, int min, int max, int def)
{
    if (!s_selected[0])
        return def;
    char full[128];
    composeKey(full, sizeof full, group, key);
    long long value = 0;
    if (!parseInt(iniGetString(s_file, s_selected, full), value) || value < min || value > max)
        return def;
    return static_cast<int>(value);
}

const char* profileGetString(const char* group, const char* key, int size)
{
    s_text[0] = 0;
    if (!s_selected[0] || size <= 0)
        return s_text;
    char full[128];
    composeKey(full, sizeof full, group, key);
    if (size > static_cast<int>(sizeof s_text))
        size = sizeof s_text;
    strCopyN(s_text, iniGetString(s_file, s_selected, full), size);
    return s_text;
}

void profileSetInt(const char* group, const char* key, int value)
{
    if (!s_selected[0])
        return;
    char full[128];
    composeKey(full, sizeof full, group, key);
    iniSetInt(s_file, s_selected, full, value);
    checkWrite();
}

void profileSetString(const char* group, const char* key, const char* value)
{
    if (!s_selected[0])
        return;
    char full[128];
    composeKey(full, sizeof full, group, key);
    iniSetString(s_file, s_selected, full, value ? value : "");
    checkWrite();
}

// The store keeps no list of players: the file's sections are the list.
int profileCount()
{
    return int(sections().size());
}

const char* profileNameAt(int index)
{
    const std::vector<std::string>& all = sections();
    s_text[0] = 0;
    if (index >= 0 && size_t(index) < all.size())
        strCopyN(s_text, all[size_t(index)].c_str(), sizeof s_text);
    return s_text;
}

bool profileExists(const char* name)
{
    if (!name || !*name)
        return false;
    for (const std::string& section : sections())
        if (strCmpNoCase(section.c_str(), name) == 0)
            return true;
    return false;
}

void profileDelete(const char* name)
{
    if (!name || !*name)
        return;
    iniDeleteSection(s_file, name);
    checkWrite();
    if (strCmpNoCase(name, s_selected) == 0)
        s_selected[0] = 0;
}

// --- profile operations ---

// Reads the record from the named section (MAIN's last player for none),
// every value checked against its range.
bool loadProfile(const char* name)
{
    ProfileSaveEvent event;
    char chosen[kProfileNameMax + 1];
    if (!name || !*name) {
        if (!profileSelect("MAIN"))
            return false;
        strCopyN(chosen, profileGetString("MAIN", "PLAYER", kProfileNameMax + 1), sizeof chosen);
        // A last player whose section is gone is no player: selecting it would
        // write an empty record, whose default screen mode is full screen.
        if (!profileExists(chosen))
            return false;
    } else {
        strCopyN(chosen, name, sizeof chosen);
    }
    if (!profileSelect(chosen))
        return false;
    strCopyN(s_current, chosen, sizeof s_current);

    // The settings first; the volumes reach the sound system at once.
    g_profile.gameType = profileGetInt("COMMON", "GAMETYPE", 0, 1, 0);
    g_profile.soundVolume = profileGetInt("COMMON", "SOUND", 0, 100, 100) / 100.0f;
    g_profile.musicVolume = profileGetInt("COMMON", "MUSIC", 0, 100, 70) / 100.0f;
    if (s_volumeHook)
        s_volumeHook(g_profile.soundVolume, g_profile.musicVolume);
    g_profile.fullScreen = profileGetInt("COMMON", "SCREENMODE", 0, 1, 1) == 1 ? 1 : 0;
    applyScreenMode();
    s_justCreated = false;

    for (int m = 0; m < 2; ++m)
        loadMode(g_profile.modes[m], kModeGroups[m]);
    return true;
}

// MAIN names the player, then the settings and (unless settingsOnly) both
// mode records are written key by key, all in one write of the file.
void saveProfile(bool settingsOnly)
{
    ProfileSaveEvent event;
    if (!s_current[0])
        return;
    char name[kProfileNameMax + 1];
    strCopyN(name, s_current, sizeof name);
    if (profileSelect("MAIN"))
        profileSetString("MAIN", "PLAYER", name);
    if (!profileSelect(name))
        return;
    profileSetInt("COMMON", "GAMETYPE", g_profile.gameType);
    profileSetInt("COMMON", "SOUND", percent(g_profile.soundVolume));
    profileSetInt("COMMON", "MUSIC", percent(g_profile.musicVolume));
    profileSetInt("COMMON", "SCREENMODE", g_profile.fullScreen);
    if (settingsOnly)
        return;
    for (int m = 0; m < 2; ++m)
        saveMode(g_profile.modes[m], kModeGroups[m]);
}

// A name that cannot be a section, and MAIN itself, are refused before
// anything is written or selected.
bool createProfile(const char* name)
{
    ProfileSaveEvent event;
    if (!profileNameValid(name) || strCmpNoCase(name, "MAIN") == 0) {
        logPrint("profiles: refused player name \"%s\"\n", name ? name : "");
        return false;
    }
    // A new player's record is the record's defaults, except that the
    // player keeps the screen mode in use: loading the new profile must not
    // flip a windowed game to full screen. Headless runs count as windowed.
    g_profile = QuorProfile{};
    bool full = grDevice() ? grFullScreen() : s_screenMode;
    g_profile.fullScreen = full && !windowIsHeadless() ? 1 : 0;
    strCopyN(s_current, name, sizeof s_current);
    s_justCreated = true;
    saveProfile(false);
    return true;
}

void profileTrimName(char* name)
{
    auto blank = [](char c) { return c == ' ' || uint8_t(c) == 0xA0; };
    size_t n = std::strlen(name), from = 0;
    while (from < n && blank(name[from]))
        ++from;
    while (n > from && blank(name[n - 1]))
        --n;
    std::memmove(name, name + from, n - from);
    name[n - from] = 0;
}

void deleteProfile(const char* name)
{
    ProfileSaveEvent event;
    profileDelete(name);
}

const char* profileCurrentName()
{
    return s_current;
}

void profileReset()
{
    g_profile = QuorProfile{};
    s_current[0] = 0;
    s_selected[0] = 0;
    s_loadedOnce = false;
    s_justCreated = false;
    s_screenMode = true;
}

// --- events ---

bool profileNewPlayer(const char* name)
{
    ProfileSaveEvent event;
    return createProfile(name) && loadProfile(name);
}

bool profileSwitchPlayer(const char* name)
{
    ProfileSaveEvent event;
    saveProfile(true);
    if (!loadProfile(name))
        return false;
    saveProfile(true);
    return true;
}

void profileDeleteCurrent()
{
    ProfileSaveEvent event;
    if (!s_current[0])
        return;
    deleteProfile(s_current);
    s_current[0] = 0;
    // The last player section left in the file, MAIN not counted.
    char last[kProfileNameMax + 1] = "";
    for (const std::string& section : sections())
        if (strCmpNoCase(section.c_str(), "MAIN") != 0 && profileNameValid(section.c_str()))
            strCopyN(last, section.c_str(), sizeof last);
    if (last[0]) {
        if (loadProfile(last))
            saveProfile(true);
        return;
    }
    // Nobody left: MAIN must not name the deleted player any more.
    if (profileSelect("MAIN"))
        profileSetString("MAIN", "PLAYER", "");
    g_profile = QuorProfile{};
}

// Sums stop at the largest value the file reads back (a larger one would
// read as the default) and at the 16-bit level and purse.
void profileLevelWon(int32_t score)
{
    ProfileSaveEvent event;
    QuorModeRecord& m = g_profile.mode();
    if (m.level < 0xFFFF)
        m.level = static_cast<uint16_t>(m.level + 1);
    long long sum = static_cast<long long>(m.score) + (score > 0 ? score : 0);
    m.score = static_cast<int32_t>(sum > kValueMax ? kValueMax : sum);
    uint32_t money = static_cast<uint32_t>(m.money) + g_settings.upgrade.cashMoney;
    m.money = static_cast<uint16_t>(money > 0xFFFF ? 0xFFFF : money);
    saveProfile(false);
}

// --- hooks ---

void profileSetHooks(ProfileVolumeHook volume, ProfileScreenHook screen)
{
    s_volumeHook = volume ? volume : volumeToSound;
    s_screenHook = screen ? screen : screenToDevice;
}

void profileNoteScreenMode(bool fullScreen)
{
    s_screenMode = fullScreen;
}
