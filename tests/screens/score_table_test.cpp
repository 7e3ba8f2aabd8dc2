// The score table: the default list of plist.ini with the players of
// profiles.ini ranked in (equal scores below, MAIN skipped), ten rows at
// most, the players' rows standing out, the game type switch and the way
// back to the menu that opened it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/root.h"
#include "screens/score_screen.h"
#include "screens/screens_local.h"
#include "screens_fixture.h"
#include "shipped_scripts.h"

using namespace screentest;

namespace {

// The switch spans (450..690, 146..166); ok lies at (480..670, 490..520).
const char* kScoreMenu =
    "[logo]\ntype=text\nx=420\ny=104\nxs=300\nys=30\nstage=0\nname=scores\n"
    "[gametype]\ntype=switch\nx=450\ny=146\nstage=1\n0=gt_arcade\n1=gt_puzzle\n"
    "[gt_arcade]\nnormal=gfx/item.tga\nactive=gfx/item.tga\npress=gfx/item.tga\n"
    "[gt_puzzle]\nnormal=gfx/item.tga\nactive=gfx/item.tga\npress=gfx/item.tga\n"
    "[ok]\ntype=sprite\nx=480\ny=490\nxs=190\nys=30\nstage=1\n"
    "[number]\ntype=text\nx=440\ny=170\nxs=40\nys=30\nfont=gfx/font.tga\nxalign=1\n"
    "[name]\ntype=text\nx=490\ny=170\nxs=170\nys=30\nfont=gfx/font.tga\nxalign=-1\n"
    "[score]\ntype=text\nx=660\ny=170\nxs=60\nys=30\nfont=gfx/font.tga\nxalign=1\n";

// The scores fall by 1800 a row, from 20000 to 3800. Garrick's 12800 and Bea's 3800 are matched by
// players in kProfiles, so changing either removes a tie the tests depend on.
const char* kDefaultList =
    "[player1]\nname=Aren\nscore=20000\n[player2]\nname=Mira\nscore=18200\n"
    "[player3]\nname=Tobin\nscore=16400\n[player4]\nname=Lysa\nscore=14600\n"
    "[player5]\nname=Garrick\nscore=12800\n[player6]\nname=Wren\nscore=11000\n"
    "[player7]\nname=Odo\nscore=9200\n[player8]\nname=Fern\nscore=7400\n"
    "[player9]\nname=Pim\nscore=5600\n[player10]\nname=Bea\nscore=3800\n";

// MAIN carries a score that must never be listed; Cid and Ann tie with
// Garrick; Eve ties with the last default; Dee has none.
const char* kProfiles =
    "[MAIN]\nMAIN_PLAYER=Ann\nmain_name=MAIN\nARCADE_SCORE=99999\n"
    "[Ann]\nmain_name=Ann\nARCADE_SCORE=12800\nPUZZLE_SCORE=5000\n"
    "[Bob]\nmain_name=Bob\nARCADE_SCORE=25000\n"
    "[Cid]\nmain_name=Cid\nARCADE_SCORE=12800\n"
    "[Dee]\nmain_name=Dee\nARCADE_SCORE=0\n"
    "[Eve]\nmain_name=Eve\nARCADE_SCORE=3800\n";

// One table row, read back from its three windows. select and y come from the number window;
// select is 2 in a player's row and 0 in any other.
struct Row {
    std::string number, name, score;
    int select, y;
};

// Each test starts with Ann as the current player and without plist.ini, so a test that wants the
// default list writes it before showing the table.
class ScoreTableTest : public ScreensTest {
protected:
    // Writes a file the program reads, past the INI cache.
    static void writeScript(const char* name, const char* text)
    {
        putFile(name, text);
        // Without this a file already read would be served from the cache with its old text.
        iniCloseAll();
    }
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The switch section gives no size, so this picture sets it: 450 + 240 = 690 and 146 + 20
        // = 166, the area the clicks aim at.
        writeSolidTga("gfx/item.tga", 240, 20, 0xFF808080);
        writeTestFont("gfx/font");
        putFile("data/scripts/menu/score.ini", kScoreMenu);
        writeScript("profiles.ini", kProfiles);
        // The session of the player of MAIN, as the program starts it.
        delete root;
        // This has to follow the writing of profiles.ini, which names Ann as the player to start
        // with.
        root = new UIRoot;
    }

