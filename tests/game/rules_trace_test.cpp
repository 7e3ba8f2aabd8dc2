// The golden trace of the rules: fixture levels played from fixed seeds and
// recorded input, every bonus and armour piece owned at levels 1, 2 and 3,
// all four powers set off, winter storms and adventure pieces. Each step
// that changes something writes one line (generator state and the draws of
// the step named by their rule, score, goals, time, bonus generator, hero
// charges, power states, storms, and the board cells that changed kind or
// class); the whole is compared with rules_trace.txt beside this test.
// QUOR_UPDATE_GOLDEN=1 plays the levels with the reference player and
// rewrites the file, inputs included.
#include "bot_session.h"
#include "content/play_options.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace {

// The path starts from the source directory, so the test finds the file from any working directory
// and an update rewrites the copy in the source tree.
const char* const kGoldenPath = QUOR_SOURCE_DIR "/tests/game/golden/rules_trace.txt";

// What the letter before each draw of a trace line means.
const struct {
    // These letters are the ones draw() and countMusic() give out. A rule added there needs its
    // entry here, or a failure names it "(unknown)".
    char letter;
    const char* rule;
} kDrawRules[] = {
    {'R', "construction: the reveal rectangle's centre (column, then row), locked cells filled"},
    {'E', "the hide rectangle's centre at the end of the level (column, then row)"},
    {'k', "an element kind from the palette (dealing, the power bonus's kind, the random bonus's change)"},
    {'b', "the bonus kind of a dealt element (weights in the order h f i p q r 2)"},
    {'a', "the adventure piece's chance when dealing (rand(15) = 7)"},
    {'q', "the earthquake's shake (sx, sy, mx, my per cell)"},
    {'v', "the boots' shake (sx, sy, mx, my per entry)"},
    {'c', "a power set off by a click (helmet pairing, boots' column then row)"},
    {'Y', "a snow storm's start point: y = rand(600), then x"},
    {'X', "a snow storm's start point: x = rand(800), after y"},
    {'T', "a snow storm's try for a cell (column, then row, own generator)"},
    {'L', "a snow storm leaving (x, y, then the signs of x and y, own generator)"},
    {'m', "the music step's choice of a track (track 1 every other time, else rand(tracks) until not 1)"},
    {'?', "a draw of the game's generator by no rule the trace knows"},
};

const char* ruleOf(char letter)
{
    for (const auto& d : kDrawRules)
        if (d.letter == letter)
            return d.rule;
    return "(unknown)";
}

// Four characters per cell: type, lock (or a map content still to place),
// the element's kind (upper case while out of play, # an obstacle) and its
// class ('-' plain, a bonus character, r random, B bomb, H black hole,
// t trash, w/m box, A adventure piece, I frozen).
std::string cellCode(const QuorFieldCell& c)
{
    // Starting from four dots, whatever a cell lacks stays a dot: an empty plain cell reads
    // "1...", a plain element of kind 2 on it "1.c-", and the same with trash still to place
    // "1tc-".
    std::string s(4, '.');
    s[0] = c.type;
    // A lock hides a content on the same cell, as both share one character.
    if (c.lock != '0')
        s[1] = c.lock;
    else if (c.content != '0')
        s[1] = c.content;
    const QuorFieldElement* e = c.element;
    if (!e)
        return s;
    char kind = e->kind == kObstacleKind ? '#' : char('a' + e->kind % 26);
    // The obstacle sign is left alone, since the shift to upper case would turn '#' into a control
    // character.
    if (e->state == 'f' && kind != '#')
        kind = char(kind - 'a' + 'A');
    s[2] = kind;
    // The bonus character is only the starting value; the element's class replaces it where it
    // says more. An 'h' bonus so reads B or H, depending on what the game made of it.
    char cls = e->bonus == '0' ? '-' : e->bonus;
    switch (e->cls) {
    case ELEM_RANDOM: cls = 'r'; break;
    case ELEM_BOMB: cls = 'B'; break;
    case ELEM_BLACKHOLE: cls = 'H'; break;
    case ELEM_TRASH: cls = 't'; break;
    case ELEM_BOX: cls = e->special; break;
    default:
        // Adventure pieces and frozen elements have no class of their own in this switch and are
        // told apart by their special character.
        if (e->special == 'a')
            cls = 'A';
        else if (e->special == 'i')
            cls = 'I';
        break;
    }
    s[3] = cls;
    return s;
}

