// Every upgrade level of every bonus and armour piece, 0 (not bought) to 3:
// one table per rule, the expected values written from the rules (reaches,
// shares, flags and weights by level; the upgrade values of upgrade.ini at
// the player's level), not from the code.
#include "board_fixture.h"

#include "content/registry.h"

namespace {

// upgrade.ini values that differ at every level: upgrade1..3.
constexpr uint8_t kBonusUpgrade[3] = {2, 3, 5};
constexpr uint16_t kArmourUpgrade[3] = {20, 35, 50};

class LevelTablesTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        for (int b = 0; b < BONUS_COUNT; ++b)
            for (int l = 0; l < 3; ++l)
                g_settings.upgrade.bonusUpgrade[b][l] = kBonusUpgrade[l];
        for (int a = 0; a < ARMOUR_COUNT; ++a)
            for (int l = 0; l < 3; ++l)
                g_settings.upgrade.armourUpgrade[a][l] = kArmourUpgrade[l];
    }
    std::unique_ptr<QuorGame> make(int type, int cols, int viewRows) { return makePatterned(type, cols, viewRows); }

    // A patterned cols x viewRows board whose middle cell carries the bonus
    // `letter`, owned at `level`, and that bonus set off.
    struct Struck {
        std::unique_ptr<QuorGame> game;
        QuorFieldCell* cell = nullptr;
        QuorCellList list;  // what the bonus was applied to
    };
    Struck setOff(QuorBonusIndex index, char letter, int level, int type, int cols, int viewRows)
    {
        g_profile.mode().bonusLevels[index] = uint8_t(level);
        Struck s;
        s.game = make(type, cols, viewRows);
        s.cell = s.game->level->cellAt(uint16_t(cols / 2), uint16_t((viewRows + 1) / 2));
        s.cell->element->bonus = letter;
        s.list = one(s.cell);
        s.game->applyBonuses(s.list);
        return s;
    }
};

// Checks every row of a rule's table, each traced by its level; a fatal
// failure ends the table as it would a plain loop.
template <class Row, size_t N, class Check>
void eachLevel(const std::string& rule, const Row (&table)[N], Check check)
{
    for (const Row& row : table) {
        SCOPED_TRACE(rule + " at level " + std::to_string(row.level));
        check(row);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Lightning: level 1 reaches 2 columns each way, level 2 also 2 rows, level
// 3 4 and 4; not bought, nothing.
TEST_F(LevelTablesTest, LightningReachByLevel)
{
    const struct {
        int level, h, v;
    } kTable[] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 2}, {3, 4, 4}};
    eachLevel("lightning reach", kTable, [&](const auto& t) {
        Struck s = setOff(BONUS_FLASH, 'f', t.level, ARCADE, 11, 11);
        const QuorCellList& l = s.list;
        ASSERT_EQ(l.count(), 1 + 2 * t.h + 2 * t.v) << "lightning rule: reach h " << t.h << ", v " << t.v;
        for (uint16_t i = 1; i < l.count(); ++i) {
            const int dc = l[i]->column - 5, dr = l[i]->row - 6;
            EXPECT_TRUE((dr == 0 && std::abs(dc) <= t.h) || (dc == 0 && std::abs(dr) <= t.v))
                << "cell " << l[i]->column << "," << l[i]->row << " outside the reach";
        }
    });
}

// Score multiplier: pointsPerElement = upgrade value of x2 x score.
TEST_F(LevelTablesTest, MultiplierFactorByLevel)
{
    const struct {
        int level, points;
    } kTable[] = {{0, 0}, {1, 2 * 10}, {2, 3 * 10}, {3, 5 * 10}};
    eachLevel("multiplier", kTable, [&](const auto& t) {
        Struck s = setOff(BONUS_X2, '2', t.level, ARCADE, 5, 4);
        EXPECT_EQ(s.game->pointsPerElement, t.points) << "multiplier rule: upgrade value x score";
    });
}

