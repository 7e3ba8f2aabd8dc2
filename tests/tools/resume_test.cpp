// A level left in the middle is resumed through the real game (quor-run):
// left by the in-game Exit or killed by SIGKILL after a dozen moves and a
// power, the next start offers it and Yes gives back the board, score,
// time, goals and charges as they were; No gives it up; a damaged, foreign
// or outdated journal is refused with its gerr.log line and the level
// starts fresh, profiles.ini untouched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <zlib.h>

#include "common/temp_dir.h"

namespace {

const std::string kRunner = std::string(QUOR_BINARY_DIR) + "/tools/quor-run/quor-run";
const char* const kJournal = "resume-ann-arcade.journal";

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Ann plays arcade level 5 with the helmet and the sword.
std::string profile(const char* extra = "")
{
    return std::string("[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_MUSIC=70\r\n"
                       "COMMON_SOUND=100\r\nCOMMON_GAMETYPE=0\r\n"
                       "COMMON_SCREENMODE=0\r\nARCADE_IB0=1\r\nARCADE_IB2=1\r\nARCADE_LEVEL=5\r\n"
                       "ARCADE_MONEY=0\r\n") +
           extra + "main_name=Ann\r\n";
}

// From the loading screen to the main menu's arcade button.
const char* const kToTheMenu = "steps 200\nexpect UIMainMenu\nclick 570 184\nsteps 40\n";
// On to the level: the map's start, the two comics pages.
const char* const kIntoTheLevel = "expect UIMap\nkey 13\nsteps 40\nkey 32\nsteps 40\nkey 32\nsteps 40\n"
                                  "expect UIGame\nmoves 12\npower\nsteps 7\n";

class Resume : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(kRunner.c_str(), X_OK), 0) << "build quor-run first: " << kRunner;
        if (access(QUOR_BINARY_DIR "/data/gfx", F_OK) != 0)
            GTEST_SKIP() << "content not generated";
        ASSERT_TRUE(dir.ok());
        std::string data = std::string(QUOR_BINARY_DIR) + "/data";
        ASSERT_EQ(symlink(data.c_str(), "data"), 0);
        writeFile("profiles.ini", profile());
    }
    int run(const std::string& scenario)
    {
        writeFile("scenario.txt", scenario);
        std::string cmd = "timeout 600 '" + kRunner + "' --data . scenario.txt >out.txt 2>&1";
        int status = std::system(cmd.c_str());
        output = slurp("out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The n-th "state" block of the output: its line and the cells' rows.
    std::string state(int n) const
    {
        size_t at = 0;
        for (int i = 0; i <= n; ++i) {
            at = output.find("state level", i ? at + 1 : 0);
            if (at == std::string::npos)
                return "<none>";
        }
        std::istringstream in(output.substr(at));
        std::string line, out;
        for (bool first = true; std::getline(in, line); first = false) {
            if (!first && line.rfind("cells ", 0) != 0)
                break;
            out += line + "\n";
        }
        return out;
    }
    // A kept level of Ann's, left by Exit in the middle.
    void leaveALevel()
    {
        ASSERT_EQ(run(std::string(kToTheMenu) + kIntoTheLevel +
                      "key 27\nsteps 40\nexpect UIGameMenu\nclick 400 470\nsteps 30\nkey 13\nsteps 30\n"),
                  0)
            << output;
        ASSERT_EQ(access(kJournal, F_OK), 0) << "the level is kept";
    }

    TempDir dir;
    std::string output;
};

// The moment of leaving, printed, against the resumed level, printed before
// it takes a step: every cell, the score, time left, goals, charges and the
// generator are the same.
TEST_F(Resume, LeftByExitOrByKillTheLevelResumesAsItWas)
{
    const struct {
        const char* how;
        const char* leave;
    } ways[] = {
        {"the in-game Exit",
         "key 27\nsteps 40\nexpect UIGameMenu\nstate\nclick 400 470\nsteps 30\n"
         "expect UIGameMenu+UIDialogExitGame\nkey 13\nsteps 30\nrestart\n"},
        {"SIGKILL", "state\nrestart kill\n"},
    };
    for (const auto& way : ways) {
        std::remove(kJournal);
        std::string profileBefore = slurp("profiles.ini");
        ASSERT_EQ(run(std::string(kToTheMenu) + kIntoTheLevel + way.leave + kToTheMenu +
                      "expect UIMainMenu+UIDialogResumeLevel\nkey 13\nuntil UIGame 100\nstate\n"),
                  0)
            << way.how << "\n" << output;
        std::string left = state(0), resumed = state(1);
        ASSERT_NE(left, "<none>") << output;
        EXPECT_NE(left.find("charge 0 "), std::string::npos) << "the helmet's item is there: " << left;
        EXPECT_EQ(resumed, left) << way.how;
        EXPECT_EQ(left.find("score 0 "), std::string::npos) << "the level was played: " << left;
        EXPECT_EQ(slurp("profiles.ini"), profileBefore) << way.how << ": profiles.ini keeps its bytes";
        EXPECT_EQ(slurp("gerr.log").find("refused"), std::string::npos) << slurp("gerr.log");
    }
}

// A puzzle level killed in the middle: its goals' counts come back too.
TEST_F(Resume, AKilledPuzzleLevelResumesWithItsGoals)
{
    writeFile("profiles.ini", "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_MUSIC=70\r\n"
                              "COMMON_SOUND=100\r\nCOMMON_GAMETYPE=1\r\nCOMMON_SCREENMODE=0\r\nPUZZLE_IB0=1\r\n"
                              "PUZZLE_IB2=1\r\nPUZZLE_LEVEL=8\r\nPUZZLE_MONEY=0\r\nmain_name=Ann\r\n");
    std::string toThePuzzles = "steps 200\nexpect UIMainMenu\nclick 570 240\nsteps 40\n";
    ASSERT_EQ(run(toThePuzzles + kIntoTheLevel + "state\nrestart kill\n" + toThePuzzles +
                  "expect UIMainMenu+UIDialogResumeLevel\nkey 13\nuntil UIGame 100\nstate\n"),
              0)
        << output;
    std::string left = state(0);
    EXPECT_NE(left.find(" goal "), std::string::npos) << left;
    EXPECT_EQ(state(1), left);
}

// A resumed level goes on being kept: left again and resumed again, it is
// still the same; won or given up it is gone.
TEST_F(Resume, AResumedLevelIsKeptAgainAndNoGivesItUp)
{
    leaveALevel();
    ASSERT_EQ(run(std::string(kToTheMenu) +
                  "expect UIMainMenu+UIDialogResumeLevel\nkey 27\nsteps 30\nexpect UIMainMenu\n"  // Escape keeps it
                  "click 570 184\nsteps 40\nexpect UIMainMenu+UIDialogResumeLevel\nkey 13\nuntil UIGame 100\n"
                  "moves 3\nstate\nrestart kill\n" +
                  kToTheMenu + "key 13\nuntil UIGame 100\nstate\n"),
              0)
        << output;
    EXPECT_EQ(state(1), state(0));
    // No: the map, as choosing the game type leads to, and the level is given up.
    ASSERT_EQ(run(std::string(kToTheMenu) + "expect UIMainMenu+UIDialogResumeLevel\nclick 481 365\nsteps 40\n"
                                            "expect UIMap\nkey 27\nsteps 40\nexpect UIMainMenu\nclick 570 184\n"
                                            "steps 40\nexpect UIMap\n"),
              0)
        << output;
    EXPECT_NE(access(kJournal, F_OK), 0) << "No removes the journal";
}

// A journal that cannot be the player's level is refused with a line in
// gerr.log and removed; the level starts fresh from the map and
// profiles.ini keeps its bytes.
TEST_F(Resume, ARefusedJournalStartsTheLevelFresh)
{
    leaveALevel();
    std::string kept = slurp(kJournal);
    std::string damaged = kept;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
    // The name's first letter changed: under the old CRC, and with the CRC made again.
    std::string changedHeader = kept;
    changedHeader[11] = 'B';
    std::string anotherPlayer = changedHeader;
    size_t body = size_t(uint8_t(kept[8])) | size_t(uint8_t(kept[9])) << 8;
    uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(anotherPlayer.data() + 10), uInt(body)));
    for (int i = 0; i < 4; ++i)
        anotherPlayer[10 + body + size_t(i)] = char(crc >> (8 * i));
    const struct {
        const char* what;
        std::string journal;
        std::string profile;
        const char* line;
    } cases[] = {
        {"damaged", damaged, profile(), "refused: a "},  // a damaged record, or one of no kind
        {"cut inside its header", kept.substr(0, 20), profile(), "refused: its header is cut short"},
        {"not a journal", "[Ann]\r\nlevel=5\r\n", profile(), "refused: it is not a level journal"},
        {"a header changed", changedHeader, profile(), "refused: its header is damaged"},
        {"another player's", anotherPlayer, profile(), "refused: it belongs to the player 'Bnn'"},
        {"the level won since", kept, profile("ARCADE_SCORE=900\r\n").replace(profile().find("LEVEL=5"), 7, "LEVEL=6"),
         "refused: it is of level 5, the player is at level 6"},
        {"armour bought since", kept, profile("ARCADE_IB1=1\r\n"), "refused: the player's armour, bonuses or score"},
    };
    for (const auto& c : cases) {
        writeFile(kJournal, c.journal);
        writeFile("profiles.ini", c.profile);
        std::remove("gerr.log");
        ASSERT_EQ(run(std::string(kToTheMenu) + "expect UIMap\n"), 0) << c.what << "\n" << output;
        std::string log = slurp("gerr.log");
        EXPECT_NE(log.find(std::string("level journal resume-ann-arcade.journal ") + c.line), std::string::npos)
            << c.what << ":\n" << log;
        EXPECT_NE(access(kJournal, F_OK), 0) << c.what << ": the refused journal is removed";
        EXPECT_EQ(slurp("profiles.ini"), c.profile) << c.what << ": nothing else is lost";
    }
}

}  // namespace