// "1.c-" becomes "type 1, kind c, class -" and "1t.." becomes "type 1, lock/content t, empty". A
// string of another length, such as the empty one a map gives for a cell it does not know, reads
// "(no cell)".
std::string describeCell(const std::string& code)
{
    if (code.size() != 4)
        return "(no cell)";
    std::string d = "type ";
    d += code[0];
    if (code[1] != '.')
        d += std::string(", lock/content ") + code[1];
    if (code[2] == '.')
        return d + ", empty";
    d += std::string(", kind ") + code[2] + ", class " + code[3];
    return d;
}

// play() runs one level and returns its trace. While the game updates, the generator's observer
// calls draw(), which names each draw from the state of the game and the flags play() sets, and
// collects them in draws_. After each update play() decides from keyOf(), the draws and the cells
// whether to write a line. The flags and game_ therefore have to be right at the moment a draw
// happens, not only afterwards.
class RulesTraceTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        // The trace is of the rules alone: the first board is dealt as they
        // deal it, ready lines and all (CleanDeal has a test of its own).
        g_playOptions.cleanDeal = 0;
        g_settings.field.num_screen_rows = 5;
        writeFile("data/scripts/music.ini", "[menu]\nname=m.ogg\n[one]\nname=a.ogg\n[two]\nname=b.ogg\n[three]\nname=c.ogg\n");
        // Only the latest track name is kept, until the next line is written.
        sndSetRecorder([this](const char* kind, const char* name) {
            if (std::string(kind) == "music")
                music_ = name;
        });
        writeFile("data/scripts/game/adventure/pic.ini",
                  "[map]\nparts=3\nx=10\ny=10\n[1]\nx=10\ny=10\n[2]\nx=30\ny=10\n[3]\nx=50\ny=10\n");
    }
    void TearDown() override
    {
        // play() clears both at its end as well; doing it here covers a run that stopped halfway,
        // whose observer would otherwise call into a test object that no longer exists.
        QuorRandom::observer = nullptr;
        s_self = nullptr;
        sndDone();
        // The options are global, so the defaults come back for the tests that follow.
        g_playOptions = PlayOptions{};
        BoardTest::TearDown();
    }

    // Every bonus and armour piece at level L, with values that differ by level.
    void ownEverythingAt(int L)
    {
        // The runs share one global profile; the reset keeps what an earlier run earned or owned
        // out of this one.
        profileReset();
        ownEverything({.level = uint8_t(L), .probability = 10, .probabilityStep = 5, .armour = 40,
                       .armourPerLevel = 10, .armourPerPiece = 5, .generatorTime = 4, .x2EffectTime = 60});
        g_settings.obstacles.freezeTime = 2;
    }

    struct Scenario {
        // The name is also the key to the recorded inputs in the golden file. A renamed run finds
        // none and plays without any input until the file is rewritten.
        const char* name;
        int type;
        int level;  // of every bonus and armour piece
        uint32_t seed;
    };

    void writeLevels()
    {
        // A winter level with two storms, locked cells and all three map contents: trash, wooden
        // box and metal box.
        writeLevel(PUZZLE, 1,
                   "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\nend=red:20+blue:20\ntime=12\nseason=winter\n"
                   "snowStormStart1=1\nsnowStormPlay1=9\nsnowStormStart2=4\nsnowStormPlay2=7",
                   {"ssssss", "111111", "1y1Z11", "111T11", "11W1M1", "111111"});
        // Nine rows with double cells, trash and both kinds of box, so that adventure pieces meet
        // obstacles on their way down.
        writeLevel(ARCADE, 1, "e1=red\ne2=green\ne3=blue\ne4=yellow\ne5=pink\ntime=12\nadventure=pic.ini",
                   {"ssssss", "121121", "11y111", "111111", "1T11W1", "112111", "1T1M11", "111111", "2111T1"});
    }

    // --- the trace of one run ---
    static void observe(const QuorRandom* gen, int32_t n, int32_t)
    {
        // The observer is a static function with no object of its own; s_self leads it to the
        // running test and is null between runs.
        if (s_self)
            s_self->draw(gen, n);
    }

    // The generator does not say what a number is for, so the rule is worked out from which
    // generator drew, what the game is doing and the range n. The tests go from the most certain
    // sign to the least: a click, a level not yet started or already decided, then the ranges.
    // What is left counts as the bonus kind.
    void draw(const QuorRandom* gen, int32_t n)
    {
        char letter = 0;
        QuorGame* g = game_;
        // Inside the constructor there is no pointer to the game yet, so its generator cannot be
        // recognised. Addresses are kept and compared once construction is over.
        if (!g) {
            // Built before game_ is known: the reveal centre and locked cells filled.
            if (constructing_)
                built_.push_back(gen);
            return;
        }
        // The order of the tests and the fixtures depend on each other. With five kinds in the
        // palette, a kind is drawn with n = 5 and cannot be taken for a shake, which has n = 2. A
        // level of two kinds would have its kinds read as 'q' during an earthquake.
        if (gen == &g->rng) {
            letter = '?';
            if (inClick_)
                letter = 'c';
            else if (!g->started)
                letter = 'R';
            else if (g->result != 0)
                letter = 'E';
            else if (n == 600)
                letter = 'Y';
            else if (n == 800)
                letter = 'X';
            else if (n == 15)
                letter = 'a';
            else if (g->quakeRunning && n == 2)
                letter = 'q';
            else if (g->bootsRunning)
                letter = 'v';
            else if (n == g->palette.count())
                letter = 'k';
            else
                letter = 'b';
        } else {
            // Each storm draws from its own generator, found here by address among the active
            // storms. The ranges of the flight away, 800, 600 and 2, separate it from the tries
            // for a cell.
            for (QuorSnowStorm* s : g->storms.active())
                if (gen == &s->rng)
                    letter = n == 800 || n == 600 || n == 2 ? 'L' : 'T';
        }
        // A generator that is neither the game's nor an active storm's leaves no letter, and its
        // draw is not recorded.
        if (!letter)
            return;
        if (gen == &g->rng && !firstSeen_) {
            // The music step draws first, with its own code: count its steps.
            firstSeen_ = true;
            countMusic(gen->state);
        }
        addDraw(letter);
    }

    // Run lengths of the rules that drew: "k2 b1 m1".
    void addDraw(char letter)
    {
        // Only neighbouring draws of one rule are merged, so the order is kept: k, k, b, k gives
        // "k2 b1 k1".
        if (!draws_.empty() && draws_.back().first == letter)
            ++draws_.back().second;
        else
            draws_.push_back({letter, 1});
    }

    // Steps of the game's generator from the state before the update to
    // `reached` (less the observed draw itself) were the music step's.
    void countMusic(uint32_t reached)
    {
        // Walks the generator forward from before_ and counts the steps until the next one would
        // give `reached`. If `reached` is the third state after before_, n is 2 and two music
        // steps are recorded.
        int n = 0;
        for (uint32_t t = before_; n < 64; ++n) {
            // This has to be the very step QuorRandom takes, wrapping at 32 bits; with other
            // constants `reached` would not be met and the music draws would drop out of the
            // trace.
            uint32_t next = t * 214013u + 2531011u;
            if (next == reached)
                break;
            t = next;
        }
        // Not reached within 64 steps means the two states cannot be linked, so nothing is
        // recorded rather than 64 steps that may not have happened.
        if (n == 64)
            n = 0;
        for (int i = 0; i < n; ++i)
            addDraw('m');
    }

    std::string drawText() const
    {
        std::string s;
        for (const auto& [letter, count] : draws_)
            s += letter + std::to_string(count) + " ";
        // Every run adds a blank behind it; the last is dropped so that what follows on the line
        // is parted by exactly one.
        if (!s.empty())
            s.pop_back();
        return s;
    }

    // What makes a line: everything but the clock-like fields.
    std::string keyOf(QuorGame& g)
    {
        // A change anywhere in this text makes a new line. Each field is one word with no blank
        // inside and a first letter of its own, upper and lower case being different, because
        // field() finds it by that letter.
        char buf[256];
        std::string goals;
        for (const QuorGoal& goal : g.goals)
            goals += std::to_string(goal.count) + ",";
        std::string charges;
        for (const QuorHeroItem& item : g.heroItems)
            charges += std::to_string(item.charge) + ",";
        snprintf(buf, sizeof buf, "s%" PRIu32 " G%s p%u/%u r%d%d%d h%s m%d%d%d%d%d%d x%u", g.levelScore, goals.c_str(),
                 unsigned(g.pendingBonuses), unsigned(g.generatorPoints), g.result, g.started, g.hidden,
                 charges.c_str(), g.swordMode, g.glovesMode, g.bootsRunning, g.helmetRunning, g.quakeRunning, g.hold,
                 unsigned(g.pointsPerElement));
        std::string s = buf;
        // The word is there only while a storm is active, and all storms share it, each opened by
        // a colon. Positions are left to extraOf, as a moving storm would otherwise write a line
        // in every step.
        if (g.storms.active().count() != 0) {
            s += " W";
            for (const QuorSnowStorm* st : g.storms.active()) {
                snprintf(buf, sizeof buf, ":%d,%d,%d,%d,%d,%d,%d", st->targetColumn, st->targetRow, st->phase,
                         int(st->searching), int(st->done), int(st->endX), int(st->endY));
                s += buf;
            }
        }
        if (g.isAdventure)
            s += " A" + std::to_string(g.piecesOnBoard) + "/" + std::to_string(g.adventureMap ? g.adventureMap->toCollect : 0);
        return s;
    }

    // Printed on every line without making one: generator, time, music,
    // storm positions and a digest of every element's position.
    std::string extraOf(QuorGame& g)
    {
        char buf[96];
        // An FNV-1a style hash, fed whole numbers instead of bytes. The cell's index goes in with
        // x and y, so an element handed to another cell without moving still changes the digest.
        uint32_t digest = 2166136261u;
        for (int i = 0; i < g.level->width * g.level->rows; ++i)
            if (const QuorFieldElement* e = g.level->cells[i].element)
                for (int v : {int(e->x), int(e->y), i})
                    digest = (digest ^ uint32_t(v)) * 16777619u;
        snprintf(buf, sizeof buf, "g%08" PRIx32 " t%u P%08" PRIx32 " R%u,%u,%u,%u", g.rng.state,
                 unsigned(g.timeBar.stepsLeft), digest, unsigned(g.rectLeft), unsigned(g.rectTop),
                 unsigned(g.rectRight), unsigned(g.rectBottom));
        std::string s = buf;
        if (!music_.empty())
            s += " M" + music_;
        if (g.storms.active().count() != 0) {
            s += " S";
            for (const QuorSnowStorm* st : g.storms.active()) {
                snprintf(buf, sizeof buf, ":%d,%d", int(st->x), int(st->y));
                s += buf;
            }
        }
        return s;
    }

    // Plays one scenario; inputs come from `recorded` or, when null, from the
    // reference player and a "person" who sets off every charged power.
    std::vector<std::string> play(const Scenario& sc, const std::vector<std::string>* recorded)
    {
        ownEverythingAt(sc.level);
        writeLevels();
        // Three game tracks whose files are missing: the music step chooses a
        // track in every update, alternating track 1 and a random other one.
        sndDone();
        sndLoadEffects();
        musicLoadList("data/scripts/music.ini");
        // The clock now moves only through timerAdvance in the loop below, so the trace does not
        // depend on how fast the machine is.
        timerUseVirtual(true);
        std::vector<std::string> out;
        out.push_back(std::string("run ") + sc.name);
        // The constructor takes a pointer to the seed, so it gets a copy and the scenario stays as
        // it is.
        uint32_t seed = sc.seed;
        QuorCursor cursor;
        s_self = this;
        QuorRandom::observer = &RulesTraceTest::observe;
        draws_.clear();
        game_ = nullptr;
        firstSeen_ = true;
        music_.clear();
        constructing_ = true;
        auto g = std::make_unique<QuorGame>(sc.type, uint16_t(1), &seed);
        constructing_ = false;
        // The game's address is known now: draws kept during construction count if they came from
        // its own generator, and the others are dropped.
        for (const QuorRandom* gen : built_)
            if (gen == &g->rng)
                addDraw('R');
        built_.clear();
        game_ = g.get();
        g->cursor = &cursor;
        // The construction's draws (the reveal centre) open the trace.
        out.push_back("0 " + keyOf(*g) + " " + extraOf(*g) + " d:" + drawText());
        draws_.clear();
        // The stored codes start empty and differ from every real one. The first step therefore
        // lists the whole board, and applyBoard can rebuild any later state from the lines alone.
        std::vector<std::string> board(size_t(g->level->width) * g->level->rows);
        std::vector<std::string> inputs;
        // Every input, the bot's and the person's, as a line of the trace.
        const BotInputHook write = [](void* context, const BotInput& in) {
            char buf[64];
            if (in.kind == 0)
                snprintf(buf, sizeof buf, "I %u m %d %d", in.step, in.x, in.y);
            else
                snprintf(buf, sizeof buf, "I %u c %d", in.step, in.x);
            static_cast<std::vector<std::string>*>(context)->push_back(buf);
        };
        QuorBot bot(*g, cursor, true);
        bot.setHook(write, &inputs);
        size_t nextInput = 0;
        std::string last;
        uint32_t step = 1;
        // The run ends when the level has a result and the board is hidden. The bound of 4000
        // steps, 100 seconds of game time at 25 ms each, stops a level that never gets there, and
        // the end line then shows step 4000.
        for (; !(g->result && g->hidden) && step < 4000; ++step) {
            inputs.clear();
            inClick_ = true;
            if (recorded) {
                for (; nextInput < recorded->size(); ++nextInput) {
                    unsigned st = 0;
                    char kind = 0;
                    int x = 0, y = 0;
                    const std::string& line = (*recorded)[nextInput];
                    // A click gives three values and a move four, so fewer than three is no input.
                    // The first line of another step stops the loop and stays next in turn. Lines
                    // must therefore be in order of steps, for one that belongs to a step already
                    // past would hold back all after it.
                    if (sscanf(line.c_str(), "I %u %c %d %d", &st, &kind, &x, &y) < 3 || st != step)
                        break;
                    if (kind == 'm') {
                        cursor.x = int16_t(x);
                        cursor.y = int16_t(y);
                        g->mouseMove(int16_t(x), int16_t(y));
                    } else {
                        // For a click the first number is the mouse button, not a coordinate.
                        g->mouseButton(x);
                    }
                    inputs.push_back(line);
                }
            } else {
                personThenBot(*g, cursor, bot, step, write, &inputs);
            }
            inClick_ = false;
            // Taken after the inputs and right before the update, so draws made by a click are not
            // counted as steps of the music.
            before_ = g->rng.state;
            firstSeen_ = false;
            g->update(25);
            // The rules drew nothing from the game's generator, but the music step may have.
            // countMusic leaves out the last step as an observed draw, so one extra step is added
            // to the state to make up for it: after two music steps it is given the third state
            // and counts two.
            if (!firstSeen_)
                countMusic(g->rng.state * 214013u + 2531011u);
            timerAdvance(25);
            std::string diff;
            for (uint16_t r = 0; r < g->level->rows; ++r)
                for (uint16_t c = 0; c < g->level->width; ++c) {
                    std::string code = cellCode(*g->level->cellAt(c, r));
                    std::string& was = board[size_t(r) * g->level->width + c];
                    // Only cells whose code changed are listed, for example " 3,2=1.c-" for column
                    // 3, row 2.
                    if (code != was) {
                        diff += " " + std::to_string(c) + "," + std::to_string(r) + "=" + code;
                        was = code;
                    }
                }
            std::string key = keyOf(*g);
            bool shaking = g->quakeRunning || g->bootsRunning;
            // Music draws alone do not make a line, as they come in every update and would write
            // one for each step. They stay in draws_ and appear on the next line written.
            bool ruleDrew = false;
            for (const auto& d : draws_)
                ruleDrew |= d.first != 'm';
            if (!inputs.empty() || key != last || ruleDrew || shaking || !diff.empty()) {
                // Inputs go in front of the line of the step they led to, in the form in which
                // they are replayed.
                for (const std::string& in : inputs)
                    out.push_back(in);
                std::string full = std::to_string(step) + " " + key + " " + extraOf(*g);
                if (!draws_.empty())
                    full += " d:" + drawText();
                if (!diff.empty())
                    full += " B" + diff;
                out.push_back(full);
                // Draws and music are cleared only when a line has been written, so a line covers
                // all that happened in the silent steps before it.
                last = key;
                draws_.clear();
                music_.clear();
            }
        }
        out.push_back("end " + std::string(sc.name) + " step " + std::to_string(step) + " result " +
                      std::to_string(g->result) + " score " + std::to_string(g->levelScore));
        // Cleared while the game still exists; it is destroyed on return, and nothing may reach it
        // through the observer after that.
        game_ = nullptr;
        QuorRandom::observer = nullptr;
        s_self = nullptr;
        return out;
    }

    std::string music_;
    std::vector<std::pair<char, int>> draws_;  // since the last line
    uint32_t before_ = 0;                      // the generator before the update
    bool firstSeen_ = true;
    bool inClick_ = false;
    bool constructing_ = false;
    // Addresses only, compared but never followed, so it does not matter if one of the generators
    // is gone by then.
    std::vector<const QuorRandom*> built_;
    QuorGame* game_ = nullptr;
    HeroButton button_;
    static inline RulesTraceTest* s_self = nullptr;
};