// Ice: the time bar stops for the upgrade value of ice in seconds (40 steps each).
TEST_F(LevelTablesTest, IceFreezeByLevel)
{
    const struct {
        int level;
        uint32_t steps;
    } kTable[] = {{0, 0}, {1, 2 * 40}, {2, 3 * 40}, {3, 5 * 40}};
    eachLevel("ice", kTable, [&](const auto& t) {
        Struck s = setOff(BONUS_ICE, 'i', t.level, ARCADE, 5, 4);
        EXPECT_EQ(s.game->timeBar.freezeLeft, t.steps) << "ice rule: upgrade value in seconds";
    });
}

// Black hole (puzzle): every free cell within R = upgrade value of blackHole
// columns and rows of it is swallowed.
TEST_F(LevelTablesTest, BlackHoleRadiusByLevel)
{
    const struct {
        int level, radius;
    } kTable[] = {{0, 0}, {1, 2}, {2, 3}, {3, 5}};
    eachLevel("black hole", kTable, [&](const auto& t) {
        Struck s = setOff(BONUS_BLACKHOLE, 'h', t.level, PUZZLE, 11, 11);
        QuorGame* g = s.game.get();
        const QuorFieldCell* c = s.cell;
        int swallowed = 0;
        for (int r = 1; r <= 11; ++r)
            for (int col = 0; col < 11; ++col) {
                const QuorFieldCell* cell = g->level->cellAt(uint16_t(col), uint16_t(r));
                if (cell != c && cell->element && cell->element->state == 'f') {
                    ++swallowed;
                    EXPECT_LE(std::abs(col - 5), t.radius);
                    EXPECT_LE(std::abs(r - 6), t.radius);
                }
            }
        const int side = 2 * t.radius + 1;
        EXPECT_EQ(swallowed, side * side - 1) << "black hole rule: radius " << t.radius;
    });
}

// Power: reachBlocked at level 3 (locked cells and obstacles are reached),
// keepMarks at levels 2 and 3 (else every reached cell is spared its next
// damage).
TEST_F(LevelTablesTest, PowerReachAndMarksByLevel)
{
    const struct {
        int level;
        bool reachBlocked, keepMarks;
    } kTable[] = {{0, false, false}, {1, false, false}, {2, false, true}, {3, true, true}};
    eachLevel("power", kTable, [&](const auto& t) {
        g_profile.mode().bonusLevels[BONUS_POWER] = uint8_t(t.level);
        auto g = make(ARCADE, 5, 4);
        QuorLevel* lv = g->level;
        for (int i = 0; i < lv->width * lv->rows; ++i)
            lv->cells[i].mark = 1;
        // The power's kind is the palette's first draw: make every element that kind but one.
        uint32_t s = g->rng.state;
        QuorRandom peek{s};
        const uint8_t k = g->palette[uint16_t(peek.below(g->palette.count()))];
        for (int r = 1; r <= 4; ++r)
            for (int c = 0; c < 5; ++c)
                lv->cellAt(uint16_t(c), uint16_t(r))->element->kind = uint8_t((k + 1) % 5);
        QuorFieldCell* locked = lv->cellAt(0, 1);
        locked->lock = 'z';
        locked->element->kind = k;
        QuorFieldCell* free = lv->cellAt(4, 4);
        free->element->kind = k;
        QuorFieldCell* other = lv->cellAt(2, 2);
        QuorFieldCell* bonus = lv->cellAt(3, 3);
        bonus->element->bonus = 'p';
        QuorCellList l = one(bonus);
        g->applyBonuses(l);
        EXPECT_NE(g->destroyList.find(free), kNoIndex) << "power rule: a free cell of its kind is struck";
        EXPECT_EQ(g->destroyList.find(locked) != kNoIndex, t.reachBlocked) << "power rule: reachBlocked";
        EXPECT_EQ(other->mark, t.keepMarks ? 1 : 0) << "power rule: keepMarks";
        EXPECT_EQ(locked->mark, t.reachBlocked && !t.keepMarks ? 0 : 1) << "a cell not reached keeps its mark";
    });
}

