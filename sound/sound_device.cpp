// The sound library, the operations on a sound and the mixing thread.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/str.h"
#include "sound/sound_file.h"
#include "sound/sound_local.h"

namespace {

// Keeps the sounds in one library, turns their files into device buffers, and plays, fades and
// frees them. Small sounds are read whole at creation; large ones and music keep their reader
// open, and sndMixPass tops up their ring while SNDF_QUANT is set. Play and fade set that flag,
// stop and pause clear it. Public calls take the recursive lock, and many then hand on to a Locked
// twin that expects it held. sndInit makes no buffers for sounds that already exist, so the device
// has to come first.
constexpr uint32_t kRingBytes = 131072;
constexpr uint32_t kStreamAbove = 1048576;
constexpr int32_t kFadeMs = 1000;
// Fades count in passes, not in measured time: 1000 / 50 gives 20 steps, and a late pass makes the
// fade longer.
constexpr int32_t kPassMs = 50;

// Everything program-wide; its destructor ends the thread and frees the
// sounds when the program exits without sndDone.
struct SoundSystem {
    // The body runs before the members are destroyed, so sndDone can still use them. It must join
    // here: destroying a std::thread that is still joinable ends the program.
    ~SoundSystem() { sndDone(); }

    // Recursive because locked code calls public functions again: sndPlay holds it while sndRecord
    // takes it, and so may a fade callback inside a pass.
    std::recursive_mutex lock;
    CArr<CSound*> library;
    // Sounds to destroy at the end of the current pass; the library still owns them until then.
    CArr<CSound*> releaseLater;
    AudioDevice* device = nullptr;
    bool pacedLogged = false;
    std::unique_ptr<AudioDevice> ownedDevice;
    float typeVolume[3] = {1.0f, 1.0f, 1.0f};
    bool muted = false;  // every buffer silent, the volumes kept
    uint32_t seed = 125423;
    SndRecorder recorder;

    std::thread thread;
    // Guards threadExit alone. It is apart from the library lock so that ending the thread never
    // depends on a pass being over.
    std::mutex threadLock;
    std::condition_variable threadWake;
    bool threadExit = false;
};

// Built on first use, so a call from another file's static initialiser finds it ready.
SoundSystem& sys()
{
    static SoundSystem s;
    return s;
}

// The mixing thread: one pass every 50 ms until sndDone asks it to end.
void mixThread()
{
    SoundSystem& s = sys();
    for (;;) {
        sndMixPass();
        std::unique_lock<std::mutex> hold(s.threadLock);
        // The wait tests threadExit before sleeping and after each wake, so an exit asked for
        // during the pass is seen at once. A timeout returns false and leads to the next pass.
        if (s.threadWake.wait_for(hold, std::chrono::milliseconds(kPassMs),
                                  [&s] { return s.threadExit; }))
            return;
    }
}

// The type field has two bits and can hold 3, which has no entry in the table and counts as full
// volume.
float typeVolumeOf(uint32_t type)
{
    return type < 3 ? sys().typeVolume[type] : 1.0f;
}

void applyVolume(CSoundDX* dx, float linear)
{
    // Muting acts only here, on the value sent to the buffer, so unmuting needs no saved copy of
    // the volumes.
    if (dx->buffer)
        dx->buffer->setVolume(volumeToDb(sys().muted ? 0.0f : linear));
}

// Writes the reader's next bytes into size bytes of the buffer at offset.
// What the reader does not deliver is silence; written counts what it did.
void fillBuffer(CSoundDX* dx, CFileSND* reader, uint32_t offset, uint32_t size)
{
    void* p[2];
    uint32_t n[2];
    // A range that runs past the end of the ring comes back in two pieces: offset 130000 with size
    // 5000 is 1072 bytes at the end and 3928 at the start.
    if (!dx->buffer->lock(offset, size, &p[0], &n[0], &p[1], &n[1]))
        return;
    // 8-bit samples are unsigned with their middle at 128; wider ones are centred on 0.
    const uint8_t silence = dx->buffer->format().bitsPerSample == 8 ? 128 : 0;
    for (int i = 0; i < 2; ++i) {
        if (!n[i])
            continue;
        uint32_t got = reader->read(p[i], n[i], (dx->flags & SNDF_LOOP) != 0);
        if (got < n[i])
            std::fill(static_cast<uint8_t*>(p[i]) + got, static_cast<uint8_t*>(p[i]) + n[i], silence);
        // A looping stream's count runs on for hours: it wraps, and the ring
        // offset (count mod 128 KB) stays right through the wrap.
        dx->written = int32_t(uint32_t(dx->written) + got);
    }
    dx->buffer->unlock();
}

}  // namespace

