// The scenario runner's session: start and stop of the game as the shell
// does them, the commands, and the reference player on the game screen.
#include "scenario.h"

#include <cxxabi.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include "app/frame.h"
#include "app/shell.h"
#include "content/profile.h"
#include "foundation/file.h"
#include "foundation/ini.h"
#include "foundation/lang.h"
#include "game/bot.h"
#include "game/game_local.h"
#include "graphics/gr.h"
#include "graphics/sprite.h"
#include "platform/clock.h"
#include "platform/manual_audio.h"
#include "platform/sdl_events.h"
#include "platform/png_write.h"
#include "platform/shell.h"
#include "platform/soft_device.h"
#include "platform/window.h"
#include "screens/dialog.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/root.h"
#include "sound/sound.h"

namespace {

const char* const kIni = "game.ini";

std::string className(const UIWnd* w)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*w).name();
    std::free(name);
    return out;
}

// A text of the game as ASCII: no-break spaces as spaces, other letters '?'.
std::string ascii(const wchar16* text)
{
    std::string out;
    for (const wchar16* t = text; t && *t; ++t)
        out += *t == 0xA0 ? ' ' : *t < 128 ? char(*t) : '?';
    return out;
}

bool isEscapeChild(const UIWnd* w) { return std::strcmp(w->name, "escape") == 0 && w->childCount() == 0; }

// The last screen of a container and the dialog over it (either may be null).
void topOf(const UIWnd* container, const UIWnd** screen, const UIWnd** dialog)
{
    *screen = *dialog = nullptr;
    for (int i = container->childCount() - 1; i >= 0; --i) {
        const UIWnd* w = container->children[i];
        if (isEscapeChild(w))
            continue;
        if (!*dialog && !*screen && dynamic_cast<const UIDialog*>(w)) {
            *dialog = w;
            continue;
        }
        *screen = w;
        return;
    }
}

}  // namespace

Scenario::Scenario(const ScenarioOptions& options) : m_options(options)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd))
        m_startDir = cwd;
}

Scenario::~Scenario() = default;

std::string Scenario::resolve(const std::string& path) const
{
    if (path.empty() || path[0] == '/')
        return path;
    return m_startDir + "/" + path;
}

int Scenario::fail(int lineNumber, const char* format, ...)
{
    std::fprintf(stderr, "quor-run: line %d: ", lineNumber);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return SCENARIO_FAILED;
}

bool Scenario::start()
{
    std::string profiles = resolve(m_options.profiles);
    std::string audioOut = resolve(m_options.audioOut);
    m_options.audioOut = audioOut;
    if (chdir(m_options.dataDir.c_str()) != 0) {
        std::fprintf(stderr, "quor-run: cannot enter %s\n", m_options.dataDir.c_str());
        return false;
    }
    if (!profiles.empty())
        profileSetFile(profiles.c_str());
    langSelectFromEnvironment();

    bool headless = !windowInitSystem(!m_options.window);
    timerUseVirtual(true);
    // Temporaries of a run killed in the middle of a save.
    fileRemoveOrphans(kIni);
    fileRemoveOrphans(profileFile());
    shellReadDisplaySettings(kIni);
    iniSetWriteEachKey(iniGetInt(kIni, "files", "WriteEachKey") != 0);
    ShellState& s = shellState();
    // A tool run writes game.ini only in a folder of its own, and keeps its screen mode.
    m_named = s.windowName[0] != 0 && shellInScratchFolder();
    s.keepScreenMode = true;
    if (!headless && !windowCreate(s.windowName[0] ? s.windowName : "Quor", s.x, s.y, s.xs, s.ys)) {
        std::fprintf(stderr, "quor-run: the main window could not be created\n");
        windowShutdownSystem();
        return false;
    }
    windowSetFullScreenMode(s.fullScreenRead != 0);
    if (!headless)
        shellChooseDevice(kIni, nullptr);

    // Sound mixes into a device stepped with the game, so its output follows the steps.
    m_audio = std::make_unique<ManualAudioDevice>();
    // The mix goes to the file as it is made, or nowhere: a long run keeps none of it.
    if (m_options.audioOut.empty()) {
        m_audio->dropOutput();
    } else if (!m_audio->streamWav(m_options.audioOut.c_str())) {
        std::fprintf(stderr, "quor-run: cannot write %s\n", m_options.audioOut.c_str());
        m_audio.reset();
        windowShutdownSystem();
        return false;
    }
    sndInit(m_audio.get(), false);
    // As the game: only the pictures in view hold texels.
    sprSetDeferredUpload(!m_options.eagerPictures);
    screensRegister();
    gameSetRoot(new UIRoot());
    m_started = true;
    return true;
}

