// The move search and what the settled board does with it: the hint after a
// while without input, "No moves left" and the reshuffle of a dead board,
// the option that keeps the rules' dead board, and powers that wait.
#include "board_fixture.h"

#include <algorithm>

#include "content/play_options.h"
#include "game/bot.h"

namespace {

class MovesTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        g_playOptions = PlayOptions{};
        // No armour: a charged power would hold the reshuffle back.
        for (auto& level : g_profile.mode().armour)
            level = 0;
    }
    void TearDown() override
    {
        g_playOptions = PlayOptions{};
        BoardTest::TearDown();
    }
    // A revealed PUZZLE level of 5 x 4 cells in view without spawn cells, so
    // that the board holds exactly what the test puts on it.
    std::unique_ptr<QuorGame> make(uint32_t seed = 7)
    {
        writeLevel(PUZZLE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\nend=red:99\ntime=600",
                   {"11111", "11111", "11111", "11111", "11111"});
        auto g = std::make_unique<QuorGame>(PUZZLE, 1, &seed);
        for (int i = 0; i < 2000 && !g->started; ++i)
            g->update(25);
        EXPECT_TRUE(g->started);
        clearBoard(g->level);
        return g;
    }
    // Kinds (c + 2 r) mod n: no swap of this pattern makes a line.
    static void putDead(QuorGame& g, int kinds)
    {
        for (int r = 1; r <= 4; ++r)
            for (int c = 0; c < 5; ++c)
                put(g.level, c, r, uint8_t((c + 2 * r) % kinds));
    }
    static std::string kinds(const QuorGame& g)
    {
        std::string s;
        for (int r = 1; r <= 4; ++r)
            for (int c = 0; c < 5; ++c) {
                const QuorFieldElement* e = g.level->cellAt(uint16_t(c), uint16_t(r))->element;
                s += e ? char('a' + e->kind) : '.';
            }
        return s;
    }
    static void run(QuorGame& g, int steps)
    {
        for (int i = 0; i < steps; ++i)
            g.update(25);
    }
    // Updates until the shuffle has landed (or the limit).
    static void runUntilLanded(QuorGame& g, int limit = 2000)
    {
        for (int i = 0; i < limit && (g.helmetRunning || g.reshuffles == 0); ++i)
            g.update(25);
    }
};

TEST_F(MovesTest, FindsTheFirstSwapInReadingOrder)
{
    auto g = make();
    putDead(*g, 4);
    QuorFieldCell *a = nullptr, *b = nullptr;
    EXPECT_FALSE(g->findMove(&a, &b));
    // Row 2 now reads 0 0 2 3 0: the 0 above its third cell completes it.
    g->level->cellAt(1, 2)->element->kind = 0;
    ASSERT_TRUE(g->findMove(&a, &b));
    EXPECT_TRUE(g->level->swapMakesLine(a, b));
    EXPECT_TRUE(a->column == b->column ? b->row == a->row + 1 : (b->row == a->row && b->column == a->column + 1));
    // No earlier pair in reading order makes a line.
    for (uint16_t r = 1; r <= a->row; ++r)
        for (uint16_t c = 0; c < 5 && (r < a->row || c < a->column); ++c) {
            QuorFieldCell* cell = g->level->cellAt(c, r);
            EXPECT_FALSE(g->level->swapMakesLine(cell, g->level->cellAt(uint16_t(c + 1), r))) << c << "," << r;
            EXPECT_FALSE(g->level->swapMakesLine(cell, g->level->cellAt(c, uint16_t(r + 1)))) << c << "," << r;
        }
}

TEST_F(MovesTest, HintGlowsAfterFifteenIdleSecondsUntilTheNextInput)
{
    auto g = make();
    putDead(*g, 4);
    g->level->cellAt(1, 2)->element->kind = 0;
    run(*g, 2);
    ASSERT_NE(g->hintA, nullptr) << "the search runs when the board settles";
    QuorFieldCell *a = nullptr, *b = nullptr;
    ASSERT_TRUE(g->findMove(&a, &b));
    EXPECT_EQ(g->hintA, a);
    EXPECT_EQ(g->hintB, b);
    EXPECT_FALSE(g->hintShown());
    run(*g, int(QuorGame::kHintSteps));
    EXPECT_TRUE(g->hintShown());
    g->mouseMove(1, 1);
    EXPECT_FALSE(g->hintShown()) << "any input hides the hint";
    run(*g, int(QuorGame::kHintSteps));
    EXPECT_TRUE(g->hintShown());
    g_playOptions.hint = 0;
    EXPECT_FALSE(g->hintShown()) << "switched off";
    EXPECT_EQ(g->reshuffles, 0u);
    EXPECT_EQ(g->noMovesShown, 0);
}

