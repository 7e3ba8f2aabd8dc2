// sounds.ini, sound events, sndGet, sndPlayAuto, the effect table and the
// request recorder.
#include <utility>

#include "sound_test.h"

namespace {

using sndtest::Bytes;

// Checks how sections of a script become library sounds and events, and how requests turn those
// into instances. The fixture writes three small wave files and one script, then loads it, so each
// of its tests starts from the same library. A test then looks up the library's own object with
// sndFind, asks for an instance with sndGet or sndPlayAuto, and compares the two. The event draws
// depend on a shared seed, so the test that predicts them sets it first. The effect table and
// recorder tests at the end use no part of this fixture; the recorder test even runs without
// opening a device.
class SoundEventsTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        a = wavFile("a.wav", 4000, 1);
        va = wavFile("va.wav", 4000, 2);
        vb = wavFile("vb.wav", 4000, 3);
        // The wave files must exist before this text is built, since it holds their names. Main
        // sets loop=1, so a section whose sound has to end by itself says loop=0; without it the
        // tests that wait for a sound to finish would wait on a looping one.
        script = tmp.writeText("sounds.ini",
                               "[main]\nloop=1\npan=-0.5\nmaxvolume=0.5\n"
                               "[single]\nname=" + a + "\n"
                               "[noloop]\nname=" + a + "\nloop=0\n"
                               "[emptyloop]\nname=" + a + "\nloop=\nmaxvolume=0.25\npan=1\n"
                               "[ev]\nname0=va\nname1=vb\nname2=\nname3=single\n"
                               "[va]\nname=" + va + "\nloop=0\n"
                               "[vb]\nname=" + vb + "\nloop=0\n"
                               "[onceev]\nname0=oncev\n"
                               "[oncev]\nname=" + a + "\nonce=1\nloop=0\n"
                               "[ghost]\nname0=nosuchsection\n"
                               "[selfref]\nname0=selfref\nname1=va\n");
        sndLoadLibrary(script.c_str());
    }
    // Gives null for a null pointer and for a sound of another kind, so a lookup that failed shows
    // up as a null result here.
    static CSoundDX* dx(CSound* s) { return dynamic_cast<CSoundDX*>(s); }

    std::string a, va, vb, script;
};

// Keys a section lacks, or leaves empty, come from main.
TEST_F(SoundEventsTest, MainGivesDefaults)
{
    const struct {
        const char* name;
        bool loop;
        float volume, pan;
    } cases[] = {
        {"single", true, 0.5f, -0.5f},
        {"noloop", false, 0.5f, -0.5f},
        {"EMPTYLOOP", true, 0.25f, 1.0f},
    };
    // The expected values mix both sources: EMPTYLOOP takes loop from main because its key is
    // empty, but keeps its own 0.25 and 1. Its capitals also show that the lookup ignores case.
    for (const auto& c : cases) {
        CSoundDX* s = dx(sndFind(c.name));
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ((s->flags & SNDF_LOOP) != 0, c.loop) << c.name;
        EXPECT_FLOAT_EQ(s->volume, c.volume) << c.name;
        EXPECT_FLOAT_EQ(s->pan, c.pan) << c.name;
        EXPECT_STREQ(s->fileName, a.c_str());
        ASSERT_NE(s->buffer, nullptr);
        // The loaded settings must have reached the buffer too, converted to its own units, before
        // anything is played.
        EXPECT_EQ(s->buffer->getVolume(), volumeToDb(c.volume)) << c.name;
        EXPECT_EQ(s->buffer->getPan(), panToDb(c.pan)) << c.name;
    }
    // Main only supplies defaults and is no sound itself.
    EXPECT_EQ(sndFind("main"), nullptr);
}

TEST_F(SoundEventsTest, NoMainMeansZero)
{
    // The fixture's script, with its maxvolume=0.5 and loop=1, is already loaded. The zeros
    // expected below show that its main section does not carry over to a second script.
    std::string bare = tmp.writeText("bare.ini", "[plain]\nname=" + a + "\n");
    sndLoadLibrary(bare.c_str());
    CSoundDX* s = dx(sndFind("plain"));
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->volume, 0.0f);
    EXPECT_EQ(s->flags & (SNDF_LOOP | SNDF_ONCE), 0u);
    EXPECT_EQ(s->buffer->getVolume(), -10000);
}