    // A table shown in a root menu as the main menu (or the in-game menu) shows it.
    UIScore* showTable(uint8_t fromGame, int32_t gameType)
    {
        show(new UIRootMenu(new UIScore(fromGame, gameType, 0)));
        frames(1);
        return table();
    }
    UIWnd* inMenu() const
    {
        UIWnd* rm = top();
        int n = rm ? rm->childCount() : 0;
        // The root menu keeps its escape child first, so the last child is the screen shown. An
        // empty or missing root menu gives null.
        return n ? rm->children[n - 1] : nullptr;
    }
    // Null when another screen is shown, so callers check it before use.
    UIScore* table() const { return dynamic_cast<UIScore*>(inMenu()); }

    // The rows as the table shows them, top to bottom.
    static std::vector<Row> rows(const UIScore& t)
    {
        // The windows of all rows share three names. They are gathered by name in child order, so
        // entry k of each list belongs to row k.
        std::vector<const UIWnd*> numbers, names, scores;
        for (int i = 0; t.children[i]; ++i) {
            const UIWnd* w = t.children[i];
            if (!std::strcmp(w->name, "number"))
                numbers.push_back(w);
            else if (!std::strcmp(w->name, "name"))
                names.push_back(w);
            else if (!std::strcmp(w->name, "score"))
                scores.push_back(w);
        }
        std::vector<Row> out;
        // The shortest list sets the number of rows, so an incomplete row is left out and shows up
        // as a wrong count in the test.
        for (size_t k = 0; k < numbers.size() && k < names.size() && k < scores.size(); ++k) {
            // The parts of a row must agree: the name stands at the height of the number, and the
            // score has the number's style.
            EXPECT_EQ(names[k]->y, numbers[k]->y);
            EXPECT_EQ(scores[k]->select, numbers[k]->select);
            out.push_back({captionOf(numbers[k]), captionOf(names[k]), captionOf(scores[k]), numbers[k]->select,
                           numbers[k]->y});
        }
        return out;
    }
    static std::vector<std::string> names(const std::vector<Row>& rs)
    {
        std::vector<std::string> out;
        for (const Row& r : rs)
            out.push_back(r.name);
        return out;
    }
};

}  // namespace

TEST_F(ScoreTableTest, PlayersRankIntoTheDefaultListBelowEqualScores)
{
    writeScript("data/scripts/menu/plist.ini", kDefaultList);
    UIScore* t = showTable(0, ARCADE);
    ASSERT_NE(t, nullptr);
    std::vector<Row> rs = rows(*t);
    ASSERT_EQ(rs.size(), 10u) << "ten rows, however many entries";
    EXPECT_EQ(names(rs), (std::vector<std::string>{"Bob", "Aren", "Mira", "Tobin", "Lysa", "Garrick", "Cid", "Ann",
                                                   "Wren", "Odo"}))
        << "Cid and Ann below Garrick, Cid first: the file is visited from its last section";
    // Ten defaults with Cid, Bob and Ann make 13. Eve is visited first, when the list holds just
    // the ten defaults; her 3800 would go below Bea, past the tenth place, so she is not added.
    EXPECT_EQ(t->entries.count(), 13) << "Fern, Pim and Bea stay in the list without rows";
    EXPECT_STREQ(t->entries[12].name.c_str(), "Bea") << "Eve ties with Bea and is not listed";
    for (size_t k = 0; k < rs.size(); ++k) {
        EXPECT_EQ(rs[k].number, std::to_string(k + 1) + ".");
        // The script's number window starts at y 170 and is 30 high, so the tenth row is at 170 +
        // 270 = 440, above the ok button at 490.
        EXPECT_EQ(rs[k].y, 170 + 30 * int(k)) << "each row one number height lower";
        bool player = rs[k].name == "Bob" || rs[k].name == "Cid" || rs[k].name == "Ann";
        EXPECT_EQ(rs[k].select, player ? 2 : 0) << rs[k].name;
    }
    EXPECT_EQ(rs[0].score, "25000");
    EXPECT_EQ(rs[5].score, "12800");
    EXPECT_EQ(rs[7].score, "12800");
}