int Scenario::finish()
{
    if (!m_started)
        return SCENARIO_OK;
    if (m_options.checkRedraw) {
        std::printf("redraw check: frames %llu partial %llu snapshot %llu pixels %llu\n", m_checkedFrames,
                    m_partialFrames, m_snapshotFrames, m_redrawnPixels);
        std::fflush(stdout);
    }
    gameStop();
    sndDone();
    int code = SCENARIO_OK;
    if (!m_audio->finishWav()) {
        std::fprintf(stderr, "quor-run: cannot write %s\n", m_options.audioOut.c_str());
        code = SCENARIO_FAILED;
    }
    m_audio.reset();
    if (m_named)
        shellWriteSettings(kIni);
    if (windowExists())
        windowDestroy();
    iniCloseAll();
    windowShutdownSystem();
    m_started = false;
    return code;
}

// One update step of 25 ms and the frame after it, as the frame driver runs
// them; the sound device mixes the same 25 ms and the mixing pass runs every 50 ms.
void Scenario::step()
{
    UIWnd* root = gameRoot();
    if (m_ended || !root)
        return;
    if (m_options.window) {
        ShellEvent event;
        while (eventPoll(&event))
            if (event.kind != ShellEventKind::message || m_options.windowInput)
                shellHandleEvent(event);
    }
    timerAdvance(GAME_STEP_MS);
    root->update(GAME_STEP_MS);
    m_audio->advanceMs(GAME_STEP_MS);
    if (++m_steps % 2 == 0)
        sndMixPass();
    if (gameQuitRequested()) {
        m_ended = true;
        return;
    }
    grClearFrame();
    root->draw();
    grFlip();
    if (m_options.checkRedraw)
        checkRedraw();
}

// The first frame whose pixels differ from the same frame drawn whole is
// kept with the two pictures and the place.
void Scenario::checkRedraw()
{
    SoftCheck c;
    if (!m_redrawFault.empty() || !grDevice())
        return;
    if (!softDeviceCheck(grDevice(), &c)) {
        // A device made since (the game starting, a mode switch) is checked from its next frame.
        if (!softDevicePixels(grDevice()))
            m_redrawFault = "the device is not the software device";
        softDeviceSetCheck(grDevice(), true);
        m_deviceChecked = SoftCheck{};
        return;
    }
    m_checkedFrames += c.frames - m_deviceChecked.frames;
    m_partialFrames += c.partial - m_deviceChecked.partial;
    m_snapshotFrames += c.snapshot - m_deviceChecked.snapshot;
    m_redrawnPixels += c.redrawn - m_deviceChecked.redrawn;
    m_deviceChecked = c;
    if (c.wrong == 0 && c.unshown == 0)
        return;
    char text[256];
    std::snprintf(text, sizeof text,
                  "frame %llu (%s) differs from the frame drawn whole: %d pixels in %d,%d %dx%d, %d pixels shown "
                  "in %d,%d %dx%d; pictures redraw-partial.png, redraw-whole.png",
                  static_cast<unsigned long long>(c.frames), top().c_str(), c.wrong, c.wrongAt.x, c.wrongAt.y,
                  c.wrongAt.w, c.wrongAt.h, c.unshown, c.unshownAt.x, c.unshownAt.y, c.unshownAt.w, c.unshownAt.h);
    m_redrawFault = text;
    pngWriteArgb(resolve("redraw-partial.png").c_str(), softDevicePixels(grDevice()), 800, 600);
    pngWriteArgb(resolve("redraw-whole.png").c_str(), softDeviceCheckPixels(grDevice()), 800, 600);
}

