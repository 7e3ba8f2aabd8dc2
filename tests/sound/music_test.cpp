// Music: the track list, musicPlay's keep / restart / cross-fade, and the
// step functions of the game and the menu.
#include <map>

#include "sound_test.h"

namespace {

class MusicTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // 22050 Hz stereo: 88200 bytes a second, 5 s a track.
        for (const char* n : {"menu", "t0", "t1", "t2"})
            files[n] = tmp.write(std::string(n) + ".wav",
                                 sndtest::simpleWav(2, 22050, 16, sndtest::pattern(441000, uint8_t(n[1]))));
        musicIni = tmp.writeText("music.ini", "[t0]\nname=" + files["t0"] + "\n[menu]\nname=" +
                                                  files["menu"] + "\n[t1]\nname=" + files["t1"] +
                                                  "\n[t2]\nname=" + files["t2"] + "\n");
        musicLoadList(musicIni.c_str());
    }
    bool currentIs(const std::string& file)
    {
        CSound* c = musicCurrent();
        return c && file == c->name;
    }

    std::map<std::string, std::string> files;
    std::string musicIni;
};

TEST_F(MusicTest, ListHoldsTheGameTracksInOrder)
{
    ASSERT_EQ(musicTrackCount(), 3);
    EXPECT_STREQ(musicTrackName(0), "t0");
    EXPECT_STREQ(musicTrackName(1), "t1");
    EXPECT_STREQ(musicTrackName(2), "t2");
    EXPECT_STREQ(musicTrackName(3), "");
    // Each game track is a streamed library sound; the menu track is not.
    for (const char* n : {"t0", "t1", "t2"}) {
        auto* s = dynamic_cast<CSoundDX*>(sndFind(files[n].c_str()));
        ASSERT_NE(s, nullptr) << n;
        EXPECT_TRUE(s->streamed());
        EXPECT_EQ(s->type(), SNDTYPE_MUSIC);
    }
    EXPECT_EQ(sndFind(files["menu"].c_str()), nullptr);
}

// The track that plays is kept: no restart, no new fade.
TEST_F(MusicTest, SameTrackChangesNothing)
{
    musicPlay(files["t0"].c_str());
    CSound* first = musicCurrent();
    ASSERT_TRUE(currentIs(files["t0"]));
    EXPECT_TRUE(musicIsPlaying());
    EXPECT_EQ(volumeOf(first), -10000);
    pass(25);
    EXPECT_EQ(volumeOf(first), 0);
    int count = sndLibraryCount();
    uint32_t before = 0, after = 0;
    auto* dx = dynamic_cast<CSoundDX*>(first);
    dx->buffer->getCurrentPosition(&before, nullptr);
    musicPlay(files["t0"].c_str());
    std::string upper = files["t0"];
    upper.replace(upper.size() - 3, 3, "WAV");
    musicPlay(upper.c_str());
    musicPlay(nullptr);
    dx->buffer->getCurrentPosition(&after, nullptr);
    EXPECT_EQ(musicCurrent(), first);
    EXPECT_EQ(musicNext(), nullptr);
    EXPECT_EQ(after, before);
    EXPECT_EQ(dx->flags & SNDF_FADE_MASK, 0u);
    EXPECT_EQ(sndLibraryCount(), count);
}

// Another track: the old one fades out over 20 passes while the new one
// waits, then the new one fades in over 20 passes. Asking again every
// update, as the step functions do, does not hold the change back.
TEST_F(MusicTest, AnotherTrackCrossFades)
{
    musicPlay(files["t0"].c_str());
    CSound* old = musicCurrent();
    pass(20);
    int count = sndLibraryCount();
    musicPlay(files["t1"].c_str());
    CSound* next = musicNext();
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->name, files["t1"].c_str());
    for (int k = 1; k < 20; ++k) {
        musicPlay(files["t1"].c_str());
        pass();
        ASSERT_EQ(musicCurrent(), old) << k;
        ASSERT_EQ(musicNext(), next) << k;
        ASSERT_EQ(volumeOf(old), volumeToDb(float(1000 - 50 * k) / 1000.0f)) << k;
        ASSERT_FALSE(sndIsPlaying(next));
    }
    musicPlay(files["t1"].c_str());
    pass();
    EXPECT_EQ(musicCurrent(), next);
    EXPECT_EQ(musicNext(), nullptr);
    EXPECT_TRUE(sndIsPlaying(next));
    EXPECT_EQ(volumeOf(next), -10000);
    // The old track's instance is gone; the library did not grow.
    EXPECT_EQ(sndLibraryCount(), count);
    for (int k = 1; k < 20; ++k) {
        pass();
        ASSERT_EQ(volumeOf(next), volumeToDb(float(50 * k) / 1000.0f)) << k;
    }
    pass();
    EXPECT_EQ(volumeOf(next), 0);
    EXPECT_TRUE(musicIsPlaying());
}