TEST_F(ScoreTableTest, WithoutADefaultListPlayersWithAScoreComeFirstThenEmptyRows)
{
    // No plist.ini exists in this test. Eve is listed now, because no ten defaults stand above her
    // 3800.
    UIScore* t = showTable(0, ARCADE);
    ASSERT_NE(t, nullptr);
    std::vector<Row> rs = rows(*t);
    ASSERT_EQ(rs.size(), 10u);
    EXPECT_EQ(names(rs), (std::vector<std::string>{"Bob", "Cid", "Ann", "Eve", "", "", "", "", "", ""}))
        << "Dee (score 0) and MAIN are not listed";
    // The rows left over are still built, with an empty name, a score of 0 and the plain style.
    for (size_t k = 4; k < rs.size(); ++k) {
        EXPECT_EQ(rs[k].score, "0");
        EXPECT_EQ(rs[k].select, 0);
    }
    EXPECT_EQ(rs[3].score, "3800");
    EXPECT_EQ(rs[3].select, 2);
}

TEST_F(ScoreTableTest, AMainSectionInAnyCaseIsNoPlayer)
{
    // The 500 of this section is above Ann's 100, so if it were taken for a player it would fill
    // the first row.
    writeScript("profiles.ini", "[main]\nMAIN_PLAYER=Ann\nmain_name=MAIN\nARCADE_SCORE=500\n"
                            "[Ann]\nmain_name=Ann\nARCADE_SCORE=100\n");
    delete root;
    // The root made in SetUp started from the earlier profiles.ini, so a new one is needed.
    root = new UIRoot;
    UIScore* t = showTable(0, ARCADE);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(names(rows(*t)), (std::vector<std::string>{"Ann", "", "", "", "", "", "", "", "", ""}));
}

TEST_F(ScoreTableTest, BuildingTheTableLeavesThePlayerAndTheRecordAlone)
{
    writeScript("data/scripts/menu/plist.ini", kDefaultList);
    ASSERT_STREQ(profileCurrentName(), "Ann");
    // This value exists in memory alone. Were the other players loaded into g_profile while the
    // table is built, it would be lost.
    g_profile.mode().money = 77;
    showTable(0, ARCADE);
    EXPECT_STREQ(profileCurrentName(), "Ann");
    EXPECT_EQ(g_profile.mode().score, 12800);
    EXPECT_EQ(g_profile.mode().money, 77);
    // Saving writes to the section that is selected. If the table had left another player
    // selected, the money would go there, which the reads below would reveal.
    saveProfile(false);
    EXPECT_EQ(profileGetInt("ARCADE", "MONEY", 0, 268435455, 0), 77) << "saving still writes Ann's section";
    profileSelect("Bob");
    // -1 is outside the allowed range, so getting it back means that Bob's section has no such
    // key.
    EXPECT_EQ(profileGetInt("ARCADE", "MONEY", 0, 268435455, -1), -1) << "and nothing of Ann went to Bob";
}