void Scenario::message(uint32_t code, uint32_t p1, uint32_t p2) { gameWindowMessage(code, p1, p2); }

std::string Scenario::top() const
{
    const UIWnd* root = gameRoot();
    if (m_ended || !root)
        return "none";
    const UIWnd *screen = nullptr, *dialog = nullptr;
    topOf(root, &screen, &dialog);
    // A menu shown over the background: the menu inside it, and its dialog.
    if (const UIRootMenu* wrapper = dynamic_cast<const UIRootMenu*>(screen)) {
        const UIWnd *inner = nullptr, *innerDialog = nullptr;
        topOf(wrapper, &inner, &innerDialog);
        if (!dialog)
            dialog = innerDialog;
        screen = inner;
    }
    std::string out = screen ? className(screen) : (dialog ? "" : "none");
    if (dialog)
        out += (out.empty() ? "" : "+") + className(dialog);
    return out;
}

namespace {

// The reference player's inputs travel as window messages: a move, or a
// button pressed and released where the mouse last went.
struct BotMessages {
    uint32_t pos = 0;
};

void sendBotInput(void* context, const BotInput& input)
{
    auto* m = static_cast<BotMessages*>(context);
    if (input.kind == 0) {
        m->pos = wndPackPos(input.x, input.y);
        gameWindowMessage(GAME_MSG_MOUSEMOVE, 0, m->pos);
    } else {
        gameWindowMessage(GAME_MSG_KEYDOWN, uint32_t(input.x), m->pos);
        gameWindowMessage(GAME_MSG_KEYUP, uint32_t(input.x), m->pos);
    }
}

void sendKey(uint32_t key)
{
    gameWindowMessage(GAME_MSG_KEYDOWN, key, 0);
    gameWindowMessage(GAME_MSG_KEYUP, key, 0);
}

// The reference player's choices given by keys alone: its pointer moves
// only say where to go, and each of its clicks becomes the arrows that take
// the keyboard highlight there and Return (or, from a picked element, the
// one arrow that swaps).
struct BotKeys {
    QuorGame* game = nullptr;
    int16_t x = 0, y = 0;
    uint32_t keys = 0;
};

void press(BotKeys& k, uint32_t key)
{
    sendKey(key);
    ++k.keys;
}

void sendBotKeys(void* context, const BotInput& input)
{
    auto* k = static_cast<BotKeys*>(context);
    QuorGame& g = *k->game;
    if (input.kind == 0) {
        k->x = input.x;
        k->y = input.y;
        return;
    }
    if (input.x != 1)
        return;
    if (!g.keyHighlightShown())
        press(*k, 39);
    int bw = sprWidth(spr_if_bonus_btn[0]), bh = sprHeight(spr_if_bonus_btn[0]);
    for (int i = 0; i < int(g.heroItems.count()); ++i) {
        const QuorHeroItem& item = g.heroItems[i];
        if (item.x < k->x && k->x < item.x + bw && item.y < k->y && k->y < item.y + bh) {
            for (int n = 0; n < 8 && g.keyItem != i; ++n)
                press(*k, 9);
            press(*k, 13);
            return;
        }
    }
    uint16_t c, r;
    g.level->hitTest(k->x, k->y, &c, &r);
    if (c == 0xFFFF)
        return;
    for (int n = 0; n < 8 && g.keyItem >= 0; ++n)
        press(*k, 38);
    int dc = int(c) - g.keyColumn, dr = int(r) - g.keyRow;
    const QuorFieldCell* here = g.level->cellAt(uint16_t(g.keyColumn), uint16_t(g.keyRow));
    if (g.selectedCell && here == g.selectedCell && dc * dc + dr * dr == 1) {
        press(*k, dc < 0 ? 37 : dc > 0 ? 39 : dr < 0 ? 38 : 40);
        return;
    }
    // Away from a picked element the first arrow would swap: Return puts it down.
    if (g.selectedCell && here == g.selectedCell)
        press(*k, 13);
    for (int n = 0; n < 64 && (g.keyColumn != int(c) || g.keyRow != int(r)); ++n) {
        if (g.keyColumn != int(c))
            press(*k, g.keyColumn < int(c) ? 39 : 37);
        else
            press(*k, g.keyRow < int(r) ? 40 : 38);
    }
    press(*k, 13);
}

}  // namespace