// The README's wait: the hint shows 15 seconds (600 steps of 25 ms) after
// the last input, whether the mouse moved, clicked where it stood or a key
// was pressed; a step sooner it does not.
TEST_F(MovesTest, HintShowsFifteenSecondsAfterTheLastInputOfAnyKind)
{
    const int kFifteenSeconds = 15 * 40;
    struct Case {
        const char* input;
        void (*give)(QuorGame&);
    } cases[] = {
        {"a move", [](QuorGame& g) { g.mouseMove(1, 1); }},
        {"a click where the pointer stands", [](QuorGame& g) { g.mouseButton(1); }},
        {"a key", [](QuorGame& g) { g.keyPress(39); }},
    };
    for (const Case& c : cases) {
        auto g = make();
        putDead(*g, 4);
        g->level->cellAt(1, 2)->element->kind = 0;
        run(*g, kFifteenSeconds + 10);
        ASSERT_TRUE(g->hintShown()) << c.input;
        c.give(*g);
        EXPECT_FALSE(g->hintShown()) << c.input << " hides the hint";
        run(*g, kFifteenSeconds - 1);
        EXPECT_FALSE(g->hintShown()) << c.input << ": a step before 15 seconds";
        run(*g, 1);
        EXPECT_TRUE(g->hintShown()) << c.input << ": 15 seconds after it";
    }
}

// The hint names only a swap the player can make: both cells in view and
// neither element fully frozen. A board whose only line-making swap reaches
// below the view or takes a frozen element has no move and says so.
TEST_F(MovesTest, HintNamesOnlyCellsInViewAndNotFrozen)
{
    struct Case {
        const char* what;
        int c, r, kind;  // the one cell changed on the lineless board
        bool freeze;     // ice over (2, 4), fully frozen
        bool hinted;     // the swap (ac, ar)-(bc, br) is the hint
        int ac, ar, bc, br;
    } cases[] = {
        {"in view", 1, 3, 0, false, true, 1, 4, 2, 4},
        {"one cell frozen", 1, 3, 0, true, false, 1, 4, 2, 4},
        {"one cell below the view", 1, 4, 0, false, false, 0, 4, 0, 5},
    };
    for (const Case& c : cases) {
        // Six rows: 1-4 in view, 5 below it.
        writeLevel(PUZZLE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\nend=red:99\ntime=600",
                   {"11111", "11111", "11111", "11111", "11111", "11111"});
        uint32_t seed = 7;
        auto g = std::make_unique<QuorGame>(PUZZLE, 1, &seed);
        for (int i = 0; i < 2000 && !g->started; ++i)
            g->update(25);
        ASSERT_EQ(g->level->visibleBottom(), 5) << "row 5 lies below the view";
        clearBoard(g->level);
        for (int r = 1; r <= 5; ++r)
            for (int col = 0; col < 5; ++col)
                put(g->level, col, r, uint8_t((col + 2 * r) % 5));
        g->level->cellAt(uint16_t(c.c), uint16_t(c.r))->element->kind = uint8_t(c.kind);
        if (c.freeze) {
            auto* e = static_cast<QuorFieldElementStd*>(g->level->cellAt(2, 4)->element);
            e->special = 'i';
            e->iceAlpha = 255;
        }
        ASSERT_TRUE(g->level->swapMakesLine(g->level->cellAt(uint16_t(c.ac), uint16_t(c.ar)),
                                            g->level->cellAt(uint16_t(c.bc), uint16_t(c.br))))
            << c.what << ": the fixture's swap makes a line";
        run(*g, 3);
        if (c.hinted) {
            EXPECT_EQ(g->hintA, g->level->cellAt(uint16_t(c.ac), uint16_t(c.ar))) << c.what;
            EXPECT_EQ(g->hintB, g->level->cellAt(uint16_t(c.bc), uint16_t(c.br))) << c.what;
            EXPECT_EQ(g->noMovesShown, 0) << c.what;
        } else {
            EXPECT_EQ(g->hintA, nullptr) << c.what << ": the hint may not name it";
            EXPECT_GT(g->noMovesShown, 0) << c.what << ": no move the player can make";
        }
    }
}