// Selecting each player writes its main_name (missing here in two sections,
// as in a file begun by hand): the whole pass is one write of profiles.ini,
// with the bytes the same writes made key by key leave.
TEST_F(ScoreTableTest, ThePassOverThePlayersIsOneWriteWithTheKeyByKeyBytes)
{
    const char* profiles = "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nmain_name=Ann\r\nARCADE_SCORE=100\r\n"
                           "[Bob]\r\nARCADE_SCORE=300\r\n[Cid]\r\nARCADE_SCORE=200\r\n";
    std::string bytes[2];
    int32_t writes[2];
    for (int each = 0; each < 2; ++each) {
        writeScript("profiles.ini", profiles);
        delete root;
        root = new UIRoot;
        iniSetWriteEachKey(each != 0);
        const int32_t before = iniDiskWrites();
        ASSERT_NE(showTable(0, ARCADE), nullptr);
        writes[each] = iniDiskWrites() - before;
        iniSetWriteEachKey(false);
        bytes[each] = readFile("profiles.ini");
    }
    EXPECT_EQ(writes[1], 3) << "key by key: a write per player selected";
    EXPECT_EQ(writes[0], 1) << "the score table's pass over the players is one write of profiles.ini";
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_NE(bytes[0].find("[Bob]\r\nmain_name=Bob\r\n"), std::string::npos) << bytes[0];
}

TEST_F(ScoreTableTest, PlayersRowsAreDrawnInTheHighlightedStyle)
{
    // Names the test font can draw: a default "bad" and a player "ace".
    writeScript("data/scripts/menu/plist.ini", "[player1]\nname=bad\nscore=50\n");
    // 40 ranks below the default's 50, so row 0 is the default and row 1 the player.
    writeScript("profiles.ini", "[MAIN]\nMAIN_PLAYER=ace\nmain_name=MAIN\n[ace]\nmain_name=ace\nARCADE_SCORE=40\n");
    delete root;
    root = new UIRoot;
    // The table is put straight on the root, without a root menu around it, since it is only drawn
    // here.
    show(new UIScore(0, ARCADE, 0));
    frames(1);
    drawFrame(*root);
    // A caption's line is centred on its window's y.
    auto inRow = [this](int row, uint32_t rgb) {
        int n = 0;
        // Row 0 covers y 160 to 179 around its centre 170, and row 1 covers 190 to 209. The
        // columns 490 to 660 take in the name and leave out the number.
        for (int y = 160 + 30 * row; y < 180 + 30 * row; ++y)
            n += countInRow(y, rgb, 490, 660);
        return n;
    };
    // The mask drops the alpha byte, as the pixels are counted by their RGB value.
    EXPECT_GT(inRow(0, kStyleColour[0] & 0xFFFFFF), 0) << "the default name in the plain style";
    EXPECT_EQ(inRow(0, kStyleColour[2] & 0xFFFFFF), 0);
    EXPECT_GT(inRow(1, kStyleColour[2] & 0xFFFFFF), 0) << "the player's name two styles on";
    EXPECT_EQ(inRow(1, kStyleColour[0] & 0xFFFFFF), 0);
}

TEST_F(ScoreTableTest, TheSwitchRebuildsTheTableForTheOtherGameTypeAndOkGoesBack)
{
    writeScript("data/scripts/menu/plist.ini", kDefaultList);
    // The 1 marks the table as opened from the game. It has to survive each rebuild, because it
    // decides where ok leads.
    UIScore* t = showTable(1, ARCADE);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->activeChild, t->indexOfChild("ok"));
    EXPECT_EQ(t->findChild("gametype")->activeChild, ARCADE);

    // The point lies on the switch. The click steps it from arcade to puzzle, and a new table
    // takes the place of t.
    click(500, 155);
    UIScore* puzzle = table();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_NE(puzzle, t);
    EXPECT_EQ(puzzle->fromGame, 1);
    EXPECT_EQ(puzzle->findChild("gametype")->activeChild, PUZZLE);
    EXPECT_EQ(puzzle->activeChild, puzzle->indexOfChild("gametype")) << "the cursor stays on the switch";
    std::vector<Row> rs = rows(*puzzle);
    ASSERT_EQ(rs.size(), 10u);
    // Ann is the one player with a puzzle score. Her 5000 falls between Pim's 5600 and Bea's 3800,
    // which takes the tenth row from Bea.
    EXPECT_EQ(rs[9].name, "Ann") << "5000 in puzzle: between Pim and Bea";
    EXPECT_EQ(rs[9].score, "5000");
    EXPECT_EQ(top()->childCount(), 2) << "the root menu's escape child and the one table";

    frames(1);
    // The cursor is still on the switch, so Right reaches it and steps from the second item round
    // to the first.
    key(VK_RIGHT_CODE);  // the keyboard steps the switch too
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->findChild("gametype")->activeChild, ARCADE);

    frames(1);
    // The point lies on ok. After two rebuilds the table still knows that it came from the game.
    click(500, 500);
    EXPECT_NE(dynamic_cast<UIGameMenu*>(inMenu()), nullptr) << "back to a new in-game menu";
    EXPECT_EQ(top()->childCount(), 2);
}

