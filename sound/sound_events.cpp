// sounds.ini, sound events and their instances, sndGet, sndPlayAuto and the
// table of effect sounds the game keeps.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/ini.h"
#include "foundation/str.h"
#include "sound/sound_local.h"

namespace {

constexpr int kSectionBytes = 32768;
// Bounds the variants read for an event, name0 to name7, and so the entries written to its members
// array.
constexpr int kMaxMembers = 8;

// Indexed by SndEffect, so the order must follow that enum. The strings are the names looked up in
// the library.
const char* const kEffectNames[SFX_COUNT] = {
    "billet_destroy",    "item_click",        "item_move",           "move_wrong",
    "item_destroy",      "item_fall",         "bonus_x2",            "bonus_double_kill",
    "bonus_power_of_one", "bonus_lightning",  "bonus_ice",           "bonus_blackhole",
    "bonus_random",      "bonus_helmet",      "bonus_hand",          "bonus_sword",
    "bonus_leg",         "bonus_helmet_get",  "bonus_hand_get",      "bonus_sword_get",
    "bonus_leg_get",     "bonus_helmet_pickup", "bonus_hand_pickup", "bonus_sword_pickup",
    "obstacle_snow",     "obstacle_frozen_item",
};

// The library owns these sounds. sndEffectsForget clears an entry when its sound is released.
CSound* g_effects[SFX_COUNT] = {};

// A number of a section, or of main when the section lacks it, or 0.
float scriptNumber(const char* path, const char* section, const char* key)
{
    const char* v = iniGetString(path, section, key);
    // An empty value falls back to main, but an explicit 0 does not: loop=0 in a section overrides
    // loop=1 in main.
    if (!*v)
        v = iniGetString(path, "main", key);
    return *v ? float(std::atof(v)) : 0.0f;
}

// A single sound from its section: file, loop, once, pan and volume.
CSound* makeSingle(const char* path, const char* section)
{
    char file[64];
    strCopyN(file, iniGetString(path, section, "name"), sizeof file);
    // Creation names the sound after its file; the section name replaces it below, so that it is
    // found by section.
    CSoundDX* dx = sndCreateLocked(file, SNDTYPE_SOUND);
    if (!dx)
        return nullptr;
    strCopyN(dx->name, section, sizeof dx->name);
    if (scriptNumber(path, section, "loop") != 0.0f)
        dx->flags |= SNDF_LOOP;
    if (scriptNumber(path, section, "once") != 0.0f)
        dx->flags |= SNDF_ONCE;
    dx->pan = scriptNumber(path, section, "pan");
    // Without a maxvolume in the section or in main this is 0, and the sound is silent.
    sndSetVolumeLocked(dx, scriptNumber(path, section, "maxvolume"));
    sndSetPanLocked(dx, 1.0f);
    return dx;
}

// An event with its variants name0..name7, up to the first empty one.
void makeEvent(const char* path, const char* section)
{
    auto* ev = new CSoundEvent;
    strCopyN(ev->name, section, sizeof ev->name);
    ev->flags = SNDTYPE_SOUND << SNDF_TYPE_SHIFT;
    if (sndLibrary().add(ev) == kNoIndex) {
        delete ev;
        return;
    }
    int count = 0;
    for (int i = 0; i < kMaxMembers; ++i) {
        char key[8], variant[64];
        std::snprintf(key, sizeof key, "name%d", i);
        strCopyN(variant, iniGetString(path, section, key), sizeof variant);
        if (!variant[0])
            break;
        CSound* member = sndFindLocked(variant);
        // A variant naming an event (itself included) would recurse forever.
        if (sndAsEvent(member))
            continue;
        if (!member)
            member = makeSingle(path, variant);
        // The members are packed: if name1 is skipped as an event, name0 and name2 become members
        // 0 and 1 and the count is 2.
        if (member)
            ev->members[count++] = member;
    }
    ev->flags |= uint32_t(count) << SNDF_COUNT_SHIFT;
}

// A new sound playing the same file as a single library sound.
CSound* instanceSingle(CSoundDX* src)
{
    auto* dx = new CSoundDX;
    if (sndLibrary().add(dx) == kNoIndex) {
        delete dx;
        return nullptr;
    }
    strCopyN(dx->fileName, src->fileName, sizeof dx->fileName);
    strCopyN(dx->name, src->name, sizeof dx->name);
    // Only the type and the loop flag are taken over. The playing, paused, fade and automatic
    // release marks belong to the source's own state.
    dx->flags = src->flags & (SNDF_TYPE_MASK | SNDF_LOOP);
    dx->volume = src->volume;
    dx->pan = src->pan;
    if (src->streamed()) {
        // A stream of its own, opened from the file again.
        sndCreateBufferLocked(dx);
        sndSetPanLocked(dx, 1.0f);
    } else if (src->buffer && sndDevice()) {
        // Shares the decoded data; volume and pan come with the duplicate.
        dx->buffer = sndDevice()->duplicateBuffer(src->buffer);
    }
    return dx;
}

}  // namespace

// --- instancing ---

