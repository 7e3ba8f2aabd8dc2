// Music: the list of game tracks from music.ini, the menu track, and the
// change of track as a fade out followed by a fade in.
#include <cstring>

#include "foundation/ini.h"
#include "foundation/str.h"
#include "sound/sound_local.h"

namespace {

constexpr int kSectionBytes = 32768;
constexpr const char* kDefaultMusicIni = "data/scripts/music.ini";

struct MusicTrack {
    char section[64] = {};
    char file[64] = {};
    bool operator==(const MusicTrack&) const = default;
};

// Guarded by the library lock, like the sounds they point to.
CSound* g_current = nullptr;
CSound* g_next = nullptr;
CArr<MusicTrack> g_tracks;
char g_menuFile[64] = {};
bool g_menuKnown = false;
int g_lastIndex = 0;

// The old track of a change: stopped and released, so that the library does
// not grow with every change. On the mixing thread the release waits for the
// end of the pass.
void retire(CSound* track, bool later)
{
    if (!track || !sndInLibrary(track))
        return;
    if (sndIsPlayingLocked(track))
        sndStopLocked(track);
    if (later)
        sndReleaseLater(track);
    else
        sndReleaseLocked(track);
}

// The end of a fade of the current track (mixing thread): a waiting track
// takes its place and fades in.
void onMusicFaded()
{
    if (!g_next)
        return;
    CSound* old = g_current;
    g_current = g_next;
    g_next = nullptr;
    sndFadeLocked(g_current, SNDFADE_IN, nullptr);
    sndPlayLocked(g_current, 0);
    if (old != g_current)
        retire(old, true);
}

bool sameName(const CSound* track, const char* name)
{
    return track && strCmpNoCase(track->name, name) == 0;
}

}  // namespace

void musicForget(const CSound* sound)
{
    if (g_current == sound)
        g_current = nullptr;
    if (g_next == sound)
        g_next = nullptr;
}

void musicReset()
{
    g_current = g_next = nullptr;
    g_tracks.release();
    g_menuFile[0] = 0;
    g_menuKnown = false;
    g_lastIndex = 0;
}

void musicLoadList(const char* path)
{
    SndGuard hold(sndMutex());
    static char names[kSectionBytes];
    g_tracks.clear();
    g_menuKnown = true;
    g_menuFile[0] = 0;
    iniCheckScript(path);
    iniGetSections(path, names, sizeof names);
    for (const char* section = names; *section; section += std::strlen(section) + 1) {
        if (strCmpNoCase(section, "menu") == 0) {
            strCopyN(g_menuFile, iniGetString(path, section, "name"), sizeof g_menuFile);
            continue;
        }
        MusicTrack t;
        strCopyN(t.section, section, sizeof t.section);
        strCopyN(t.file, iniGetString(path, section, "name"), sizeof t.file);
        sndGetLocked(t.file, SNDTYPE_MUSIC);
        g_tracks.add(t);
    }
}

int musicTrackCount()
{
    SndGuard hold(sndMutex());
    return g_tracks.count();
}

const char* musicTrackName(int i)
{
    SndGuard hold(sndMutex());
    return i >= 0 && i < g_tracks.count() ? g_tracks[uint16_t(i)].section : "";
}

void musicPlay(const char* fileName)
{
    SndGuard hold(sndMutex());
    sndRecord("music", fileName);
    // An empty name asks for no particular track, like null.
    const char* name = fileName && *fileName ? fileName : nullptr;
    bool playing = sndIsPlayingLocked(g_current);
    if (!g_current || (!playing && name && !sameName(g_current, name))) {
        CSound* old = g_current;
        retire(g_next, false);
        g_next = nullptr;
        g_current = sndGetLocked(name, SNDTYPE_MUSIC);
        if (old != g_current)
            retire(old, false);
        sndFadeLocked(g_current, SNDFADE_IN, onMusicFaded);
        sndPlayLocked(g_current, 0);
        return;
    }
    if (!playing) {
        sndPlayLocked(g_current, 0);
        return;
    }
    if (!name || sameName(g_current, name))
        return;
    // Asked again for the track that already waits (the step functions ask
    // every update): the fade out runs on instead of starting over.
    CSoundDX* cur = sndAsDX(g_current);
    bool fadingOut = cur && ((cur->flags & SNDF_FADE_MASK) >> SNDF_FADE_SHIFT) == SNDFADE_OUT;
    if (g_next && sameName(g_next, name) && fadingOut)
        return;
    retire(g_next, false);
    g_next = sndGetLocked(name, SNDTYPE_MUSIC);
    if (!fadingOut)
        sndFadeLocked(g_current, SNDFADE_OUT, onMusicFaded);
}

void musicStop()
{
    SndGuard hold(sndMutex());
    sndRecord("musicStop", "");
    sndStopLocked(g_current);
}

bool musicIsPlaying()
{
    SndGuard hold(sndMutex());
    return sndIsPlayingLocked(g_current);
}

CSound* musicCurrent()
{
    SndGuard hold(sndMutex());
    return g_current;
}

CSound* musicNext()
{
    SndGuard hold(sndMutex());
    return g_next;
}

void gameMusicStep(uint32_t& rng)
{
    SndGuard hold(sndMutex());
    if (sndIsPlayingLocked(g_current))
        return;
    uint32_t n = g_tracks.count();
    if (n == 0)
        return;
    // Track 1 every other time, else a random other one; a single track
    // plays on its own.
    int index = 0;
    if (n >= 2 && g_lastIndex == 1) {
        do {
            rng = rng * 214013u + 2531011u;
            index = int((n * ((rng >> 16) & 0x7FFF)) >> 15);
        } while (index == 1);
    } else if (n >= 2) {
        index = 1;
    }
    g_lastIndex = index;
    musicPlay(g_tracks[uint16_t(index)].file);
}

void menuMusicStep()
{
    SndGuard hold(sndMutex());
    if (!g_menuKnown) {
        strCopyN(g_menuFile, iniGetString(kDefaultMusicIni, "menu", "name"), sizeof g_menuFile);
        g_menuKnown = true;
    }
    musicPlay(g_menuFile);
}