// The whole sound when small, else a ring fed from the open reader; music is
// always streamed.
void sndCreateBufferLocked(CSoundDX* dx)
{
    AudioDevice* device = sys().device;
    if (!dx->fileName[0])
        return;
    CFileSND* reader = sndOpenFile(dx->fileName);
    if (!reader) {
        // A bare name (an event not in the library) is no file at all.
        if (std::strchr(dx->fileName, '.'))
            logContentFault(dx->fileName, "not a sound of a kind that is read (.wav or .ogg)");
        return;
    }
    if (int code = reader->open(dx->fileName); code != 0) {
        // A file that does not open says why (missing, a folder, a link loop ...).
        const char* why = code == 1 ? fileFault(dx->fileName) : nullptr;
        logContentFault(dx->fileName, why ? why : sndOpenFault(code));
        delete reader;
        return;
    }
    // Without a device the file is only checked, so that its faults are known.
    if (!device) {
        delete reader;
        return;
    }
    if (reader->size > kStreamAbove || dx->type() == SNDTYPE_MUSIC) {
        dx->buffer = device->createBuffer(reader->format, kRingBytes);
        if (!dx->buffer) {
            delete reader;
            return;
        }
        // The sound now owns the reader and its destructor deletes it; on the other paths the
        // reader is deleted here.
        dx->source = reader;
        fillBuffer(dx, reader, 0, kRingBytes);
    } else {
        dx->buffer = device->createBuffer(reader->format, reader->size);
        if (dx->buffer)
            fillBuffer(dx, reader, 0, reader->size);
        delete reader;
    }
    // A new buffer knows nothing of the type volume or muting, so both are applied before it can
    // be played.
    sndSetVolumeLocked(dx, dx->volume);
}