TEST_F(MovesTest, DeadBoardIsReportedAndReshuffledWithoutPoints)
{
    auto g = make();
    putDead(*g, 5);
    std::string before = kinds(*g);
    run(*g, 3);
    EXPECT_GT(g->noMovesShown, 0) << "the board says so before it shuffles";
    EXPECT_EQ(g->helmetRunning, 0);
    sounds.clear();
    runUntilLanded(*g);
    ASSERT_EQ(g->reshuffles, 1u);
    EXPECT_EQ(g->helmetRunning, 0);
    EXPECT_TRUE(heard("bonus_helmet")) << "the helmet's sounds";
    std::string after = kinds(*g);
    EXPECT_NE(after, before);
    std::string a = after, b = before;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "the shuffle keeps the number of each kind";
    QuorFieldCell *x = nullptr, *y = nullptr;
    EXPECT_TRUE(g->findMove(&x, &y)) << "a move after the shuffle";
    EXPECT_EQ(g->level->findAllLines().count(), 0) << "no line ready made";
    g->level->lines.clear();
    run(*g, 200);
    EXPECT_EQ(g->levelScore, 0u);
    EXPECT_EQ(g->reshuffles, 1u) << "a live board is not shuffled again";
}

// What a reshuffle may leave, over many seeds and four or five kinds: the
// same kinds, a move, and no line ready made (which would score unasked).
TEST_F(MovesTest, ReshuffleLeavesAMoveAndNoReadyLineOnEverySeed)
{
    for (int n : {4, 5})
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            auto g = make(seed);
            putDead(*g, n);
            const std::string before = kinds(*g);
            runUntilLanded(*g);
            ASSERT_EQ(g->reshuffles, 1u) << "seed " << seed << ", " << n << " kinds";
            run(*g, 40);  // a line left ready would strike by now
            const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(n) + " kinds: ";
            std::string after = kinds(*g), a = after, b = before;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << where << "the same kinds, nothing struck (no line ready made)\n" << after;
            EXPECT_EQ(g->levelScore, 0u) << where << "no points";
            QuorFieldCell *x = nullptr, *y = nullptr;
            EXPECT_TRUE(g->findMove(&x, &y)) << where << "a move";
        }
}

TEST_F(MovesTest, ReshuffleDrawsFromTheGamesGenerator)
{
    std::string first;
    for (int round = 0; round < 2; ++round) {
        auto g = make(1234);
        putDead(*g, 5);
        runUntilLanded(*g);
        ASSERT_EQ(g->reshuffles, 1u);
        if (round == 0)
            first = kinds(*g);
        else
            EXPECT_EQ(kinds(*g), first) << "the same seed shuffles the same way";
    }
}

TEST_F(MovesTest, OptionOffKeepsTheDeadBoard)
{
    g_playOptions.reshuffle = 0;
    auto g = make();
    putDead(*g, 5);
    std::string before = kinds(*g);
    run(*g, 400);
    EXPECT_EQ(g->reshuffles, 0u);
    EXPECT_EQ(g->helmetRunning, 0);
    EXPECT_EQ(kinds(*g), before);
    EXPECT_GT(g->noMovesShown, 0) << "the board still says it";
}