// The reference player plays through the same input path as the scenario's
// own commands while the screens run their steps and frames around it; by
// keys, the game sees no pointer at all.
int Scenario::play(int lineNumber, bool byKeys)
{
    UIGame* game = gameScreen();
    if (m_ended || !game || !game->game)
        return fail(lineNumber, "play: the game screen is not on top (%s)", top().c_str());
    UIWndAlive alive(game);
    QuorBot bot(*game->game, game->cursor, false);
    BotMessages messages;
    messages.pos = wndPackPos(MouseCursor.x, MouseCursor.y);
    BotKeys keys;
    keys.game = game->game;
    if (byKeys)
        bot.setHook(sendBotKeys, &keys, true);
    else
        bot.setHook(sendBotInput, &messages, true);
    uint32_t limit = game->game->timeBar.maxSteps + 24000;
    for (uint32_t n = 0; alive && !game->levelEnded && n < limit; ++n) {
        // Inputs wait while the screen fades: it would swallow them.
        if (!game->closing && game->fader.mode == ScreenFader::IDLE)
            bot.act(n);
        step();
    }
    if (!alive || !game->levelEnded)
        return fail(lineNumber, "play: the level did not end");
    if (byKeys)
        std::printf("keys %u\n", unsigned(keys.keys));
    return SCENARIO_OK;
}

// The reference player makes count moves on the game screen, or (power)
// plays on until a hero power is charged and sets it off.
int Scenario::moves(int lineNumber, long count, bool power)
{
    UIGame* game = gameScreen();
    if (m_ended || !game || !game->game)
        return fail(lineNumber, "%s: the game screen is not on top (%s)", power ? "power" : "moves", top().c_str());
    UIWndAlive alive(game);
    QuorGame& g = *game->game;
    QuorBot bot(g, game->cursor, false);
    BotMessages messages;
    messages.pos = wndPackPos(MouseCursor.x, MouseCursor.y);
    bot.setHook(sendBotInput, &messages, true);
    bool used = false;
    for (uint32_t n = 0; alive && !game->levelEnded && n < 40 * 600; ++n) {
        if (power ? used && !g.swordMode && !g.glovesMode : long(bot.moves()) >= count)
            break;
        if (!game->closing && game->fader.mode == ScreenFader::IDLE) {
            // A charged power goes off on a quiet board, an armed one on its next quiet step.
            bool armed = g.swordMode || g.glovesMode;
            bool charged = false;
            for (const QuorHeroItem& item : g.heroItems)
                charged = charged || item.charged();
            if (power && (armed || charged) && g.inputOpen() && g.boardSettled() && bot.usePower())
                used = true;
            else
                bot.act(n);
        }
        step();
    }
    if (!alive || (power ? !used : long(bot.moves()) < count))
        return fail(lineNumber, "%s: the level ended first", power ? "power" : "moves");
    return SCENARIO_OK;
}

// charge: every hero item charged; dead: the stones in view take three of
// the level's kinds in a pattern no swap lines up.
int Scenario::setBoard(int lineNumber, bool dead)
{
    UIGame* game = gameScreen();
    if (m_ended || !game || !game->game)
        return fail(lineNumber, "%s: the game screen is not on top (%s)", dead ? "dead" : "charge", top().c_str());
    QuorGame& g = *game->game;
    if (!dead) {
        for (QuorHeroItem& item : g.heroItems)
            item.charge = item.chargeShown = 0;
        return SCENARIO_OK;
    }
    uint8_t kinds[3];
    int n = 0;
    for (uint8_t k : g.palette)
        if (n < 3 && k != 255 && (n == 0 || kinds[0] != k) && (n < 2 || kinds[1] != k))
            kinds[n++] = k;
    if (n < 3)
        return fail(lineNumber, "dead: the level deals fewer than three kinds");
    QuorLevel* lv = g.level;
    for (uint16_t r = 0; r < lv->visibleBottom(); ++r)
        for (uint16_t c = 0; c < lv->width; ++c)
            if (QuorFieldElement* e = lv->cellAt(c, r)->element; e && e->kind != kObstacleKind)
                e->kind = kinds[(c + r) % 3];
    QuorFieldCell *a = nullptr, *b = nullptr;
    if (g.findMove(&a, &b))
        return fail(lineNumber, "dead: a swap is still left");
    return SCENARIO_OK;
}