TEST_F(ScoreTableTest, OkAndEscapeFromTheMainMenusTableLeadToANewMainMenu)
{
    for (int viaEscape = 0; viaEscape < 2; ++viaEscape) {
        // Both ways out replace the table, so each round shows a new one.
        ASSERT_NE(showTable(0, PUZZLE), nullptr);
        if (viaEscape)
            key(VK_ESCAPE_CODE);
        else
            click(500, 500);
        EXPECT_NE(dynamic_cast<UIMainMenu*>(inMenu()), nullptr) << viaEscape;
        EXPECT_EQ(top()->childCount(), 2) << viaEscape;
    }
}

TEST_F(ScoreTableTest, TheGamesOwnScriptsGiveTheWindowsAndTenDefaultRows)
{
    // The shipped scripts take the place of the ones SetUp wrote, so names and counts are checked
    // here but no fixed coordinates.
    copyGameScripts();
    UIScore* t = showTable(0, PUZZLE);
    ASSERT_NE(t, nullptr);
    for (const char* name : {"logo", "gametype", "ok"})
        EXPECT_NE(t->findChild(name), nullptr) << name;
    EXPECT_EQ(t->findChild("gametype")->childCount(), 2) << "arcade and puzzle";
    EXPECT_EQ(t->findChild("gametype")->activeChild, PUZZLE);
    std::vector<Row> rs = rows(*t);
    ASSERT_EQ(rs.size(), 10u);
    for (const Row& r : rs) {
        EXPECT_FALSE(r.name.empty());
        // Ten rows without a 0 show that the shipped list is long enough to leave none of them
        // empty.
        EXPECT_NE(r.score, "0");
    }
    EXPECT_GT(rs[1].y, rs[0].y) << "rows go down the screen";
}

// The box around the pixels that differ between two frames (inclusive
// bounds; x0 > x1 when none do) and their count.
struct PixelBox {
    // The bounds start beyond the 800 by 600 frame on the opposite sides, so the first differing
    // pixel sets all four.
    int x0 = 800, y0 = 600, x1 = -1, y1 = -1, count = 0;
};

