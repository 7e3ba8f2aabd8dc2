// The reference player plays fixture levels to their end; a recorded
// session replays to the same score, step count and final board.
#include "bot_session.h"

namespace {

// The tests here run whole levels through the bot, catch each input in a hook and play the
// recorded list again with the same seed. What is left at the end is boiled down to a result, a
// score, a step count and a text of the board, so two games can be compared after both are gone.
// Hooks and end callbacks get a bare context pointer, which has to be of the exact type the
// callback casts it to.
class BotTest : public BoardTest {
protected:
    // Cells and kinds of the final board as text.
    static std::string snapshot(QuorGame& g)
    {
        // Each cell adds two characters, its type and a letter for the element's kind, row after
        // row over all rows of the level. The letter folds by 26, so kind 2 gives 'c' and the
        // unknown kind 255 gives 'v'. Locks, bonuses and positions are not part of the text.
        std::string s;
        for (int i = 0; i < g.level->width * g.level->rows; ++i) {
            const QuorFieldCell& c = g.level->cells[i];
            s += c.type;
            s += c.element ? char('a' + c.element->kind % 26) : '.';
        }
        return s;
    }
    // Takes the text while the game still exists; the context must be a std::string, which then
    // outlives the game.
    static void keep(void* context, QuorGame& g) { *static_cast<std::string*>(context) = snapshot(g); }
    static void record(void* context, const BotInput& in) { static_cast<CArr<BotInput>*>(context)->add(in); }

    // A replay ends as the game it replays: result, score, steps and final board.
    static void expectSameGame(const BotResult& played, const std::string& playedBoard, const BotResult& replayed,
                               const std::string& replayedBoard)
    {
        // EXPECT and not ASSERT, so one run shows every way in which the two games parted.
        EXPECT_EQ(played.result, replayed.result);
        EXPECT_EQ(played.score, replayed.score);
        EXPECT_EQ(played.steps, replayed.steps);
        EXPECT_EQ(playedBoard, replayedBoard);
    }