namespace {

// Ends a fade: a fade out stops the sound; the sound's own volume comes back
// (the last step left it at 5 % or 95 %); the callback runs once.
void endFade(CSoundDX* dx)
{
    // A static sound needs the mixing pass only for its fade; a stream keeps the flag because its
    // ring must still be refilled.
    if (!dx->streamed())
        dx->flags &= ~SNDF_QUANT;
    // The stop comes before the volume is restored below, or the faded sound would be heard at
    // full volume for a moment.
    if (((dx->flags & SNDF_FADE_MASK) >> SNDF_FADE_SHIFT) == SNDFADE_OUT)
        sndStopLocked(dx);
    dx->flags &= ~SNDF_FADE_MASK;
    dx->fadeTime = 0;
    sndSetVolumeLocked(dx, dx->volume);
    SndFadeDone done = dx->fadeDone;
    // Cleared before the call, so that a fade which the callback starts on this same sound keeps
    // its own callback.
    dx->fadeDone = nullptr;
    if (done)
        done();
}

// One pass's work on an active sound: refill the ring, then step the fade.
void updateSound(CSoundDX* dx)
{
    if (!dx->buffer)
        return;
    const bool loop = (dx->flags & SNDF_LOOP) != 0;
    int fade = int((dx->flags & SNDF_FADE_MASK) >> SNDF_FADE_SHIFT);
    if (dx->streamed()) {
        uint32_t play = 0;
        dx->buffer->getCurrentPosition(&play, nullptr);
        // Adding the ring size before the modulo handles a wrap: from 130000 to 2000 gives 3072
        // bytes. This holds only while less than one full turn passes between two updates.
        dx->played += (play + kRingBytes - dx->lastPlayPos) % kRingBytes;
        dx->lastPlayPos = play;
        if (!loop && uint32_t(dx->written) > dx->source->size)
            dx->written = int32_t(dx->source->size);
        uint32_t w = uint32_t(dx->written) % kRingBytes;
        // The free part runs from the write position up to the play position. With w 10000 and
        // play 40000 it is 30000 bytes; with w 100000 and play 40000 it wraps and is 71072.
        uint32_t space = w > play ? play + kRingBytes - w : play - w;
        // Equal positions are taken as a full ring with nothing played since the last fill; the
        // fade does not step in this pass either.
        if (space == 0)
            return;
        // Past the end of a sound that does not loop the reader delivers nothing, so written
        // stands still and silence covers the old data until the last bytes have played.
        fillBuffer(dx, dx->source, w, space);
        // Compares bytes played, not bytes read: the reader finishes up to a whole ring ahead of
        // what is heard.
        if (!loop && dx->played >= dx->source->size) {
            sndStopLocked(dx);
            // A stream that ends during a fade out ends the fade with it.
            if (fade != SNDFADE_NONE)
                endFade(dx);
            return;
        }
    }
    if (fade == SNDFADE_NONE)
        return;
    dx->fadeTime -= kPassMs;
    // The first step leaves 950 ms, so a fade in is at 5 % and a fade out at 95 %. The nineteenth
    // leaves 50 ms, and the twentieth reaches 0 and ends the fade.
    if (dx->fadeTime > 0 && dx->fadeTime < kFadeMs) {
        int32_t f = fade == SNDFADE_IN ? kFadeMs - dx->fadeTime : dx->fadeTime;
        applyVolume(dx, typeVolumeOf(dx->type()) * dx->volume * float(f) / float(kFadeMs));
    } else if (dx->fadeTime <= 0) {
        endFade(dx);
    }
}

}  // namespace

// --- sound objects ---

CSound::CSound() = default;
CSound::~CSound() = default;

CSoundDX::CSoundDX() = default;

CSoundDX::~CSoundDX()
{
    delete buffer;
    delete source;
}

CSoundEvent::CSoundEvent() = default;
// Members are not freed here; sndReleaseLocked releases them through the library, which owns them.
CSoundEvent::~CSoundEvent() = default;

// --- shared with the other files ---

std::recursive_mutex& sndMutex()
{
    return sys().lock;
}

CArr<CSound*>& sndLibrary()
{
    return sys().library;
}

// Looks up the pointer without reading the sound, so it can be asked about one that may already be
// released.
bool sndInLibrary(const CSound* sound)
{
    return sound && sys().library.find(const_cast<CSound*>(sound)) != kNoIndex;
}

// Null for a null pointer as well as for an event, which is why the Locked operations accept
// either and do nothing.
CSoundDX* sndAsDX(CSound* sound)
{
    return dynamic_cast<CSoundDX*>(sound);
}

CSoundEvent* sndAsEvent(CSound* sound)
{
    return dynamic_cast<CSoundEvent*>(sound);
}

// The recorder runs under the library lock. The Locked functions never call this, which keeps the
// library's own requests out of the record.
void sndRecord(const char* kind, const char* name)
{
    SndGuard hold(sndMutex());
    if (sys().recorder)
        sys().recorder(kind, name ? name : "");
}

void sndSetRecorder(SndRecorder recorder)
{
    SndGuard hold(sndMutex());
    sys().recorder = std::move(recorder);
}

// --- volume and pan ---