// The longest name the fields take, of the widest letter of the list font,
// drawn on the headless device with the shipped scripts and fonts: the
// pixels its caption puts on the screen (the frame with it against the frame
// without it) stay inside its row in the player list, and start in the name
// column and end short of the score's in the score table.
TEST_F(ScoreTableTest, TheWidestNameFitsThePlayerListAndTheScoreTable)
{
    namespace fs = std::filesystem;
    const fs::path fonts = fs::path(QUOR_BINARY_DIR) / "data" / "fonts";
    if (!fs::exists(fonts / "list.tga"))
        GTEST_SKIP() << "content not generated";
    copyGameScripts();
    fs::create_directory_symlink(fonts, "data/fonts");
    CGraphFont* list = fontGet("data/fonts/list.tga");
    ASSERT_NE(list, nullptr);
    char widest[2] = "W";
    for (int c = 33; c < 256; ++c) {
        char one[2] = {char(c), 0};
        if (fontTextWidth(list, one) > fontTextWidth(list, widest))
            widest[0] = char(c);
    }
    std::string name(11, widest[0]);
    putFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=" + name + "\r\nmain_name=MAIN\r\n[" + name + "]\r\nmain_name=" +
                                name + "\r\nCOMMON_GAMETYPE=1\r\nPUZZLE_SCORE=1234567\r\n");
    iniCloseAll();
    ASSERT_TRUE(loadProfile(name.c_str()));
    // What a window's caption alone draws.
    auto captionBox = [this](UIWnd* w) {
        drawFrame(*root);
        const std::vector<uint32_t> with = pixels;
        wchar16 saved[WND_CAPTION_LEN];
        std::copy(std::begin(w->caption), std::end(w->caption), saved);
        w->caption[0] = 0;
        drawFrame(*root);
        std::copy(std::begin(saved), std::end(saved), w->caption);
        PixelBox box;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (with[size_t(y) * 800 + x] != pixels[size_t(y) * 800 + x]) {
                    box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
                    box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
                    ++box.count;
                }
        return box;
    };
    auto text = [](const PixelBox& b) {
        return std::to_string(b.x0) + "," + std::to_string(b.y0) + " - " + std::to_string(b.x1) + "," +
               std::to_string(b.y1);
    };

    show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_UP)));
    frames(1);
    auto* wrapper = dynamic_cast<UIRootMenu*>(top());
    ASSERT_NE(wrapper, nullptr);
    UIWnd* entry = wrapper->children[wrapper->childCount() - 1]->findChild(name.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(captionOf(entry).substr(captionOf(entry).size() - 2), "..") << "cut, not squeezed";
    PixelBox letters = captionBox(entry);
    ASSERT_GT(letters.count, 50) << "the name is drawn";
    const int rowX0 = std::min<int>(entry->x, entry->x + entry->xs), rowX1 = std::max<int>(entry->x, entry->x + entry->xs);
    EXPECT_GE(letters.x0, rowX0) << text(letters) << " in a row from " << rowX0 << " to " << rowX1;
    EXPECT_LT(letters.x1, rowX1) << text(letters) << " in a row from " << rowX0 << " to " << rowX1;
    // The cut keeps all that fits: one letter more would not leave the row's
    // 16 px free (the caption stands centred in it).
    const std::string kept = captionOf(entry).substr(0, captionOf(entry).size() - 2);
    const std::string longer = name.substr(0, kept.size() + 1) + "..";
    EXPECT_GT(fontTextWidth(list, longer.c_str()), rowX1 - rowX0 - 16)
        << "cut to " << kept.size() << " letters, " << text(letters) << " in a row from " << rowX0 << " to " << rowX1;
    EXPECT_GE(letters.y0, entry->y) << text(letters);
    EXPECT_LE(letters.y1, entry->y + entry->ys) << text(letters);

    show(new UIRootMenu(new UIScore(0, PUZZLE, 0)));
    frames(1);
    wrapper = dynamic_cast<UIRootMenu*>(top());
    UIWnd* table = wrapper->children[wrapper->childCount() - 1];
    UIWnd *nameText = nullptr, *scoreText = nullptr;
    for (int i = 0; table->children[i]; ++i) {
        UIWnd* c = table->children[i];
        if (captionOf(c) == "1234567")
            scoreText = c;
        else if (!captionOf(c).empty() && captionOf(c)[0] == widest[0])
            nameText = c;
    }
    ASSERT_NE(nameText, nullptr);
    ASSERT_NE(scoreText, nullptr);
    letters = captionBox(nameText);
    const PixelBox score = captionBox(scoreText);
    ASSERT_GT(letters.count, 50) << "the name is drawn";
    ASSERT_GT(score.count, 20) << "the score is drawn";
    EXPECT_LT(letters.x1 + 2, score.x0) << "name " << text(letters) << ", score " << text(score);
    // The table's captions stand centred on their y, in rows ys high; a
    // letter's left bearing may reach a pixel or two before the column.
    EXPECT_GE(letters.x0, nameText->x - 3) << text(letters);
    EXPECT_GE(letters.y0, nameText->y - nameText->ys / 2) << text(letters);
    EXPECT_LE(letters.y1, nameText->y + nameText->ys / 2) << text(letters);
}

