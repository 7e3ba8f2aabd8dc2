#pragma once
// The sound library: every effect and music track the program knows, played
// through the audio device of platform/ and kept fed by the mixing thread.
// Every entry point is safe to call from the game thread while the mixing
// thread runs; one lock serialises the library, the sounds and the music.
// Without a device (or before sndInit) every call still works: sounds exist,
// are found by name and recorded, but have no buffer and never play.
// Sounds belong to the library; a pointer stays valid until the sound is
// released (sndRelease, sndDone, a finished sndPlayAuto instance, or an old
// music track once a change of track is done). Read a sound's fields only
// while the mixing thread is not running; otherwise go through the calls.
#include <cstdint>
#include <functional>

class AudioDevice;
class AudioBuffer;
class CFileSND;

// Sound types (the 2-bit field of CSound::flags, bits 2-3).
enum : uint32_t { SNDTYPE_SOUND = 0, SNDTYPE_MUSIC = 1 };

// CSound::flags bits.
enum : uint32_t {
    SNDF_PLAY = 1u << 0,        // playing, as last seen
    SNDF_LOOP = 1u << 1,        // play again from the start at the end
    SNDF_TYPE_SHIFT = 2,        // bits 2-3: sound type
    SNDF_TYPE_MASK = 3u << 2,
    SNDF_QUANT = 1u << 4,       // the mixing thread updates this sound
    SNDF_AUTO = 1u << 5,        // released once stopped (sndPlayAuto)
    SNDF_FADE_SHIFT = 6,        // bits 6-7: 0 none, 1 fade in, 2 fade out
    SNDF_FADE_MASK = 3u << 6,
    SNDF_COUNT_SHIFT = 8,       // bits 8-11: members of a CSoundEvent
    SNDF_COUNT_MASK = 15u << 8,
    SNDF_PAUSED = 1u << 12,     // paused by sndPauseAll, to be resumed
    SNDF_ONCE = 1u << 13,       // never two voices of this sound at a time
};

enum : int { SNDFADE_NONE = 0, SNDFADE_IN = 1, SNDFADE_OUT = 2 };

// Called once, on the mixing thread and under the library lock, when a fade ends.
using SndFadeDone = void (*)();

class CSound {
public:
    CSound();
    virtual ~CSound();
    const char* getName() const { return name; }
    uint32_t type() const { return (flags & SNDF_TYPE_MASK) >> SNDF_TYPE_SHIFT; }

    uint32_t flags = 0;
    float volume = 1.0f;
    char name[64] = {};
};

// A playable sound: a static buffer holding all of it, or a 128 KB ring fed
// from its open reader (streamed: over 1 MB of data, or music).
class CSoundDX : public CSound {
public:
    CSoundDX();
    ~CSoundDX() override;
    bool streamed() const { return source != nullptr; }

    char fileName[64] = {};
    int32_t fadeTime = 0;
    float pan = 0.0f;
    SndFadeDone fadeDone = nullptr;
    AudioBuffer* buffer = nullptr;
    CFileSND* source = nullptr;
    int32_t written = 0;
    // Stream bytes played since the last rewind (tells the end of a stream
    // apart from a wrap of the ring).
    uint64_t played = 0;
    uint32_t lastPlayPos = 0;
};

// A named group of up to 8 variants (library sounds); instancing it picks one.
class CSoundEvent : public CSound {
public:
    CSoundEvent();
    ~CSoundEvent() override;
    int memberCount() const { return int((flags & SNDF_COUNT_MASK) >> SNDF_COUNT_SHIFT); }

    CSound* members[8] = {};
    CSound* lastInstance = nullptr;
};

// --- device and library ---

// Starts the sound system on the given device (null: SDL2's default output,
// or a silent device when SDL has no audio). The caller keeps ownership of a
// device it passes. With startThread false the mixing thread does not run;
// the caller drives it with sndMixPass (tests). False when no device could
// be set up: the program then runs silently.
bool sndInit(AudioDevice* device = nullptr, bool startThread = true);
// Stops the mixing thread and waits for it, destroys every sound of the
// library (last first) and gives up the device. Safe to call twice.
void sndDone();
// One pass of the mixing thread's body: refills rings, steps fades, calls
// fade-end callbacks. The real thread calls it every 50 ms.
void sndMixPass();
// The device in use, or null.
AudioDevice* sndDevice();

// New sound whose name and file name are fileName, with its buffer; appended
// to the library. Null only when the library is full (65535 sounds).
CSoundDX* sndCreate(const char* fileName, uint32_t type);
// Removes the sound from the library and destroys it (an event releases its
// members too). Null or unknown sounds are ignored.
void sndRelease(CSound* sound);
// Starts the sound; loop -1 keeps its loop flag, 0 once, 1 loop. Returns flags.
uint32_t sndPlay(CSound* sound, int loop = -1);
// Stops and rewinds.
void sndStop(CSound* sound);
// Stops without rewinding; the next sndPlay continues.
void sndPause(CSound* sound);
// Restarts an effect from its beginning: sndStop, then sndPlay with loop -1.
void sndRestart(CSound* sound);
// Sets the sound's own volume (0 to 1) and its buffer's; ignored for events.
void sndSetVolume(CSound* sound, float volume);
// Sets the buffer's pan from the sound's pan times factor.
void sndSetPan(CSound* sound, float factor);
// Whether the sound plays; an event plays when any member plays.
bool sndIsPlaying(CSound* sound);
// Starts a one-second fade (SNDFADE_IN or SNDFADE_OUT, which stops the sound
// at its end); done is called once when it ends.
void sndFade(CSound* sound, int mode, SndFadeDone done);
// Sets the volume of a sound type and re-applies every sound's volume.
void sndSetTypeVolume(float volume, uint32_t type);
float sndGetTypeVolume(uint32_t type);
// Silences every sound and the music, or gives them their volumes back; the
// volumes themselves are kept.
void sndSetMuted(bool muted);
bool sndMuted();
// Pauses every playing sound (resume false) or resumes those it paused.
// Called by the shell when the window loses or regains the focus.
void sndPauseAll(bool resume);
// Releases every sndPlayAuto instance that no longer plays.
void sndReleaseFinished();
// Writes the library dump to gerr.log (typed word "snddbgout").
void sndDBGOut();

