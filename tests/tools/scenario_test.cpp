// The game played end to end with the real content through the scenario
// runner quor-run: first start, the name, a won puzzle level with the shop
// and a purchase, a lost level, the in-game menu, the exit dialog, the
// runner's own checks and a run in a real window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include "app/shell.h"
#include "common/png_read.h"
#include "foundation/temp_dir.h"

namespace {

const std::string kRunner = std::string(QUOR_BINARY_DIR) + "/tools/quor-run/quor-run";

// A key of a section as the file on disk holds it; "<absent>" when it does not.
std::string iniValue(const std::string& path, const std::string& section, const std::string& key)
{
    std::ifstream in(path);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && line.front() == '[')
            current = line.substr(1, line.find(']') - 1);
        else if (current == section && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "<absent>";
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Scenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(kRunner.c_str(), X_OK), 0) << "build quor-run first: " << kRunner;
        // Missing pictures would stop the run at their message boxes.
        if (access(QUOR_BINARY_DIR "/data/gfx", F_OK) != 0)
            GTEST_SKIP() << "content not generated";
        ASSERT_TRUE(dir.ok());
        std::string data = std::string(QUOR_BINARY_DIR) + "/data";
        ASSERT_EQ(symlink(data.c_str(), "data"), 0);
    }
    // Runs a scenario in the game folder; the runner's exit code.
    int run(const std::string& scenario, const std::string& args = "", const std::string& env = "")
    {
        writeFile("scenario.txt", scenario);
        std::string cmd = "env " + env + " timeout 600 '" + kRunner + "' --data . " + args + " scenario.txt >out.txt 2>&1";
        int status = std::system(cmd.c_str());
        output = slurp("out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A player who has started before, in the given game type and level.
    void existingPlayer(int gameType, int level)
    {
        writeFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=" +
                                      std::to_string(gameType) + "\r\nCOMMON_SCREENMODE=0\r\nARCADE_LEVEL=" +
                                      std::to_string(level) + "\r\nPUZZLE_LEVEL=" + std::to_string(level) +
                                      "\r\nARCADE_MONEY=0\r\nPUZZLE_MONEY=0\r\nmain_name=Ann\r\n");
    }

    TempDir dir;
    std::string output;
};

// From the loading screen to the main menu, then into the game: the main
// menu's buttons, the map's start and the two comics pages of level 1.
const char* const kToTheGame =
    "click 570 240\n"  // arcade 170, puzzle 226: the second button
    "steps 40\n"
    "expect UIMap\n"
    "key 13\n"
    "steps 40\n"
    "expect UIComics\n"
    "key 32\n"
    "steps 40\n"
    "expect UIComics\n"
    "key 32\n"
    "steps 40\n"
    "expect UIGame\n";

}  // namespace

TEST_F(Scenario, FirstStartToAWonLevelTheShopAndBackToTheMap)
{
    std::string scenario = std::string("steps 200\n"
                                       "expect UIMainMenu+UIDialogEnterYourName\n"
                                       "char Hero\n"
                                       "key 13\n"
                                       "steps 30\n"
                                       "expect UIMainMenu\n"
                                       "copy profiles.ini named.ini\n") +
                           kToTheGame +
                           "copy profiles.ini chosen.ini\n"
                           "play\n"
                           "expect UIGame+UIDialogLevelWin\n"
                           "copy profiles.ini won.ini\n"
                           "steps 20\n"
                           "key 32\n"
                           "steps 60\n"
                           "expect UIUpgradeMenu\n"
                           "click 344 270\n"  // the x2 bonus, 40 coins
                           "steps 30\n"
                           "expect UIUpgradeMenu+UIDialogAreYouSureToBuyThisBonus\n"
                           "key 13\n"  // yes has the cursor
                           "steps 30\n"
                           "expect UIUpgradeMenu\n"
                           "copy profiles.ini bought.ini\n"
                           "click 675 548\n"  // continue
                           "steps 60\n"
                           "expect UIMap\n";
    ASSERT_EQ(run(scenario), 0) << output;

    EXPECT_EQ(iniValue("named.ini", "MAIN", "MAIN_PLAYER"), "Hero");
    EXPECT_EQ(iniValue("named.ini", "Hero", "PUZZLE_LEVEL"), "1");
    EXPECT_EQ(iniValue("named.ini", "Hero", "COMMON_SCREENMODE"), "0") << "the new player keeps the window";
    EXPECT_EQ(iniValue("chosen.ini", "Hero", "COMMON_GAMETYPE"), "1");
    EXPECT_EQ(iniValue("won.ini", "Hero", "PUZZLE_LEVEL"), "2");
    EXPECT_EQ(iniValue("won.ini", "Hero", "PUZZLE_MONEY"), "40");
    EXPECT_GT(std::atoi(iniValue("won.ini", "Hero", "PUZZLE_SCORE").c_str()), 0);
    EXPECT_EQ(iniValue("won.ini", "Hero", "ARCADE_LEVEL"), "1") << "only the game type played";
    EXPECT_EQ(iniValue("bought.ini", "Hero", "PUZZLE_X2"), "1");
    EXPECT_EQ(iniValue("bought.ini", "Hero", "PUZZLE_MONEY"), "0");
    EXPECT_EQ(iniValue("profiles.ini", "Hero", "PUZZLE_X2"), "1");
}

