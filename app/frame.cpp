#include "app/frame.h"

#include <cstring>

#include "foundation/str.h"
#include "graphics/gr.h"
#include "platform/clock.h"
#include "sound/sound.h"
#include "ui/wnd.h"

namespace {

enum : int { TYPED_LEN = 31 };

struct FrameState {
    UIWnd* root = nullptr;
    int16_t accumulator = 0;
    // The part of a millisecond the last frame left over: the accumulator
    // takes whole milliseconds, and dropping the rest ran the game slow
    // (2 % at a pass every 25.6 ms, 4 % at 60 frames a second).
    float fraction = 0.0f;
    uint16_t stepMs = GAME_STEP_MS;
    // The last 31 characters typed, oldest first, and a zero that stays.
    char typed[TYPED_LEN + 1] = {};
    GameDump graphicsDump = grDBGOut;
    GameDump soundDump = sndDBGOut;
    bool redraw = true;   // the next frame draws whatever the updates
    bool drew = false;    // the last frame drew
};

bool g_skipUnchanged = true;

FrameState g_frame;

// True when the typed characters end with word, ignoring ASCII case.
bool typedEndsWith(const char* word)
{
    size_t n = std::strlen(word);
    return strCmpNoCase(g_frame.typed + TYPED_LEN - n, word) == 0;
}

}  // namespace

int gameFrame()
{
    if (gameQuitRequested() || !g_frame.root)
        return 1;
    float elapsed = timerDelta();
    // A stall counts for 300 ms at most; the rest of it is dropped.
    if (elapsed > 300.0f) {
        g_frame.accumulator = int16_t(g_frame.accumulator + 300);
        g_frame.fraction = 0.0f;
    } else {
        const float owed = elapsed + g_frame.fraction;
        const int whole = int(owed);
        g_frame.fraction = owed - float(whole);
        g_frame.accumulator = int16_t(g_frame.accumulator + whole);
    }
    bool updated = false;
    if (g_frame.accumulator >= 0) {
        do {
            g_frame.root->update(g_frame.stepMs);
            g_frame.accumulator = int16_t(g_frame.accumulator - g_frame.stepMs);
        } while (g_frame.accumulator >= 0);
        updated = true;
    }
    g_frame.drew = updated || g_frame.redraw || !g_skipUnchanged;
    if (!g_frame.drew)
        return 0;
    g_frame.redraw = false;
    grClearFrame();
    g_frame.root->draw();
    grFlip();
    return 0;
}

bool gameFrameDrew() { return g_frame.drew; }

void gameRedraw() { g_frame.redraw = true; }

void gameSetSkipUnchangedFrames(bool on) { g_skipUnchanged = on; }

int gameMsToNextStep()
{
    if (!g_skipUnchanged || g_frame.redraw)
        return -1;
    // The next frame adds its whole milliseconds: it updates once they reach -accumulator.
    const int owed = -int(g_frame.accumulator) - int(timerSinceDelta() + g_frame.fraction);
    return owed > 0 ? owed : 0;
}

void gameMessage(uint32_t code, uint32_t p1, uint32_t p2)
{
    UIWnd* root = g_frame.root;
    if (!root)
        return;
    switch (code) {
    case 256:
        root->keyDown(int(p1), p2);
        break;
    case 257:
        root->keyUp(int(p1), p2);
        break;
    case 258:
        root->onChar(int(p1), p2);
        break;
    case 512:
        root->mouseMove(p1, p2);
        break;
    default:
        break;
    }
}

void gameWindowMessage(uint32_t code, uint32_t p1, uint32_t p2)
{
    if (code == 258) {
        std::memmove(g_frame.typed, g_frame.typed + 1, TYPED_LEN - 1);
        g_frame.typed[TYPED_LEN - 1] = char(p1 & 0xFF);
        // A completed word starts its dump and its last character goes no further.
        if (typedEndsWith("grdbgout")) {
            if (g_frame.graphicsDump)
                g_frame.graphicsDump();
            return;
        }
        if (typedEndsWith("snddbgout")) {
            if (g_frame.soundDump)
                g_frame.soundDump();
            return;
        }
    }
    gameMessage(code, p1, p2);
}

void gameSetRoot(UIWnd* root) { g_frame.root = root; }

UIWnd* gameRoot() { return g_frame.root; }

int16_t gameAccumulator() { return g_frame.accumulator; }

void gameSetDumps(GameDump graphicsDump, GameDump soundDump)
{
    g_frame.graphicsDump = graphicsDump;
    g_frame.soundDump = soundDump;
}

void gameFrameReset()
{
    UIWnd* root = g_frame.root;
    g_frame = FrameState{};
    g_frame.root = root;
}
