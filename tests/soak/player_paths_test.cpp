// A player's path catalogue: on one short level of each kind (arcade,
// puzzle, and an adventure level of either game type), every path a player
// walks out of a level, entered from the main menu over the map as a
// player's keys and clicks reach the screens. Each path checks the screen
// it reaches and the bytes it leaves in profiles.ini: the file is one a
// player already had (another player after this one, this player's keys in
// an order the game would not write, a key it does not know), and a path
// may change only the values it names, in place.
//
// The levels are won by meeting their goal on a quiet board (the game's own
// end then follows: the board hides, the win is recorded, the dialog
// opens); the soak plays them with the tuned player. Every screen seen is
// drawn, but frames only now and then, to stay cheap under the sanitizers.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/level_journal.h"
#include "content/play_options.h"
#include "content/replay_scores.h"
#include "screens/main_menu.h"
#include "screens/score_screen.h"
#include "sound/sound.h"
#include "player_walk.h"

using namespace screentest;

namespace {

struct LevelKind {
    const char* name;
    int32_t type;
    uint16_t level;
};

// The short levels: arcade and puzzle 1 (the comics before them included),
// and 6, the first adventure level of either game type.
const LevelKind kKinds[] = {
    {"arcade", ARCADE, 1},
    {"puzzle", PUZZLE, 1},
    {"arcade_adventure", ARCADE, 6},
    {"puzzle_adventure", PUZZLE, 6},
};

// The values a path changes in the player's section ("KEY" -> value).
using Changes = std::map<std::string, std::string>;

std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const char* path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The section's text from its header to the next one.
std::pair<size_t, size_t> sectionSpan(const std::string& file, const std::string& name)
{
    size_t begin = file.find("[" + name + "]\r\n");
    if (begin == std::string::npos)
        return {std::string::npos, std::string::npos};
    size_t end = file.find("\r\n[", begin);
    return {begin, end == std::string::npos ? file.size() : end + 2};
}

// The file with the section's named values replaced where they stand; a
// key the section does not hold is a failure (a path adds no key).
std::string withValues(std::string file, const std::string& section, const Changes& changes)
{
    auto [begin, end] = sectionSpan(file, section);
    EXPECT_NE(begin, std::string::npos) << section;
    if (begin == std::string::npos)
        return file;
    for (const auto& [keyName, value] : changes) {
        size_t at = file.find("\r\n" + keyName + "=", begin);
        EXPECT_LT(at, end) << "[" << section << "] holds no " << keyName;
        if (at >= end)
            continue;
        size_t from = at + 3 + keyName.size(), to = file.find("\r\n", from);
        end = end - (to - from) + value.size();
        file.replace(from, to - from, value);
    }
    return file;
}

// Where two files part: the first line that differs, or the one missing.
std::string firstDifference(const std::string& got, const std::string& want)
{
    std::istringstream a(got), b(want);
    std::string x, y;
    for (int line = 1;; ++line) {
        bool more = bool(std::getline(a, x)), expected = bool(std::getline(b, y));
        if (!more && !expected)
            return "no line differs";
        if (!more || !expected || x != y)
            return "line " + std::to_string(line) + " is \"" + (more ? x : "<end>") + "\", expected \"" +
                   (expected ? y : "<end>") + "\"";
    }
}

class PlayerPaths;

struct PathRow {
    const char* name;
    void (PlayerPaths::*walk)();
    const char* reaches;  // the screen on top at the end
    bool replays = false;  // the player is a level further: the kind's level is replayed
};

struct PathCase {
    LevelKind kind;
    PathRow path;
};

class PlayerPaths : public PlayerWalk, public ::testing::WithParamInterface<PathCase> {
protected:
    void SetUp() override
    {
        PlayerWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // One frame of every screen seen, and one in 128 steps besides.
        drawEvery = 128;
        freshDraws = 1;
        g_playOptions = PlayOptions();
        const LevelKind& k = GetParam().kind;
        settingsLoadFor(k.type);
        g_settings.menu.fadespeed = 255;
        reward = g_settings.upgrade.cashMoney;
        int32_t other = k.type == PUZZLE ? ARCADE : PUZZLE;
        // The player, then another after it; the player comes back with the
        // other game type chosen last, progress in both, and the levels
        // before this one played.
        makePlayer("Walker", k.level, 41, k.type);
        if (HasFatalFailure())
            return;
        QuorModeRecord& mine = g_profile.modes[k.type];
        mine.score = 5000;
        mine.armour[1] = 2;
        mine.bonusLevels[BONUS_ICE] = 1;
        QuorModeRecord& theirs = g_profile.modes[other];
        theirs.level = 9;
        theirs.money = 33;
        theirs.score = 4321;
        g_profile.gameType = other;
        g_profile.soundVolume = 0.8f;
        saveProfile(false);
        makePlayer("Bo", 3, 7, k.type);
        ASSERT_TRUE(loadProfile("Walker"));
        saveProfile(true);
        // The player's keys in the reverse order, and one the game does not know.
        std::string file = readFile("profiles.ini");
        auto [begin, end] = sectionSpan(file, "Walker");
        ASSERT_NE(begin, std::string::npos) << file;
        std::vector<std::string> lines;
        size_t first = file.find("\r\n", begin) + 2;
        for (size_t p = first; p < end;) {
            size_t e = file.find("\r\n", p);
            lines.push_back(file.substr(p, e + 2 - p));
            p = e + 2;
        }
        std::string section = "OLD_NOTE=kept as found\r\n";
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            section += *it;
        file.replace(first, end - first, section);
        writeFile("profiles.ini", file);
        iniCloseAll();
        profileReset();
        ASSERT_TRUE(loadProfile("Walker"));
        before = readFile("profiles.ini");
        ASSERT_EQ(before, file);
        level = k.level;
        score = mine.score;
        money = mine.money;
        timerInit();
        resetScreens(new UIRootMenu(new UIMainMenu));
    }