// A new player keeps the screen mode in use, full screen or window, in a
// real window (SDL's dummy driver): the first start's name gives a record
// of that mode, so the next start does not flip the screen.
TEST_F(Scenario, ANewPlayerKeepsTheScreenModeInUse)
{
    for (const char* mode : {"1", "0"}) {
        SCOPED_TRACE(std::string("FullScreen=") + mode);
        std::remove("profiles.ini");
        writeFile("game.ini", "[main]\r\nname=quor-newplayer-" + std::to_string(getpid()) +
                                  "\r\nFullScreen=" + mode + "\r\n");
        // A click on the loading picture goes on to the menu once the content is in.
        ASSERT_EQ(run("steps 10\nclick 400 300\nsteps 30\nexpect UIMainMenu+UIDialogEnterYourName\nchar Hero\nkey 13\nsteps 30\n"
                      "expect UIMainMenu\n",
                      "--window", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + dir.path()),
                  0)
            << output;
        EXPECT_EQ(iniValue("profiles.ini", "Hero", "COMMON_SCREENMODE"), mode) << "the new player's screen mode";
    }
}

// Nothing but keys, from the first start to a bought item: the menus by
// their keyboard cursor, the board by its highlight (the reference player's
// moves given as arrows and Return), the shop's items by arrows.
TEST_F(Scenario, ALevelPlayedOnlyByKeysIsWonAndTheShopBuysByKeys)
{
    std::string scenario = "until UIMainMenu+UIDialogEnterYourName 400\n"
                           "steps 20\nchar Kay\nsteps 5\nkey 13\nsteps 40\nexpect UIMainMenu\n"
                           "key 40\nkey 13\n"  // Arcade has the cursor: Down is Puzzle
                           "until UIMap 300\nsteps 60\nkey 13\n"
                           "until UIComics 300\nsteps 60\nkey 13\nsteps 80\nkey 13\n"
                           "until UIGame 300\nsteps 200\n"
                           "play keys\n"
                           "expect UIGame+UIDialogLevelWin\n"
                           "steps 80\nkey 13\n"
                           "until UIUpgradeMenu 300\nsteps 40\n"
                           // From Continue: Up reaches the bonus rows, Left twice the x2 (40 coins).
                           "key 38\nkey 37\nkey 37\nsteps 5\n"
                           "key 13\nsteps 40\n"
                           "expect UIUpgradeMenu+UIDialogAreYouSureToBuyThisBonus\n"
                           "key 13\nsteps 40\n"
                           "expect UIUpgradeMenu\n";
    ASSERT_EQ(run(scenario), 0) << output;
    EXPECT_NE(output.find("keys "), std::string::npos) << output;
    EXPECT_EQ(iniValue("profiles.ini", "Kay", "PUZZLE_LEVEL"), "2");
    EXPECT_EQ(iniValue("profiles.ini", "Kay", "PUZZLE_X2"), "1");
    EXPECT_EQ(iniValue("profiles.ini", "Kay", "PUZZLE_MONEY"), "0");
}

TEST_F(Scenario, ALostLevelIsTriedAgainAndRecordsNothing)
{
    existingPlayer(0, 1);
    std::string scenario = std::string("steps 200\nexpect UIMainMenu\n") +
                           "click 570 184\n"  // arcade
                           "steps 40\nexpect UIMap\nkey 13\nsteps 40\nexpect UIComics\nkey 32\nsteps 40\n"
                           "key 32\nsteps 40\nexpect UIGame\n"
                           // Nobody plays: the time runs out (level 1 is tuned for a slow player).
                           "until UIGame+UIDialogLevelLoose 18000\n"
                           "steps 30\n"  // the dialog unrolls; keys wait for its contents
                           "key 32\n"  // try again: the same level at once
                           "steps 60\n"
                           "expect UIGame\n";
    ASSERT_EQ(run(scenario), 0) << output;
    EXPECT_EQ(iniValue("profiles.ini", "Ann", "ARCADE_LEVEL"), "1");
    EXPECT_EQ(iniValue("profiles.ini", "Ann", "ARCADE_MONEY"), "0");
}

TEST_F(Scenario, InGameMenuResumesOpensOptionsAndScoreAndAborts)
{
    existingPlayer(1, 1);
    std::string scenario = std::string("steps 200\nexpect UIMainMenu\n") + kToTheGame +
                           "steps 40\n"
                           "key 27\n"
                           "steps 40\n"
                           "expect UIGameMenu\n"
                           "key 27\n"
                           "steps 10\n"
                           "expect UIGameMenu\n"  // Escape does nothing here
                           "key 13\n"             // resume has the cursor
                           "steps 40\n"
                           "expect UIGame\n"
                           "click 690 472\n"  // the menu button
                           "steps 40\n"
                           "expect UIGameMenu\n"
                           "click 400 302\n"  // options
                           "steps 5\n"
                           "expect UIOptions\n"
                           "key 27\n"
                           "steps 5\n"
                           "expect UIGameMenu\n"
                           "click 400 246\n"  // score
                           "steps 5\n"
                           "expect UIScore\n"
                           "key 27\n"
                           "steps 5\n"
                           "expect UIGameMenu\n"
                           "click 400 414\n"  // abort
                           "steps 30\n"
                           "expect UIGameMenu+UIDialogAbortGame\n"
                           "key 13\n"  // no has the cursor
                           "steps 30\n"
                           "expect UIGameMenu\n"
                           "click 400 414\n"
                           "steps 30\n"
                           "move 10 10\n"  // off the dialog: the hovered button takes the cursor
                           "key 38\n"  // up to yes
                           "key 13\n"
                           "steps 30\n"
                           "expect UIMainMenu\n";
    ASSERT_EQ(run(scenario), 0) << output;
    EXPECT_EQ(iniValue("profiles.ini", "Ann", "PUZZLE_LEVEL"), "1") << "an aborted level is not recorded";
}

