// The level journal's file: written and read back whole; a journal cut at
// any byte (a kill or power cut in the middle of a write) reads back as the
// records before the cut; any other damage is refused or reads back as a
// part of the journal, never as different records; the path of a player;
// syncs spaced by a second.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "common/small_disk.h"
#include "common/temp_dir.h"
#include "content/level_journal.h"
#include "content/profile.h"
#include "foundation/log.h"

namespace {

LevelJournalHeader header()
{
    LevelJournalHeader h;
    h.player = "Ann";
    h.gameType = 1;
    h.level = 7;
    h.seed = 0xDEADBEEF;
    h.cursorX = -3;
    h.cursorY = 590;
    h.armour[0] = 2;
    h.armour[2] = 3;
    h.bonusLevels[6] = 1;
    h.score = 12345;
    h.options = std::string("\x01\x00", 2);
    return h;
}

// A journal of each record kind around a few steps, as the writer writes it.
std::string sample(std::vector<LevelJournalEvent>* events, uint32_t* steps)
{
    std::string s = levelJournalHeaderBytes(header());
    struct Put {
        int stepsBefore;
        LevelJournalEvent e;
    };
    const Put puts[] = {
        {3, {0, LJ_MOVE, 400, -300, ""}},  {0, {0, LJ_PRESS, 1, 0, ""}},     {2, {0, LJ_RELEASE, 1, 0, ""}},
        {1, {0, LJ_MUSIC, -5, 0, ""}},     {0, {0, LJ_STORM_SEED, 5000, 0, ""}},
        {4, {0, LJ_OPTIONS, 0, 0, std::string("\x00\x01", 2)}}, {1, {0, LJ_CHECK, 0x7EEDBEEF, 0, ""}},
        {0, {0, LJ_MOVE, 0, 0, ""}},
    };
    uint32_t step = 0;
    for (const Put& p : puts) {
        s += std::string(size_t(p.stepsBefore), char(LJ_STEP));
        step += uint32_t(p.stepsBefore);
        LevelJournalEvent e = p.e;
        e.step = step;
        events->push_back(e);
        s += levelJournalRecordBytes(e.kind, e.a, e.b, e.bytes);
    }
    s += std::string(2, char(LJ_STEP));
    *steps = step + 2;
    return s;
}

std::string slurp(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool parse(const std::string& bytes, LevelJournal* out, std::string* why)
{
    return levelJournalParse(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()), out, why);
}

bool isPrefix(const std::vector<LevelJournalEvent>& part, const std::vector<LevelJournalEvent>& whole)
{
    if (part.size() > whole.size())
        return false;
    for (size_t i = 0; i < part.size(); ++i)
        if (!(part[i] == whole[i]))
            return false;
    return true;
}

TEST(LevelJournal, ReadsBackWhatWasWritten)
{
    std::vector<LevelJournalEvent> events;
    uint32_t steps = 0;
    std::string bytes = sample(&events, &steps);
    LevelJournal j;
    std::string why;
    ASSERT_TRUE(parse(bytes, &j, &why)) << why;
    EXPECT_EQ(j.header, header());
    EXPECT_EQ(j.events, events);
    EXPECT_EQ(j.steps, steps);
    EXPECT_EQ(j.goodBytes, int64_t(bytes.size()));
}

// Cut at every byte: before the header is whole it is refused; after, the
// records before the cut and the steps among them come back, nothing else.
TEST(LevelJournal, ACutJournalReadsBackAsItsWholeRecords)
{
    std::vector<LevelJournalEvent> events;
    uint32_t steps = 0;
    std::string bytes = sample(&events, &steps);
    size_t headerSize = levelJournalHeaderBytes(header()).size();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        LevelJournal j;
        std::string why;
        bool ok = parse(bytes.substr(0, cut), &j, &why);
        if (cut < headerSize) {
            EXPECT_FALSE(ok) << "cut at " << cut;
            continue;
        }
        ASSERT_TRUE(ok) << "cut at " << cut << ": " << why;
        EXPECT_TRUE(isPrefix(j.events, events)) << "cut at " << cut;
        EXPECT_LE(j.goodBytes, int64_t(cut));
        // The steps are those of the whole records kept.
        LevelJournal again;
        ASSERT_TRUE(parse(bytes.substr(0, size_t(j.goodBytes)), &again, &why));
        EXPECT_EQ(again.steps, j.steps);
        EXPECT_EQ(again.events, j.events);
        EXPECT_LE(j.steps, steps);
    }
}