// Bonus weights: probability below level 2; from level 2, probability - r,
// r = floor(probability x 10 x (L - 1) / 100) at least 1, and 1 for a weight of 0.
TEST_F(LevelTablesTest, BonusWeightByLevel)
{
    const struct {
        uint8_t probability;
        uint16_t weight[4];
    } kTable[] = {
        {50, {50, 50, 45, 40}}, {5, {5, 5, 4, 4}}, {1, {1, 1, 1, 1}}, {200, {200, 200, 180, 160}}, {12, {12, 12, 11, 10}},
    };
    const struct {
        char letter;
        QuorBonusIndex index;
    } kBonuses[] = {{'h', BONUS_BLACKHOLE}, {'f', BONUS_FLASH}, {'i', BONUS_ICE}, {'p', BONUS_POWER},
                    {'q', BONUS_QUAKE},     {'r', BONUS_RANDOM}, {'2', BONUS_X2}};
    auto g = make(ARCADE, 5, 4);
    for (const auto& b : kBonuses)
        for (const auto& t : kTable)
            for (int L = 0; L <= 3; ++L) {
                g_settings.bonuses.probability[b.index] = t.probability;
                g->profile.mode().bonusLevels[b.index] = uint8_t(L);
                EXPECT_EQ(g->bonusWeight(b.letter), t.weight[L])
                    << "bonus weight rule: bonus " << b.letter << ", probability " << int(t.probability)
                    << ", level " << L;
            }
}

// Boots: a share of the free elements is shaken: 20 % (level 1 and not
// bought), 30 % at level 2, 40 % at level 3; at most the unfrozen ones.
TEST_F(LevelTablesTest, BootsShareByLevel)
{
    const struct {
        int level, share;
    } kTable[] = {{0, 20}, {1, 20}, {2, 30}, {3, 40}};
    eachLevel("boots", kTable, [&](const auto& t) {
        for (int frozen : {0, 4, 36}) {
            SCOPED_TRACE("with " + std::to_string(frozen) + " frozen");
            g_profile.mode().armour[ARMOUR_BOOTS] = uint8_t(t.level);
            auto g = make(ARCADE, 8, 5);
            for (int i = 0; i < frozen; ++i)
                g->level->cellAt(uint16_t(i % 8), uint16_t(1 + i / 8))->element->special = 'i';
            g->bootsStrike();
            const int want = std::min(40 * t.share / 100, 40 - frozen);
            EXPECT_EQ(g->shakeList.active().count(), want) << "boots rule: share " << t.share << " % of 40";
            for (QuorShakeEntry* e : g->shakeList.active())
                EXPECT_EQ(e->magnitude, 5);
        }
    });
}

// Boots' shake: the magnitude starts at 5 and falls by one a step down to 2,
// whatever the level; the entries are struck after 1.5 seconds.
TEST_F(LevelTablesTest, BootsShakeMagnitudeAtEveryLevel)
{
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE("boots shake at level " + std::to_string(level));
        g_profile.mode().armour[ARMOUR_BOOTS] = uint8_t(level);
        auto g = make(ARCADE, 8, 5);
        g->bootsStrike();
        ASSERT_GT(g->shakeList.active().count(), 0);
        const int kWant[] = {4, 3, 2, 2, 2};
        for (int step = 0; step < 5; ++step) {
            g->stepBootsShake(25);
            EXPECT_EQ(g->shakeList.active()[0]->magnitude, kWant[step]) << "boots shake rule, step " << step + 1;
        }
        // Struck once its time is above 1499 ms: in the 61st step.
        int steps = 5;
        QuorShakeEntry* first = g->shakeList.active()[0];
        QuorFieldCell* cell = first->cell;
        while (g->shakeList.active().find(first) != kNoIndex && steps < 100) {
            g->stepBootsShake(25);
            ++steps;
        }
        EXPECT_EQ(steps, 61) << "boots shake rule: struck after 1.5 seconds";
        EXPECT_NE(g->destroyList.find(cell), kNoIndex);
        EXPECT_EQ(g->shakeList.active().count(), 0) << "boots shake rule: every entry struck in the same step";
        EXPECT_EQ(g->bootsRunning, 0);
    }
}