    // The profile file holds the bytes it had, but for the player's named
    // values; choosing the game type on the main menu writes it.
    void expectProfile(Changes changes)
    {
        changes["COMMON_GAMETYPE"] = std::to_string(GetParam().kind.type);
        const std::string got = readFile("profiles.ini"), want = withValues(before, "Walker", changes);
        EXPECT_TRUE(got == want) << "profiles.ini on the path " << GetParam().path.name
                                 << " changes other bytes than the values it names: " << firstDifference(got, want);
    }
    // The changes of the level won in the game type of the kind.
    Changes winChanges(uint32_t levelScore) const
    {
        std::string group = typeName(GetParam().kind.type);
        for (char& c : group)
            c = char(std::toupper(uint8_t(c)));
        return {{group + "_LEVEL", std::to_string(level + 1)},
                {group + "_MONEY", std::to_string(money + reward)},
                {group + "_SCORE", std::to_string(score + levelScore)}};
    }

    // From the main menu into the player's level.
    void intoTheLevel()
    {
        mainMenuToMap(GetParam().kind.type);
        mapToGame();
        ASSERT_TRUE(untilPlaying());
        ASSERT_EQ(gameScreen()->game->levelName.c_str(), std::to_string(level));
    }
    // The goal met on a quiet board: the game's end follows by itself.
    // The level's points are the board's own and 1230 more.
    void winTheGame()
    {
        UIGame* s = gameScreen();
        UIWndAlive kept(s);
        ASSERT_NE(s, nullptr) << seen();
        QuorGame& g = *s->game;
        for (int i = 0; i < 2000 && !g.boardSettled(); ++i)
            step();
        g.levelScore += 1230;
        if (g.isAdventure) {
            ASSERT_NE(g.adventureMap, nullptr);
            g.adventureMap->toCollect = 0;
        } else if (g.gameType == ARCADE) {
            for (int i = 0; i < g.level->width * g.level->rows; ++i)
                if (g.level->cells[i].type == '1' || g.level->cells[i].type == '2')
                    g.level->cells[i].type = '0';
        } else {
            for (QuorGoal& goal : g.goals)
                goal.count = 0;
        }
        ASSERT_TRUE(until("UIDialogLevelWin", 4000)) << seen();
        ASSERT_TRUE(kept) << "the game screen runs on below the dialog";
        EXPECT_EQ(g.result, 1);
        wonScore = g.levelScore;
    }
    // Return on the dialog on top.
    void continueOn()
    {
        steps(30);
        key(VK_RETURN_CODE);
    }
    // An in-game menu entry chosen.
    void chooseInTheGameMenu(const char* entry)
    {
        openGameMenu();
        clickOn(seenWindow()->findChild(entry));
    }
    bool journalKept() const
    {
        return access(levelJournalPath("Walker", GetParam().kind.type).c_str(), F_OK) == 0;
    }
    // The in-game menu left again by resume: the same game plays on.
    void resumeTheSameGame(const UIWndAlive& kept, UIGame* was)
    {
        ASSERT_TRUE(until("UIGameMenu")) << seen();
        steps(10);
        key(VK_RETURN_CODE);  // resume has the cursor
        ASSERT_TRUE(until("UIGame")) << seen();
        ASSERT_TRUE(kept && gameScreen() == was) << "the game left is the game resumed";
        ASSERT_TRUE(untilPlaying());
        int32_t t = was->time;
        steps(10);
        EXPECT_GT(was->time, t) << "the resumed game runs";
        EXPECT_EQ(was->game->result, 0);
    }

public:
    // --- the paths ---