// The cut itself, both sides of each edge in the list font: a caption as wide
// as the room stays whole, a pixel less cuts it; the cut keeps the longest
// start that fits with its "..", and with no room for a letter only ".." is left.
TEST_F(ScoreTableTest, ACaptionIsCutToTheLongestStartThatFitsWithItsDots)
{
    namespace fs = std::filesystem;
    const fs::path fonts = fs::path(QUOR_BINARY_DIR) / "data" / "fonts";
    if (!fs::exists(fonts / "list.tga"))
        GTEST_SKIP() << "content not generated";
    fs::create_directory_symlink(fonts, "data/fonts");
    CGraphFont* list = fontGet("data/fonts/list.tga");
    ASSERT_NE(list, nullptr);
    const std::string name = "WilhelminaW";  // eleven letters, as many as the field takes
    auto width = [list](const std::string& text) { return fontTextWidth(list, text.c_str()); };
    const int whole = width(name);
    const struct {
        int room;
        const char* expected;
    } cases[] = {
        {whole + 1, "WilhelminaW"},
        {whole, "WilhelminaW"},
        {whole - 1, "Wilhelmina.."},  // the dots are narrower than a W
        {width("Wil.."), "Wil.."},
        {width("Wil..") - 1, "Wi.."},
        {width("W.."), "W.."},
        {width("W..") - 1, ".."},
    };
    for (const auto& c : cases) {
        UIWnd w;
        w.font = fontGet("data/fonts/list.tga");  // the window holds a reference of its own
        w.setCaptionText(name.c_str());
        wndFitCaption(&w, c.room);
        EXPECT_EQ(captionOf(&w), c.expected) << "in " << c.room << " px (the whole name takes " << whole << ")";
    }
}

// A name cut to fit its row is still chosen by a click on it: the list
// keeps the whole name (also one longer than a window's name holds).
TEST_F(ScoreTableTest, ACutNameInThePlayerListIsChosenByItsWholeName)
{
    namespace fs = std::filesystem;
    const fs::path fonts = fs::path(QUOR_BINARY_DIR) / "data" / "fonts";
    if (!fs::exists(fonts / "list.tga"))
        GTEST_SKIP() << "content not generated";
    copyGameScripts();
    fs::create_directory_symlink(fonts, "data/fonts");
    for (size_t length : {size_t(11), size_t(20)}) {
        const std::string name(length, 'W');
        putFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=ann\r\nmain_name=MAIN\r\n[" + name + "]\r\nmain_name=" + name +
                                    "\r\n[ann]\r\nmain_name=ann\r\n");
        iniCloseAll();
        listTop = -1;
        ASSERT_TRUE(loadProfile("ann"));
        show(new UIRootMenu(new UIPlayer(UIPlayer::CURSOR_UP)));
        frames(1);
        auto* wrapper = dynamic_cast<UIRootMenu*>(top());
        ASSERT_NE(wrapper, nullptr);
        UIWnd* screen = wrapper->children[wrapper->childCount() - 1];
        UIWnd* entry = nullptr;
        for (int i = 0; screen->children[i]; ++i) {
            const std::string caption = captionOf(screen->children[i]);
            if (caption.size() > 2 && caption[0] == 'W' && caption.substr(caption.size() - 2) == "..")
                entry = screen->children[i];
        }
        ASSERT_NE(entry, nullptr) << length << " letters: the name is cut in the list";
        EXPECT_NE(screen->findChild("ann"), nullptr);
        EXPECT_EQ(captionOf(screen->findChild("ann")), "ann") << "a name that fits is not cut";
        clickOn(entry);
        frames(1);
        EXPECT_EQ(std::string(profileCurrentName()), name) << length << " letters";
    }
}