// Armour charge: each owned piece's item needs the upgrade value of its
// level in points; a piece not bought has no item.
TEST_F(LevelTablesTest, ArmourChargeByLevel)
{
    const struct {
        int level;
        bool item;
        uint16_t charge;
    } kTable[] = {{0, false, 0}, {1, true, 20}, {2, true, 35}, {3, true, 50}};
    const QuorArmourIndex kPieces[] = {ARMOUR_HELMET, ARMOUR_GLOVES, ARMOUR_SWORD, ARMOUR_BOOTS};
    for (QuorArmourIndex piece : kPieces) {
        eachLevel("armour piece " + std::to_string(piece), kTable, [&](const auto& t) {
            g_profile = QuorProfile{};
            g_profile.mode().armour[piece] = uint8_t(t.level);
            auto g = make(ARCADE, 5, 4);
            QuorHeroItem* item = g->heroItem(piece);
            ASSERT_EQ(item != nullptr, t.item) << "armour rule: an item only for a bought piece";
            if (item) {
                EXPECT_EQ(item->chargeMax, t.charge) << "armour rule: the upgrade value of the level";
                EXPECT_EQ(item->charge, t.charge);
            }
        });
        if (HasFatalFailure())
            return;
    }
}

// Scoring charges the items by pointsPerElement per cell, except the gloves
// at level 3, which charge by swaps (the upgrade value at level 3 of them).
TEST_F(LevelTablesTest, GlovesChargeByPointsOrBySwapsByLevel)
{
    const struct {
        int level;
        uint16_t before, after;  // after three cells scored at 10 points each
    } kTable[] = {{1, 20, 0}, {2, 35, 5}, {3, 50, 50}};
    eachLevel("gloves", kTable, [&](const auto& t) {
        g_profile = QuorProfile{};
        g_profile.mode().armour[ARMOUR_GLOVES] = uint8_t(t.level);
        auto g = make(ARCADE, 5, 4);
        QuorHeroItem* gloves = g->heroItem(ARMOUR_GLOVES);
        ASSERT_NE(gloves, nullptr);
        EXPECT_EQ(gloves->charge, t.before);
        QuorCellList l;
        for (int c = 0; c < 3; ++c)
            l.add(g->level->cellAt(uint16_t(c), 2));
        g->scoreList(l);
        EXPECT_EQ(gloves->charge, t.after) << "gloves charging rule";
    });
}

// Sword: at level 1 or below the strike spares the cell (mark 0); from level 3
// the sword is mighty and may pick a locked cell.
TEST_F(LevelTablesTest, SwordSparingAndMightByLevel)
{
    const struct {
        int level;
        bool spares, mighty;
    } kTable[] = {{0, true, false}, {1, true, false}, {2, false, false}, {3, false, true}};
    CSprite button;
    eachLevel("sword", kTable, [&](const auto& t) {
        g_profile = QuorProfile{};
        g_profile.mode().armour[ARMOUR_SWORD] = uint8_t(t.level);
        writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\ntime=60",
                   {"11111", "11111", "1y111", "11111", "11111"});
        g_settings.field.num_screen_rows = 4;
        uint32_t seed = 3;
        QuorGame g(ARCADE, 1, &seed);
        QuorCursor cursor;
        g.cursor = &cursor;
        playUntilOpen(g);
        ASSERT_TRUE(g.inputOpen());
        QuorFieldCell* plain = g.level->cellAt(3, 3);
        plain->mark = 1;
        g.armSword();
        g.mouseMove(int16_t(plain->x + 20), int16_t(plain->y + 20));
        ASSERT_EQ(g.hoverCell, plain);
        g.mouseButton(1);
        EXPECT_EQ(plain->mark, t.spares ? 0 : 1) << "sword rule: level 1 or less spares the cell";
        g.destroyList.clear();
        QuorFieldCell* locked = g.level->cellAt(1, 2);
        ASSERT_EQ(locked->lock, 'z');
        g.armSword();
        g.mouseMove(int16_t(locked->x + 20), int16_t(locked->y + 20));
        EXPECT_EQ(g.hoverCell != nullptr, t.mighty) << "sword rule: only a mighty sword picks a locked cell";
        g.armSword();
    });
}

}  // namespace