// A board without a move and a charged power: no reshuffle, but the board
// says so and names the power, and after the hint's wait the power's button
// glows; the sword armed still names it, and a move found ends the call.
TEST_F(MovesTest, ChargedPowerIsNamedAndItsButtonHinted)
{
    struct Case {
        QuorArmourIndex piece;
        const char* key;
    } cases[] = {
        {ARMOUR_HELMET, "#msg_nomoves_helmet"},
        {ARMOUR_GLOVES, "#msg_nomoves_gloves"},
        {ARMOUR_SWORD, "#msg_nomoves_sword"},
        {ARMOUR_BOOTS, "#msg_nomoves_boots"},
    };
    for (const Case& c : cases) {
        for (auto& level : g_profile.mode().armour)
            level = 0;
        g_settings.upgrade.armourUpgrade[c.piece][0] = 100;
        g_profile.mode().armour[c.piece] = 1;
        auto g = make();
        putDead(*g, 4);
        ASSERT_EQ(g->heroItems.count(), 1);
        g->heroItems[0].charge = g->heroItems[0].chargeShown = 0;
        run(*g, 3);
        EXPECT_GT(g->noMovesShown, 0) << c.key << ": the dead board says so";
        EXPECT_STREQ(g->noMovesKey(), c.key);
        EXPECT_EQ(g->hintItem(), nullptr) << "not before the hint's wait";
        run(*g, int(QuorGame::kHintSteps));
        EXPECT_EQ(g->hintItem(), &g->heroItems[0]) << c.key;
        EXPECT_EQ(g->reshuffles, 0u) << "the power is the way on";
        g_playOptions.hint = 0;
        EXPECT_EQ(g->hintItem(), nullptr) << "hints switched off";
        g_playOptions.hint = 1;
        g->mouseMove(1, 1);
        EXPECT_EQ(g->hintItem(), nullptr) << "input hides it";
        EXPECT_GT(g->noMovesShown, 0) << "the message stays";
        run(*g, 15 * 40 - 1);
        EXPECT_EQ(g->hintItem(), nullptr) << c.key << ": a step before 15 seconds after the input";
        run(*g, 1);
        EXPECT_EQ(g->hintItem(), &g->heroItems[0]) << c.key << ": 15 seconds after the input";
        // A move on the board ends the power's call.
        g->level->cellAt(1, 2)->element->kind = 0;
        run(*g, 41);  // a board without a move is searched once a second
        EXPECT_EQ(g->noMovesShown, 0) << c.key;
        EXPECT_STREQ(g->noMovesKey(), "#msg_nomoves");
    }
    // The armed sword is named though its item is no longer the first charged.
    g_profile.mode().armour[ARMOUR_SWORD] = 1;
    g_settings.upgrade.armourUpgrade[ARMOUR_SWORD][0] = 100;
    auto g = make();
    putDead(*g, 5);
    g->swordMode = 1;
    run(*g, 3);
    EXPECT_STREQ(g->noMovesKey(), "#msg_nomoves_sword");
    run(*g, int(QuorGame::kHintSteps));
    EXPECT_EQ(g->hintItem(), nullptr) << "an armed sword wants a stone, not its button";
}

TEST_F(MovesTest, ChargedPowerWaitsInsteadOfAReshuffle)
{
    g_settings.upgrade.armourUpgrade[ARMOUR_HELMET][0] = 100;
    g_profile.mode().armour[ARMOUR_HELMET] = 1;
    auto g = make();
    putDead(*g, 5);
    ASSERT_EQ(g->heroItems.count(), 1);
    g->heroItems[0].charge = g->heroItems[0].chargeShown = 0;
    run(*g, 200);
    EXPECT_EQ(g->reshuffles, 0u);
    // Used up, the power no longer holds the reshuffle back.
    g->heroItems[0].charge = g->heroItems[0].chargeShown = 100;
    runUntilLanded(*g);
    EXPECT_EQ(g->reshuffles, 1u);
}

// Near the end the hint shows a swap that helps finish: with three tiles or
// fewer left one that strikes a tile (arcade), with three wanted stones or
// fewer one that strikes a goal's stone (puzzle); otherwise the first swap.
TEST_F(MovesTest, NearTheEndTheHintHelpsFinish)
{
    // Kinds a..e: the first swap in reading order makes a line of a in row 1;
    // the swap of (2,3) and (2,4) makes a line of c in row 4 over (0..2, 4).
    const char* const rows[4] = {"abacd", "cadec", "decbe", "ccedb"};
    struct Case {
        int type;
        const char* last;  // the map's last row (arcade tiles: 1)
        const char* end;   // puzzle goals
        bool finishing;
    } cases[] = {
        {ARCADE, "1bbbb", "", true},
        {ARCADE, "2bbbb", "", true},   // a double tile is a tile too
        {ARCADE, "1111b", "", false},  // four tiles left
        {PUZZLE, "11111", "end=blue:3", true},
        {PUZZLE, "11111", "end=blue:4", false},
        {PUZZLE, "11111", "end=red:2+blue:1", false},  // the first swap strikes red
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.type == ARCADE ? "arcade " : "puzzle ") + c.last + " " + c.end;
        writeLevel(c.type, 1, std::string("e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\ntime=600\n") + c.end,
                   {"11111", "bbbbb", "bbbbb", "bbbbb", c.last});
        uint32_t seed = 7;
        auto g = std::make_unique<QuorGame>(c.type, 1, &seed);
        for (int i = 0; i < 2000 && !g->started; ++i)
            g->update(25);
        ASSERT_TRUE(g->started) << where;
        clearBoard(g->level);
        for (int r = 1; r <= 4; ++r)
            for (int col = 0; col < 5; ++col)
                put(g->level, col, r, uint8_t(rows[r - 1][col] - 'a'));
        ASSERT_EQ(g->level->findAllLines().count(), 0) << where;
        g->level->lines.clear();
        QuorFieldCell *a = nullptr, *b = nullptr;
        ASSERT_TRUE(g->findMove(&a, &b));
        ASSERT_EQ(a->row, 1) << "the first swap is up in row 1";
        run(*g, 3);
        ASSERT_NE(g->hintA, nullptr) << where;
        if (c.finishing) {
            EXPECT_EQ(g->hintA, g->level->cellAt(2, 3)) << where;
            EXPECT_EQ(g->hintB, g->level->cellAt(2, 4)) << where;
        } else {
            EXPECT_EQ(g->hintA, a) << where << ": the first swap";
            EXPECT_EQ(g->hintB, b) << where;
        }
    }
}