// A won level's point on the map plays it again for score only: the replay
// leaves profiles.ini as it was, and its win leads back to the map.
TEST_F(Scenario, AWonLevelReplayedFromTheMapPaysNoCoinsAndKeepsTheLevel)
{
    existingPlayer(1, 1);
    std::string scenario = std::string("steps 200\nexpect UIMainMenu\n") + kToTheGame +
                           "play\n"
                           "expect UIGame+UIDialogLevelWin\n"
                           "steps 20\nkey 32\nsteps 60\nexpect UIUpgradeMenu\n"
                           "click 675 548\n"  // continue
                           "steps 60\nexpect UIMap\n"
                           "copy profiles.ini before.ini\n"
                           "steps 100\n"
                           "click 104 484\n"  // level 1's point
                           "steps 60\nexpect UIGame\n"
                           "play\n"
                           "expect UIGame+UIDialogLevelWin\n"
                           "copy profiles.ini replayed.ini\n"
                           "steps 20\nkey 32\nsteps 60\nexpect UIMap\n";
    ASSERT_EQ(run(scenario), 0) << output;
    EXPECT_EQ(iniValue("before.ini", "Ann", "PUZZLE_LEVEL"), "2");
    EXPECT_EQ(iniValue("before.ini", "Ann", "PUZZLE_MONEY"), "40");
    EXPECT_EQ(iniValue("replayed.ini", "Ann", "PUZZLE_LEVEL"), "2") << "the saved level stays";
    EXPECT_EQ(iniValue("replayed.ini", "Ann", "PUZZLE_MONEY"), "40") << "a replay pays no coins";
    EXPECT_EQ(slurp("replayed.ini"), slurp("before.ini")) << "the replay writes nothing";
    EXPECT_EQ(slurp("profiles.ini"), slurp("before.ini"));
}

// After the final comics the map stays reachable: every point is played, the
// last level can be played again without touching the profile, and start
// shows the final comics again.
TEST_F(Scenario, AfterTheFinalComicsTheMapReplaysLevels)
{
    existingPlayer(1, 46);
    std::string scenario =
        "steps 200\nexpect UIMainMenu\n"
        "click 570 240\n"  // puzzle
        "steps 100\nexpect UIMap\n"
        "click 414 164\n"  // level 45's point, at the map's right end
        "steps 60\nexpect UIGame\n"
        "play\n"
        "expect UIGame+UIDialogLevelWin\n"
        "steps 20\nkey 32\nsteps 60\nexpect UIMap\n"
        "key 13\n"  // start
        "steps 60\nexpect UIComics\n";
    ASSERT_EQ(run(scenario), 0) << output;
    EXPECT_EQ(iniValue("profiles.ini", "Ann", "PUZZLE_LEVEL"), "46");
    EXPECT_EQ(iniValue("profiles.ini", "Ann", "PUZZLE_MONEY"), "0");
    EXPECT_EQ(iniValue("profiles.ini", "Ann", "PUZZLE_SCORE"), "<absent>") << "the replay's points are not saved";
}

// Whether exchanging two cells of the printed board makes a line of three
// equal kinds through either of them (letters match; '.', '#', '*' never).
bool swapMakesLine(std::map<int, std::string> rows, int c1, int r1, int c2, int r2)
{
    std::swap(rows[r1][size_t(c1)], rows[r2][size_t(c2)]);
    auto at = [&rows](int c, int r) -> char {
        auto it = rows.find(r);
        if (it == rows.end() || c < 0 || c >= int(it->second.size()))
            return '.';
        return it->second[size_t(c)];
    };
    for (auto [c, r] : {std::pair{c1, r1}, std::pair{c2, r2}}) {
        char k = at(c, r);
        if (k < 'a' || k > 'z')
            continue;
        int h = 1, v = 1;
        for (int d = 1; at(c - d, r) == k; ++d) ++h;
        for (int d = 1; at(c + d, r) == k; ++d) ++h;
        for (int d = 1; at(c, r - d) == k; ++d) ++v;
        for (int d = 1; at(c, r + d) == k; ++d) ++v;
        if (h >= 3 || v >= 3)
            return true;
    }
    return false;
}

// Nobody touches the first puzzle level for 20 seconds: the hint names two
// neighbouring cells whose swap makes a line on the board as it stands.
TEST_F(Scenario, HintAfterTwentyIdleSecondsNamesASwapThatMakesALine)
{
    existingPlayer(1, 1);
    std::string scenario = std::string("steps 200\nexpect UIMainMenu\n") + kToTheGame +
                           "hint\nsteps 800\nhint\nboard\nmove 700 300\nhint\n";
    ASSERT_EQ(run(scenario), 0) << output;
    std::istringstream in(output);
    std::string word, line;
    std::vector<std::string> hints;
    std::map<int, std::string> rows;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        l >> word;
        if (word == "hint")
            hints.push_back(line);
        if (word == "row") {
            int r;
            std::string cells;
            l >> r >> cells;
            rows[r] = cells;
        }
    }
    ASSERT_EQ(hints.size(), 3u) << output;
    EXPECT_EQ(hints[0], "hint none") << "not at once";
    EXPECT_EQ(hints[2], "hint none") << "the mouse moved";
    int c1, r1, c2, r2;
    ASSERT_EQ(std::sscanf(hints[1].c_str(), "hint %d %d %d %d", &c1, &r1, &c2, &r2), 4) << hints[1];
    EXPECT_EQ(std::abs(c1 - c2) + std::abs(r1 - r2), 1) << "neighbours: " << hints[1];
    ASSERT_FALSE(rows.empty()) << output;
    EXPECT_TRUE(swapMakesLine(rows, c1, r1, c2, r2)) << hints[1] << "\n" << output;
}

