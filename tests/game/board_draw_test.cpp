// The board drawing on the software device: a golden picture of a small
// board, and pixel checks of the clipping, the reveal and the darkness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <string>

#include "board_draw_scene.h"
#include "foundation/file.h"
#include "common/temp_dir.h"

using namespace board_scene;

namespace {

const char* const kGolden = QUOR_SOURCE_DIR "/tests/game/golden/board_small.rawz";
constexpr int kW = 800, kH = 600;

// Map lines: the spawn row, four rows in view and one row below them.
const char* const kMap =
    "111111\r\n"
    "1y1Z11\r\n"
    "2b1z2b\r\n"
    "121b21\r\n"
    "112121\r\n"
    "211112";

// The golden board: bonus icons, both locks (one over an icon), ice, trash,
// boxes, a random bonus, a bomb, a breaking element, cells being revealed,
// an element sliding in from the spawn row and the board in mid-scroll, so
// that the top row is cut at the top edge and the next row peeks in at the
// bottom; then the side panel with its time bar and the hover mark.
void buildGoldenBoard(Scene& s)
{
    const Placement board[] = {
        {0, 1, 0, '2', '0', -14}, {1, 1, 1, '2'}, {2, 1, 2, 'f'}, {3, 1, 3, 'i'}, {4, 1, 0, '0', 'i'},
        {5, 1, 1, 'r'},           {3, 2, 2, 'q'}, {5, 2, 3, 'h'}, {0, 3, 2},      {1, 3, 3, 'p'},
        {2, 3, 0, 'p'},           {3, 3, 1},      {4, 3, 0, '0', 'i'},             {5, 3, 2, 'f'},
        {0, 4, 3},                {1, 4, 0},      {2, 4, 1, '2'}, {3, 4, 2},      {4, 4, 3, 'q'},
        {5, 4, 0, '0', '0', 20},  {0, 5, 1},      {1, 5, 2},      {2, 5, 3},      {3, 5, 0},
        {4, 5, 1},                {5, 5, 2},
    };
    for (const Placement& p : board)
        s.place(p);
    QuorFieldElementStd* breaking = s.place({0, 2, 1});
    breaking->anim = 'c';
    breaking->visible = 0;
    breaking->crack = 1;
    breaking->animTime = 250;
    s.placeTrash(1, 2);
    s.placeBox(2, 2, 'w');
    s.placeBox(4, 2, 'm');
    s.cell(2, 3)->alpha = 128;  // being revealed
    s.cell(4, 3)->alpha = 100;  // the ice is never more opaque than its cell
    // Mid-scroll: every cell and element twelve pixels up.
    QuorLevel& level = *s.game->level;
    for (uint16_t r = 0; r < level.rows; ++r)
        for (uint16_t c = 0; c < level.width; ++c) {
            QuorFieldCell* cell = level.cellAt(c, r);
            cell->y = int16_t(cell->y - 12);
            if (cell->element)
                cell->element->y = int16_t(cell->element->y - 12);
        }
    s.game->scoreText = "";
    s.game->levelName = "";
    for (int i = 0; i < 800; ++i)
        s.game->timeBar.step();
    s.game->hoverMark.visible = 1;
    s.game->hoverMark.x = s.cell(3, 3)->x;
    s.game->hoverMark.y = s.cell(3, 3)->y;
}

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Writes the picture and a diff picture (red where pixels differ) as TGAs.
void writeDiff(const std::string& dir, const uint32_t* got, const uint32_t* want)
{
    std::vector<uint32_t> diff(size_t(kW) * kH);
    for (size_t i = 0; i < diff.size(); ++i)
        diff[i] = got[i] == want[i] ? (0xFF000000 | ((got[i] >> 2) & 0x3F3F3F)) : 0xFFFF0000;
    cTGAImage tga;
    tga.save((dir + "/actual.tga").c_str(), reinterpret_cast<const uint8_t*>(got), 32, kW, -kH);
    tga.save((dir + "/expected.tga").c_str(), reinterpret_cast<const uint8_t*>(want), 32, kW, -kH);
    tga.save((dir + "/diff.tga").c_str(), reinterpret_cast<const uint8_t*>(diff.data()), 32, kW, -kH);
}

class BoardDrawTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    TempDir dir;
};