// The seed of the sound events' random choice (125423 at start).
uint32_t sndGetSeed();
void sndSetSeed(uint32_t seed);
// Number of sounds in the library, and one of them (null past the end).
int sndLibraryCount();
CSound* sndLibraryAt(int i);
// First library sound of that name, ignoring case; null when none.
CSound* sndFind(const char* name);

// Linear volume 0..1 to hundredths of a decibel: 1 -> 0, 0 -> -10000.
int32_t volumeToDb(float v);
// Pan factor -1..1 to hundredths of a decibel: -1 -> -10000, 1 -> 10000.
int32_t panToDb(float p);

// --- sound events and music ---

// Fills the library from sounds.ini (sections in file order, main skipped).
void sndLoadLibrary(const char* path = "data/scripts/sounds.ini");
// A new instance of the library sound of that name (an event picks a variant
// by the seed); a name the library lacks is taken as a file name. Null for
// an empty name, or when the chosen variant is once and its last instance plays.
CSound* sndGet(const char* name, uint32_t type = SNDTYPE_SOUND);
// Plays a sound by name and forgets it (window scripts' sounds). Null when
// nothing was started.
CSound* sndPlayAuto(const char* name, uint32_t type = SNDTYPE_SOUND);

// Builds the music list from music.ini: every section but "menu", in order.
void musicLoadList(const char* path = "data/scripts/music.ini");
// Number of game tracks in the list, and the section name of one of them.
int musicTrackCount();
const char* musicTrackName(int i);
// Starts, keeps or cross-fades the current music (2 x 1 s); null restarts
// the current track when it has stopped.
void musicPlay(const char* fileName);
void musicStop();
bool musicIsPlaying();
// The current and the waiting track (null when none).
CSound* musicCurrent();
CSound* musicNext();
// Each game update: when no music plays, starts the next game track, track 1
// every other time; rng is the game object's generator, stepped for the draw.
void gameMusicStep(uint32_t& rng);
// Each menu-background update: keeps the menu track playing.
void menuMusicStep();

// The effects the game keeps one instance of for the whole run.
enum SndEffect : uint8_t {
    SFX_BILLET_DESTROY,
    SFX_ITEM_CLICK,
    SFX_ITEM_MOVE,
    SFX_MOVE_WRONG,
    SFX_ITEM_DESTROY,
    SFX_ITEM_FALL,
    SFX_BONUS_X2,
    SFX_BONUS_DOUBLE_KILL,
    SFX_BONUS_POWER_OF_ONE,
    SFX_BONUS_LIGHTNING,
    SFX_BONUS_ICE,
    SFX_BONUS_BLACKHOLE,
    SFX_BONUS_RANDOM,
    SFX_BONUS_HELMET,
    SFX_BONUS_HAND,
    SFX_BONUS_SWORD,
    SFX_BONUS_LEG,
    SFX_BONUS_HELMET_GET,
    SFX_BONUS_HAND_GET,
    SFX_BONUS_SWORD_GET,
    SFX_BONUS_LEG_GET,
    SFX_BONUS_HELMET_PICKUP,
    SFX_BONUS_HAND_PICKUP,
    SFX_BONUS_SWORD_PICKUP,
    SFX_OBSTACLE_SNOW,
    SFX_OBSTACLE_FROZEN_ITEM,
    SFX_COUNT
};
// The sound name of each effect ("billet_destroy", ...).
const char* sndEffectName(SndEffect effect);
// Makes the instance of every effect with sndGet (after sndLoadLibrary).
void sndLoadEffects();
// The kept instance of an effect; null before sndLoadEffects.
CSound* sndEffect(SndEffect effect);
// Shorthands: restart an effect from its beginning / play it if it is idle
// (item_fall is only played, never restarted).
void sndRestartEffect(SndEffect effect);
void sndPlayEffect(SndEffect effect);

// The loading screen's step: music list, then sounds.ini, then the effects.
void sndLoadContent(const char* musicPath = "data/scripts/music.ini",
                    const char* soundsPath = "data/scripts/sounds.ini");

// --- test hook ---

// Receives every request by name, on the game thread, whether or not a
// device exists. kind is one of "get", "play", "stop", "pause", "auto",
// "music", "musicStop"; name is the sound's name (the file name for music,
// "" for musicPlay(null)). A restart records "stop" then "play". Requests
// made inside the library (the mixing thread's, loading) are not recorded.
// An empty function turns recording off.
using SndRecorder = std::function<void(const char* kind, const char* name)>;
void sndSetRecorder(SndRecorder recorder);