// Everything a kept level must give back, one line: score, time, goals,
// the hero items' charges, the armed powers and the generator; then the
// rows of the board as board prints them. Also while the in-game menu
// stands over the game screen.
int Scenario::state(int lineNumber)
{
    UIWnd* root = gameRoot();
    UIGame* game = nullptr;
    for (int i = root && !m_ended ? root->childCount() - 1 : -1; i >= 0 && !game; --i)
        game = dynamic_cast<UIGame*>(root->children[i]);
    if (!game || !game->game)
        return fail(lineNumber, "state: no game screen (%s)", top().c_str());
    const QuorGame& g = *game->game;
    std::printf("state level %s score %u shown %u destroyed %u time %u/%u result %d rng %08x", g.levelName.c_str(),
                unsigned(g.levelScore), unsigned(g.shownScore), unsigned(g.destroyedCount),
                unsigned(g.timeBar.stepsLeft), unsigned(g.timeBar.maxSteps), int(g.result), unsigned(g.rng.state));
    for (const QuorGoal& goal : g.goals)
        std::printf(" goal %c %u", char('a' + goal.kind % 26), unsigned(goal.count));
    for (const QuorHeroItem& item : g.heroItems)
        std::printf(" charge %d %u/%u", int(item.piece), unsigned(item.charge), unsigned(item.chargeMax));
    std::printf(" sword %d gloves %d\n", int(g.swordMode), int(g.glovesMode));
    for (uint16_t r = uint16_t(g.level->top + 1); r < g.level->visibleBottom(); ++r) {
        std::string row;
        for (uint16_t c = 0; c < g.level->width; ++c) {
            const QuorFieldCell* cell = g.level->cellAt(c, r);
            const QuorFieldElement* e = cell->element;
            row += cell->type;
            row += e ? char('a' + e->kind % 26) : '.';
            row += e ? e->bonus : '-';
            row += e ? e->special : '-';
            row += ' ';
        }
        std::printf("cells %d %s\n", r, row.c_str());
    }
    std::fflush(stdout);
    return SCENARIO_OK;
}