// Both players' sections, Bob current.
const char* const kTwoPlayers =
    "[MAIN]\r\nMAIN_PLAYER=Bob\r\nmain_name=MAIN\r\n"
    "[Ann]\r\nCOMMON_GAMETYPE=0\r\nCOMMON_SCREENMODE=0\r\nARCADE_LEVEL=1\r\nmain_name=Ann\r\n"
    "[Bob]\r\nCOMMON_GAMETYPE=0\r\nCOMMON_SCREENMODE=0\r\nARCADE_LEVEL=3\r\nmain_name=Bob\r\n";

TEST_F(Scenario, DeleteAsksAndNoKeepsThePlayer)
{
    writeFile("profiles.ini", kTwoPlayers);
    ASSERT_EQ(run("steps 200\nexpect UIMainMenu\n"
                  "click 570 300\nsteps 20\nexpect UIPlayer\n"
                  "click 630 418\nsteps 30\nexpect UIPlayer+UIDialogDeletePlayer\n"
                  "key 13\nsteps 30\nexpect UIPlayer\n"  // no has the cursor
                  "copy profiles.ini kept.ini\n"
                  "click 630 418\nsteps 30\nmove 10 10\nkey 38\nkey 13\nsteps 30\nexpect UIPlayer\n"),
              0)
        << output;
    EXPECT_EQ(iniValue("kept.ini", "Bob", "ARCADE_LEVEL"), "3") << "no keeps the player";
    EXPECT_EQ(iniValue("kept.ini", "MAIN", "MAIN_PLAYER"), "Bob");
    EXPECT_EQ(iniValue("profiles.ini", "Bob", "ARCADE_LEVEL"), "<absent>") << "yes deletes";
    EXPECT_EQ(iniValue("profiles.ini", "MAIN", "MAIN_PLAYER"), "Ann");
}

TEST_F(Scenario, LeavingALevelThroughPlayersAsksFirst)
{
    existingPlayer(1, 1);
    std::string scenario = std::string("steps 200\nexpect UIMainMenu\n") + kToTheGame +
                           "steps 40\nkey 27\nsteps 40\nexpect UIGameMenu\n"
                           "click 400 358\nsteps 30\nexpect UIGameMenu+UIDialogAbortGame\n"
                           "key 13\nsteps 30\nexpect UIGameMenu\n"  // no: the paused level stays
                           "click 400 358\nsteps 30\nmove 10 10\nkey 38\nkey 13\nsteps 30\nexpect UIPlayer\n";
    ASSERT_EQ(run(scenario), 0) << output;
    EXPECT_EQ(iniValue("profiles.ini", "Ann", "PUZZLE_LEVEL"), "1") << "the level left is not recorded";
}

// The board as quor-run prints it: the cells' place and the rows in view.
struct Board {
    int x = 0, y = 0, cw = 0, ch = 0, firstRow = -1;
    std::map<int, std::string> rows;
    std::string notice;
    int reshuffles = -1;
};

Board lastBoard(const std::string& output, size_t from = 0)
{
    Board b;
    std::istringstream in(output.substr(from));
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        l >> word;
        if (word == "board") {
            int cols, rows;
            l >> cols >> rows >> b.x >> b.y >> b.cw >> b.ch;
            b.rows.clear();
            b.firstRow = -1;
        } else if (word == "row") {
            int r;
            std::string cells;
            l >> r >> cells;
            if (b.firstRow < 0)
                b.firstRow = r;
            b.rows[r] = cells;
        } else if (word == "notice") {
            std::getline(l >> std::ws, b.notice);
        } else if (word == "reshuffles") {
            l >> b.reshuffles;
        }
    }
    return b;
}

// Every board printed in the output, in order.
std::vector<Board> allBoards(const std::string& output)
{
    std::vector<Board> boards;
    for (size_t at = output.find("board "); at != std::string::npos; at = output.find("\nboard ", at + 1)) {
        size_t next = output.find("\nboard ", at + 1);
        boards.push_back(lastBoard(output.substr(at, next == std::string::npos ? std::string::npos : next - at)));
    }
    return boards;
}

// Whether some neighbouring pair of the board's cells swaps into a line.
bool hasMove(const Board& b)
{
    for (const auto& [r, cells] : b.rows)
        for (int c = 0; c < int(cells.size()); ++c)
            if ((c + 1 < int(cells.size()) && swapMakesLine(b.rows, c, r, c + 1, r)) ||
                (b.rows.count(r + 1) && swapMakesLine(b.rows, c, r, c, r + 1)))
                return true;
    return false;
}

bool isFull(const Board& b)
{
    if (b.rows.empty())
        return false;
    for (const auto& [r, cells] : b.rows)
        if (cells.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
            return false;
    return true;
}

// Pressing on the hinted element and dragging it onto its partner swaps them.
TEST_F(Scenario, DragSwapsTheHintedPair)
{
    existingPlayer(1, 1);
    std::string first = std::string("steps 200\nexpect UIMainMenu\n") + kToTheGame + "steps 800\nhint\nboard\n";
    ASSERT_EQ(run(first), 0) << output;
    int c1, r1, c2, r2;
    size_t at = output.find("hint ");
    ASSERT_NE(at, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + at, "hint %d %d %d %d", &c1, &r1, &c2, &r2), 4) << output;
    Board before = lastBoard(output);
    ASSERT_GT(before.cw, 0) << output;
    auto centre = [&before](int c, int r) {
        return std::to_string(before.x + c * before.cw + before.cw / 2) + " " +
               std::to_string(before.y + (r - before.firstRow) * before.ch + before.ch / 2);
    };
    // The same run again (the virtual clock repeats it), now with the drag;
    // the level the first run left is not kept for it.
    std::remove("resume-ann-puzzle.journal");
    ASSERT_EQ(run(first + "drag " + centre(c1, r1) + " " + centre(c2, r2) + "\nsteps 10\nboard\n"), 0) << output;
    size_t second = output.rfind("board ");
    Board after = lastBoard(output, second);
    EXPECT_NE(after.rows, before.rows) << "the swap made a line that broke:\n" << output;
}

