// The tuning's player: how it ranks the swaps that make a line (goal cells,
// stones the goals want, cells below an adventure piece) and how its
// policies pick among them, seeded.
#include "game/board_fixture.h"
#include "tuned_player.h"

#include <set>
#include <utility>

namespace {

std::pair<int, int> at(const QuorFieldCell* cell) { return {cell->column, cell->row}; }

class TunedPlayerTest : public BoardTest {
protected:
    // A 5 x 4 board (rows 1-4) with four swaps that make a line: (2,2)-(3,2)
    // a line of kind 0 in row 2 through the cell below the piece at (0,1);
    // (3,4)-(4,4) a line of kind 3 in the bottom row; (3,2)-(4,2) and
    // (3,3)-(4,3) lines of kind 2 in columns 3 and 4. 'P' is the piece.
    std::unique_ptr<QuorGame> makeBoard(int type, const std::string& keys, bool piece)
    {
        const char* rows[] = {"Pdebc", "aabac", "cedce", "bddcd"};
        auto g = makePatterned(type, 5, 4, keys);
        playUntilOpen(*g);
        clearBoard(g->level);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) {
                char k = rows[r][c];
                QuorFieldElementStd* e = put(g->level, c, r + 1, uint8_t(k == 'P' ? 4 : k - 'a'), k == 'P' && piece ? 'a' : '0');
                e->pieceIndex = 0;
            }
        return g;
    }
};

TEST_F(TunedPlayerTest, RanksTheSwapThatBringsAPieceDownFirst)
{
    writeFile("data/scripts/game/adventure/a.ini", "[map]\nparts=1\n[1]\nx=3\ny=4\n");
    const struct {
        const char* name;
        int type;
        const char* keys;
        bool piece;
        std::pair<int, int> bestA;
    } kCases[] = {
        // Equal lines of cells to clear: the lower row first.
        {"arcade, no picture", ARCADE, "", false, {3, 4}},
        {"arcade adventure", ARCADE, "adventure=a.ini", true, {2, 2}},
        // Both lines are of kinds the goals want: the piece decides.
        {"puzzle, no picture", PUZZLE, "end=red:5+yellow:5", false, {3, 4}},
        {"puzzle adventure, goal kinds below the piece", PUZZLE, "end=red:5+yellow:5\nadventure=a.ini", true, {2, 2}},
        // Only the bottom line is of a kind wanted.
        {"puzzle, only the bottom kind wanted", PUZZLE, "end=yellow:5", false, {3, 4}},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        auto g = makeBoard(k.type, k.keys, k.piece);
        std::vector<TunedSwap> swaps = rankSwaps(*g);
        ASSERT_EQ(swaps.size(), 4u);
        EXPECT_EQ(at(swaps[0].a), k.bestA);
        for (size_t i = 1; i < swaps.size(); ++i)
            EXPECT_GE(swaps[i - 1].worth, swaps[i].worth) << "best first";
    }
}

// The first cell each seed's player clicks, on the board above.
std::vector<std::pair<int, int>> firstPicks(QuorGame& g, TunePolicy policy, int seeds)
{
    struct Seen {
        QuorGame* game;
        std::pair<int, int> cell{-1, -1};
    };
    std::vector<std::pair<int, int>> picks;
    for (int seed = 1; seed <= seeds; ++seed) {
        QuorCursor cursor;
        Seen seen{&g};
        TunedPlayer player(g, cursor, TunePowers::Never, 1, policy, uint32_t(seed));
        player.setHook(
            [](void* context, const BotInput& in) {
                auto* s = static_cast<Seen*>(context);
                QuorLevel* lv = s->game->level;
                for (int i = 0; in.kind == 0 && s->cell.first < 0 && i < lv->width * lv->rows; ++i)
                    if (lv->cells[i].x + g_settings.field.cell_xs / 2 == in.x &&
                        lv->cells[i].y + g_settings.field.cell_ys / 2 == in.y)
                        s->cell = at(&lv->cells[i]);
            },
            &seen, true);
        for (uint32_t step = 0; step < 4 && !player.moves(); ++step)
            player.act(step);
        EXPECT_EQ(player.moves(), 1u);
        picks.push_back(seen.cell);
    }
    return picks;
}

TEST_F(TunedPlayerTest, PoliciesPickAmongTheRankedSwapsBySeed)
{
    auto g = makeBoard(ARCADE, "", false);
    std::vector<TunedSwap> swaps = rankSwaps(*g);
    ASSERT_EQ(swaps.size(), 4u);
    const int kSeeds = 40;
    std::vector<std::pair<int, int>> best = firstPicks(*g, TunePolicy::Best, kSeeds);
    std::vector<std::pair<int, int>> top3 = firstPicks(*g, TunePolicy::Top3, kSeeds);
    std::vector<std::pair<int, int>> mixed = firstPicks(*g, TunePolicy::Mixed, kSeeds);
    EXPECT_EQ(top3, firstPicks(*g, TunePolicy::Top3, kSeeds)) << "the same seeds pick the same";
    EXPECT_EQ(mixed, firstPicks(*g, TunePolicy::Mixed, kSeeds));
    std::set<std::pair<int, int>> first3 = {at(swaps[0].a), at(swaps[1].a), at(swaps[2].a)};
    std::set<std::pair<int, int>> seenTop3(top3.begin(), top3.end()), seenMixed(mixed.begin(), mixed.end());
    for (const auto& p : best)
        EXPECT_EQ(p, at(swaps[0].a));
    EXPECT_EQ(seenTop3, first3) << "one of the three best, each of them for some seed";
    EXPECT_EQ(seenMixed.size(), 4u) << "any of the swaps";
    int mixedBest = 0;
    for (const auto& p : mixed)
        mixedBest += p == at(swaps[0].a);
    // Half the time the best, plus a quarter of the other half: 25 of 40.
    EXPECT_GE(mixedBest, 16);
    EXPECT_LE(mixedBest, 34);
}

}  // namespace