int32_t volumeToDb(float v)
{
    // Outside 0..1 the logarithm has no value; callers mean the nearest end.
    if (!(v > 0.0f))
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    // Works in 256 steps, with the 1 added so that the logarithm of silence is 0. For 0.5, n is
    // 128, b is log2(129) or about 7.01, r is about 9488 and the result is -512. The ends are
    // exact: n 0 gives -10000, n 255 gives b 8 and so 0.
    int n = int(std::lround(v * 255.0f));
    float b = std::log(float(n + 1)) / std::log(2.0f);
    float r = 10000.0f * std::log10(1.0f + 9.0f * b / 8.0f);
    return int32_t(std::lround(r)) - 10000;
}

int32_t panToDb(float p)
{
    p = std::clamp(p, -1.0f, 1.0f);
    // The further from the centre, the smaller the volume converted: 0.5 gives -512, returned as
    // 512, while -0.5 returns -512.
    int32_t d = volumeToDb(1.0f - std::fabs(p));
    if (p > 0.0f)
        return -d;
    if (p < 0.0f)
        return d;
    return 0;
}

// --- device ---

bool sndInit(AudioDevice* device, bool startThread)
{
    SoundSystem& s = sys();
    {
        SndGuard hold(s.lock);
        // A device already in use stays, and the one passed in is then ignored.
        if (!s.device) {
            if (!device) {
                s.ownedDevice = audioOpenSdl();
                device = s.ownedDevice.get();
            }
            s.device = device;
        }
        if (!s.device->hasOutput()) {
            s.device = nullptr;
            // Frees only a device opened here; one the caller passed is merely forgotten.
            s.ownedDevice.reset();
        }
    }
    // Outside the block above because sndDone joins the mixing thread, which may be waiting for
    // the library lock. On this path sounds that already exist are destroyed too.
    if (!s.device) {
        sndDone();
        return false;
    }
    // Assigning to a thread that is still joinable would end the program, so a second call starts
    // none.
    if (startThread && !s.thread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(s.threadLock);
            // An earlier sndDone leaves this true, and the new thread would stop after one pass.
            s.threadExit = false;
        }
        s.thread = std::thread(mixThread);
    }
    return true;
}

void sndDone()
{
    SoundSystem& s = sys();
    // Joined before the library lock is taken: a pass under way needs that lock to finish. For the
    // same reason the caller must not hold it, and a fade callback must not call this.
    if (s.thread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(s.threadLock);
            s.threadExit = true;
        }
        s.threadWake.notify_all();
        s.thread.join();
    }
    SndGuard hold(s.lock);
    s.releaseLater.clear();
    // The count is read afresh each time, since releasing an event takes its members out as well.
    while (s.library.count() > 0)
        sndReleaseLocked(s.library[s.library.count() - 1]);
    s.library.release();
    musicReset();
    s.device = nullptr;
    // Comes after the sounds, so that no buffer outlives the device that made it.
    s.ownedDevice.reset();
}

AudioDevice* sndDevice()
{
    SndGuard hold(sndMutex());
    return sys().device;
}

void sndMixPass()
{
    SoundSystem& s = sys();
    // Held for the whole pass, so fade callbacks run under it and use the Locked functions.
    SndGuard hold(s.lock);
    // Indexed afresh each time: a fade callback may add sounds.
    for (uint16_t i = 0; i < s.library.count(); ++i) {
        CSoundDX* dx = sndAsDX(s.library[i]);
        if (dx && (dx->flags & SNDF_QUANT))
            updateSound(dx);
    }
    // Said once: the output took samples faster than they play.
    if (s.device && !s.pacedLogged && s.device->paced()) {
        s.pacedLogged = true;
        logPrint("sound: the output asks for samples faster than they play; mixing keeps to real time\n");
    }
    // Waits until the loop is done because a callback may queue the very sound whose fade is being
    // ended. Each entry leaves the list before its release.
    while (s.releaseLater.count() > 0) {
        CSound* sound = s.releaseLater[s.releaseLater.count() - 1];
        s.releaseLater.remove(s.releaseLater.count() - 1);
        sndReleaseLocked(sound);
    }
}

// Takes no lock itself; the caller holds it. A sound queued twice is kept once.
void sndReleaseLater(CSound* sound)
{
    if (sound)
        sys().releaseLater.addUnique(sound);
}