TEST_F(MusicTest, ChangesOfTrackDoNotGrowTheLibrary)
{
    musicPlay(files["t0"].c_str());
    pass(20);
    int count = sndLibraryCount();
    for (int round = 0; round < 6; ++round) {
        musicPlay(files[round % 2 ? "t0" : "t2"].c_str());
        pass(41);
        ASSERT_EQ(sndLibraryCount(), count) << round;
    }
    // A stopped track replaced at once, and a waiting track replaced.
    musicStop();
    musicPlay(files["t1"].c_str());
    EXPECT_EQ(sndLibraryCount(), count);
    musicPlay(files["t0"].c_str());
    musicPlay(files["t2"].c_str());
    EXPECT_STREQ(musicNext()->name, files["t2"].c_str());
    EXPECT_EQ(sndLibraryCount(), count + 1);
}

// A stopped track starts again on a request for it or for no track.
TEST_F(MusicTest, StoppedTrackRestarts)
{
    musicPlay(files["t2"].c_str());
    CSound* cur = musicCurrent();
    pass(30);
    musicStop();
    EXPECT_FALSE(musicIsPlaying());
    musicPlay(nullptr);
    EXPECT_EQ(musicCurrent(), cur);
    EXPECT_TRUE(musicIsPlaying());
    uint32_t pos = 1;
    dynamic_cast<CSoundDX*>(cur)->buffer->getCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 0u);
    musicStop();
    musicPlay(files["t2"].c_str());
    EXPECT_EQ(musicCurrent(), cur);
    EXPECT_TRUE(musicIsPlaying());
}

// Track 1, then a random other one, then track 1 again, and so on, drawn
// from the game's generator.
TEST_F(MusicTest, GameTracksAlternateWithTrackOne)
{
    uint32_t rng = 4242, model = 4242;
    const char* names[] = {"t0", "t1", "t2"};
    int last = 0, others[3] = {0, 0, 0};
    for (int round = 0; round < 12; ++round) {
        int want = 1;
        if (last == 1) {
            do {
                model = model * 214013u + 2531011u;
                want = int((3u * ((model >> 16) & 0x7FFF)) >> 15);
            } while (want == 1);
        }
        gameMusicStep(rng);
        ASSERT_TRUE(currentIs(files[names[want]])) << "round " << round;
        ASSERT_EQ(rng, model);
        // Nothing changes while it plays.
        gameMusicStep(rng);
        ASSERT_TRUE(currentIs(files[names[want]]));
        ++others[want];
        last = want;
        musicStop();
    }
    EXPECT_EQ(others[1], 6);
    EXPECT_EQ(others[0] + others[2], 6);
    EXPECT_GT(others[0], 0);
    EXPECT_GT(others[2], 0);
}

TEST_F(SoundTest, FewerThanTwoGameTracks)
{
    uint32_t rng = 1;
    std::string none = tmp.writeText("none.ini", "[menu]\nname=x.wav\n");
    musicLoadList(none.c_str());
    gameMusicStep(rng);
    EXPECT_EQ(musicCurrent(), nullptr);
    std::string file = wavFile("only.wav", 200000);
    std::string one = tmp.writeText("one.ini", "[only]\nname=" + file + "\n");
    musicLoadList(one.c_str());
    for (int i = 0; i < 3; ++i) {
        gameMusicStep(rng);
        ASSERT_NE(musicCurrent(), nullptr);
        EXPECT_STREQ(musicCurrent()->name, file.c_str());
        musicStop();
    }
    EXPECT_EQ(rng, 1u);
}

// The menu track keeps playing under repeated steps and takes over from a
// game track by a cross-fade.
TEST_F(MusicTest, MenuStepKeepsTheMenuTrack)
{
    musicPlay(files["t1"].c_str());
    pass(20);
    for (int i = 0; i < 40; ++i) {
        menuMusicStep();
        pass();
    }
    EXPECT_TRUE(currentIs(files["menu"]));
    EXPECT_EQ(musicNext(), nullptr);
    CSound* menu = musicCurrent();
    for (int i = 0; i < 10; ++i) {
        menuMusicStep();
        pass();
    }
    EXPECT_EQ(musicCurrent(), menu);
    EXPECT_EQ(volumeOf(menu), 0);
    musicStop();
    menuMusicStep();
    EXPECT_EQ(musicCurrent(), menu);
    EXPECT_TRUE(musicIsPlaying());
}

}  // namespace
