#pragma once
// What the sound library's own files share: the lock, the library array and
// the operations that expect the lock to be held (the public calls take it
// and record the request; the mixing thread and inner steps use these).
#include <mutex>

#include "foundation/arr.h"
#include "platform/audio_device.h"
#include "sound/sound.h"

// The one lock of the library, its sounds and the music (recursive: a public
// call may run inside another, or inside a fade callback of the mixing pass).
std::recursive_mutex& sndMutex();
using SndGuard = std::lock_guard<std::recursive_mutex>;

CArr<CSound*>& sndLibrary();
bool sndInLibrary(const CSound* sound);
CSoundDX* sndAsDX(CSound* sound);
CSoundEvent* sndAsEvent(CSound* sound);
// Passes a request to the recorder, if one is set.
void sndRecord(const char* kind, const char* name);

CSoundDX* sndCreateLocked(const char* fileName, uint32_t type);
// Opens the sound's file and makes its buffer (nothing without a device).
void sndCreateBufferLocked(CSoundDX* dx);
void sndReleaseLocked(CSound* sound);
uint32_t sndPlayLocked(CSound* sound, int loop);
void sndStopLocked(CSound* sound);
void sndPauseLocked(CSound* sound);
void sndSetVolumeLocked(CSound* sound, float volume);
void sndSetPanLocked(CSound* sound, float factor);
bool sndIsPlayingLocked(CSound* sound);
void sndFadeLocked(CSound* sound, int mode, SndFadeDone done);
CSound* sndFindLocked(const char* name);
CSound* sndGetLocked(const char* name, uint32_t type);
// A new instance of a library sound (an event picks a variant); may be null.
CSound* sndInstanceLocked(CSound* sound);
// Releases the sound at the end of the current mixing pass.
void sndReleaseLater(CSound* sound);

// Forget a sound that is being destroyed (music references, effect table).
void musicForget(const CSound* sound);
// Back to the state at program start (sndDone).
void musicReset();
void sndEffectsForget(const CSound* sound);