// --- library ---

CSoundDX* sndCreateLocked(const char* fileName, uint32_t type)
{
    auto* dx = new CSoundDX;
    strCopyN(dx->name, fileName ? fileName : "", sizeof dx->name);
    strCopyN(dx->fileName, fileName ? fileName : "", sizeof dx->fileName);
    dx->flags = (type << SNDF_TYPE_SHIFT) & SNDF_TYPE_MASK;
    // Needs the type set above, since music is streamed whatever its size. A file that fails
    // leaves a sound without a buffer, which still joins the library.
    sndCreateBufferLocked(dx);
    // A full library refuses the sound; deleting it also frees its buffer and reader.
    if (sys().library.add(dx) == kNoIndex) {
        delete dx;
        return nullptr;
    }
    return dx;
}

CSoundDX* sndCreate(const char* fileName, uint32_t type)
{
    SndGuard hold(sndMutex());
    return sndCreateLocked(fileName, type);
}

void sndReleaseLocked(CSound* sound)
{
    CArr<CSound*>& lib = sys().library;
    // The search comes before any read of the sound, so a pointer released earlier, such as an
    // event's member, ends here.
    uint16_t i = lib.find(sound);
    if (!sound || i == kNoIndex)
        return;
    lib.remove(i);
    if (CSoundEvent* ev = sndAsEvent(sound))
        for (int m = 0; m < ev->memberCount(); ++m)
            sndReleaseLocked(ev->members[m]);
    // Music and the kept effects hold bare pointers; they must drop them before the delete below.
    musicForget(sound);
    sndEffectsForget(sound);
    uint16_t late = sys().releaseLater.find(sound);
    if (late != kNoIndex)
        sys().releaseLater.remove(late);
    delete sound;
}

void sndRelease(CSound* sound)
{
    SndGuard hold(sndMutex());
    sndReleaseLocked(sound);
}

CSound* sndFindLocked(const char* name)
{
    if (!name)
        return nullptr;
    for (CSound* s : sys().library)
        if (s && strCmpNoCase(s->name, name) == 0)
            return s;
    return nullptr;
}

CSound* sndFind(const char* name)
{
    SndGuard hold(sndMutex());
    return sndFindLocked(name);
}

int sndLibraryCount()
{
    SndGuard hold(sndMutex());
    return sys().library.count();
}

CSound* sndLibraryAt(int i)
{
    SndGuard hold(sndMutex());
    CArr<CSound*>& lib = sys().library;
    return i >= 0 && i < lib.count() ? lib[uint16_t(i)] : nullptr;
}

uint32_t sndGetSeed()
{
    SndGuard hold(sndMutex());
    return sys().seed;
}

void sndSetSeed(uint32_t seed)
{
    SndGuard hold(sndMutex());
    sys().seed = seed;
}

// --- operations on a sound ---

uint32_t sndPlayLocked(CSound* sound, int loop)
{
    if (!sound)
        return 0;
    if (loop == 0)
        sound->flags &= ~SNDF_LOOP;
    else if (loop > 0)
        sound->flags |= SNDF_LOOP;
    CSoundDX* dx = sndAsDX(sound);
    // An event or a sound without a buffer keeps the new loop flag but does not start, so
    // SNDF_PLAY is not set by this call.
    if (!dx || !dx->buffer)
        return sound->flags;
    // The ring always loops; a stream ends by itself in the mixing pass.
    dx->buffer->play((dx->flags & SNDF_LOOP) || dx->streamed());
    dx->flags |= SNDF_PLAY;
    // Stop and pause cleared this flag. A stream needs it for refills, a static sound only when a
    // fade has been set, which may happen before the play.
    if (dx->streamed() || (dx->flags & SNDF_FADE_MASK))
        dx->flags |= SNDF_QUANT;
    return dx->flags;
}