TEST_F(BoardDrawTest, SmallBoardMatchesTheGoldenPicture)
{
    Scene scene(4, kMap);
    ASSERT_NE(softDevicePixels(grDevice()), nullptr);
    buildGoldenBoard(scene);
    const uint32_t* got = scene.frame();

    if (std::getenv("QUOR_UPDATE_GOLDEN")) {
        uint8_t* packed = nullptr;
        int32_t size = filePack(reinterpret_cast<const uint8_t*>(got), kW * kH * 4, &packed);
        ASSERT_GT(size, 0);
        ASSERT_EQ(fileSave(kGolden, packed, size), size);
        delete[] packed;
        grScreenshot(QUOR_SOURCE_DIR "/tests/game/golden/board_small.png");
        GTEST_SKIP() << "golden picture written to " << kGolden;
    }

    uint8_t* raw = nullptr;
    int32_t size = fileReadAll(kGolden, &raw);
    ASSERT_EQ(size, kW * kH * 4) << "no golden picture at " << kGolden
                                 << " (run with QUOR_UPDATE_GOLDEN=1 to make it)";
    std::unique_ptr<uint8_t[]> owned(raw);
    const uint32_t* want = reinterpret_cast<const uint32_t*>(raw);

    int differing = 0, minX = kW, minY = kH, maxX = -1, maxY = -1;
    std::string first;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t a = got[y * kW + x], b = want[y * kW + x];
            if (a == b)
                continue;
            if (differing < 10)
                first += "  (" + std::to_string(x) + ", " + std::to_string(y) + "): got " + hex(a) +
                         ", want " + hex(b) + "\n";
            ++differing;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    if (differing) {
        char kept[] = "/tmp/quor-board-diff-XXXXXX";
        std::string out = mkdtemp(kept) ? kept : ".";
        writeDiff(out, got, want);
        ADD_FAILURE() << differing << " pixels differ within (" << minX << ", " << minY << ") - ("
                      << maxX << ", " << maxY << ")\n"
                      << first << "actual, expected and diff pictures: " << out;
    }
}

// --- pixel checks of single rules ---

class BoardPixelTest : public BoardDrawTest {
protected:
    // A one-row board without the panel pictures in the way.
    void SetUp() override
    {
        BoardDrawTest::SetUp();
        scene = std::make_unique<Scene>(2, std::string("1111\r\n1111\r\n1111"));
        scene->game->scoreText = "";
        scene->game->levelName = "";
    }
    void TearDown() override { scene.reset(); }
    uint32_t pixel(int x, int y) { return pixels[y * kW + x] & 0x00FFFFFF; }
    void draw() { pixels = scene->frame(); }

    std::unique_ptr<Scene> scene;
    const uint32_t* pixels = nullptr;
};

TEST_F(BoardPixelTest, ElementSlidingInShowsOnlyItsPartBelowTheTopEdge)
{
    QuorFieldCell* cell = scene->cell(1, 1);
    int top = scene->game->level->originY;
    scene->place({1, 1, 0, '0', '0', -14});
    draw();
    uint32_t inside = pixel(cell->x + 20, top + 5);
    uint32_t above = pixel(cell->x + 20, top - 5);
    EXPECT_EQ(above, 0u) << "nothing of the element above the edge";
    EXPECT_NE(inside, pixel(scene->cell(2, 1)->x + 20, top + 5)) << "element shows below the edge";

    // The power runs: no clipping, and an element above the edge in play is not drawn...
    scene->game->bootsRunning = 1;
    draw();
    EXPECT_EQ(pixel(cell->x + 20, top + 5), pixel(scene->cell(2, 1)->x + 20, top + 5));
    // ...while a flying one is drawn whole, above the edge too.
    cell->element->state = 'f';
    draw();
    EXPECT_NE(pixel(cell->x + 20, top - 5), 0u);
    EXPECT_EQ(pixel(cell->x + 20, top + 5), inside);
}

TEST_F(BoardPixelTest, CellsAndElementsRevealTogether)
{
    scene->place({1, 1, 0});
    QuorFieldCell* cell = scene->cell(1, 1);
    cell->alpha = 0;
    draw();
    EXPECT_EQ(pixel(cell->x + 16, cell->y + 16), 0u);
    EXPECT_EQ(pixel(cell->x + 1, cell->y + 1), 0u);
    cell->alpha = 255;
    draw();
    uint32_t full = pixel(cell->x + 16, cell->y + 20);
    cell->alpha = 128;
    draw();
    uint32_t half = pixel(cell->x + 16, cell->y + 20);
    EXPECT_NE(half, 0u);
    EXPECT_LT(half & 0xFF0000, full & 0xFF0000);
}