// The hint the board shows ("hint C1 R1 C2 R2", grid columns and rows, or
// "hint none"), or the board's rows in view as kind letters.
int Scenario::board(int lineNumber, bool hint)
{
    UIGame* game = gameScreen();
    if (m_ended || !game || !game->game)
        return fail(lineNumber, "%s: the game screen is not on top (%s)", hint ? "hint" : "board", top().c_str());
    const QuorGame& g = *game->game;
    if (hint) {
        if (g.hintShown())
            std::printf("hint %d %d %d %d\n", g.hintA->column, g.hintA->row, g.hintB->column, g.hintB->row);
        else if (const QuorHeroItem* item = g.hintItem())
            std::printf("hint button %d %d\n", item->x, item->y);
        else
            std::printf("hint none\n");
    } else {
        // a, b, ... by kind; '.' empty, '#' a hole, '*' an obstacle.
        const QuorFieldCell* first = g.level->cellAt(0, uint16_t(g.level->top + 1));
        std::printf("board %d %d %d %d %d %d\n", g.level->width, g.level->visibleBottom() - g.level->top - 1,
                    first ? first->x : 0, first ? first->y : 0, fieldCellXs(), fieldCellYs());
        for (uint16_t r = uint16_t(g.level->top + 1); r < g.level->visibleBottom(); ++r) {
            std::string row;
            for (uint16_t c = 0; c < g.level->width; ++c) {
                const QuorFieldCell* cell = g.level->cellAt(c, r);
                const QuorFieldElement* e = cell->element;
                if (cell->type == '0')
                    row += '#';
                else if (!e)
                    row += '.';
                else if (e->special == 't' || e->special == 'w' || e->special == 'm' || e->special == 'a')
                    row += '*';
                else
                    row += char('a' + e->kind % 26);
            }
            std::printf("row %d %s\n", r, row.c_str());
        }
        // What the board says over the cells, how often it has been shuffled
        // for want of a move, and the goal card while it is up (a puzzle's
        // stones as kind letters, each with its count).
        std::string notice = g.noMovesShown ? ascii(iniText(g.noMovesKey())) : "";
        std::printf("notice %s\nreshuffles %u\n", notice.empty() ? "none" : notice.c_str(), unsigned(g.reshuffles));
        std::string card;
        if (g.goalCardShown()) {
            wchar16 text[128];
            g.goalCardText(text, 128);
            card = ascii(text);
            if (!g.isAdventure && g.gameType == PUZZLE)
                for (const QuorGoal& goal : g.goals)
                    card += std::string(" ") + char('a' + goal.kind % 26) + " " + std::to_string(goal.count);
        }
        std::printf("card %s\n", card.empty() ? "none" : card.c_str());
    }
    std::fflush(stdout);
    return SCENARIO_OK;
}

UIGame* Scenario::gameScreen() const
{
    UIWnd* root = gameRoot();
    if (root && root->childCount() > 0)
        return dynamic_cast<UIGame*>(root->children[root->childCount() - 1]);
    return nullptr;
}

int Scenario::run(const std::string& line, int lineNumber)
{
    int code = command(line, lineNumber);
    if (code == SCENARIO_OK && !m_redrawFault.empty())
        return fail(lineNumber, "redraw check: %s", m_redrawFault.c_str());
    return code;
}

