// A level journaled as it is played replays, at any step it was left, to the
// same board, score, time, goals, charges and generator; a journal whose
// checks the replay does not meet is refused.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

#include "bot_session.h"
#include "content/play_options.h"
#include "game/journal.h"

namespace {

class JournalTest : public BoardTest {
protected:
    // Everything the level's play depends on, as text (the checksum aside).
    static std::string snapshot(const QuorGame& g)
    {
        std::string s = std::to_string(g.levelScore) + "/" + std::to_string(g.timeBar.stepsLeft) + "/" +
                        std::to_string(g.destroyedCount) + "/" + std::to_string(g.rng.state) + "/" +
                        std::to_string(g.result) + "/" + std::to_string(g.swordMode) + std::to_string(g.glovesMode) + "/";
        for (const QuorGoal& goal : g.goals)
            s += std::to_string(goal.count) + ",";
        for (const QuorHeroItem& item : g.heroItems)
            s += std::to_string(item.charge) + ",";
        for (int i = 0; i < g.level->width * g.level->rows; ++i) {
            const QuorFieldCell& c = g.level->cells[i];
            s += c.type;
            s += c.lock;
            s += c.element ? char('a' + c.element->kind % 26) : '.';
            s += c.element ? c.element->bonus : '-';
        }
        return s;
    }

    // The winter puzzle with every bonus and power owned: the music, the
    // storms' clock and the player's powers all take part.
    void winterLevel()
    {
        ownEverything({.level = 3, .probability = 10, .probabilityStep = 0, .armour = 30, .armourPerLevel = 0,
                       .armourPerPiece = 0, .generatorTime = 5, .x2EffectTime = 80});
        writeLevel(PUZZLE, 1,
                   "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\nend=red:200\ntime=60\nseason=winter\n"
                   "snowStormStart1=5\nsnowStormPlay1=10\nsnowStormStart2=20\nsnowStormPlay2=10",
                   {"111111", "111111", "1y1111", "111T11", "11W111"});
    }

    static LevelJournal read(const std::string& path)
    {
        LevelJournal j;
        std::string why;
        EXPECT_EQ(levelJournalLoad(path.c_str(), &j, &why), 1) << why;
        return j;
    }