    void loseTryAgain()
    {
        intoTheLevel();
        UIWndAlive lost(gameScreen());
        loseByTime();
        if (HasFatalFailure())
            return;
        expectProfile({});
        EXPECT_FALSE(journalKept()) << "a lost level is not kept";
        UIGame* again = tryAgain(7, level);
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(lost) << "the lost game's screen is gone";
        EXPECT_EQ(again->replayLevel, 0);
        EXPECT_EQ(again->levelEnded, 0);
        QuorGame& g = *again->game;
        EXPECT_EQ(g.result, 0);
        EXPECT_GT(g.timeBar.stepsLeft + 40, g.timeBar.maxSteps) << "the new game has its whole time";
        ASSERT_TRUE(untilPlaying());
        steps(200);
        EXPECT_EQ(g.result, 0) << "the new game wins or loses nothing by itself";
        EXPECT_TRUE(journalKept()) << "the new game is kept as it is played";
        expectProfile({});
    }

    void winContinueShop()
    {
        intoTheLevel();
        winTheGame();
        if (HasFatalFailure())
            return;
        expectProfile(winChanges(wonScore));
        EXPECT_FALSE(journalKept()) << "a won level is not kept";
        continueOn();
        ASSERT_TRUE(until("UIUpgradeMenu")) << seen();
        EXPECT_EQ(root->childCount(), 1) << "the won game's screen is gone";
        steps(30);
        clickOn(seenWindow()->findChild("continue"));
        ASSERT_TRUE(until("UIMap")) << seen();
        auto* map = dynamic_cast<UIMap*>(seenWindow());
        EXPECT_EQ(map->points[level - 1].state, 2) << "the won level is shown as played";
        EXPECT_EQ(map->points[level].state, 0);
        expectProfile(winChanges(wonScore));
    }

    void menuResume()
    {
        intoTheLevel();
        UIGame* s = gameScreen();
        UIWndAlive kept(s);
        openGameMenu();
        resumeTheSameGame(kept, s);
        expectProfile({});
    }

    void menuScore()
    {
        intoTheLevel();
        UIGame* s = gameScreen();
        UIWndAlive kept(s);
        chooseInTheGameMenu("score");
        ASSERT_TRUE(until("UIScore")) << seen();
        expectProfile({});
        steps(20);
        clickOn(seenWindow()->findChild("ok"));
        resumeTheSameGame(kept, s);
        expectProfile({});
    }

    void menuOptions()
    {
        intoTheLevel();
        UIGame* s = gameScreen();
        UIWndAlive kept(s);
        chooseInTheGameMenu("options");
        ASSERT_TRUE(until("UIOptions")) << seen();
        steps(20);
        UIWnd* options = seenWindow();
        UIWnd* bar = options->findChild("sound");
        ASSERT_NE(bar, nullptr);
        bar->setValue(0.3f);
        options->command(bar);
        expectProfile({});
        clickOn(options->findChild("ok"));
        expectProfile({{"COMMON_SOUND", "30"}});
        resumeTheSameGame(kept, s);
        EXPECT_FLOAT_EQ(sndGetTypeVolume(SNDTYPE_SOUND), 0.3f);
        expectProfile({{"COMMON_SOUND", "30"}});
    }

    void menuPlayer()
    {
        intoTheLevel();
        ASSERT_TRUE(journalKept()) << "a level in play is kept";
        chooseInTheGameMenu("player");
        ASSERT_TRUE(until("UIDialogAbortGame")) << seen();
        answerYes();
        ASSERT_TRUE(until("UIPlayer")) << seen();
        EXPECT_EQ(root->childCount(), 1) << "the game screen is gone";
        EXPECT_FALSE(journalKept()) << "the level left is not offered again";
        expectProfile({});
    }