TEST_F(BoardPixelTest, LockIsDrawnOverTheBonusIcon)
{
    QuorFieldCell* cell = scene->cell(1, 1);
    QuorFieldElementStd* e = scene->place({1, 1, 0, '2'});
    int ix = cell->x + 18 + 1, iy = cell->y + 18 + 1;  // the icon's border, under the lock frame
    draw();
    uint32_t icon = pixel(ix + 10, iy + 10);
    cell->lock = 'z';
    draw();
    EXPECT_EQ(e->lockSprite.sprite, spr_lock.sprite);
    EXPECT_NE(pixel(cell->x + 30, cell->y + 30), icon);
    EXPECT_EQ(pixel(cell->x + 30, cell->y + 30), 0xC0C0C0u);
    cell->lock = 'Z';
    draw();
    EXPECT_EQ(e->lockSprite.sprite, spr_lock2.sprite);
}

TEST_F(BoardPixelTest, DarknessHidesAllButAGlowAroundTheMouse)
{
    scene->place({1, 1, 0});
    QuorFieldCell* cell = scene->cell(1, 1);
    draw();
    uint32_t lit = pixel(cell->x + 16, cell->y + 20);
    scene->game->darkness = 1;
    draw();
    uint32_t dark = pixel(cell->x + 16, cell->y + 20);
    uint32_t darkAway = pixel(cell->x + 56, cell->y + 20);
    // About a tenth of the light shows through the veil.
    EXPECT_LT((dark >> 16) & 0xFF, ((lit >> 16) & 0xFF) / 8 + 2);
    EXPECT_GT((lit >> 16) & 0xFF, 40u);
    // The glow sits centred on the mouse.
    QuorCursor mouse;
    mouse.x = int16_t(cell->x + 16);
    mouse.y = int16_t(cell->y + 20);
    scene->game->cursor = &mouse;
    draw();
    EXPECT_GT(pixel(mouse.x, mouse.y) & 0xFF, 150u);
    EXPECT_EQ(pixel(mouse.x + 40, mouse.y), darkAway);
    scene->game->cursor = nullptr;
}

}  // namespace

namespace {

TEST_F(BoardPixelTest, PuzzleGoalsShowTheirKindPictures)
{
    scene->game->gameType = PUZZLE;
    scene->game->goals.add({1, 5});
    scene->game->goals.add({2, 9});
    draw();
    // Kind pictures 28 pixels wide in a row centred over the board from y = 50,
    // each count beside its stone rather than over it.
    int item = 0;
    int x0 = scene->game->goalX(0, &item), x1 = scene->game->goalX(1);
    int board = scene->game->boardCentreX();
    EXPECT_EQ(x0 + item, board) << "two goals centred over the board";
    EXPECT_GE(x1 - x0, 28 + 24) << "room for the count beside the stone";
    EXPECT_GT((pixel(x0 + 14, 70) >> 8) & 0xFF, 0x80u) << "green kind 1";
    EXPECT_GT((pixel(x1 + 14, 70) >> 16) & 0xFF, 0x80u) << "yellow kind 2";
    EXPECT_EQ(pixel(x0 - 4, 70), 0u);
    // ARCADE has no goals to show.
    scene->game->gameType = ARCADE;
    draw();
    EXPECT_EQ(pixel(x0 + 14, 70), 0u);
}

TEST_F(BoardPixelTest, SnowStormsShowInWinterOnly)
{
    QuorSnowStorm* storm = scene->game->storms.acquire();
    storm->x = 500.7f;
    storm->y = 400.2f;
    storm->alpha = 255;
    storm->rotation = 0.0f;
    scene->game->season = SEASON_WINTER;
    draw();
    EXPECT_NE(pixel(500, 430), 0u) << "the picture's left border, at the truncated x";
    EXPECT_NE(pixel(501, 430), 0u);
    EXPECT_EQ(pixel(499, 430), 0u);
    scene->game->season = SEASON_AUTUMN;
    draw();
    EXPECT_EQ(pixel(501, 430), 0u);
}

}  // namespace