// A file that cannot be opened gives an empty list, which the test reports as a missing golden
// file.
std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The value of field `prefix` (e.g. "s", "G") of a step line, or "".
std::string field(const std::string& line, const std::string& prefix)
{
    std::istringstream in(line);
    std::string word;
    in >> word;  // step number
    while (in >> word) {
        // Draws and cells come last and are not fields: without this stop, the "m3" of three music
        // draws could be taken for the field "m".
        if (word.rfind("d:", 0) == 0 || word == "B")
            break;
        if (word.rfind(prefix, 0) == 0)
            return word.substr(prefix.size());
    }
    return "";
}

// "... d:k2 b1 B 0,0=1.a-" gives "k2 b1". Without cell changes the draws run to the end of the
// line, and a line with no draws gives "".
std::string drawsOf(const std::string& line)
{
    size_t d = line.find(" d:");
    if (d == std::string::npos)
        return "";
    size_t end = line.find(" B ", d);
    return line.substr(d + 3, end == std::string::npos ? std::string::npos : end - d - 3);
}

// Starts a new line for each rule, with its meaning written out and the number of draws behind it.
std::string namedDraws(const std::string& draws)
{
    std::istringstream in(draws);
    std::string word, out;
    char last = 0;
    while (in >> word) {
        if (word[0] != last) {
            out += std::string("\n      ") + word[0] + " = " + ruleOf(word[0]) + ":";
            last = word[0];
        }
        out += " " + word.substr(1);
    }
    return out;
}

