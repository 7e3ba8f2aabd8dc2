// The level grid: map measurement and rejection, packed maps, the spawn
// row, centring, hit tests and scrolling; the map reader's mutation test.
#include <cstring>
#include <random>

#include "board_fixture.h"
#include "foundation/file.h"

namespace {

class LevelTest : public BoardTest {
protected:
    QuorLevel* load(const std::string& mapData)
    {
        writeFile("data/m.txt", mapData);
        writeFile("data/scripts/game/arcade.ini", "[1]\nmap=data/m.txt\n");
        iniCloseAll();
        level_.reset(new QuorLevel("data/scripts/game/arcade.ini", 1));
        return level_.get();
    }
    std::unique_ptr<QuorLevel> level_;
};

TEST_F(LevelTest, MeasuresMapAndMakesSpawnRow)
{
    QuorLevel* lv = load(mapText({"1011", "1011", "2bzT"}));
    ASSERT_TRUE(lv->hasCells());
    EXPECT_EQ(lv->width, 4);
    EXPECT_EQ(lv->rows, 3);
    // Row 0 becomes spawn cells above open cells, holes above holes.
    EXPECT_EQ(lv->cellAt(0, 0)->type, 's');
    EXPECT_EQ(lv->cellAt(1, 0)->type, '0');
    EXPECT_EQ(lv->cellAt(2, 0)->type, 's');
    EXPECT_EQ(lv->cellAt(3, 0)->type, 's');
    // Map characters set type, lock and content.
    EXPECT_EQ(lv->cellAt(1, 2)->type, 'b');
    EXPECT_EQ(lv->cellAt(2, 2)->type, '2');
    EXPECT_EQ(lv->cellAt(2, 2)->lock, 'z');
    EXPECT_EQ(lv->cellAt(3, 2)->content, 't');
    EXPECT_EQ(lv->cellAt(3, 2)->column, 3);
    EXPECT_EQ(lv->cellAt(3, 2)->row, 2);
    EXPECT_EQ(lv->cellAt(4, 0), nullptr);
    EXPECT_EQ(lv->cellAt(0, 3), nullptr);
}

// A broken map is one line naming it and what is wrong, however often its
// level is built (each "Try again" builds it anew).
TEST_F(LevelTest, RejectsUnequalLinesAndTrailingLineBreak)
{
    const char* bad[] = {"1111\r\n1111\r\n1111\r\n", "1111\r\n111\r\n1111", "1111\n1111", "\r\n1111", ""};
    for (const char* text : bad) {
        logClose();
        for (int build = 0; build < 3; ++build) {
            QuorLevel* lv = load(text);
            EXPECT_FALSE(lv->hasCells()) << text;
            EXPECT_EQ(lv->cellAt(0, 0), nullptr);
        }
        logClose();
        std::ifstream log("gerr.log");
        std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        const std::string why = *text ? "map of lines of unequal length or of a size that is not played" : "empty";
        EXPECT_EQ(all.substr(all.find('\n', all.find('\n') + 1) + 1), "content: data/m.txt: " + why + "\n")
            << text;
    }
}

TEST_F(LevelTest, LevelWithoutAMapIsALineForItsScript)
{
    writeFile("data/scripts/game/arcade.ini", "[1]\nmapx=data/m.txt\n");
    iniCloseAll();
    logClose();
    for (int build = 0; build < 2; ++build)
        EXPECT_FALSE(QuorLevel("data/scripts/game/arcade.ini", 1).hasCells());
    logClose();
    std::ifstream log("gerr.log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.substr(all.find("content")), "content: data/scripts/game/arcade.ini: level 1 names no map\n");
}

TEST_F(LevelTest, SingleLineMapAndUnknownCharacters)
{
    QuorLevel* lv = load("1?1");
    ASSERT_TRUE(lv->hasCells());
    EXPECT_EQ(lv->width, 3);
    EXPECT_EQ(lv->rows, 1);
    QuorLevel* lv2 = load(mapText({"111", "1?1"}));
    EXPECT_EQ(lv2->cellAt(1, 1)->type, '0');
    EXPECT_EQ(lv2->cellAt(1, 1)->lock, '0');
}

TEST_F(LevelTest, ReadsPackedMap)
{
    std::string plain = mapText({"111", "1X1", "111"});
    uint8_t* packed = nullptr;
    int32_t n = filePack(reinterpret_cast<const uint8_t*>(plain.data()), int32_t(plain.size()), &packed);
    ASSERT_GT(n, 0);
    writeFile("data/m.txtz", std::string(reinterpret_cast<char*>(packed), size_t(n)));
    delete[] packed;
    writeFile("data/scripts/game/arcade.ini", "[1]\nmap=data/m.txtz\n");
    iniCloseAll();
    QuorLevel lv("data/scripts/game/arcade.ini", 1);
    ASSERT_TRUE(lv.hasCells());
    EXPECT_EQ(lv.width, 3);
    EXPECT_EQ(lv.cellAt(1, 1)->type, 'b');
    EXPECT_EQ(lv.cellAt(1, 1)->lock, 'Z');
}

TEST_F(LevelTest, CentresOccupiedColumnsOnly)
{
    // 40-pixel cells, x = 0: the occupied middle columns sit around 400.
    QuorLevel* full = load(mapText({"111", "111"}));
    EXPECT_EQ(full->originX, 400 - 60);
    QuorLevel* padded = load(mapText({"s111s", "01110"}));
    // Outer hole columns are laid out as if absent.
    EXPECT_EQ(padded->cellAt(1, 1)->x, 400 - 60);
    EXPECT_EQ(padded->cellAt(0, 1)->x, 400 - 100);
    EXPECT_EQ(padded->originY, 100);
    EXPECT_EQ(padded->cellAt(0, 1)->y, 100);
    EXPECT_EQ(padded->cellAt(0, 0)->y, 60);
    g_settings.field.x = -20;
    QuorLevel* shifted = load(mapText({"11", "11"}));
    EXPECT_EQ(shifted->originX, 400 - 20 - 40);
}

TEST_F(LevelTest, HitTestIsStrictOnAllSides)
{
    QuorLevel* lv = load(mapText({"11", "11"}));
    uint16_t c, r;
    int16_t x0 = lv->cellAt(1, 1)->x, y0 = lv->cellAt(1, 1)->y;
    lv->hitTest(int16_t(x0 + 1), int16_t(y0 + 1), &c, &r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    lv->hitTest(x0, int16_t(y0 + 5), &c, &r);
    EXPECT_EQ(c, 0xFFFF);
    lv->hitTest(int16_t(x0 + 5), int16_t(y0 + 40), &c, &r);
    EXPECT_EQ(r, 0xFFFF);
}

TEST_F(LevelTest, ScrollFinishesWhenLastRowIsInView)
{
    // num_screen_rows 4: five rows leave nothing to scroll.
    QuorLevel* lv = load(mapText({"11", "bb", "bb", "bb", "bb"}));
    lv->checkScroll();
    EXPECT_EQ(lv->scrollFinished, 1);
    EXPECT_EQ(lv->scrollState, 0);
}

TEST_F(LevelTest, ScrollStartsAndEnds)
{
    // Rows 1-2 cleared, row 3 not: two cleared rows meet num_scroll_rows.
    QuorLevel* lv = load(mapText({"11", "bb", "bb", "11", "11", "11", "11", "11"}));
    lv->checkScroll();
    EXPECT_EQ(lv->scrollState, 1);
    EXPECT_EQ(lv->scrollTarget, 2);
    QuorFieldElementStd* e = put(lv, 0, 4, 1);
    int guard = 0;
    while (lv->scrollState == 1 && guard++ < 100)
        lv->stepScroll();
    EXPECT_EQ(lv->scrollState, 0);
    EXPECT_EQ(lv->top, 2);
    EXPECT_EQ(lv->cellAt(0, 3)->y, lv->originY);
    EXPECT_EQ(lv->cellAt(0, 2)->type, 's');
    EXPECT_EQ(lv->cellAt(0, 0)->type, '0');
    // Elements ride along with their cells.
    EXPECT_EQ(e->y, lv->cellAt(0, 4)->y);
    EXPECT_EQ(lv->visibleBottom(), 7);
}

// A scroll holds the falling step and the end of the level until it ends,
// so a damaged scroll_speed of 0 must still bring the rows up.
TEST_F(LevelTest, ScrollEndsEvenAtASpeedOfZero)
{
    g_settings.field.scroll_speed = 0;
    QuorLevel* lv = load(mapText({"11", "bb", "bb", "11", "11", "11", "11", "11"}));
    lv->checkScroll();
    ASSERT_EQ(lv->scrollState, 1);
    int guard = 0;
    while (lv->scrollState == 1 && guard++ < 200)
        lv->stepScroll();
    EXPECT_EQ(lv->scrollState, 0);
    EXPECT_EQ(lv->top, 2);
    EXPECT_EQ(lv->cellAt(0, 3)->y, lv->originY);
}

TEST_F(LevelTest, ScrollWaitsForEnoughClearedRows)
{
    QuorLevel* lv = load(mapText({"11", "bb", "11", "11", "11", "11", "11", "11"}));
    lv->checkScroll();
    EXPECT_EQ(lv->scrollState, 0);
    // Every row in view cleared: the scroll goes ahead whatever the count.
    g_settings.field.num_scroll_rows = 9;
    QuorLevel* all = load(mapText({"11", "bb", "bb", "bb", "bb", "11", "11"}));
    all->checkScroll();
    EXPECT_EQ(all->scrollState, 1);
    EXPECT_EQ(all->scrollTarget, 2);  // limited by the rows remaining
}

// Mutations of a valid map never crash, never make more cells than
// width x rows, and either reject the map or keep every line's length.
TEST_F(LevelTest, MapReaderSurvivesMutations)
{
    std::string base = mapText({"1111s", "2zZYT", "*tWuw", "MUmXx", "0b0b0"});
    std::mt19937 gen(1234);
    const char alphabet[] = "\r\n012sbyzxYZXT*tWuwMUm?";
    for (int round = 0; round < 300; ++round) {
        std::string m = base;
        int edits = 1 + int(gen() % 4);
        for (int k = 0; k < edits; ++k) {
            size_t pos = m.empty() ? 0 : gen() % m.size();
            switch (gen() % 3) {
            case 0: if (!m.empty()) m[pos] = alphabet[gen() % (sizeof(alphabet) - 1)]; break;
            case 1: m.insert(m.begin() + long(pos), alphabet[gen() % (sizeof(alphabet) - 1)]); break;
            default: if (!m.empty()) m.erase(pos, 1); break;
            }
        }
        QuorLevel* lv = load(m);
        if (!lv->hasCells())
            continue;
        ASSERT_GT(lv->width, 0);
        ASSERT_GT(lv->rows, 0);
        for (int i = 0; i < lv->width * lv->rows; ++i) {
            char t = lv->cells[i].type;
            ASSERT_TRUE(t == '0' || t == 's' || t == '1' || t == '2' || t == 'b') << round;
        }
    }
}

}  // namespace