uint32_t sndPlay(CSound* sound, int loop)
{
    SndGuard hold(sndMutex());
    if (sound)
        sndRecord("play", sound->name);
    return sndPlayLocked(sound, loop);
}

void sndStopLocked(CSound* sound)
{
    CSoundDX* dx = sndAsDX(sound);
    if (!dx || !dx->buffer)
        return;
    dx->flags &= ~SNDF_QUANT;
    dx->buffer->stop();
    dx->buffer->setCurrentPosition(0);
    // The ring is refilled from the start of the file now, so the next play has its first bytes
    // ready. The counters go to 0 first because fillBuffer adds to written.
    if (dx->streamed()) {
        dx->written = 0;
        dx->played = 0;
        dx->lastPlayPos = 0;
        dx->source->rewind();
        fillBuffer(dx, dx->source, 0, kRingBytes);
    }
    dx->flags &= ~SNDF_PLAY;
}

void sndStop(CSound* sound)
{
    SndGuard hold(sndMutex());
    if (sound)
        sndRecord("stop", sound->name);
    sndStopLocked(sound);
}

// Position, ring and counters stay as they are, and so does a fade, which goes on when
// sndPlayLocked sets SNDF_QUANT again.
void sndPauseLocked(CSound* sound)
{
    CSoundDX* dx = sndAsDX(sound);
    if (!dx || !dx->buffer)
        return;
    dx->flags &= ~SNDF_QUANT;
    dx->buffer->stop();
    dx->flags &= ~SNDF_PLAY;
}

void sndPause(CSound* sound)
{
    SndGuard hold(sndMutex());
    if (sound)
        sndRecord("pause", sound->name);
    sndPauseLocked(sound);
}

void sndRestart(CSound* sound)
{
    // One hold covers both steps, so no mixing pass comes between the stop and the play.
    SndGuard hold(sndMutex());
    if (!sound)
        return;
    sndRecord("stop", sound->name);
    sndStopLocked(sound);
    sndRecord("play", sound->name);
    sndPlayLocked(sound, -1);
}

void sndSetVolumeLocked(CSound* sound, float volume)
{
    CSoundDX* dx = sndAsDX(sound);
    if (!dx)
        return;
    // Stored even without a buffer. During a fade the buffer jumps to this volume until the next
    // step scales it again.
    dx->volume = volume;
    applyVolume(dx, volume * typeVolumeOf(dx->type()));
}

void sndSetVolume(CSound* sound, float volume)
{
    SndGuard hold(sndMutex());
    sndSetVolumeLocked(sound, volume);
}

void sndSetPanLocked(CSound* sound, float factor)
{
    CSoundDX* dx = sndAsDX(sound);
    if (dx && dx->buffer)
        dx->buffer->setPan(panToDb(dx->pan * factor));
}

void sndSetPan(CSound* sound, float factor)
{
    SndGuard hold(sndMutex());
    sndSetPanLocked(sound, factor);
}

bool sndIsPlayingLocked(CSound* sound)
{
    // An event has no buffer, so its members answer for it; null members and nested events are
    // passed over.
    if (CSoundEvent* ev = sndAsEvent(sound)) {
        for (int m = 0; m < ev->memberCount(); ++m)
            if (sndAsDX(ev->members[m]) && sndIsPlayingLocked(ev->members[m]))
                return true;
        return false;
    }
    CSoundDX* dx = sndAsDX(sound);
    if (!dx || !dx->buffer || !(dx->flags & SNDF_PLAY))
        return false;
    if (dx->buffer->getStatus() & AUDIO_STATUS_PLAYING)
        return true;
    // A static buffer ends by itself without telling the library, so the stale flag is put right
    // when someone asks.
    dx->flags &= ~SNDF_PLAY;
    return false;
}

bool sndIsPlaying(CSound* sound)
{
    SndGuard hold(sndMutex());
    return sndIsPlayingLocked(sound);
}