// Applies the cell changes of a line to a board of codes.
void applyBoard(std::map<std::string, std::string>& board, const std::string& line)
{
    // The blanks around B tell the start of the cell list from a B inside a cell code, which
    // stands directly behind other characters.
    size_t b = line.find(" B ");
    if (b == std::string::npos)
        return;
    std::istringstream in(line.substr(b + 3));
    std::string word;
    while (in >> word) {
        size_t eq = word.find('=');
        // "3,2=1.c-" stores the code "1.c-" under "3,2". Later lines overwrite earlier ones, so
        // the map holds the board as it was at the last line applied.
        if (eq != std::string::npos)
            board[word.substr(0, eq)] = word.substr(eq + 1);
    }
}

// The first difference between the golden trace and this run, in words.
std::string firstDifference(const std::vector<std::string>& want, const std::vector<std::string>& got)
{
    // Lines carry only changes, so both boards are rebuilt along the way; that is how the first
    // differing line can be reported with the full code of a cell.
    std::map<std::string, std::string> boardWant, boardGot;
    std::string run;
    // Going on to the longer of the two makes a trace that stops early a difference too.
    size_t n = std::max(want.size(), got.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string w = i < want.size() ? want[i] : "(end of the golden trace)";
        const std::string g = i < got.size() ? got[i] : "(end of this run's trace)";
        if (w.rfind("run ", 0) == 0) {
            run = w.substr(4);
            // Cells of the run before mean nothing in the new one, whose level may have another
            // size.
            boardWant.clear();
            boardGot.clear();
        }
        if (w == g) {
            applyBoard(boardWant, w);
            applyBoard(boardGot, g);
            continue;
        }
        std::ostringstream m;
        m << "rule trace of run '" << run << "' differs at line " << i + 1 << " of " << kGoldenPath << "\n";
        unsigned sw = 0, sg = 0;
        // A line that does not start with a number leaves the step at 0.
        sscanf(w.c_str(), "%u", &sw);
        sscanf(g.c_str(), "%u", &sg);
        if (w.rfind("I ", 0) == 0 || g.rfind("I ", 0) == 0) {
            m << "  the recorded input differs (inputs are replayed from the golden file)";
        } else if (sw != sg) {
            // One side changed when the other did not, so comparing the fields of these two lines
            // would set different moments against each other.
            m << "  expected the next change at step " << sw << ", this run changed at step " << sg;
        } else {
            m << "  step " << sw << ":";
            const struct {
                const char* prefix;
                const char* what;
            } kFields[] = {{"g", "game generator state"},
                           {"s", "level score"},
                           {"G", "goals left"},
                           {"p", "pending bonuses / points in the bonus window"},
                           {"r", "result, revealed, hidden"},
                           {"R", "reveal / hide rectangle (left, top, right, bottom; its centre is drawn at construction "
                                 "and at the end)"},
                           {"P", "digest of every element's position (falls, swaps, the earthquake's and the boots' "
                                 "shakes, the helmet's spin)"},
                           {"h", "hero items' charges (helmet, gloves, sword, boots order of ownership)"},
                           {"m", "sword, gloves, boots, helmet, earthquake, hold"},
                           {"x", "points per element"},
                           {"W", "snow storms (target column and row, phase, searching, done, flight end)"},
                           {"S", "snow storm positions"},
                           {"A", "adventure pieces on the board / to collect"},
                           {"t", "time left in steps"},
                           {"M", "music track chosen by the music step"}};
            for (const auto& f : kFields) {
                std::string a = field(w, f.prefix), b = field(g, f.prefix);
                if (a != b)
                    m << "\n    " << f.what << ": expected " << (a.empty() ? "(none)" : a) << ", got "
                      << (b.empty() ? "(none)" : b);
            }
            // The draws are shown even when they agree, as they tell which rules were at work
            // since the line before.
            if (drawsOf(w) != drawsOf(g))
                m << "\n    random draws since the line before differ; expected:" << namedDraws(drawsOf(w))
                  << "\n    got:" << namedDraws(drawsOf(g));
            else if (!drawsOf(w).empty())
                m << "\n    rules that drew since the line before:" << namedDraws(drawsOf(w));
            applyBoard(boardWant, w);
            applyBoard(boardGot, g);
            // A cell missing on this run's side is added there as an empty code and described as
            // "(no cell)". The loop after this one is not misled by it, because such a cell is
            // known to the golden board.
            for (const auto& [cell, code] : boardWant)
                if (boardGot[cell] != code) {
                    m << "\n    first cell that differs: column,row " << cell << ": expected " << describeCell(code)
                      << ", got " << describeCell(boardGot[cell]);
                    break;
                }
            for (const auto& [cell, code] : boardGot)
                if (!boardWant.count(cell)) {
                    m << "\n    cell " << cell << " only in this run: " << describeCell(code);
                    break;
                }
        }
        m << "\n  expected: " << w << "\n  got:      " << g;
        if (i > 0)
            m << "\n  line before: " << want[i - 1];
        // Stops at the first difference, since the later ones are mostly its consequences.
        return m.str();
    }
    return "";
}