    HeroButton button_;
};

void noRecord(void*, const BotInput&) {}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(JournalTest, ALevelLeftAtAnyStepReplaysToTheSameGame)
{
    winterLevel();
    uint32_t seed = 2024;
    // Cut points: during the reveal, in the first storm, in play, near the end.
    const uint32_t cuts[] = {30, 260, 900, 1500};
    struct Left {
        std::string file, game;
        uint32_t checksum;
        int16_t x, y;
        uint8_t hint;
    };
    std::vector<Left> left;
    {
        timerUseVirtual(true);
        QuorCursor cursor;
        cursor.x = 123;
        cursor.y = 45;
        QuorGame g(PUZZLE, 1, &seed);
        g.cursor = &cursor;
        QuorBot bot(g, cursor, true);
        QuorJournalRecorder recorder;
        ASSERT_TRUE(recorder.start(g, "level.journal", gameJournalHeader(g, "Ann", 1, false)));
        for (uint32_t step = 0; !(g.result && g.hidden) && step < 20000; ++step) {
            personThenBot(g, cursor, bot, step, noRecord, nullptr);
            // The player switches hints off and on in the middle of the level.
            if (step % 500 == 499)
                g_playOptions.hint = !g_playOptions.hint;
            recorder.beforeStep();
            g.update(25);
            recorder.afterStep();
            timerAdvance(25);
            // The file as a kill would leave it at that step.
            if (std::find(std::begin(cuts), std::end(cuts), step + 1) != std::end(cuts))
                left.push_back({slurp("level.journal"), snapshot(g), g.stateChecksum(), cursor.x, cursor.y,
                                g_playOptions.hint});
        }
        EXPECT_TRUE(heard("obstacle_snow"));
        EXPECT_TRUE(heard("bonus_helmet") || heard("bonus_leg") || heard("bonus_sword") || heard("bonus_hand"));
        recorder.close();
    }
    ASSERT_EQ(left.size(), std::size(cuts));
    LevelJournal whole = read("level.journal");
    int kinds[256] = {};
    for (const LevelJournalEvent& e : whole.events)
        ++kinds[e.kind];
    for (uint8_t kind : {LJ_MOVE, LJ_PRESS, LJ_OPTIONS, LJ_STORM_SEED, LJ_CHECK})
        EXPECT_GT(kinds[kind], 0) << "no record of kind " << char(kind);

    // Each replayed later, on another clock, with other options in use.
    timerAdvance(123456);
    for (size_t i = 0; i < left.size(); ++i) {
        writeFile("left.journal", left[i].file);
        LevelJournal j = read("left.journal");
        EXPECT_EQ(j.steps, cuts[i]);
        g_playOptions.hint = uint8_t(1 - left[i].hint);
        sounds.clear();
        QuorCursor at;
        std::string why;
        std::unique_ptr<QuorGame> again(gameReplay(j, &at, &why));
        ASSERT_TRUE(again) << why;
        EXPECT_TRUE(sounds.empty()) << "a replay plays no sound: " << sounds.front();
        EXPECT_EQ(snapshot(*again), left[i].game) << "left at step " << cuts[i];
        EXPECT_EQ(again->stateChecksum(), left[i].checksum);
        EXPECT_EQ(at.x, left[i].x);
        EXPECT_EQ(at.y, left[i].y);
        EXPECT_EQ(g_playOptions.hint, 1 - left[i].hint) << "the options in use are kept";
    }
}

// Played by keys alone: the keys are journaled, not the clicks and pointer
// moves they make on the board, and the replay makes those again.
TEST_F(JournalTest, ALevelPlayedByKeysReplaysFromItsKeys)
{
    winterLevel();
    uint32_t seed = 31;
    const int keys[] = {37, 38, 39, 40, 13, 32, 9, 40, 13, 39};
    std::string played;
    uint32_t checksum = 0;
    {
        QuorCursor cursor;
        QuorGame g(PUZZLE, 1, &seed);
        g.cursor = &cursor;
        QuorJournalRecorder recorder;
        ASSERT_TRUE(recorder.start(g, "level.journal", gameJournalHeader(g, "Ann", 1, false)));
        uint32_t lcg = 7;
        for (uint32_t step = 0; step < 1200 && !g.result; ++step) {
            if (step % 4 == 0) {
                lcg = lcg * 214013u + 2531011u;
                g.keyPress(keys[(lcg >> 16) % std::size(keys)]);
            }
            recorder.beforeStep();
            g.update(25);
            recorder.afterStep();
        }
        EXPECT_GT(g.levelScore, 0u) << "the keys made lines";
        played = snapshot(g);
        checksum = g.stateChecksum();
        recorder.close();
    }
    LevelJournal j = read("level.journal");
    int presses = 0, keyRecords = 0;
    for (const LevelJournalEvent& e : j.events) {
        presses += e.kind == LJ_PRESS || e.kind == LJ_MOVE;
        keyRecords += e.kind == LJ_KEY;
    }
    EXPECT_EQ(presses, 0) << "the keys' own clicks are not journaled";
    EXPECT_EQ(keyRecords, 300);
    QuorCursor at;
    std::string why;
    std::unique_ptr<QuorGame> again(gameReplay(j, &at, &why));
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(snapshot(*again), played);
    EXPECT_EQ(again->stateChecksum(), checksum);
}

// The music chooses its tracks with the game's generator whenever none
// plays: a replay takes the draws from the journal instead of asking the
// music (which plays nothing then).
TEST_F(JournalTest, MusicDrawsComeFromTheJournal)
{
    writeFile("data/scripts/music.ini", "[menu]\nname=m.ogg\n[a]\nname=a.ogg\n[b]\nname=b.ogg\n[c]\nname=c.ogg\n");
    musicLoadList();
    ASSERT_EQ(musicTrackCount(), 3);
    writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ntime=60", {"11111", "11111", "11111", "11111"});
    uint32_t seed = 77;
    std::string played;
    {
        QuorCursor cursor;
        QuorGame g(ARCADE, 1, &seed);
        g.cursor = &cursor;
        QuorBot bot(g, cursor, false);
        QuorJournalRecorder recorder;
        ASSERT_TRUE(recorder.start(g, "level.journal", gameJournalHeader(g, "Ann", 1, false)));
        for (uint32_t step = 0; step < 800; ++step) {
            bot.act(step);
            recorder.beforeStep();
            g.update(25);
            recorder.afterStep();
        }
        played = snapshot(g);
        recorder.close();
    }
    LevelJournal j = read("level.journal");
    int draws = 0;
    for (const LevelJournalEvent& e : j.events)
        draws += e.kind == LJ_MUSIC;
    EXPECT_GT(draws, 100) << "no track plays here, so the music draws again and again";
    // The music now plays nothing else: the replay must not ask it.
    writeFile("data/scripts/music.ini", "");
    musicLoadList();
    QuorCursor at;
    std::string why;
    std::unique_ptr<QuorGame> again(gameReplay(j, &at, &why));
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(snapshot(*again), played);
}

// A journal that does not replay to its own checks (another build's rules,
// other content) is refused, not played on from a different board.
TEST_F(JournalTest, AReplayThatMissesACheckIsRefused)
{
    winterLevel();
    uint32_t seed = 5;
    QuorCursor cursor;
    QuorGame g(PUZZLE, 1, &seed);
    g.cursor = &cursor;
    QuorBot bot(g, cursor, false);
    QuorJournalRecorder recorder;
    ASSERT_TRUE(recorder.start(g, "level.journal", gameJournalHeader(g, "Ann", 1, false)));
    for (uint32_t step = 0; step < 600; ++step) {
        bot.act(step);
        recorder.beforeStep();
        g.update(25);
        recorder.afterStep();
    }
    recorder.close();
    LevelJournal j = read("level.journal");
    auto check = std::find_if(j.events.begin(), j.events.end(), [](const LevelJournalEvent& e) { return e.kind == LJ_CHECK; });
    ASSERT_NE(check, j.events.end());
    struct Case {
        const char* what;
        std::function<void(LevelJournal&)> change;
    };
    const Case cases[] = {
        {"a check's value", [&](LevelJournal& k) { k.events[size_t(check - j.events.begin())].a ^= 1; }},
        {"the seed", [](LevelJournal& k) { k.header.seed += 1; }},
        {"a press dropped", [](LevelJournal& k) {
             auto p = std::find_if(k.events.begin(), k.events.end(), [](const LevelJournalEvent& e) { return e.kind == LJ_PRESS; });
             k.events.erase(p);
         }},
    };
    for (const Case& c : cases) {
        LevelJournal changed = j;
        c.change(changed);
        QuorCursor at;
        std::string why;
        std::unique_ptr<QuorGame> again(gameReplay(changed, &at, &why));
        EXPECT_FALSE(again) << c.what;
        EXPECT_NE(why.find("differs"), std::string::npos) << c.what << ": " << why;
    }
    QuorCursor at;
    std::string why;
    std::unique_ptr<QuorGame> again(gameReplay(j, &at, &why));
    EXPECT_TRUE(again) << why;
}

}  // namespace