    // No to a question of the in-game menu: the menu again, the level in play.
    void answerNo(const char* entry, const char* question)
    {
        UIWndAlive kept(gameScreen());
        chooseInTheGameMenu(entry);
        ASSERT_TRUE(until(question)) << seen();
        steps(20);
        key(VK_ESCAPE_CODE);
        ASSERT_TRUE(until("UIGameMenu")) << "no to " << question << ": " << seen();
        steps(20);
        EXPECT_TRUE(kept) << "the level is still in play after no";
        EXPECT_FALSE(gameQuitRequested());
        clickOn(seenWindow()->findChild("resume"));
        ASSERT_TRUE(until("UIGame")) << seen();
        ASSERT_TRUE(untilPlaying());
    }

    void menuAbort()
    {
        intoTheLevel();
        answerNo("abort", "UIDialogAbortGame");
        if (HasFatalFailure())
            return;
        abortThroughTheMenu();
        EXPECT_FALSE(journalKept()) << "the level left is not offered again";
        expectProfile({});
    }

    void menuExit()
    {
        intoTheLevel();
        answerNo("exit", "UIDialogExitGame");
        if (HasFatalFailure())
            return;
        chooseInTheGameMenu("exit");
        ASSERT_TRUE(until("UIDialogExitGame")) << seen();
        steps(20);
        key(VK_RETURN_CODE);  // yes has the cursor
        for (int i = 0; i < 200 && !gameQuitRequested(); ++i)
            step();
        EXPECT_TRUE(gameQuitRequested());
        EXPECT_EQ(root->childCount(), 0) << "every screen is gone";
        EXPECT_TRUE(journalKept()) << "the level is kept for the next start";
        expectProfile({});
        // The next start: the last player, the game type, the kept level
        // offered and taken up where it was left.
        gameQuitReset();
        profileReset();
        iniCloseAll();
        ASSERT_TRUE(loadProfile(""));
        ASSERT_STREQ(profileCurrentName(), "Walker");
        resetScreens(new UIRootMenu(new UIMainMenu));
        ASSERT_TRUE(until("UIMainMenu")) << seen();
        steps(30);
        clickOn(seenWindow()->findChild(typeName(GetParam().kind.type)));
        ASSERT_TRUE(until("UIDialogResumeLevel")) << "the kept level is not offered: " << seen();
        steps(20);
        key(VK_RETURN_CODE);  // yes has the cursor
        ASSERT_TRUE(until("UIGame")) << seen();
        EXPECT_STREQ(gameScreen()->game->levelName.c_str(), std::to_string(level).c_str());
        EXPECT_EQ(gameScreen()->replayLevel, 0);
        ASSERT_TRUE(untilPlaying());
        expectProfile({});
    }

    // From the main menu to the map, whose level before the player's is
    // played again.
    void replayTheLevelBefore()
    {
        mainMenuToMap(GetParam().kind.type);
        steps(30);
        replayFromTheMap(uint16_t(level - 1));
    }

    // A replay lost by time and tried again is the same replay, and
    // records nothing.
    void replayLoseTryAgain()
    {
        const uint16_t replayed = uint16_t(level - 1);
        replayTheLevelBefore();
        if (HasFatalFailure())
            return;
        loseByTime();
        if (HasFatalFailure())
            return;
        UIGame* again = tryAgain(11, replayed);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->replayLevel, replayed) << "Try again on a replay plays the replay";
        ASSERT_TRUE(untilPlaying());
        winTheGame();
        if (HasFatalFailure())
            return;
        continueOn();
        ASSERT_TRUE(until("UIMap")) << seen();
        expectProfile({});
        EXPECT_EQ(replayBest("Walker", GetParam().kind.type, replayed), wonScore);
    }

    // The level before the player's is played again from the map: the
    // replay records nothing in the profile; Continue goes back to the map,
    // whose Start plays the player's own level.
    void replayThenStart()
    {
        const uint16_t replayed = uint16_t(level - 1);
        replayTheLevelBefore();
        if (HasFatalFailure())
            return;
        UIGame* replay = gameScreen();
        EXPECT_EQ(replay->replayLevel, replayed);
        EXPECT_STREQ(replay->game->levelName.c_str(), std::to_string(replayed).c_str());
        ASSERT_TRUE(untilPlaying());
        winTheGame();
        if (HasFatalFailure())
            return;
        continueOn();
        ASSERT_TRUE(until("UIMap")) << "a replay won goes back to the map, not on: " << seen();
        EXPECT_EQ(root->childCount(), 1);
        expectProfile({});
        EXPECT_EQ(replayBest("Walker", GetParam().kind.type, replayed), wonScore);
        mapToGame();
        if (HasFatalFailure())
            return;
        UIGame* next = gameScreen();
        EXPECT_EQ(next->replayLevel, 0) << "Start plays the player's level, no replay";
        EXPECT_STREQ(next->game->levelName.c_str(), std::to_string(level).c_str());
        ASSERT_TRUE(untilPlaying());
        winTheGame();
        if (HasFatalFailure())
            return;
        expectProfile(winChanges(wonScore));
    }