namespace {

// A charged armour button has its own picture; on a board without a move
// the button of the power the board names glows after the hint's wait.
TEST_F(BoardPixelTest, ChargedButtonLooksChargedAndIsHintedOnADeadBoard)
{
    QuorGame& g = *scene->game;
    g.hold = 0;
    QuorHeroItem item;
    item.piece = ARMOUR_SWORD;
    item.x = 300;
    item.y = 400;
    item.charge = item.chargeShown = item.chargeMax = 100;
    item.barOffset = 56;
    g.heroItems.add(item);
    const int bodyX = 305, bodyY = 440;  // inside the button, clear of its icon
    draw();
    const uint32_t waiting = pixel(bodyX, bodyY);
    g.heroItems[0].charge = g.heroItems[0].chargeShown = 0;
    draw();
    const uint32_t charged = pixel(bodyX, bodyY);
    EXPECT_NE(charged, waiting) << "charged and not charged look the same";
    EXPECT_GT((charged >> 16) & 0xFF, (charged & 0xFF)) << "the charged picture (gold) is drawn";
    EXPECT_EQ(pixel(298, 428), pixel(250, 428)) << "no glow before the hint's wait";
    g.noMovesShown = QuorGame::kNoMovesSteps;
    g.noMovesPiece = ARMOUR_SWORD;
    g.idleSteps = QuorGame::kHintSteps;
    draw();
    EXPECT_NE(pixel(298, 428), pixel(250, 428)) << "the glow left of the button";
    EXPECT_NE(pixel(357, 428), pixel(400, 428)) << "and right of it";
}

TEST_F(BoardPixelTest, PanelFadesInWithTheGame)
{
    scene->game->fade = 0;
    draw();
    EXPECT_EQ(pixel(700, 200), 0u) << "panel hidden at fade 0";
    EXPECT_EQ(pixel(741, 101), 0u) << "time bar hidden too";
    scene->game->fade = 255;
    draw();
    EXPECT_NE(pixel(700, 200), 0u);
    EXPECT_NE(pixel(741, 101), 0u);
    EXPECT_EQ(scene->game->timeBar.alpha, 255);
}

}  // namespace

namespace {

// A puzzle level's goal card, with the game font: "Collect:" and then every
// goal's stone, each with room for its count, on the plate; one, two and three
// goals (the card's text alone cannot tell a stone left off or a short plate).
TEST_F(BoardPixelTest, PuzzleGoalCardHoldsEveryGoalsStoneOnItsPlate)
{
    namespace fs = std::filesystem;
    const fs::path built = fs::path(QUOR_BINARY_DIR) / "data";
    if (!fs::exists(built / "fonts" / "game.tga"))
        GTEST_SKIP() << "content not generated";
    fs::create_directory_symlink(built / "fonts", "data/fonts");
    fs::copy_file(built / "scripts" / "fonts.ini", "data/scripts/fonts.ini");
    registryLoadFonts();
    ASSERT_NE(fontOf(font_game), nullptr);
    // The shaded pictures of kinds 1, 2 and 3: green, yellow and cyan.
    auto isKind = [](int kind, uint32_t c) {
        const int r = (c >> 16) & 0xFF, gr = (c >> 8) & 0xFF, b = c & 0xFF;
        return kind == 1 ? gr > r + 0x30 && gr > b + 0x30
               : kind == 2 ? r > b + 0x30 && gr > b + 0x30
                           : gr > r + 0x30 && b > r + 0x30;
    };
    QuorGame& g = *scene->game;
    g.gameType = PUZZLE;
    const int cy = g.level->originY + g_settings.field.cell_ys * g_settings.field.num_screen_rows / 2;
    const int plateRow = cy - 28 / 2 - 6;  // on the plate, above the stones
    for (int n = 1; n <= 3; ++n) {
        g.goals.clear();
        for (int i = 0; i < n; ++i)
            g.goals.add({uint8_t(i + 1), uint16_t(5 + i)});
        g.started = 1;
        draw();
        const std::vector<uint32_t> without(pixels, pixels + kW * kH);
        g.started = 0;
        ASSERT_TRUE(g.goalCardShown());
        draw();
        int p0 = kW, p1 = -1;
        for (int x = 0; x < kW; ++x)
            if (pixel(x, plateRow) != (without[size_t(plateRow) * kW + x] & 0xFFFFFF))
                p0 = std::min(p0, x), p1 = std::max(p1, x);
        ASSERT_LT(p0, p1) << n << " goals: the plate is drawn";
        for (int i = 0; i < n; ++i) {
            int s0 = kW, s1 = -1;
            for (int x = 0; x < kW; ++x)
                if (isKind(i + 1, pixel(x, cy)))
                    s0 = std::min(s0, x), s1 = std::max(s1, x);
            ASSERT_LE(s0, s1) << n << " goals: the stone of goal " << i + 1 << " is on the card";
            EXPECT_GT(s0, p0) << n << " goals: goal " << i + 1 << " on the plate from " << p0 << " to " << p1;
            EXPECT_LT(s1 + 16, p1) << n << " goals: goal " << i + 1 << " and its count on the plate from " << p0
                                   << " to " << p1;
        }
    }
}

}  // namespace
