#pragma once
// Player profiles: the one profile record of the program, the profile store
// on profiles.ini (one section per player plus MAIN, which names the last
// player) and the loading, saving and creating of profiles. The writes of
// one save event reach the disk as one replacement of the whole file.
#include <cstdint>

// Game types (a profile's gameType and the index of its mode records).
enum QuorGameType : int32_t { ARCADE = 0, PUZZLE = 1 };

// Progress in one game type.
struct QuorModeRecord {
    int32_t armour[4] = {0, 0, 1, 0};  // helmet, gloves, sword, boots: 0..3
    uint8_t bonusLevels[7] = {};       // by QuorBonusIndex: 0 not bought, 1..3
    int32_t score = 0;
    uint16_t level = 1;  // the level to play next
    uint16_t money = 0;
};

// The profile record the whole program works on.
struct QuorProfile {
    float soundVolume = 1.0f;  // 0..1
    float musicVolume = 0.7f;  // 0..1
    uint8_t fullScreen = 1;    // 1 full screen, 0 window
    int32_t gameType = ARCADE;
    QuorModeRecord modes[2];  // ARCADE first

    // The mode record of the current game type.
    QuorModeRecord& mode() { return modes[gameType == PUZZLE ? 1 : 0]; }
    const QuorModeRecord& mode() const { return modes[gameType == PUZZLE ? 1 : 0]; }
};

extern QuorProfile g_profile;

// Longest player name that the MAIN section can name back.
constexpr int kProfileNameMax = 127;

// --- profile store: thin operations on the selected section ---

// The writes to the profile file while one lives (the outermost, when they
// nest) reach the disk as one atomic write of the whole file at its end,
// holding the bytes the same writes made one by one would leave.
class ProfileSaveEvent {
public:
    ProfileSaveEvent();
    ~ProfileSaveEvent();
    ProfileSaveEvent(const ProfileSaveEvent&) = delete;
    ProfileSaveEvent& operator=(const ProfileSaveEvent&) = delete;

private:
    char m_file[256];
};

// The profile file; "profiles.ini" in the working directory unless changed.
const char* profileFile();
void profileSetFile(const char* path);

// A name that can be a profile section: not empty, at most 127 characters,
// no control characters and no ']' (which would break the section header).
bool profileNameValid(const char* name);

// Selects a section and writes main_name = name into it; false (and nothing
// selected or written) for an empty or invalid name.
bool profileSelect(const char* name);
// group_key of the selected section; def when empty, not a number or outside
// min..max. def too while nothing is selected.
int profileGetInt(const char* group, const char* key, int min, int max, int def);
// group_key as text, at most size - 1 characters, in a buffer of the store
// that the next call overwrites; empty while nothing is selected.
const char* profileGetString(const char* group, const char* key, int size);
// Write group_key into the selected section (nothing while none is selected).
void profileSetInt(const char* group, const char* key, int value);
void profileSetString(const char* group, const char* key, const char* value);
// Number of sections of the file, MAIN included, however many there are.
int profileCount();
// Section name at a 0-based position in file order; empty when out of range.
const char* profileNameAt(int index);
// Whether a section has that name, ignoring ASCII case; false for "".
bool profileExists(const char* name);
// Removes the section; deselects it when it was selected.
void profileDelete(const char* name);

// --- profile operations used by the screens ---

// Fills g_profile from the file; an empty name loads MAIN's last player.
// False when no name is given and MAIN names none, or the name is invalid.
bool loadProfile(const char* name);
// Writes g_profile (only MAIN and the COMMON_ keys with settingsOnly);
// nothing while there is no current player.
void saveProfile(bool settingsOnly);
// A new player's record saved under that name; false (nothing created or
// selected) for an empty or invalid name.
bool createProfile(const char* name);
// Cuts leading and trailing spaces (plain and no-break) off a typed name in place.
void profileTrimName(char* name);
// Removes the player's section.
void deleteProfile(const char* name);
// The current player's name; empty before any load or create.
const char* profileCurrentName();
// g_profile back to the start defaults and no current player (tests).
void profileReset();

// --- the events that write profiles ---

// A new player's name was entered: create, then load it. False when refused.
bool profileNewPlayer(const char* name);
// Another player was chosen in the player list.
bool profileSwitchPlayer(const char* name);
// The current player is deleted; the last section left (if any) is loaded.
void profileDeleteCurrent();
// A level was won with this score: level + 1, score, cash money; full save.
void profileLevelWon(int32_t score);

// --- outside effects of loading ---

// Called with the volumes (0..1) whenever a profile is loaded; by default
// they become the sound system's volumes of effects and of music.
using ProfileVolumeHook = void (*)(float sound, float music);
// Called when the screen must switch to this mode; by default a running
// render device is rebuilt at 800 x 600 x 32 in it.
using ProfileScreenHook = void (*)(bool fullScreen);
// Replaces the hooks (tests, the shell); null restores a default.
void profileSetHooks(ProfileVolumeHook volume, ProfileScreenHook screen);
// Tells the store the screen's current mode (after a switch made elsewhere).
void profileNoteScreenMode(bool fullScreen);