    // The last level won: the final comics, then the main menu; the map
    // shows every level played, and its Start shows the final comics again.
    void finalComics()
    {
        intoTheLevel();
        winTheGame();
        if (HasFatalFailure())
            return;
        const Changes won = winChanges(wonScore);
        expectProfile(won);
        continueOn();
        ASSERT_TRUE(until("UIComics")) << seen();
        int pages = 0;
        for (int i = 0; i < 10 && seen() == "UIComics"; ++i) {
            auto* page = dynamic_cast<UIComics*>(seenWindow());
            EXPECT_EQ(page->isFinal, 1);
            ++pages;
            steps(10);
            key(VK_RETURN_CODE);
            steps(5);
        }
        EXPECT_EQ(pages, 2) << "the final comics' pages";
        ASSERT_TRUE(until("UIMainMenu")) << seen();
        EXPECT_EQ(root->childCount(), 1);
        expectProfile(won);
        mainMenuToMap(GetParam().kind.type);
        auto* map = dynamic_cast<UIMap*>(seenWindow());
        EXPECT_EQ(map->allDone, 1);
        EXPECT_EQ(map->points[level - 1].state, 2) << "the last level is shown as played";
        steps(30);
        clickOn(seenWindow()->findChild("start"));
        ASSERT_TRUE(until("UIComics")) << seen();
        EXPECT_EQ(dynamic_cast<UIComics*>(seenWindow())->isFinal, 1) << "no level after the last";
        expectProfile(won);
    }

protected:
    std::string before;
    uint16_t level = 1, money = 0;
    int32_t score = 0;
    uint32_t reward = 0, wonScore = 0;
};

const PathRow kPaths[] = {
    {"LoseByTimeTryAgain", &PlayerPaths::loseTryAgain, "UIGame"},
    {"WinContinueShop", &PlayerPaths::winContinueShop, "UIMap"},
    {"MenuResume", &PlayerPaths::menuResume, "UIGame"},
    {"MenuScore", &PlayerPaths::menuScore, "UIGame"},
    {"MenuOptions", &PlayerPaths::menuOptions, "UIGame"},
    {"MenuPlayer", &PlayerPaths::menuPlayer, "UIPlayer"},
    {"MenuAbort", &PlayerPaths::menuAbort, "UIMainMenu"},
    {"MenuExitNextStartResumes", &PlayerPaths::menuExit, "UIGame"},
    {"ReplayThenStart", &PlayerPaths::replayThenStart, "UIDialogLevelWin", true},
    {"ReplayLoseTryAgain", &PlayerPaths::replayLoseTryAgain, "UIMap", true},
};
const PathRow kFinal = {"WinTheLastLevelFinalComics", &PlayerPaths::finalComics, "UIComics"};

std::vector<PathCase> pathCases()
{
    std::vector<PathCase> out;
    for (const LevelKind& k : kKinds)
        for (const PathRow& p : kPaths) {
            LevelKind kind = k;
            if (p.replays)
                ++kind.level;
            out.push_back({kind, p});
        }
    // The last level and the one before it: the final comics, the shop.
    for (const LevelKind& last : {LevelKind{"arcade", ARCADE, 45}, LevelKind{"puzzle", PUZZLE, 45}}) {
        out.push_back({last, kFinal});
        for (const PathRow& p : kPaths)
            if (p.walk == &PlayerPaths::winContinueShop)
                out.push_back({{last.name, last.type, uint16_t(last.level - 1)}, p});
    }
    return out;
}

std::string caseName(const ::testing::TestParamInfo<PathCase>& info)
{
    return std::string(info.param.kind.name) + "_" + std::to_string(info.param.kind.level) + "_" +
           info.param.path.name;
}

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.kind.name << " " << c.kind.level << " " << c.path.name; }

}  // namespace

TEST_P(PlayerPaths, ReachesItsScreenAndLeavesTheProfileBytes)
{
    (this->*GetParam().path.walk)();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(seen(), GetParam().path.reaches);
    std::printf("paths %s %u %s: steps=%u drawn=%u\n", GetParam().kind.name, unsigned(GetParam().kind.level),
                GetParam().path.name, unsigned(frameCount), unsigned(drawn));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PlayerPaths, ::testing::ValuesIn(pathCases()), caseName);