TEST_F(RulesTraceTest, GoldenTraceOfEveryBonusPowerStormAndPiece)
{
    const Scenario kRuns[] = {
        {"puzzle winter, everything at level 1", PUZZLE, 1, 13},
        {"puzzle winter, everything at level 2", PUZZLE, 2, 22},
        {"puzzle winter, everything at level 3", PUZZLE, 3, 33},
        {"arcade adventure, everything at level 1", ARCADE, 1, 41},
        {"arcade adventure, everything at level 2", ARCADE, 2, 52},
        {"arcade adventure, everything at level 3", ARCADE, 3, 67},
    };
    const bool update = std::getenv("QUOR_UPDATE_GOLDEN") != nullptr;
    std::vector<std::string> golden = readLines(kGoldenPath);
    if (!update) {
        ASSERT_FALSE(golden.empty()) << kGoldenPath << " is missing (run with QUOR_UPDATE_GOLDEN=1 to make it)";
    }
    std::vector<std::string> all;
    for (const Scenario& sc : kRuns) {
        // Only input lines between this run's "run" line and the next one are collected; every
        // other line there is for the comparison alone.
        std::vector<std::string> recorded;
        bool inRun = false;
        for (const std::string& line : golden) {
            if (line.rfind("run ", 0) == 0)
                inRun = line.substr(4) == sc.name;
            else if (inRun && line.rfind("I ", 0) == 0)
                recorded.push_back(line);
        }
        // With no recorded inputs to follow, an update lets the reference player choose them, and
        // they land in the new file as part of the trace.
        std::vector<std::string> lines = play(sc, update ? nullptr : &recorded);
        all.insert(all.end(), lines.begin(), lines.end());
    }
    if (update) {
        // Binary mode keeps the line ends the same on every platform, so a rewrite changes only
        // lines whose content changed.
        std::ofstream out(kGoldenPath, std::ios::binary);
        for (const std::string& line : all)
            out << line << "\n";
        // Ends the test as skipped, so a run that rewrote the file is not mistaken for one that
        // compared it.
        GTEST_SKIP() << "rewrote " << kGoldenPath;
    }
    std::string diff = firstDifference(golden, all);
    EXPECT_TRUE(diff.empty()) << diff;
}

}  // namespace