// On an adventure level with three pieces or fewer to bring down, the hint
// is a swap that strikes a cell below a piece (so the piece comes down).
TEST_F(MovesTest, NearTheEndOfAnAdventureTheHintBringsAPieceDown)
{
    const char* const rows[4] = {"abacd", "cadec", "decbe", "ccedb"};
    for (int parts : {3, 4}) {
        std::string picture = "[map]\nparts=" + std::to_string(parts) + "\nx=10\ny=10\n";
        for (int i = 1; i <= parts; ++i)
            picture += "[" + std::to_string(i) + "]\nx=" + std::to_string(10 * i) + "\ny=10\n";
        writeFile("data/scripts/game/adventure/pic.ini", picture);
        writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\ntime=600\nadventure=pic.ini",
                   {"11111", "11111", "11111", "11111", "11111"});
        uint32_t seed = 7;
        auto g = std::make_unique<QuorGame>(ARCADE, 1, &seed);
        ASSERT_NE(g->adventureMap, nullptr);
        for (int i = 0; i < 2000 && !g->started; ++i)
            g->update(25);
        clearBoard(g->level);
        for (int r = 1; r <= 4; ++r)
            for (int col = 0; col < 5; ++col)
                put(g->level, col, r, uint8_t(rows[r - 1][col] - 'a'));
        // A piece at (0, 2): the line of c in row 4 strikes (0, 4) below it.
        g->level->cellAt(0, 2)->element->special = 'a';
        g->adventureMap->toCollect = uint16_t(parts);
        QuorFieldCell *a = nullptr, *b = nullptr;
        ASSERT_TRUE(g->findMove(&a, &b));
        ASSERT_EQ(a->row, 1);
        run(*g, 3);
        ASSERT_NE(g->hintA, nullptr) << parts;
        if (parts == 3) {
            EXPECT_EQ(g->hintA, g->level->cellAt(2, 3));
            EXPECT_EQ(g->hintB, g->level->cellAt(2, 4));
        } else {
            EXPECT_EQ(g->hintA, a) << "four pieces left: the first swap";
        }
    }
}

// Three free elements of two kinds among locked cells: no pairing helps, so
// the board stays as it is and the search does not run again every step.
TEST_F(MovesTest, BoardNoShuffleCanMendStaysAsItIs)
{
    auto g = make();
    putDead(*g, 5);
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < 5; ++c)
            if (r > 1 || c > 2)
                g->level->cellAt(uint16_t(c), uint16_t(r))->lock = 'z';
    std::string before = kinds(*g);
    uint32_t rng = 0;
    run(*g, 100);
    rng = g->rng.state;
    run(*g, 100);
    EXPECT_EQ(g->rng.state, rng) << "no more trial pairings once none helped";
    EXPECT_EQ(g->reshuffleFailed, 1);
    EXPECT_EQ(g->reshuffles, 0u);
    EXPECT_EQ(kinds(*g), before);
    EXPECT_EQ(g->spinPool.active().count(), 0) << "trial entries go back to their pool";
    // Once the board has moved (here a swap that swaps back, with the locks
    // gone) the dead board is tried again and shuffled.
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < 5; ++c)
            g->level->cellAt(uint16_t(c), uint16_t(r))->lock = '0';
    QuorFieldCell* a = g->level->cellAt(0, 1);
    QuorFieldCell* b = g->level->cellAt(1, 1);
    g->level->swapElements(a, b);
    g->level->addSwapPair(a, b, 1);
    runUntilLanded(*g);
    EXPECT_EQ(g->reshuffles, 1u) << "a board that moved after a failed pairing is searched and shuffled again";
}

}  // namespace