// The first puzzle level on a board of 5 x 2 cells, which the game's own
// generator fills (in a run of the virtual clock) without a move; the 600
// seconds leave the level running while the board is watched.
class DeadBoard : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(unlink("data"), 0);
        ASSERT_EQ(std::system("cp -r '" QUOR_BINARY_DIR "/data' data"), 0);
        writeFile("data/scripts/game/levels/puzzle/01.txt", "sssss\r\n11111\r\n11111");
        std::string script = slurp("data/scripts/game/puzzle.ini");
        size_t at = script.find("time=");
        ASSERT_NE(at, std::string::npos);
        script.replace(at, script.find_first_of("\r\n", at) - at, "time=600");
        writeFile("data/scripts/game/puzzle.ini", script);
        existingPlayer(1, 1);
    }
    // The board every 20 steps over the first 15 seconds of the level.
    std::vector<Board> watch(const std::string& extra = "")
    {
        std::string scenario = std::string("steps 200\nexpect UIMainMenu\n") + kToTheGame;
        for (int i = 0; i < 30; ++i)
            scenario += "steps 20\nboard\n";
        EXPECT_EQ(run(scenario + extra), 0) << output;
        return allBoards(output);
    }
};

TEST_F(DeadBoard, IsReportedAndReshuffledIntoABoardWithAMove)
{
    std::vector<Board> boards = watch();
    ASSERT_EQ(boards.size(), 30u) << output;
    size_t dead = 0;
    while (dead < boards.size() && !isFull(boards[dead]))
        ++dead;
    ASSERT_LT(dead, boards.size()) << "the board never filled:\n" << output;
    ASSERT_FALSE(hasMove(boards[dead])) << "the fixture is meant to start dead:\n" << output;
    size_t shown = dead;
    while (shown < boards.size() && boards[shown].notice == "none")
        ++shown;
    ASSERT_LT(shown, boards.size()) << "nothing said:\n" << output;
    EXPECT_EQ(boards[shown].notice, "No moves left");
    EXPECT_EQ(boards[shown].reshuffles, 0) << "said before it shuffles";
    const Board& last = boards.back();
    EXPECT_EQ(last.reshuffles, 1) << output;
    EXPECT_TRUE(isFull(last)) << output;
    EXPECT_TRUE(hasMove(last)) << "the shuffle leaves a move:\n" << output;
    EXPECT_EQ(last.notice, "none") << "the message goes once the board has a move";
}

TEST_F(DeadBoard, StaysDeadWithReshuffleSwitchedOff)
{
    writeFile("game.ini", "[play]\r\nReshuffle=0\r\n");
    std::vector<Board> boards = watch("shot nomoves.png\n");
    ASSERT_EQ(boards.size(), 30u) << output;
    const Board& last = boards.back();
    ASSERT_TRUE(isFull(last)) << output;
    EXPECT_FALSE(hasMove(last)) << output;
    EXPECT_EQ(last.reshuffles, 0) << output;
    EXPECT_EQ(last.notice, "No moves left") << "the board still says so";
    size_t firstFull = 0;
    while (!isFull(boards[firstFull]))
        ++firstFull;
    EXPECT_EQ(last.rows, boards[firstFull].rows) << "the elements stay where they are";
    EXPECT_FALSE(slurp("nomoves.png").empty());
}

// A board without a move while the sword is charged, in the real game: it
// names the sword, shuffles nothing, and after the hint's wait the sword's
// button is the hint.
TEST_F(Scenario, ADeadBoardWithAChargedPowerNamesItAndHintsItsButton)
{
    writeFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=1\r\n"
                              "COMMON_SCREENMODE=0\r\nPUZZLE_LEVEL=1\r\nPUZZLE_IB2=1\r\nmain_name=Ann\r\n");
    std::string scenario = std::string("steps 200\nexpect UIMainMenu\n") + kToTheGame +
                           "steps 800\ncharge\ndead\nmove 10 10\nsteps 20\nboard\nhint\nsteps 620\nboard\nhint\n";
    ASSERT_EQ(run(scenario), 0) << output;
    std::vector<Board> boards = allBoards(output);
    ASSERT_EQ(boards.size(), 2u) << output;
    for (const Board& b : boards) {
        EXPECT_EQ(b.notice, "No moves left ? use your sword") << output;
        EXPECT_EQ(b.reshuffles, 0) << output;
        EXPECT_FALSE(hasMove(b)) << output;
    }
    size_t first = output.find("hint ");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.compare(first, 10, "hint none\n"), 0) << "not before the wait:\n" << output;
    EXPECT_NE(output.find("hint button ", first), std::string::npos) << output;
}