// Variants end at the first empty key; each instance is the variant the
// shared seed chooses.
TEST_F(SoundEventsTest, EventVariantsChosenBySeed)
{
    auto* ev = dynamic_cast<CSoundEvent*>(sndFind("ev"));
    ASSERT_NE(ev, nullptr);
    // The empty name2 ends the list, so name3=single is not taken although it names a real
    // section.
    ASSERT_EQ(ev->memberCount(), 2);
    EXPECT_STREQ(ev->members[0]->name, "va");
    EXPECT_STREQ(ev->members[1]->name, "vb");
    sndSetSeed(987654);
    uint32_t seed = 987654;
    int seen[2] = {0, 0};
    for (int i = 0; i < 40; ++i) {
        // The test repeats the generator step by step. The first draw turns 987654 into 919929009;
        // its upper half is 14037, and 2 * 14037 >> 15 is 0, so va is chosen. A 15-bit value of
        // 16384 or more chooses vb.
        seed = seed * 214013u + 2531011u;
        int want = int((2u * ((seed >> 16) & 32767)) >> 15);
        CSound* inst = sndGet("ev");
        ASSERT_NE(inst, nullptr);
        EXPECT_STREQ(inst->name, want ? "vb" : "va") << "draw " << i;
        EXPECT_EQ(ev->lastInstance, inst);
        ++seen[want];
        sndRelease(inst);
    }
    // Equal seeds after 40 requests mean that each request drew exactly once.
    EXPECT_EQ(sndGetSeed(), seed);
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// An instance of a static sound shares the decoded data of its original.
TEST_F(SoundEventsTest, InstancesCopyTheSound)
{
    CSoundDX* lib = dx(sndFind("emptyloop"));
    CSoundDX* inst = dx(sndGet("emptyloop"));
    ASSERT_NE(inst, nullptr);
    EXPECT_NE(inst, lib);
    EXPECT_STREQ(inst->name, "emptyloop");
    EXPECT_STREQ(inst->fileName, lib->fileName);
    EXPECT_TRUE(inst->flags & SNDF_LOOP);
    EXPECT_FLOAT_EQ(inst->volume, 0.25f);
    EXPECT_FLOAT_EQ(inst->pan, 1.0f);
    ASSERT_NE(inst->buffer, nullptr);
    // Separate buffers let the instance have its own position and volume, while the peeks below
    // find the same bytes in both.
    EXPECT_NE(inst->buffer, lib->buffer);
    EXPECT_EQ(inst->buffer->getVolume(), lib->buffer->getVolume());
    EXPECT_EQ(inst->buffer->getPan(), 10000);
    uint8_t x[64], y[64];
    ASSERT_TRUE(inst->buffer->peek(1000, x, 64));
    ASSERT_TRUE(lib->buffer->peek(1000, y, 64));
    EXPECT_EQ(std::memcmp(x, y, 64), 0);

    // A streamed sound's instance has a stream of its own.
    CSoundDX* music = sndCreate(wavFile("m.wav", 300000).c_str(), SNDTYPE_MUSIC);
    CSoundDX* mi = dx(sndGet(music->name, SNDTYPE_MUSIC));
    ASSERT_NE(mi, nullptr);
    ASSERT_TRUE(mi->streamed());
    // With a source of its own, the instance reads its file without moving the original's place in
    // it.
    EXPECT_NE(mi->source, music->source);
    sndPlay(mi, 0);
    pass(3);
    EXPECT_TRUE(sndIsPlaying(mi));
    EXPECT_FALSE(sndIsPlaying(music));
}

TEST_F(SoundEventsTest, GetByNameOrFile)
{
    EXPECT_EQ(sndGet(""), nullptr);
    EXPECT_EQ(sndGet(nullptr), nullptr);
    int before = sndLibraryCount();
    std::string file = wavFile("other.wav", 400);
    CSound* s = sndGet(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, file.c_str());
    EXPECT_NE(dx(s)->buffer, nullptr);
    // One more, not two: an unknown file name gives a single new sound, not a library original
    // plus an instance.
    EXPECT_EQ(sndLibraryCount(), before + 1);
    // A variant naming no section gives a sound that never plays.
    CSound* ghost = sndGet("ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_STREQ(ghost->name, "nosuchsection");
    sndPlay(ghost, 0);
    EXPECT_FALSE(sndIsPlaying(ghost));
}

TEST_F(SoundEventsTest, EventNamingItselfIsSkipped)
{
    auto* ev = dynamic_cast<CSoundEvent*>(sndFind("selfref"));
    ASSERT_NE(ev, nullptr);
    // The skipped self-reference leaves no gap, so va, listed as name1, becomes member 0.
    ASSERT_EQ(ev->memberCount(), 1);
    EXPECT_STREQ(ev->members[0]->name, "va");
    CSound* inst = sndGet("selfref");
    ASSERT_NE(inst, nullptr);
    EXPECT_STREQ(inst->name, "va");
    // An event plays when one of its members (not an instance) plays.
    sndPlay(inst, 0);
    // The instance is a separate sound from the member it was made from, so playing it leaves the
    // event silent.
    EXPECT_FALSE(sndIsPlaying(ev));
    sndPlay(ev->members[0], 0);
    EXPECT_TRUE(sndIsPlaying(ev));
}

// A once variant gives no new instance while its last one plays.
TEST_F(SoundEventsTest, OnceFlag)
{
    CSound* first = sndGet("onceev");
    ASSERT_NE(first, nullptr);
    sndPlay(first, 0);
    // The request goes through the event, yet the once flag of its variant oncev decides, and the
    // caller has to expect null.
    EXPECT_EQ(sndGet("onceev"), nullptr);
    sndStop(first);
    CSound* second = sndGet("onceev");
    ASSERT_NE(second, nullptr);
    sndPlay(second, 0);
    pass(1);  // 4000 bytes: played out within one pass
    EXPECT_NE(sndGet("onceev"), nullptr);
}

TEST_F(SoundEventsTest, PlayAutoPlaysAndForgets)
{
    int base = sndLibraryCount();
    CSound* s = sndPlayAuto("noloop");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flags & SNDF_AUTO);
    EXPECT_TRUE(sndIsPlaying(s));
    EXPECT_NE(s, sndFind("noloop"));
    EXPECT_EQ(sndLibraryCount(), base + 1);
    pass(1);
    EXPECT_FALSE(sndIsPlaying(s));
    // The next call first releases the finished one.
    CSound* t = sndPlayAuto("noloop");
    ASSERT_NE(t, nullptr);
    // The count stays at base + 1 because s was released as t was made, so s must not be used from
    // here on.
    EXPECT_EQ(sndLibraryCount(), base + 1);

    // A once sound plays itself, and not again while it plays.
    CSound* once = sndPlayAuto("oncev");
    // Returning the library's own sound means no instance is added, unlike the noloop case above.
    EXPECT_EQ(once, sndFind("oncev"));
    EXPECT_TRUE(sndIsPlaying(once));
    EXPECT_EQ(sndPlayAuto("oncev"), nullptr);

    // A file name the library lacks becomes a library sound, played as is.
    std::string file = wavFile("new.wav", 400);
    CSound* fresh = sndPlayAuto(file.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh, sndFind(file.c_str()));
    EXPECT_FALSE(fresh->flags & SNDF_AUTO);

    EXPECT_EQ(sndPlayAuto(""), nullptr);
    // An effect volume this close to zero makes the call return null instead of an instance. The
    // music request after it still succeeds, as each type has its own volume.
    sndSetTypeVolume(0.005f, SNDTYPE_SOUND);
    EXPECT_EQ(sndPlayAuto("noloop"), nullptr);
    EXPECT_NE(sndPlayAuto(wavFile("m.wav", 400).c_str(), SNDTYPE_MUSIC), nullptr);
}

TEST_F(SoundEventsTest, ReleasingAnEventReleasesItsMembers)
{
    int before = sndLibraryCount();
    sndRelease(sndFind("ev"));
    // Three go: the event and its two members, which are counted in the library as well.
    EXPECT_EQ(sndLibraryCount(), before - 3);
    // The sections va and vb made their own sounds too; those stay.
    EXPECT_NE(sndFind("va"), nullptr);
    EXPECT_EQ(sndFind("ev"), nullptr);
}

// --- effect table ---

TEST_F(SoundTest, EffectTableKeepsOneInstanceOfEach)
{
    std::string fx = wavFile("fx.wav", 8000);
    // Without this line the volume would default to zero, and the sections set no other defaults.
    std::string text = "[main]\nmaxvolume=1\n";
    for (int i = 0; i < SFX_COUNT; ++i)
        text += std::string("[") + sndEffectName(SndEffect(i)) + "]\nname=" + fx + "\n";
    std::string script = tmp.writeText("sounds.ini", text);
    std::string music = tmp.writeText("music.ini", "[menu]\nname=" + fx + "\n");
    sndLoadContent(music.c_str(), script.c_str());
    EXPECT_STREQ(sndEffectName(SFX_BILLET_DESTROY), "billet_destroy");
    EXPECT_STREQ(sndEffectName(SFX_OBSTACLE_FROZEN_ITEM), "obstacle_frozen_item");
    EXPECT_STREQ(sndEffectName(SFX_BONUS_SWORD_PICKUP), "bonus_sword_pickup");
    // Each effect counts twice, as the section's library sound and as the table's instance of it.
    // The menu track adds nothing.
    EXPECT_EQ(sndLibraryCount(), 2 * SFX_COUNT);
    for (int i = 0; i < SFX_COUNT; ++i) {
        CSound* e = sndEffect(SndEffect(i));
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, sndEffectName(SndEffect(i)));
        // Both carry the same name, and the lookup by name finds the original, not the table's
        // instance.
        EXPECT_NE(e, sndFind(e->name));
    }
    // Loading again replaces the instances instead of adding more.
    sndLoadEffects();
    EXPECT_EQ(sndLibraryCount(), 2 * SFX_COUNT);

    // item_fall goes on when asked again; a restart starts over.
    sndPlayEffect(SFX_ITEM_FALL);
    sndRestartEffect(SFX_ITEM_DESTROY);
    // 500 frames of 4 bytes move the position to 2000 of the 8000 bytes, so both effects are still
    // playing when they are asked for again.
    dev.advance(500);
    sndPlayEffect(SFX_ITEM_FALL);
    sndRestartEffect(SFX_ITEM_DESTROY);
    // destroy starts at 1 so that the zero expected below must come from the buffer.
    uint32_t fall = 0, destroy = 1;
    dynamic_cast<CSoundDX*>(sndEffect(SFX_ITEM_FALL))->buffer->getCurrentPosition(&fall, nullptr);
    dynamic_cast<CSoundDX*>(sndEffect(SFX_ITEM_DESTROY))->buffer->getCurrentPosition(&destroy, nullptr);
    EXPECT_EQ(fall, 500u * 4);
    EXPECT_EQ(destroy, 0u);
}

// Every request reaches the recorder by name, with or without a device.
TEST(SoundRecorder, RecordsRequestsByName)
{
    std::vector<std::pair<std::string, std::string>> log;
    // The recorder holds a reference to the local log, so it has to be removed before the test
    // returns.
    sndSetRecorder([&log](const char* kind, const char* name) { log.emplace_back(kind, name); });
    sndRestartEffect(SFX_ITEM_DESTROY);
    sndPlayEffect(SFX_ITEM_FALL);
    CSound* s = sndGet("boom");
    sndPause(s);
    sndPlayAuto("click");
    musicPlay("tune.ogg");
    musicPlay(nullptr);
    musicStop();
    sndSetRecorder({});
    // Made after the recorder is gone, this request must not appear in the list.
    sndPlay(s, 0);
    // A restart is recorded as a stop followed by a play, and a null track name as an empty one.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"stop", "item_destroy"}, {"play", "item_destroy"}, {"play", "item_fall"},
        {"get", "boom"},          {"pause", "boom"},        {"auto", "click"},
        {"music", "tune.ogg"},    {"music", ""},            {"musicStop", ""},
    };
    EXPECT_EQ(log, want);
    sndDone();
}

}  // namespace