    HeroButton button_;
    const std::vector<std::string> kBoard = {"11111", "11111", "11111", "11111", "11111"};
};

TEST_F(BotTest, PlaysPuzzleLevelToAWin)
{
    writeLevel(PUZZLE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\nend=red:6+blue:6\ntime=120", kBoard);
    uint32_t seed = 4242;
    BotOptions o;
    // Has to name the type the level was written for; the arcade tests leave the field at its
    // default.
    o.gameType = PUZZLE;
    o.seed = &seed;
    BotResult r = botPlayLevel(o);
    EXPECT_EQ(r.result, 1);
    EXPECT_GT(r.score, 0u);
    // Time left over shows that the goals ended the level and not the clock, which starts at 120 x
    // 40 = 4800 steps.
    EXPECT_GT(r.timeLeft, 0u);
    EXPECT_GT(r.steps, 100u);
}

TEST_F(BotTest, PlaysArcadeLevelToAResult)
{
    writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\ntime=90", {"11111", "21112", "1y1Z1", "11T11", "1W1M1"});
    uint32_t seed = 7;
    BotOptions o;
    o.seed = &seed;
    BotResult r = botPlayLevel(o);
    // Win or loss are both fine on this board of mixed cells; only 0, a level left undecided,
    // fails.
    EXPECT_TRUE(r.result == 1 || r.result == 2);
    EXPECT_GT(r.score, 0u);
    // The game lives inside botPlayLevel, so its elements must be back by the time the call
    // returns.
    EXPECT_EQ(g_elementPools.activeCount(), 0u);
}

// A thinking player waits that long on the quiet board before each move;
// moves counts each swap once.
TEST_F(BotTest, ThinkingWaitsBeforeEveryMove)
{
    writeLevel(PUZZLE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\nend=red:6+blue:6\ntime=300", kBoard);
    struct Play {
        BotResult r;
        CArr<BotInput> inputs;
        // Steps of the button inputs (kind 1) only; cursor moves are left out, so a swap adds two
        // entries.
        std::vector<uint32_t> clicks;
    };
    // Level, seed and options are the same for both plays, so the think time alone makes the
    // difference.
    auto play = [](uint32_t think) {
        Play p;
        uint32_t seed = 4242;
        BotOptions o;
        o.gameType = PUZZLE;
        o.seed = &seed;
        o.thinkSteps = think;
        o.hook = &BotTest::record;
        // Points into the local p, so p may only be returned once botPlayLevel has finished.
        o.context = &p.inputs;
        p.r = botPlayLevel(o);
        for (int i = 0; i < p.inputs.count(); ++i)
            if (p.inputs[i].kind == 1)
                p.clicks.push_back(p.inputs[i].step);
        return p;
    };
    Play quick = play(0), slow = play(80);
    ASSERT_EQ(quick.r.result, 1);
    ASSERT_EQ(slow.r.result, 1);
    for (const Play* p : {&quick, &slow}) {
        // The loop below reads the clicks in pairs, so an odd count must stop the test here.
        ASSERT_EQ(p->clicks.size() % 2, 0u);
        EXPECT_EQ(p->r.moves, p->clicks.size() / 2);
        EXPECT_GT(p->r.moves, 2u);
    }
    // Both clicks of a swap in one step; the next swap at least 80 steps later.
    EXPECT_GE(slow.clicks[0], quick.clicks[0] + 79);
    for (size_t i = 0; i + 1 < slow.clicks.size(); i += 2) {
        EXPECT_EQ(slow.clicks[i], slow.clicks[i + 1]);
        if (i + 2 < slow.clicks.size()) {
            EXPECT_GE(slow.clicks[i + 2] - slow.clicks[i], 80u) << "swap " << i / 2;
        }
    }
    // n moves have n - 1 waits between them: 5 slow moves must add more than 320 steps. The wait
    // before the first move is not counted in this bound.
    EXPECT_GT(slow.r.steps, quick.r.steps + 80 * (slow.r.moves - 1));
    EXPECT_LT(slow.r.timeLeft, quick.r.timeLeft);
}

TEST_F(BotTest, ReplayGivesTheSameGame)
{
    writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ntime=40", kBoard);
    uint32_t seed = 31337;
    CArr<BotInput> inputs;
    BotOptions o;
    o.seed = &seed;
    o.hook = &BotTest::record;
    o.context = &inputs;
    std::string first, second;
    BotResult a = botPlayLevel(o, &BotTest::keep, &first);
    // A replay of an almost empty list would agree without proving much.
    ASSERT_GT(inputs.count(), 4);
    // No hook is set for the replay, so the list is not added to while it is being read.
    BotOptions replay;
    replay.seed = &seed;
    BotResult b = botReplay(replay, inputs, &BotTest::keep, &second);
    expectSameGame(a, first, b, second);
    // Another seed plays differently.
    uint32_t other = 1;
    // Guards the comparison itself: if the board text came out alike for every seed, the equality
    // above would mean nothing.
    BotOptions o2;
    o2.seed = &other;
    std::string third;
    botPlayLevel(o2, &BotTest::keep, &third);
    EXPECT_NE(first, third);
}

// Six kinds on a small board run dry often: the boards without a move are
// reshuffled from the game's generator, and the replay shuffles them alike.
TEST_F(BotTest, ReplayWithReshuffledBoards)
{
    // Levels 1 to 3 pick the upgrade entries 0 to 2, so 0 means that no piece is owned and no
    // charged power can stand in for a missing swap.
    for (auto& level : g_profile.mode().armour)
        level = 0;
    writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\ne6=white\ntime=60", kBoard);
    struct Seen {
        std::string board;
        uint32_t reshuffles = 0;
    };
    // Captures nothing, so it can be passed as a plain callback; both values are read while the
    // game is alive.
    auto look = [](void* context, QuorGame& g) {
        auto* seen = static_cast<Seen*>(context);
        seen->board = snapshot(g);
        seen->reshuffles = g.reshuffles;
    };
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        CArr<BotInput> inputs;
        BotOptions o;
        o.seed = &seed;
        o.hook = &BotTest::record;
        o.context = &inputs;
        Seen first, second;
        BotResult a = botPlayLevel(o, look, &first);
        // A seed that never ran out of moves says nothing about the shuffle, so the next one is
        // tried.
        if (first.reshuffles == 0)
            continue;
        BotOptions replay;
        replay.seed = &seed;
        BotResult b = botReplay(replay, inputs, look, &second);
        EXPECT_EQ(second.reshuffles, first.reshuffles);
        expectSameGame(a, first.board, b, second.board);
        // One reshuffled game is enough. Only when all 40 seeds pass without one does the loop
        // reach the failure below, so the test cannot succeed without having tested a shuffle.
        return;
    }
    FAIL() << "no seed ran into a board without a move";
}

TEST_F(BotTest, ReplayWithEveryBonusPowersAndWinter)
{
    // With both armour steps at 0 each piece charges with 30, except the gloves at level 3, which
    // take 2. Each bonus gets the same probability of 10.
    ownEverything({.level = 3, .probability = 10, .probabilityStep = 0, .armour = 30, .armourPerLevel = 0,
                   .armourPerPiece = 0, .generatorTime = 5, .x2EffectTime = 80});
    writeLevel(PUZZLE, 1,
               "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\nend=red:200\ntime=60\nseason=winter\n"
               "snowStormStart1=5\nsnowStormPlay1=10\nsnowStormStart2=20\nsnowStormPlay2=10",
               {"111111", "111111", "1y1111", "111T11", "11W111"});
    uint32_t seed = 2024;
    CArr<BotInput> inputs;
    std::string first, second;
    // The sounds are checked before the replay starts, so what is heard there comes from the first
    // session alone.
    sounds.clear();
    BotResult a;
    {
        // The bot plays; whenever a power is charged on a quiet board, the
        // "person" sets it off first. Every input is recorded.
        timerUseVirtual(true);
        // Declared before the game, which keeps a pointer to it, and so destroyed after it.
        QuorCursor cursor;
        QuorGame g(PUZZLE, 1, &seed);
        g.cursor = &cursor;
        QuorBot bot(g, cursor, true);
        // Without the third argument the bot still delivers its inputs and the hook only notes
        // them. The person's clicks go to the same list, which keeps both in the order they
        // happened.
        bot.setHook(&BotTest::record, &inputs);
        uint32_t step = 0;
        for (; !(g.result && g.hidden) && step < 20000; ++step) {
            // Input comes before the update of the same step, and it is recorded under that step's
            // number; the replay depends on this order.
            personThenBot(g, cursor, bot, step, &BotTest::record, &inputs);
            g.update(25);
            timerAdvance(25);
        }
        a.result = g.result;
        a.score = g.levelScore;
        a.steps = step;
        // Must be taken inside this block, since the game is gone after it.
        first = snapshot(g);
    }
    EXPECT_NE(a.result, 0);
    // Every power and several bonuses really took part.
    for (const char* power : {"bonus_helmet", "bonus_leg", "bonus_sword", "bonus_hand"})
        EXPECT_TRUE(heard(power)) << power;
    // No single bonus is demanded, because the draw decides which ones appear.
    int bonuses = heard("bonus_x2") + heard("bonus_lightning") + heard("bonus_ice") + heard("bonus_double_kill") +
                  heard("bonus_power_of_one") + heard("bonus_blackhole") + heard("bonus_random");
    EXPECT_GE(bonuses, 3);
    EXPECT_TRUE(heard("obstacle_snow"));
    BotOptions replay;
    replay.gameType = PUZZLE;
    replay.seed = &seed;
    BotResult b = botReplay(replay, inputs, &BotTest::keep, &second);
    expectSameGame(a, first, b, second);
}

// A scenario runner delivers the bot's inputs itself (through its own input path).
struct Runner {
    // Borrowed pointers: the game and the cursor must outlive the bot's last act.
    QuorGame* game;
    QuorCursor* cursor;
    int delivered;
};

TEST_F(BotTest, HookCanDeliverTheInputs)
{
    writeLevel(PUZZLE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\nend=red:6\ntime=120", kBoard);
    // No armour: the reference player here uses no power, and a charged one
    // would hold back the reshuffle of a board without a move.
    for (auto& piece : g_profile.mode().armour)
        piece = 0;
    uint32_t seed = 8;
    QuorCursor cursor;
    QuorGame g(PUZZLE, 1, &seed);
    g.cursor = &cursor;
    Runner runner{&g, &cursor, 0};
    QuorBot bot(g, cursor, false);
    bot.setHook(
        [](void* context, const BotInput& in) {
            auto* r = static_cast<Runner*>(context);
            ++r->delivered;
            if (in.kind == 0) {
                r->cursor->x = in.x;
                r->cursor->y = in.y;
                r->game->mouseMove(in.x, in.y);
            } else {
                r->game->mouseButton(in.x);
            }
        },
        &runner, true);
    for (uint32_t step = 0; step < 20000 && !(g.result && g.hidden); ++step) {
        bot.act(step);
        g.update(25);
    }
    EXPECT_EQ(g.result, 1);
    EXPECT_GT(runner.delivered, 4);
}

TEST_F(BotTest, UsesAChargedPowerWhenNoSwapExists)
{
    ownPiece(ARMOUR_HELMET, 1, 50);
    writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ntime=60", {"000", "111", "111", "111"});
    uint32_t seed = 3;
    QuorGame g(ARCADE, 1, &seed);
    QuorCursor cursor;
    g.cursor = &cursor;
    playUntilOpen(g);
    ASSERT_TRUE(g.inputOpen());
    // A board on which no swap makes a line.
    clearBoard(g.level);
    // The four 0s form a block with no fifth to complete a line. The two 1s in the right column
    // need a third at the bottom right, whose left neighbour is a 2, and there are only two 2s.
    const uint8_t kinds[3][3] = {{0, 0, 1}, {0, 0, 1}, {1, 2, 2}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            put(g.level, c, r + 1, kinds[r][c]);
    QuorHeroItem* helmet = g.heroItem(ARMOUR_HELMET);
    ASSERT_NE(helmet, nullptr);
    // The charge counts down, so 0 is ready for use; setting it off puts it back to 50, as checked
    // at the end.
    helmet->charge = helmet->chargeShown = 0;
    // This bot may not use powers. It goes first because it leaves board and charge untouched for
    // the second bot.
    QuorBot plain(g, cursor, false);
    EXPECT_FALSE(plain.act(0)) << "waits one update on a quiet board";
    EXPECT_FALSE(plain.act(1));
    EXPECT_EQ(g.helmetRunning, 0);
    QuorBot bot(g, cursor, true);
    // A new bot starts its own wait, so its first call does nothing either.
    EXPECT_FALSE(bot.act(0));
    EXPECT_TRUE(bot.act(1));
    EXPECT_EQ(g.helmetRunning, 1);
    EXPECT_EQ(helmet->charge, 50);
}

}  // namespace