// Each level opens with a card stating its goal: up while the board is
// revealed (from once the screen has faded in until play starts), then gone
// for good. Its text per game type, a puzzle's goals as kind and count, and
// its plate over the middle of the board in the picture.
TEST_F(Scenario, TheGoalCardStatesTheGoalWhileTheBoardIsRevealed)
{
    const struct {
        int gameType, level;
        const char* card;
    } cases[] = {
        {0, 1, "Break every tile"},
        {1, 1, "Collect: a 10"},
        {1, 15, "Collect: b 15 c 10"},  // sun and star
        {0, 6, "Bring the 6 pieces down"},  // adventure levels, in both game types
        {1, 6, "Bring the 6 pieces down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        existingPlayer(c.gameType, c.level);
        std::string scenario = "steps 200\nexpect UIMainMenu\nopen game\n";
        for (int i = 1; i <= 40; ++i)
            scenario += "steps 5\nboard\n" + std::string(i == 20 ? "shot up.png\n" : i == 40 ? "shot gone.png\n" : "");
        ASSERT_EQ(run(scenario), 0) << output;
        std::istringstream in(output);
        std::string line, board;
        std::vector<std::string> cards;
        while (std::getline(in, line)) {
            if (line.rfind("card ", 0) == 0)
                cards.push_back(line.substr(5));
            if (line.rfind("board ", 0) == 0)
                board = line;
        }
        ASSERT_EQ(cards.size(), 40u) << output;
        // Not while the screen fades in, then up for a stretch, then gone.
        size_t up = 0;
        while (up < cards.size() && cards[up] == "none")
            ++up;
        size_t down = up;
        while (down < cards.size() && cards[down] == c.card)
            ++down;
        EXPECT_GT(up, 0u) << "up at once";
        EXPECT_GE(down - up, 10u) << "up for a moment only; first seen: " << (up < cards.size() ? cards[up] : "-");
        EXPECT_LT(down, 40u) << "never gone";
        for (size_t i = down; i < cards.size(); ++i)
            EXPECT_EQ(cards[i], "none") << "at board " << i;
        ASSERT_LT(up, 20u);
        ASSERT_GT(down, 20u) << "the shot while up is taken at the 20th board";

        // The plate: dark violet (the board showing through a fifth of it),
        // with light letters on it, over the board's middle.
        int cols = 0, rows = 0, x = 0, y = 0, cw = 0, ch = 0;
        ASSERT_EQ(std::sscanf(board.c_str(), "board %d %d %d %d %d %d", &cols, &rows, &x, &y, &cw, &ch), 6) << board;
        const Picture withCard = readPng("up.png"), without = readPng("gone.png");
        ASSERT_EQ(withCard.w, 800);
        ASSERT_EQ(without.w, 800);
        // Plate pixels below the board's first row, and light letters among them.
        auto isPlate = [](uint32_t c) {
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            return r <= 90 && g <= 80 && b <= 115 && b > r && b > g;
        };
        auto plate = [&](const Picture& p, int* letters) {
            int n = 0, x0 = 800, y0 = 600, x1 = 0, y1 = 0;
            for (int py = y; py < 600; ++py)
                for (int px = x; px < x + cw * cols && px < 800; ++px)
                    if (isPlate(p.at(px, py))) {
                        ++n;
                        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
                    }
            *letters = 0;
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px)
                    *letters += ((p.at(px, py) >> 16) & 0xFF) >= 200 && ((p.at(px, py) >> 8) & 0xFF) >= 200;
            return n;
        };
        int letters = 0, lettersAfter = 0;
        const int shown = plate(withCard, &letters), after = plate(without, &lettersAfter);
        EXPECT_GE(shown - after, 4000) << "plate pixels with the card " << shown << ", after it " << after;
        EXPECT_GE(letters, 150) << "light pixels on the plate";
    }
}

// Arcade level 6 collects an adventure picture. A game opened over a game
// must keep its own pieces: were the old one torn down after the new one was
// built, its end would take the new level's pieces and win it at once.
TEST_F(Scenario, AGameOpenedOverAGameKeepsItsOwnLevel)
{
    existingPlayer(0, 6);
    ASSERT_EQ(run("steps 200\nexpect UIMainMenu\nopen game\nsteps 100\nopen game\nsteps 600\nexpect UIGame\n"), 0)
        << output;
    EXPECT_EQ(iniValue("profiles.ini", "Ann", "ARCADE_LEVEL"), "6");
}