void sndFadeLocked(CSound* sound, int mode, SndFadeDone done)
{
    CSoundDX* dx = sndAsDX(sound);
    // Without a buffer no fade starts and done is not called.
    if (!dx || !dx->buffer)
        return;
    dx->flags = (dx->flags & ~SNDF_FADE_MASK) | ((uint32_t(mode) << SNDF_FADE_SHIFT) & SNDF_FADE_MASK);
    dx->flags |= SNDF_QUANT;
    dx->fadeTime = kFadeMs;
    // A new fade replaces one under way: its time starts over and the earlier callback is dropped
    // uncalled.
    dx->fadeDone = done;
    // Silent at once, so that a play right after this call is not heard at full volume before the
    // first step.
    if (mode == SNDFADE_IN)
        applyVolume(dx, 0.0f);
}

void sndFade(CSound* sound, int mode, SndFadeDone done)
{
    SndGuard hold(sndMutex());
    sndFadeLocked(sound, mode, done);
}

void sndSetTypeVolume(float volume, uint32_t type)
{
    SndGuard hold(sndMutex());
    if (type < 3)
        sys().typeVolume[type] = volume;
    CArr<CSound*>& lib = sys().library;
    // Passing each sound its own volume changes nothing stored but sends the new product to the
    // buffer. The index counts down unsigned: a count of 3 visits 2, 1 and 0.
    for (uint16_t i = lib.count(); i-- > 0;)
        sndSetVolumeLocked(lib[i], lib[i]->volume);
}

void sndSetMuted(bool muted)
{
    SndGuard hold(sndMutex());
    sys().muted = muted;
    CArr<CSound*>& lib = sys().library;
    for (uint16_t i = lib.count(); i-- > 0;)
        sndSetVolumeLocked(lib[i], lib[i]->volume);
}

bool sndMuted()
{
    SndGuard hold(sndMutex());
    return sys().muted;
}

float sndGetTypeVolume(uint32_t type)
{
    SndGuard hold(sndMutex());
    return typeVolumeOf(type);
}

void sndPauseAll(bool resume)
{
    SndGuard hold(sndMutex());
    for (CSound* s : sys().library) {
        if (!resume && !sndAsEvent(s) && sndIsPlayingLocked(s)) {
            // Marks only sounds that were playing, so a resume leaves the idle ones alone. A
            // second pause finds them not playing and keeps the marks.
            s->flags |= SNDF_PAUSED;
            sndPauseLocked(s);
        } else if (resume && (s->flags & SNDF_PAUSED)) {
            s->flags &= ~SNDF_PAUSED;
            sndPlayLocked(s, -1);
        }
    }
}

void sndReleaseFinished()
{
    SndGuard hold(sndMutex());
    CArr<CSound*>& lib = sys().library;
    // Runs backwards because a release removes entries at or around i.
    for (uint16_t i = lib.count(); i-- > 0;) {
        // Releasing an event can remove several entries at once and leave i past the end.
        if (i >= lib.count())
            continue;
        CSound* s = lib[i];
        if ((s->flags & SNDF_AUTO) && !sndIsPlayingLocked(s))
            sndReleaseLocked(s);
    }
}

void sndDBGOut()
{
    SndGuard hold(sndMutex());
    logPrint("--------------- sndDBGOut() - START -------------\n");
    CArr<CSound*>& lib = sys().library;
    for (uint16_t i = 0; i < lib.count(); ++i) {
        CSound* s = lib[i];
        if (!s)
            continue;
        logPrint("SoundLib[%d]\n", int(i));
        logPrint("name=%s\n", s->name);
        logPrint(s->type() == SNDTYPE_MUSIC ? "sndMode=SNDTYPE_MUSIC\n" : "sndMode=SNDTYPE_SOUND\n");
        logPrint("bQuant=%d\n", int((s->flags & SNDF_QUANT) != 0));
        logPrint("bAuto=%d\n", int((s->flags & SNDF_AUTO) != 0));
        logPrint("IsPlay=%d\n", int(sndIsPlayingLocked(s)));
    }
    logPrint("--------------- sndDBGOut() - FINISH -------------\n");
}