// Every byte changed in three ways: the result is refused, or it is a part
// of the true journal (a last record taken for a torn one) with the same
// header; it is never different records, and nothing crashes.
TEST(LevelJournal, ADamagedJournalIsRefusedOrReadsAsAPartOfIt)
{
    std::vector<LevelJournalEvent> events;
    uint32_t steps = 0;
    std::string bytes = sample(&events, &steps);
    size_t headerSize = levelJournalHeaderBytes(header()).size();
    int refused = 0, accepted = 0;
    std::set<std::string> reasons;
    for (size_t at = 0; at < bytes.size(); ++at)
        for (int change : {0x01, 0x80, 0xFF}) {
            std::string damaged = bytes;
            damaged[at] = char(uint8_t(damaged[at]) ^ change);
            LevelJournal j;
            std::string why;
            if (!parse(damaged, &j, &why)) {
                ++refused;
                EXPECT_FALSE(why.empty());
                reasons.insert(why.substr(0, why.find(" at byte")));
                continue;
            }
            ++accepted;
            EXPECT_GE(at, headerSize) << "a damaged header is refused (byte " << at << ")";
            EXPECT_EQ(j.header, header());
            EXPECT_TRUE(isPrefix(j.events, events)) << "byte " << at << " ^ " << change;
            EXPECT_LE(j.steps, steps);
        }
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
    for (const char* reason : {"its header is damaged", "a damaged record", "a record of unknown kind"})
        EXPECT_TRUE(reasons.count(reason)) << reason;
}