TEST_F(Scenario, ExitDialogYesEndsTheProgramAndWritesGameIni)
{
    existingPlayer(0, 1);
    ASSERT_EQ(run("steps 200\nexpect UIMainMenu\nkey 27\nsteps 30\nexpect UIMainMenu+UIDialogExitGame\n"
                  "key 27\nsteps 30\nexpect UIMainMenu\n"
                  "key 27\nsteps 30\nkey 13\nsteps 30\nexpect none\nsteps 10\n",
                  "--audio-out sound.wav"),
              0)
        << output;
    EXPECT_EQ(iniValue("game.ini", "main", "name"), "Quor");
    EXPECT_EQ(iniValue("game.ini", "main", "xs"), "800");
    // The menu music was mixed into the recording.
    std::string wav = slurp("sound.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);
}

// quor-run is no player's run: outside a temporary folder it leaves game.ini
// byte for byte (the window placed off the screen, so that a write-back would
// change it); in one it writes the settings back, keeping the screen mode.
TEST_F(Scenario, ARunOutsideATemporaryFolderLeavesGameIniAlone)
{
    const std::string ini = "[main]\r\nname=Quor\r\nx=30\r\ny=5000\r\nxs=800\r\nys=600\r\nFullScreen=1\r\n";
    std::string home = std::string(QUOR_BINARY_DIR) + "/player-home-XXXXXX";
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    ASSERT_EQ(symlink((std::string(QUOR_BINARY_DIR) + "/data").c_str(), (home + "/data").c_str()), 0);
    ASSERT_EQ(chdir(home.c_str()), 0);
    const bool scratchBuild = shellInScratchFolder();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    writeFile(home + "/game.ini", ini);
    existingPlayer(0, 1);
    EXPECT_EQ(run("steps 5\n", "--data '" + home + "' --profiles '" + dir.path() + "/profiles.ini'"), 0) << output;
    if (!scratchBuild) {
        EXPECT_EQ(slurp(home + "/game.ini"), ini) << "quor-run wrote the game.ini of a folder of the player's";
    }
    EXPECT_EQ(std::system(("rm -rf '" + home + "'").c_str()), 0);
    writeFile("game.ini", ini);
    ASSERT_EQ(run("steps 5\n"), 0) << output;
    EXPECT_EQ(iniValue("game.ini", "main", "y"), "84") << "written back in a temporary folder";
    EXPECT_EQ(iniValue("game.ini", "main", "FullScreen"), "1") << "a tool run changed the screen mode";
    if (scratchBuild)
        GTEST_SKIP() << "the build folder lies in a temporary folder: no folder of it can stand for the player's";
}

TEST_F(Scenario, RunnerFailsOnAWrongExpectationAndOnBadCommands)
{
    existingPlayer(0, 1);
    struct Case {
        const char* scenario;
        int code;
        const char* message;
    } cases[] = {
        {"steps 200\nexpect UIMap\n", 1, "expected UIMap, the top is UIMainMenu"},
        {"steps 200\nplay\n", 1, "the game screen is not on top"},
        {"steps 200\nhint\n", 1, "hint: the game screen is not on top"},
        {"jump 3\n", 1, "unknown command"},
        {"steps 200\nopen nowhere\n", 1, "no screen is named 'nowhere'"},
        {"steps 200\nopen options\nsteps 2\nexpect UIOptions\nopen map\nsteps 2\ntop\n", 0, "UIMap"},
        {"until UIMap 50\n", 1, "expected UIMap within 50 steps"},
        {"steps 200\nkey 27\nsteps 30\nkey 13\nsteps 30\nclick 1 1\n", 1, "the game has ended"},
        {"# nothing but a comment\n\ntop\n", 0, "UILoading"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.scenario), c.code) << c.scenario << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.scenario << output;
    }
}

TEST_F(Scenario, ProfilesOptionChoosesTheProfileFile)
{
    ASSERT_EQ(run("steps 200\nexpect UIMainMenu+UIDialogEnterYourName\nchar Zed\nkey 13\nsteps 30\n"
                  "expect UIMainMenu\n",
                  "--profiles players.ini"),
              0)
        << output;
    EXPECT_EQ(iniValue("players.ini", "MAIN", "MAIN_PLAYER"), "Zed");
    EXPECT_NE(access("profiles.ini", F_OK), 0);
}

TEST_F(Scenario, ShotWritesTheFrameAsPng)
{
    existingPlayer(0, 1);
    ASSERT_EQ(run("steps 200\nshot menu.png\n"), 0) << output;
    std::string png = slurp("menu.png");
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(Scenario, RealWindowReachesTheMainMenuAndQuitsThroughTheExitDialog)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    existingPlayer(0, 1);
    // The GL driver's own allocations are not ours to free.
    ASSERT_EQ(run("steps 200\nexpect UIMainMenu\nkey 27\nsteps 30\nexpect UIMainMenu+UIDialogExitGame\n"
                  "key 13\nsteps 30\nexpect none\n",
                  "--window", "ASAN_OPTIONS=detect_leaks=0"),
              0)
        << output;
    EXPECT_EQ(iniValue("game.ini", "main", "name"), "Quor");
}

// Pictures placed in pages when first drawn (the default) against all of
// them placed as they load: the main menu, the map, the comics, the board
// and the menu again look the same, pixel for pixel. Sprites that share a
// page with others sit beside other neighbours there, which the filter at
// the rim of a turned sprite must not read (the twigs of the blossom tree
// took some 100 to 500 edge pixels of them).
TEST_F(Scenario, PicturesPlacedWhenFirstDrawnLookAsPlacedAtLoad)
{
#ifdef QUOR_SANITIZED
    GTEST_SKIP() << "12 s under the sanitizers; the redraw checks run the deferred pictures there";
#endif
    const char* const kShots[] = {"menu", "map", "comics", "board", "menu2"};
    auto scenario = [&](const std::string& mode) {
        return "steps 200\nexpect UIMainMenu\nshot " + mode + "-menu.png\n"
               "click 570 240\nsteps 40\nexpect UIMap\nshot " + mode + "-map.png\n"
               "key 13\nsteps 40\nexpect UIComics\nshot " + mode + "-comics.png\n"
               "key 32\nsteps 40\nkey 32\nsteps 240\nexpect UIGame\nshot " + mode + "-board.png\n"
               "key 27\nsteps 20\nkey 40\nkey 40\nkey 13\nsteps 60\nshot " + mode + "-menu2.png\n";
    };
    for (const char* mode : {"eager", "deferred"}) {
        existingPlayer(1, 1);
        std::remove("resume-ann-puzzle.journal");
        ASSERT_EQ(run(scenario(mode), std::string(mode) == "eager" ? "--eager-pictures" : ""), 0) << mode << output;
    }
    for (const char* shot : kShots) {
        const Picture eager = readPng(std::string("eager-") + shot + ".png");
        const Picture deferred = readPng(std::string("deferred-") + shot + ".png");
        ASSERT_EQ(eager.w, 800) << shot;
        ASSERT_EQ(deferred.argb.size(), eager.argb.size()) << shot;
        int differ = 0, most = 0;
        for (size_t i = 0; i < eager.argb.size(); ++i) {
            if (eager.argb[i] == deferred.argb[i])
                continue;
            ++differ;
            for (int k = 0; k < 32; k += 8)
                most = std::max(most, std::abs(int((eager.argb[i] >> k) & 0xFF) - int((deferred.argb[i] >> k) & 0xFF)));
        }
        EXPECT_EQ(differ, 0) << shot << ": " << differ << " pixels differ, by up to " << most;
    }
}

