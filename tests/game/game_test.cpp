// QuorGame's level flow: level keys, construction, reveal and hide, the end
// check of each game type, the score step, rejected levels, destruction.
#include "board_fixture.h"
#include "content/play_options.h"
#include "game/bot.h"

#include <random>

namespace {

class GameTest : public BoardTest {
protected:
    std::unique_ptr<QuorGame> make(int type, const std::string& keys, const std::vector<std::string>& map)
    {
        writeLevel(type, 1, keys, map);
        auto g = std::make_unique<QuorGame>(type, 1);
        // Set after construction, so the draws from here on are the same in every run.
        g->rng.state = 99;
        return g;
    }
    const std::vector<std::string> kOpen = {"1111", "1111", "1111", "1111", "1111"};

    // The element is on its pool's active list.
    static bool isHandedOut(QuorFieldElement* e)
    {
        QuorElementPools& p = g_elementPools;
        switch (e->cls) {
        case ELEM_STD: return p.stdPool.active().find(static_cast<QuorFieldElementStd*>(e)) != kNoIndex;
        case ELEM_RANDOM: return p.randomPool.active().find(static_cast<QuorFieldElementStdRandom*>(e)) != kNoIndex;
        case ELEM_BOMB: return p.bombPool.active().find(static_cast<QuorFieldElementBomb*>(e)) != kNoIndex;
        case ELEM_BLACKHOLE:
            return p.blackHolePool.active().find(static_cast<QuorFieldElementBlackHole*>(e)) != kNoIndex;
        case ELEM_TRASH: return p.trashPool.active().find(static_cast<QuorFieldElementTrash*>(e)) != kNoIndex;
        case ELEM_BOX: return p.boxPool.active().find(static_cast<QuorFieldElementBox*>(e)) != kNoIndex;
        }
        return false;
    }
};

TEST_F(GameTest, ReadsLevelKeys)
{
    auto g = make(PUZZLE,
                  "e1=red\ne2=BLUE\ne3=nothing\ne5=green\nend=red:3+blue:12+x+nothing:2+green:1x\n"
                  "season=WINTER\nsnowStormStart1=2\nsnowStormPlay1=3\nsnowStormStart2=5\nsnowStormStart3=9\n"
                  "snowStormPlay3=1\ntime=30\ndarkness=1",
                  kOpen);
    // The kinds are read up to the first missing number: without e4, e5 is never reached. An
    // unknown name keeps its place as 255, and case does not matter.
    ASSERT_EQ(g->palette.count(), 3);
    EXPECT_EQ(g->palette[0], 0);
    EXPECT_EQ(g->palette[1], 2);
    EXPECT_EQ(g->palette[2], 255);
    // The part without a colon is dropped. An unknown kind stays as 255, and a count with trailing
    // text, as in 1x, becomes 0.
    ASSERT_EQ(g->goals.count(), 4);
    EXPECT_EQ(g->goals[0], (QuorGoal{0, 3}));
    EXPECT_EQ(g->goals[1], (QuorGoal{2, 12}));
    EXPECT_EQ(g->goals[2], (QuorGoal{255, 2}));
    EXPECT_EQ(g->goals[3], (QuorGoal{1, 0}));
    EXPECT_EQ(g->season, 3);
    // Reading stops at the first incomplete pair, so the third one is left out although it has
    // both times.
    ASSERT_EQ(g->stormSchedule.count(), 1) << "the second pair has no play time";
    // Seconds become steps of 25 ms, 40 to a second: 2 and 3 give 80 and 120.
    EXPECT_EQ(g->stormSchedule[0], (QuorStormPlan{80, 120}));
    EXPECT_EQ(g->timeBar.stepsLeft, 1200u);
    EXPECT_EQ(g->darkness, 1);
    // The goal key is read for PUZZLE only; an unknown season selects none.
    auto a = make(ARCADE, "e1=red\nend=red:3\nseason=monsoon\ndarkness=2", kOpen);
    EXPECT_EQ(a->goals.count(), 0);
    EXPECT_EQ(a->season, -1);
    EXPECT_EQ(a->darkness, 0);
    auto none = make(PUZZLE, "e1=red\nend=red3", kOpen);
    EXPECT_EQ(none->goals.count(), 0);
}

// Storm times of any size become step counts that wrap in 16 bits, without
// overflowing on the way (99999999 x 40 does not fit 32 signed bits).
TEST_F(GameTest, StormTimesWrapInSixteenBits)
{
    auto g = make(ARCADE,
                  "e1=red\nsnowStormStart1=99999999\nsnowStormPlay1=-1\nsnowStormStart2=2000\n"
                  "snowStormPlay2=99999999",
                  kOpen);
    ASSERT_EQ(g->stormSchedule.count(), 2);
    // 99999999 x 40 = 3999999960 leaves 10200 modulo 65536, and -1 x 40 = -40 becomes 65496.
    EXPECT_EQ(g->stormSchedule[0], (QuorStormPlan{10200, 65496}));
    // 2000 x 40 = 80000 passes 65536 once and leaves 14464.
    EXPECT_EQ(g->stormSchedule[1], (QuorStormPlan{14464, 10200}));
}

TEST_F(GameTest, ConstructionStartsHiddenAndHeld)
{
    auto g = make(ARCADE, "e1=red\ne2=green\ne3=blue\ne4=yellow\ntime=60", kOpen);
    EXPECT_EQ(g->hold, 1);
    EXPECT_EQ(g->result, 0);
    EXPECT_EQ(g->fade, 0);
    EXPECT_EQ(g->level->cellAt(1, 2)->alpha, 0);
    EXPECT_EQ(g->pointsPerElement, 10);
    // The rectangle starts as a single column within the four of the board.
    EXPECT_LT(g->rectLeft, 4);
    EXPECT_EQ(g->rectLeft, g->rectRight);
    // The interface fades in over 51 updates before the reveal starts.
    for (int i = 0; i < 51; ++i)
        g->update(25);
    // 51 updates reach 255, so each adds 5.
    EXPECT_EQ(g->fade, 255);
    EXPECT_EQ(g->started, 0);
    playUntilOpen(*g);
    EXPECT_EQ(g->started, 1);
    EXPECT_EQ(g->hold, 0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(g->level->cellAt(uint16_t(c), uint16_t(r))->alpha, 255);
    // The board has filled from the spawn row.
    for (int r = 1; r < 5; ++r)
        EXPECT_NE(g->level->cellAt(0, uint16_t(r))->element, nullptr);
}

// The first board is dealt with no ready line: nothing strikes, scores or
// lowers a goal before the first move, the same seed deals the same board,
// and CleanDeal=0 deals by the rules alone (ready lines strike at once).
TEST_F(GameTest, FirstBoardHoldsNoReadyLine)
{
    const std::vector<std::string> map = {"111111", "111111", "111111", "111111", "111111"};
    auto deal = [&](uint32_t seed, std::string* board) {
        writeLevel(PUZZLE, 1, "e1=red\ne2=green\ne3=blue\nend=red:99+green:99+blue:99\ntime=60", map);
        auto g = std::make_unique<QuorGame>(PUZZLE, 1, &seed);
        playUntilOpen(*g);
        for (int i = 0; i < 10; ++i)
            g->update(25);
        EXPECT_EQ(g->hold, 0);
        if (board) {
            board->clear();
            for (uint16_t r = 1; r < 5; ++r)
                for (uint16_t c = 0; c < 6; ++c) {
                    const QuorFieldElement* e = g->level->cellAt(c, r)->element;
                    *board += e ? char('a' + e->kind) : '.';
                }
        }
        return g;
    };
    int struckByRules = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        g_playOptions.cleanDeal = 1;
        std::string first, again;
        auto g = deal(seed, &first);
        EXPECT_EQ(g->levelScore, 0u) << "seed " << seed;
        EXPECT_EQ(g->destroyedCount, 0u) << "seed " << seed;
        for (const QuorGoal& goal : g->goals)
            EXPECT_EQ(goal.count, 99) << "seed " << seed;
        EXPECT_EQ(g->level->findAllLines().count(), 0) << "seed " << seed << ": " << first;
        g->level->lines.clear();
        EXPECT_EQ(first.find('.'), std::string::npos) << "the board is full: " << first;
        deal(seed, &again);
        EXPECT_EQ(again, first) << "seed " << seed << " deals the same board";
        g_playOptions.cleanDeal = 0;
        if (deal(seed, nullptr)->levelScore > 0)
            ++struckByRules;
    }
    g_playOptions = PlayOptions{};
    EXPECT_GT(struckByRules, 3) << "by the rules alone ready lines strike before the first move";
}

TEST_F(GameTest, TimeZeroEndsAsLostAndHides)
{
    // Without a time key the clock starts at 0, so the level is lost as soon as the end check may
    // decide.
    auto g = make(ARCADE, "e1=red\ne2=green", kOpen);
    int steps = 0;
    while (!g->hidden && steps < 5000) {
        g->update(25);
        ++steps;
    }
    EXPECT_EQ(g->result, 2);
    EXPECT_EQ(g->hidden, 1);
    EXPECT_EQ(g->timeBar.running, 0);
    // Hiding takes the cells' alpha back to 0, where construction had it.
    EXPECT_EQ(g->level->cellAt(2, 2)->alpha, 0);
}

TEST_F(GameTest, EndCheckOfEachGameType)
{
    struct Case {
        const char* name;
        int type;
        std::vector<std::string> map;
        const char* keys;
        uint32_t timeLeft;
        int result;
    } cases[] = {
        {"arcade cells left, time left", ARCADE, {"11", "b1", "bb"}, "e1=red", 10, 0},
        {"arcade cells left, time out", ARCADE, {"11", "b1", "bb"}, "e1=red", 0, 2},
        {"arcade all broken", ARCADE, {"11", "bb", "bb"}, "e1=red", 10, 1},
        {"arcade all broken as time runs out", ARCADE, {"11", "bb", "bb"}, "e1=red", 0, 1},
        // Row 5 is below the view (4 screen rows) and still holds a single cell.
        {"arcade unscrolled row", ARCADE, {"11", "bb", "bb", "bb", "bb", "1b"}, "e1=red", 10, 0},
        {"puzzle goals left", PUZZLE, {"11", "11"}, "e1=red\nend=red:2", 10, 0},
        {"puzzle goals left, time out", PUZZLE, {"11", "11"}, "e1=red\nend=red:2", 0, 2},
        {"puzzle goals met", PUZZLE, {"11", "11"}, "e1=red\nend=red:0", 10, 1},
        {"puzzle goals met as time runs out", PUZZLE, {"11", "11"}, "e1=red\nend=red:0", 0, 1},
    };
    // Each case gets its own game with an emptied, quiet board, so a single check decides. The
    // goal counts before the clock: when both are due the level is won.
    for (const Case& c : cases) {
        auto g = make(c.type, c.keys, c.map);
        clearBoard(g->level);
        g->timeBar.stepsLeft = c.timeLeft;
        g->checkEnd();
        EXPECT_EQ(g->result, c.result) << c.name;
        // An undecided check makes no claim about the clock.
        if (c.result) {
            EXPECT_EQ(g->timeBar.running, 0) << c.name;
        }
    }
}

TEST_F(GameTest, EndlessCascadeStillEndsAfterTheTime)
{
    // Two kinds on a small board cascade for ever; the level must still end.
    auto g = make(ARCADE, "e1=red\ne2=green\ntime=2", kOpen);
    // The clock has only 2 x 40 = 80 steps; the wide limit leaves room for the overtime and for
    // hiding.
    int steps = 0;
    while (!g->hidden && steps < 20000) {
        g->update(25);
        ++steps;
    }
    EXPECT_NE(g->result, 0);
    EXPECT_EQ(g->hidden, 1);
}

// The boundary of the overtime: after the time has run out the end still
// waits for a quiet board (at most kOvertimeSteps checks), and a goal met
// meanwhile by the settling board wins.
TEST_F(GameTest, GoalMetWhileTheBoardSettlesAfterTheTimeWins)
{
    // Taken from the game, so the cases follow the boundary if the constant changes.
    const uint16_t cap = QuorGame::kOvertimeSteps;
    const struct {
        const char* name;
        int busyChecks;   // checks made while the board is still busy
        bool metMeanwhile;  // the settling board meets the goal
        bool quietAfter;    // the board is quiet for the last check
        int result;
    } kCases[] = {
        {"cascade meets the goal, then quiet", 10, true, true, 1},
        {"quiet without the goal", 10, false, true, 2},
        {"goal met in the last busy check before the cap, then quiet", cap - 1, true, true, 1},
        {"busy through the whole overtime, goal met", cap, true, false, 1},
        {"busy through the whole overtime, goal not met", cap, false, false, 2},
        {"busy one check short of the cap", cap - 2, false, false, 0},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        auto g = make(PUZZLE, "e1=red\nend=red:1", kOpen);
        clearBoard(g->level);
        // One element in state 'f' is enough to keep the whole board busy.
        QuorFieldElementStd* e = put(g->level, 1, 1, 0);
        e->state = 'f';
        g->timeBar.stepsLeft = 0;
        // Makes all checks but the last, so a case has busyChecks checks in total. With cap, the
        // first cap - 1 must leave the result open and the last one decides even on a busy board.
        for (int i = 0; i < k.busyChecks - 1; ++i) {
            g->checkEnd();
            ASSERT_EQ(g->result, 0) << "decided while busy, check " << i + 1;
        }
        // Only now, since a goal met earlier must not be visible to the checks above.
        if (k.metMeanwhile)
            g->goals[0].count = 0;
        e->state = k.quietAfter ? 'i' : 'f';
        g->checkEnd();
        EXPECT_EQ(g->result, k.result);
    }
}

TEST_F(GameTest, EndCheckWaitsForAQuietBoard)
{
    auto g = make(PUZZLE, "e1=red\nend=red:0", kOpen);
    clearBoard(g->level);
    // The goal of 0 is met from the start and there is time left, so only the busy element holds
    // the win back.
    QuorFieldElementStd* e = put(g->level, 1, 1, 0);
    e->state = 'f';
    g->timeBar.stepsLeft = 5;
    g->checkEnd();
    EXPECT_EQ(g->result, 0);
    e->state = 'i';
    g->checkEnd();
    EXPECT_EQ(g->result, 1);
}

TEST_F(GameTest, AdventureLevelEndsByItsPieces)
{
    writeFile("data/scripts/game/adventure/a.ini", "[map]\nparts=1\n[1]\nx=3\ny=4\n");
    auto g = make(ARCADE, "e1=red\nadventure=a.ini", kOpen);
    clearBoard(g->level);
    g->timeBar.stepsLeft = 5;
    g->checkEnd();
    EXPECT_EQ(g->result, 0);
    g->adventureMap->toCollect = 0;
    g->checkEnd();
    EXPECT_EQ(g->result, 1) << "won although every cell is still single";
}

// The boundary of the clock on an adventure level: a piece that leaves the
// board in the last step of the time is still flying when the time is out,
// and it counts as brought down; with no step left it never leaves. The
// level is hidden only once the piece has landed in its picture.
TEST_F(GameTest, APieceStillFlyingWhenTheTimeRunsOutIsBroughtDown)
{
    const struct {
        const char* name;
        int parts;
        uint32_t stepsLeft;  // when the piece stands on the bottom row
        int result;
    } kCases[] = {
        {"last piece leaves with one step left", 1, 1, 1},
        {"last piece leaves with time to spare", 1, 200, 1},
        {"no step left for it to leave", 1, 0, 2},
        {"one piece leaves, another is still to come", 2, 1, 2},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        writeFile("data/scripts/game/adventure/a.ini",
                  "[map]\nparts=" + std::to_string(k.parts) + "\n[1]\nx=3\ny=4\n[2]\nx=9\ny=4\n");
        auto g = makePatterned(ARCADE, 5, 4, "adventure=a.ini");
        playUntilOpen(*g);
        ASSERT_TRUE(g->inputOpen() && g->isBoardQuiet());
        QuorLevel* lv = g->level;
        QuorFieldCell* bottom = lv->cellAt(0, uint16_t(lv->visibleBottom() - 1));
        uint8_t kind = bottom->element->kind;
        bottom->element->release();
        bottom->element = nullptr;
        put(lv, 0, bottom->row, kind, 'a')->pieceIndex = 0;
        g->adventureMap->pieces[0].state = 1;
        g->timeBar.stepsLeft = k.stepsLeft;
        uint16_t flyingAtTheEnd = 0;
        for (int i = 0; i < 3000 && !g->hidden; ++i) {
            g->update(25);
            if (g->result && !flyingAtTheEnd && g->timeBar.stepsLeft == 0)
                flyingAtTheEnd = uint16_t(g->effects.pieceFlights.flying() + 1);
        }
        EXPECT_EQ(g->result, k.result);
        ASSERT_EQ(g->hidden, 1);
        EXPECT_EQ(g->effects.pieceFlights.flying(), 0) << "hidden before the piece landed";
        EXPECT_EQ(g->adventureMap->toCollect, k.parts - (k.stepsLeft > 0));
        EXPECT_EQ(g->adventureMap->pieces[0].state, k.stepsLeft > 0 ? 2 : 1);
        if (k.stepsLeft == 1) {
            EXPECT_EQ(flyingAtTheEnd, 2) << "the end was decided while the piece was in the air";
        }
    }
}

TEST_F(GameTest, ScoreClimbsByTenAndMultiplierRestoresAtOne)
{
    // The stored score must be there before construction, which builds the first text from it.
    g_profile.mode().score = 1000;
    auto g = make(ARCADE, "e1=red", kOpen);
    EXPECT_STREQ(g->scoreText.c_str(), "1000");
    // Shown in steps of ten with a shorter last one: 10, 20, 25. The text adds the stored 1000,
    // the counter does not.
    g->levelScore = 25;
    g->stepScore();
    EXPECT_EQ(g->shownScore, 10u);
    g->stepScore();
    g->stepScore();
    EXPECT_EQ(g->shownScore, 25u);
    EXPECT_STREQ(g->scoreText.c_str(), "1025");
    g->pointsPerElement = 30;
    // The steps count 3, 2, 1, and the normal 10 points return on reaching 1, not 0; the counter
    // then rests at 1.
    g->multiplierTicks = 3;
    g->stepScore();
    EXPECT_EQ(g->pointsPerElement, 30);
    g->stepScore();
    EXPECT_EQ(g->multiplierTicks, 1);
    EXPECT_EQ(g->pointsPerElement, 10);
}

TEST_F(GameTest, RejectedMapEndsAsLostWithADiagnostic)
{
    writeFile("data/bad.txt", "111\r\n11\r\n");
    writeFile("data/scripts/game/arcade.ini", "[1]\nmap=data/bad.txt\ne1=red\ntime=10\n");
    iniCloseAll();
    QuorGame g(ARCADE, 1);
    EXPECT_EQ(g.result, 2);
    int steps = 0;
    while (!g.hidden && steps < 200) {
        g.update(25);
        g.mouseMove(400, 300);
        g.mouseButton(1);
        ++steps;
    }
    EXPECT_EQ(g.hidden, 1);
    logClose();
    std::ifstream log("gerr.log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The one line names the map and what is wrong with it.
    EXPECT_EQ(all.substr(all.find("content: ")),
              "content: data/bad.txt: map of lines of unequal length or of a size that is not played\n");
    // A level missing from the script entirely, or naming no kinds, behaves
    // the same; the script is the file at fault.
    logClose();
    QuorGame missing(ARCADE, 7);
    EXPECT_EQ(missing.result, 2);
    logClose();
    writeLevel(ARCADE, 2, "time=10", {"y1", "11"});
    QuorGame noKinds(ARCADE, 2);
    EXPECT_EQ(noKinds.result, 2);
    for (int i = 0; i < 300 && !noKinds.hidden; ++i)
        noKinds.update(25);
    EXPECT_EQ(noKinds.hidden, 1);
    logClose();
    std::ifstream again("gerr.log");
    all.assign((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("content: data/scripts/game/arcade.ini: level 2 names no element kinds\n"), std::string::npos)
        << all;
}

// Corrupt level scripts: odd values, wrapped widths, unknown names. The level
// is built and played without a crash and always ends.
TEST_F(GameTest, CorruptLevelScriptsStillPlayAndEnd)
{
    const char* values[] = {"", "-1", "99999999", "abc", "red", "RED:3+", ":", "+", "winter", "1e9", "0x10", "red:-4"};
    const char* keys[] = {"e1", "e2", "e3", "end", "season", "darkness", "adventure",
                          "snowStormStart1", "snowStormPlay1", "back"};
    // A fixed seed, so a build draws the same scripts in every run and a failing one comes back.
    std::mt19937 gen(99);
    for (int round = 0; round < 40; ++round) {
        // The drawn lines come after these, so a script may name the same key twice, with a usable
        // value first and an odd one later.
        std::string text = "time=3\ne1=red\ne2=green\ne3=blue\n";
        for (int k = 0; k < 6; ++k)
            text += std::string(keys[gen() % std::size(keys)]) + "=" + values[gen() % std::size(values)] + "\n";
        int type = int(gen() % 2);
        writeLevel(type, 1, text, {"111", "1y1", "1T1"});
        uint32_t seed = uint32_t(round);
        BotOptions o;
        o.gameType = type;
        o.seed = &seed;
        // Far above the 3 x 40 = 120 steps of the clock, so a result of 0 means a level that did
        // not end.
        o.maxSteps = 20000;
        BotResult r = botPlayLevel(o);
        // Prints the script, which is all that is needed to see which values caused the failure.
        EXPECT_NE(r.result, 0) << text;
    }
}

TEST_F(GameTest, DestructionEmptiesEveryPool)
{
    {
        auto g = make(ARCADE, "e1=red\ne2=green\ntime=60", kOpen);
        playUntilOpen(*g);
        // Makes sure there is something to give back; otherwise the zero below would prove
        // nothing.
        EXPECT_GT(g_elementPools.activeCount(), 0u);
    }
    EXPECT_EQ(g_elementPools.activeCount(), 0u);
    // Destroying the game frees the elements themselves. A mere release would leave them in this
    // list for reuse.
    EXPECT_EQ(g_elementPools.stdPool.freeList().count(), 0);
}

// Try again builds the level's new game before the lost one is destroyed:
// the lost game gives back only its own elements and takes its picture's
// pieces with it, and the new game keeps its board and its whole count.
TEST_F(GameTest, AGameDestroyedAfterTheNextOneIsBuiltLeavesItsBoardAndPicture)
{
    writeFile("data/scripts/game/adventure/a.ini", "[map]\nparts=3\n[1]\nx=3\n[2]\nx=4\n[3]\nx=5\n");
    for (const char* keys : {"e1=red\ne2=green\ne3=blue\ntime=60", "e1=red\ne2=green\ne3=blue\nadventure=a.ini\ntime=60"}) {
        SCOPED_TRACE(keys);
        // Locked cells are filled as the game is built, the rest as it plays.
        writeLevel(ARCADE, 1, keys, {"1111", "1y11", "1TW1", "11y1", "1111"});
        auto lost = std::make_unique<QuorGame>(ARCADE, 1);
        playUntilOpen(*lost);
        if (lost->adventureMap)
            lost->adventureMap->toCollect = 1;
        auto next = std::make_unique<QuorGame>(ARCADE, 1);
        lost.reset();
        // Every element on the new board, a box's own included, is still
        // handed out by its pool, and nothing else is.
        auto checkBoard = [&next](uint32_t atLeast) {
            uint32_t onBoard = 0, handedOut = 0;
            QuorLevel* lv = next->level;
            for (int i = 0; i < lv->width * lv->rows; ++i)
                for (QuorFieldElement* e = lv->cells[i].element; e;) {
                    ++onBoard;
                    handedOut += isHandedOut(e);
                    e = e->cls == ELEM_BOX ? static_cast<QuorFieldElementBox*>(e)->inner : nullptr;
                }
            EXPECT_GE(onBoard, atLeast);
            EXPECT_EQ(handedOut, onBoard);
            EXPECT_EQ(g_elementPools.activeCount(), onBoard);
        };
        checkBoard(2);
        playUntilOpen(*next);
        checkBoard(20);
        if (next->adventureMap) {
            EXPECT_EQ(next->adventureMap->toCollect, 3);
            EXPECT_EQ(next->adventureMap->pieces.count(), 3);
        }
        next->checkEnd();
        EXPECT_EQ(next->result, 0) << "not won before a piece is collected";
        next.reset();
        EXPECT_EQ(g_elementPools.activeCount(), 0u);
        EXPECT_EQ(g_elementPools.stdPool.freeList().count(), 0) << "freed once no game holds any";
    }
}

}  // namespace