int Scenario::command(const std::string& line, int lineNumber)
{
    std::istringstream in(line);
    std::string command;
    if (!(in >> command) || command[0] == '#')
        return SCENARIO_OK;
    auto number = [&in](long* out) { return static_cast<bool>(in >> *out); };
    bool input = command == "open" || command == "move" || command == "drag" || command == "click" || command == "rclick" || command == "key" ||
                 command == "char" || command == "play" || command == "moves" || command == "power";
    if (input && m_ended)
        return fail(lineNumber, "%s: the game has ended", command.c_str());

    if (command == "steps") {
        long n = 0;
        if (!number(&n) || n < 0)
            return fail(lineNumber, "steps needs a count");
        for (long i = 0; i < n; ++i)
            step();
    } else if (command == "until") {
        std::string want;
        long limit = 0;
        if (!(in >> want) || !number(&limit) || limit < 0)
            return fail(lineNumber, "until needs TEXT MAX");
        for (long i = 0; i < limit && top() != want; ++i)
            step();
        if (top() != want)
            return fail(lineNumber, "expected %s within %ld steps, the top is %s", want.c_str(), limit,
                        top().c_str());
    } else if (command == "move" || command == "click" || command == "rclick") {
        long x = 0, y = 0;
        if (!number(&x) || !number(&y))
            return fail(lineNumber, "%s needs X Y", command.c_str());
        uint32_t pos = wndPackPos(int(x), int(y));
        message(GAME_MSG_MOUSEMOVE, 0, pos);
        if (command != "move") {
            uint32_t button = command == "click" ? 1 : 2;
            message(GAME_MSG_KEYDOWN, button, pos);
            message(GAME_MSG_KEYUP, button, pos);
        }
    } else if (command == "drag") {
        long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!number(&x1) || !number(&y1) || !number(&x2) || !number(&y2))
            return fail(lineNumber, "drag needs X1 Y1 X2 Y2");
        // Pressed at the first point, moved in small steps, let go at the second.
        uint32_t from = wndPackPos(int(x1), int(y1));
        message(GAME_MSG_MOUSEMOVE, 0, from);
        message(GAME_MSG_KEYDOWN, 1, from);
        for (int i = 1; i <= 4; ++i) {
            uint32_t at = wndPackPos(int(x1 + (x2 - x1) * i / 4), int(y1 + (y2 - y1) * i / 4));
            message(GAME_MSG_MOUSEMOVE, 1, at);
            step();
        }
        message(GAME_MSG_KEYUP, 1, wndPackPos(int(x2), int(y2)));
    } else if (command == "key") {
        long vk = 0, param = 0;
        if (!number(&vk))
            return fail(lineNumber, "key needs a virtual-key code");
        number(&param);
        message(GAME_MSG_KEYDOWN, uint32_t(vk), uint32_t(param));
        message(GAME_MSG_KEYUP, uint32_t(vk), uint32_t(param));
    } else if (command == "char") {
        size_t at = line.find("char") + 4;
        if (at < line.size() && line[at] == ' ')
            ++at;
        for (size_t i = at; i < line.size(); ++i)
            message(GAME_MSG_CHAR, uint8_t(line[i]), 0);
    } else if (command == "shot") {
        std::string path, size;
        if (!(in >> path))
            return fail(lineNumber, "shot needs a file name");
        in >> size;
        UIWnd* root = gameRoot();
        if (root && !m_ended) {
            grClearFrame();
            root->draw();
            grEndScene();
        }
        const bool output = size == "output";
        if (!(output ? grScreenshotOutput(resolve(path).c_str()) : grScreenshot(resolve(path).c_str())))
            return fail(lineNumber, "shot: cannot write %s", path.c_str());
    } else if (command == "open") {
        std::string name;
        if (!(in >> name))
            return fail(lineNumber, "open needs a screen name");
        // The old screens go first: a game screen built while another still
        // stands would lose its elements and pieces to the old one's end.
        resetScreens(nullptr);
        UIWnd* screen = screenCreate(name.c_str());
        if (!screen)
            return fail(lineNumber, "open: no screen is named '%s'", name.c_str());
        // Menus show over the background, as their callers open them.
        if (!dynamic_cast<UIMenu*>(screen))
            screen = new UIRootMenu(screen);
        resetScreens(screen);
    } else if (command == "copy") {
        std::string from, to;
        if (!(in >> from >> to))
            return fail(lineNumber, "copy needs FILE DEST");
        std::ifstream src(from, std::ios::binary);
        std::ofstream dst(resolve(to), std::ios::binary);
        if (!src || !dst || !(dst << src.rdbuf()))
            return fail(lineNumber, "copy: cannot copy %s to %s", from.c_str(), to.c_str());
    } else if (command == "stats") {
        const GrFrameStats st = grLastFrameStats();
        std::printf("quads=%u calls=%u\n", st.quads, st.calls);
        std::fflush(stdout);
    } else if (command == "top") {
        std::printf("%s\n", top().c_str());
        std::fflush(stdout);
    } else if (command == "expect") {
        std::string want;
        in >> want;
        std::string got = top();
        if (got != want)
            return fail(lineNumber, "expected %s, the top is %s", want.c_str(), got.c_str());
    } else if (command == "play") {
        std::string how;
        in >> how;
        if (!how.empty() && how != "keys")
            return fail(lineNumber, "play takes nothing or 'keys'");
        return play(lineNumber, how == "keys");
    } else if (command == "hint" || command == "board") {
        return board(lineNumber, command == "hint");
    } else if (command == "moves") {
        long n = 0;
        if (!number(&n) || n < 0)
            return fail(lineNumber, "moves needs a count");
        return moves(lineNumber, n, false);
    } else if (command == "power") {
        return moves(lineNumber, 0, true);
    } else if (command == "charge" || command == "dead") {
        return setBoard(lineNumber, command == "dead");
    } else if (command == "state") {
        return state(lineNumber);
    } else if (command == "restart") {
        return fail(lineNumber, "restart: run a scenario file that holds it, or pass --restartable");
    } else {
        return fail(lineNumber, "unknown command '%s'", command.c_str());
    }
    return SCENARIO_OK;
}