CSound* sndInstanceLocked(CSound* sound)
{
    if (CSoundEvent* ev = sndAsEvent(sound)) {
        int count = ev->memberCount();
        uint32_t seed = sndGetSeed() * 214013u + 2531011u;
        sndSetSeed(seed);
        uint32_t r = (seed >> 16) & 32767;
        // Scales the 15-bit r to 0..count-1. From the starting seed 125423 the next seed is
        // 1074879734, r is 16401, and with three variants the index is 49203 >> 15 = 1.
        int index = int((uint32_t(count) * r) >> 15);
        CSoundDX* member = count ? sndAsDX(ev->members[index]) : nullptr;
        if (!member)
            return nullptr;
        // A variant marked once is refused while the event's last copy still plays, whichever
        // variant that was. The library is asked first because that copy may have been released.
        if ((member->flags & SNDF_ONCE) && sndInLibrary(ev->lastInstance) &&
            sndIsPlayingLocked(ev->lastInstance))
            return nullptr;
        CSound* inst = instanceSingle(member);
        ev->lastInstance = inst;
        return inst;
    }
    CSoundDX* dx = sndAsDX(sound);
    return dx ? instanceSingle(dx) : nullptr;
}

CSound* sndGetLocked(const char* name, uint32_t type)
{
    if (!name || !*name)
        return nullptr;
    // A known name gives a new copy, or null when an event refuses one. An unknown name is taken
    // as a file name, and the sound made from it stays in the library for later calls to copy.
    if (CSound* found = sndFindLocked(name))
        return sndInstanceLocked(found);
    return sndCreateLocked(name, type);
}

CSound* sndGet(const char* name, uint32_t type)
{
    SndGuard hold(sndMutex());
    sndRecord("get", name);
    return sndGetLocked(name, type);
}

CSound* sndPlayAuto(const char* name, uint32_t type)
{
    SndGuard hold(sndMutex());
    sndRecord("auto", name);
    // Clears out the copies that earlier calls started and that have ended, so they do not pile up
    // in the library.
    sndReleaseFinished();
    if (!name || !*name || sndGetTypeVolume(type) < 0.01f)
        return nullptr;
    CSound* sound = sndFindLocked(name);
    if (!sound) {
        // This sound becomes the library's original and is not marked for automatic release; later
        // calls play copies of it.
        sound = sndCreateLocked(name, type);
    } else if (sound->flags & SNDF_ONCE) {
        if (sndIsPlayingLocked(sound))
            return nullptr;
    } else {
        sound = sndInstanceLocked(sound);
        if (!sound)
            return nullptr;
        sound->flags |= SNDF_AUTO;
    }
    // Zero clears the loop flag, even one copied from the source; a looping copy would never end
    // and never be released.
    sndPlayLocked(sound, 0);
    return sound;
}

// --- sounds.ini ---

void sndLoadLibrary(const char* path)
{
    SndGuard hold(sndMutex());
    static char names[kSectionBytes];
    iniCheckScript(path);
    iniGetSections(path, names, sizeof names);
    // The names lie end to end, each closed by a zero byte, and an empty name ends the list.
    for (const char* section = names; *section; section += std::strlen(section) + 1) {
        if (strCmpNoCase(section, "main") == 0)
            continue;
        // The fallback to main is not used here: a section with its own name key is a single
        // sound, and one without is an event.
        if (*iniGetString(path, section, "name"))
            makeSingle(path, section);
        else
            makeEvent(path, section);
    }
}

// --- effect table ---

const char* sndEffectName(SndEffect effect)
{
    return effect < SFX_COUNT ? kEffectNames[effect] : "";
}

void sndLoadEffects()
{
    SndGuard hold(sndMutex());
    for (int i = 0; i < SFX_COUNT; ++i) {
        CSound* old = g_effects[i];
        // The old sound is released before the new one is fetched, so a reload does not leave the
        // earlier copies in the library.
        g_effects[i] = nullptr;
        sndReleaseLocked(old);
        g_effects[i] = sndGetLocked(kEffectNames[i], SNDTYPE_SOUND);
    }
}

// Made on first use when the table was never loaded, so that the game runs
// (and its requests are recorded) without the content.
CSound* sndEffect(SndEffect effect)
{
    if (effect >= SFX_COUNT)
        return nullptr;
    SndGuard hold(sndMutex());
    // An entry that stayed null is tried again at each request.
    if (!g_effects[effect])
        g_effects[effect] = sndGetLocked(kEffectNames[effect], SNDTYPE_SOUND);
    return g_effects[effect];
}

void sndRestartEffect(SndEffect effect)
{
    sndRestart(sndEffect(effect));
}

void sndPlayEffect(SndEffect effect)
{
    // Keeps the loop flag and does not rewind, unlike sndRestartEffect, which stops the sound
    // first.
    sndPlay(sndEffect(effect), -1);
}

void sndEffectsForget(const CSound* sound)
{
    for (CSound*& e : g_effects)
        if (e == sound)
            e = nullptr;
}

void sndLoadContent(const char* musicPath, const char* soundsPath)
{
    SndGuard hold(sndMutex());
    musicLoadList(musicPath);
    // The library must be loaded before the effects, which are looked up in it by name; otherwise
    // the effect names would be taken as file names.
    sndLoadLibrary(soundsPath);
    sndLoadEffects();
}