TEST(LevelJournal, RefusesWhatIsNoJournalOrOutOfRange)
{
    auto withHeader = [](void (*change)(LevelJournalHeader&)) {
        LevelJournalHeader h = header();
        change(h);
        return levelJournalHeaderBytes(h);
    };
    std::string good = levelJournalHeaderBytes(header());
    std::string otherVersion = good;
    otherVersion[7] = 2;
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a level journal"},
        {"a profile file", "[MAIN]\r\nMAIN_PLAYER=Ann\r\n", "not a level journal"},
        {"another version", otherVersion, "another version"},
        {"no name", withHeader([](LevelJournalHeader& h) { h.player.clear(); }), "out of range"},
        {"game type 2", withHeader([](LevelJournalHeader& h) { h.gameType = 2; }), "out of range"},
        {"level 0", withHeader([](LevelJournalHeader& h) { h.level = 0; }), "out of range"},
        {"armour 4", withHeader([](LevelJournalHeader& h) { h.armour[3] = 4; }), "out of range"},
        {"a bonus at 9", withHeader([](LevelJournalHeader& h) { h.bonusLevels[0] = 9; }), "out of range"},
        {"a negative score", withHeader([](LevelJournalHeader& h) { h.score = -1; }), "out of range"},
        {"options of 40 bytes", withHeader([](LevelJournalHeader& h) { h.options.assign(40, 'x'); }), "out of range"},
        {"an options record of 40 bytes", good + "O" + char(40) + std::string(44, 'x'), "too long"},
        {"a record of no kind", good + "TTTX" + std::string(8, 'T'), "unknown kind"},
    };
    for (const auto& c : cases) {
        LevelJournal j;
        std::string why;
        EXPECT_FALSE(parse(c.bytes, &j, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(LevelJournal, PathsAreBesideTheProfilesOnePerPlayerAndGameType)
{
    profileSetFile("/some/folder/profiles.ini");
    EXPECT_EQ(levelJournalPath("Ann", 0), "/some/folder/resume-ann-arcade.journal");
    EXPECT_EQ(levelJournalPath("ANN", 1), "/some/folder/resume-ann-puzzle.journal");
    EXPECT_EQ(levelJournalPath("a/b c.%", 0), "/some/folder/resume-a%2Fb%20c%2E%25-arcade.journal");
    EXPECT_NE(levelJournalPath("\xE9t\xE9", 0), levelJournalPath("\xC9T\xC9", 0)) << "only ASCII case is folded";
    std::string longName(127, '\xFF'), other = longName;
    other[126] = '\xFE';
    std::string a = levelJournalPath(longName.c_str(), 0), b = levelJournalPath(other.c_str(), 0);
    EXPECT_NE(a, b);
    EXPECT_LT(a.size() - a.rfind('/') - 1, 255u) << "a file name the disk takes";
    profileSetFile("profiles.ini");
    EXPECT_EQ(levelJournalPath("Ann", 0), "resume-ann-arcade.journal");
}

int64_t g_now = 0;
int64_t fakeClock() { return g_now; }

// Every step reaches the file at once; syncs come at most once a second.
TEST(LevelJournal, WriterAppendsEachStepAndSyncsOnceASecond)
{
    TempDir dir;
    g_now = 100000;
    LevelJournalWriter::setClock(fakeClock);
    LevelJournalWriter w;
    ASSERT_TRUE(w.create("j.journal", header()));
    uint32_t syncs = w.syncs();
    for (int step = 0; step < 200; ++step) {
        if (step % 7 == 0)
            w.add(LJ_PRESS, step);
        w.endStep();
        g_now += 25;
        // Read back as a kill would leave it: every step so far is there.
        if (step % 50 == 0) {
            LevelJournal j;
            std::string why;
            ASSERT_EQ(levelJournalLoad("j.journal", &j, &why), 1) << why;
            EXPECT_EQ(j.steps, uint32_t(step + 1));
        }
    }
    // 200 steps of 25 ms from the header's sync: syncs at 1, 2, 3 and 4 seconds.
    EXPECT_EQ(w.syncs() - syncs, 4u);
    w.close();
    LevelJournal j;
    std::string why;
    ASSERT_EQ(levelJournalLoad("j.journal", &j, &why), 1) << why;
    EXPECT_EQ(j.steps, 200u);
    EXPECT_EQ(j.events.size(), 29u);

    // A torn record at the end is cut before the journal goes on.
    {
        std::ofstream torn("j.journal", std::ios::binary | std::ios::app);
        torn << levelJournalRecordBytes(LJ_PRESS, 9, 0, "").substr(0, 5);
    }
    ASSERT_EQ(levelJournalLoad("j.journal", &j, &why), 1) << why;
    LevelJournalWriter more;
    ASSERT_TRUE(more.resume("j.journal", j));
    more.add(LJ_RELEASE, 9);
    more.endStep();
    more.close();
    LevelJournal after;
    ASSERT_EQ(levelJournalLoad("j.journal", &after, &why), 1) << why;
    EXPECT_EQ(after.steps, 201u);
    ASSERT_EQ(after.events.size(), 30u);
    EXPECT_EQ(after.events.back().kind, LJ_RELEASE);
    EXPECT_EQ(after.events.back().step, 200u);

    more.discard();
    EXPECT_EQ(levelJournalLoad("j.journal", &after, &why), 0) << "a discarded level leaves no file";
    LevelJournalWriter::setClock(nullptr);
}

// A disk that fills in the middle of a level: the journal keeps the steps
// that reached it, whole, and gerr.log says from which step it stopped.
TEST(LevelJournal, AFullDiskKeepsTheLevelAsItWasThen)
{
    TempDir dir;
    logClose();
    LevelJournalWriter w;
    ASSERT_TRUE(w.create("j.journal", header()));
    {
        FileSizeLimit limit(2000);  // gerr.log stays under it
        ASSERT_TRUE(limit.ok());
        for (int step = 0; step < 300; ++step) {
            w.add(LJ_PRESS, step);
            w.endStep();
        }
    }
    EXPECT_FALSE(w.isOpen()) << "the writer stops at the first refused write";
    LevelJournal j;
    std::string why;
    ASSERT_EQ(levelJournalLoad("j.journal", &j, &why), 1) << why;
    EXPECT_GT(j.steps, 0u);
    EXPECT_LT(j.steps, 300u);
    ASSERT_FALSE(j.events.empty());
    EXPECT_EQ(j.events.back().a, int32_t(j.events.back().step)) << "the records kept are the true ones";
    logClose();
    std::string log = slurp("gerr.log");
    EXPECT_NE(log.find("level journal j.journal cannot be written (File too large): the level is kept as it was at step " +
                       std::to_string(j.steps)),
              std::string::npos)
        << log;
}

}  // namespace