// The software device draws a frame again only where it changed since the
// last one; quor-run --check-redraw draws every frame whole beside it and
// fails at the first frame whose pixels differ, in the back buffer or in the
// picture a window sent only the changed rectangles would hold.
class RedrawCheck : public Scenario {
protected:
    // Runs the scenario checked; the frames compared, and of them those drawn
    // only in changed rectangles and those drawn from the standing part's snapshot.
    void runChecked(const std::string& scenario, int minFrames)
    {
        ASSERT_EQ(run(scenario, "--check-redraw"), 0) << output;
        unsigned long long frames = 0, partial = 0, snapshot = 0;
        const size_t at = output.find("redraw check: ");
        ASSERT_NE(at, std::string::npos) << output;
        ASSERT_EQ(std::sscanf(output.c_str() + at, "redraw check: frames %llu partial %llu snapshot %llu", &frames,
                              &partial, &snapshot),
                  3)
            << output;
        EXPECT_GE(frames, unsigned(minFrames));
        EXPECT_GE(partial * 10, frames * 8) << "most frames are drawn where they changed";
        EXPECT_GE(snapshot * 2, frames) << "from the snapshot";
    }
};

// The menus with their animations under a pointer passing over the buttons,
// the options (a switch, the sound bar, the screen mode there and back), the
// scores, the map dragged both ways, the comics, the in-game menu, a level
// won by the reference player, the shop with a purchase, the map again.
TEST_F(RedrawCheck, MenusMapComicsAWonLevelAndTheShop)
{
    writeFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=1\r\n"
                              "COMMON_SCREENMODE=0\r\nARCADE_LEVEL=1\r\nPUZZLE_LEVEL=1\r\nARCADE_MONEY=0\r\n"
                              "PUZZLE_MONEY=200\r\nmain_name=Ann\r\n");
    std::string scenario = "steps 200\nexpect UIMainMenu\n";
    for (const char* at : {"570 184", "570 240", "570 296", "570 352", "570 408", "570 464", "10 10"})
        scenario += std::string("move ") + at + "\nsteps 15\n";
    scenario += "click 570 352\nsteps 30\nexpect UIOptions\n"
                "click 470 310\nsteps 10\n"              // hints
                "drag 500 236 600 236\nsteps 10\n"       // sound volume
                "click 470 166\nsteps 20\nclick 470 166\nsteps 20\n"  // screen mode, a new device each time
                "key 27\nsteps 30\nexpect UIMainMenu\n"
                "click 570 408\nsteps 30\nexpect UIScore\nkey 27\nsteps 30\nexpect UIMainMenu\n"
                "click 570 240\nsteps 60\nexpect UIMap\n"
                "drag 400 300 100 300\nsteps 20\ndrag 100 300 700 300\nsteps 20\nmove 104 484\nsteps 20\n"
                "key 13\nsteps 40\nexpect UIComics\nkey 32\nsteps 40\nkey 32\nsteps 40\nexpect UIGame\n"
                "key 27\nsteps 30\nexpect UIGameMenu\nkey 13\nsteps 40\nexpect UIGame\n"
                "play\nexpect UIGame+UIDialogLevelWin\nsteps 20\nkey 32\nsteps 60\nexpect UIUpgradeMenu\n"
                "move 344 270\nsteps 20\nclick 344 270\nsteps 30\n"
                "expect UIUpgradeMenu+UIDialogAreYouSureToBuyThisBonus\nkey 13\nsteps 30\n"
                "click 675 548\nsteps 60\nexpect UIMap\n";
    runChecked(scenario, 1000);  // about the steps alone; the level adds its own
}

// The players screen with its delete dialog, then a level played with every
// bonus bought: the bonuses on the board and their effects, the level-won dialog.
TEST_F(RedrawCheck, ThePlayersScreenAndALevelWithEveryBonus)
{
#ifdef QUOR_SANITIZED
    GTEST_SKIP() << "40 s under the sanitizers; the test above runs the device there";
#endif
    writeFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=1\r\n"
                              "COMMON_SCREENMODE=0\r\nARCADE_LEVEL=1\r\nPUZZLE_LEVEL=2\r\nARCADE_MONEY=0\r\n"
                              "PUZZLE_MONEY=0\r\nPUZZLE_X2=1\r\nPUZZLE_BLACKHOLE=1\r\nPUZZLE_QUAKE=1\r\n"
                              "PUZZLE_ICE=1\r\nPUZZLE_FLASH=1\r\nPUZZLE_POWER=1\r\nPUZZLE_RANDOM=1\r\nmain_name=Ann\r\n");
    runChecked("steps 200\nexpect UIMainMenu\n"
               "click 570 300\nsteps 20\nexpect UIPlayer\nmove 630 418\nsteps 10\n"
               "click 630 418\nsteps 30\nexpect UIPlayer+UIDialogDeletePlayer\nkey 13\nsteps 30\nexpect UIPlayer\n"
               "open game\nsteps 60\nplay\nexpect UIGame+UIDialogLevelWin\nsteps 60\n",
               400);  // about the steps alone
}
