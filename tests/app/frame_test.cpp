// The frame driver on the virtual clock: update steps owed per frame, the
// 300 ms cap, gameQuit during an update; routing of input to the root with
// packed positions; the typed debug words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame.h"
#include "platform/clock.h"
#include "ui/wnd.h"

namespace {

// A root that records what reaches it, in order.
class RecordingRoot : public UIWnd {
public:
    int keyDown(int key, uint32_t param) override { return note("down", key, param); }
    int keyUp(int key, uint32_t param) override { return note("up", key, param); }
    int onChar(int code, uint32_t param) override { return note("char", code, param); }
    int mouseMove(uint32_t buttons, uint32_t pos) override { return note("move", int(buttons), pos); }
    int update(int dt) override
    {
        ++updates;
        steps.push_back(dt);
        if (quitOnUpdate == updates)
            gameQuit();
        log.push_back("update");
        return 0;
    }
    int draw() override
    {
        ++draws;
        log.push_back("draw");
        return 0;
    }

    struct Call {
        std::string what;
        int a;
        uint32_t b;
    };
    std::vector<Call> calls;
    std::vector<std::string> log;
    std::vector<int> steps;
    int updates = 0;
    int draws = 0;
    int quitOnUpdate = 0;

private:
    int note(const char* what, int a, uint32_t b)
    {
        calls.push_back({what, a, b});
        return 1;
    }
};

class FrameDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        timerUseVirtual(true);
        gameQuitReset();
        gameSetRoot(&root);
        gameFrameReset();
    }
    void TearDown() override
    {
        gameSetRoot(nullptr);
        gameQuitReset();
        gameFrameReset();
        timerUseVirtual(false);
    }
    // One frame of ms milliseconds; the number of updates it ran.
    int frame(double ms)
    {
        int before = root.updates;
        timerAdvance(ms);
        EXPECT_EQ(gameFrame(), 0);
        return root.updates - before;
    }
    RecordingRoot root;
};

uint32_t pack(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }

}  // namespace

TEST_F(FrameDriver, TenMillisecondFrames)
{
    // 0 + 10 is not negative: the first frame updates; then every second or third.
    std::vector<int> pattern;
    for (int i = 0; i < 8; ++i)
        pattern.push_back(frame(10));
    EXPECT_EQ(pattern, (std::vector<int>{1, 0, 1, 0, 1, 0, 0, 1}));
    // 40 steps a second on average: 100 frames of 10 ms give 41 with the first.
    for (int i = 8; i < 100; ++i)
        frame(10);
    EXPECT_EQ(root.updates, 41);
    // Only frames after an update can differ: those are drawn.
    EXPECT_EQ(root.draws, 41);
    for (int dt : root.steps)
        EXPECT_EQ(dt, 25);
    EXPECT_GE(gameAccumulator(), -25);
    EXPECT_LE(gameAccumulator(), -1);
}

// A frame without an update draws when asked to (an exposed window), and
// every frame draws when skipping is off, as the Windows original did.
TEST_F(FrameDriver, FramesWithoutAnUpdateDrawOnlyWhenAsked)
{
    EXPECT_EQ(frame(10), 1);
    EXPECT_TRUE(gameFrameDrew());
    EXPECT_EQ(frame(10), 0);
    EXPECT_FALSE(gameFrameDrew());
    EXPECT_EQ(root.draws, 1);
    gameRedraw();
    EXPECT_EQ(frame(1), 0);
    EXPECT_TRUE(gameFrameDrew());
    EXPECT_EQ(frame(1), 0);
    EXPECT_FALSE(gameFrameDrew());
    EXPECT_EQ(root.draws, 2);
    gameSetSkipUnchangedFrames(false);
    for (int i = 0; i < 10; ++i)
        frame(1);
    gameSetSkipUnchangedFrames(true);
    EXPECT_EQ(root.draws, 12);
}

// The main loop waits after a drawn frame for as long as the next frame
// would run no update: the time owed, less what has passed since; none when
// a redraw is asked for or every frame draws.
TEST_F(FrameDriver, TheWaitAfterADrawnFrameLastsUntilTheNextStepIsDue)
{
    EXPECT_EQ(frame(10), 1);  // 0 + 10 updates: the accumulator is -15
    EXPECT_EQ(gameMsToNextStep(), 15);
    timerAdvance(4.5);
    EXPECT_EQ(gameMsToNextStep(), 11) << "the next frame adds 4 whole milliseconds";
    timerAdvance(9.5);
    EXPECT_EQ(gameMsToNextStep(), 1);
    timerAdvance(1.0);
    EXPECT_EQ(gameMsToNextStep(), 0);
    EXPECT_EQ(frame(0), 1) << "at 0 the next frame updates";
    EXPECT_EQ(gameMsToNextStep(), 25);
    gameRedraw();
    EXPECT_EQ(gameMsToNextStep(), -1);
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(gameMsToNextStep(), 24);
    gameSetSkipUnchangedFrames(false);
    EXPECT_EQ(gameMsToNextStep(), -1);
    gameSetSkipUnchangedFrames(true);
}

TEST_F(FrameDriver, SixteenMillisecondFramesCarryTheRemainder)
{
    // -9 + 16 runs one update; -18 + 16 runs none.
    EXPECT_EQ(frame(16), 1);
    EXPECT_EQ(gameAccumulator(), -9);
    EXPECT_EQ(frame(16), 1);
    EXPECT_EQ(gameAccumulator(), -18);
    EXPECT_EQ(frame(16), 0);
    EXPECT_EQ(gameAccumulator(), -2);
    // The accumulator takes whole milliseconds; the rest waits for the next frame.
    EXPECT_EQ(frame(1.9), 0);
    EXPECT_EQ(gameAccumulator(), -1);
    EXPECT_EQ(frame(0.2), 1);  // 0.9 left over + 0.2 make the millisecond owed
    EXPECT_EQ(gameAccumulator(), -25);
}

// Game time keeps up with the clock whatever the frame length: 40 steps a
// second, not 40 less the fractions of a millisecond each frame dropped.
TEST_F(FrameDriver, TenSecondsAreFourHundredStepsAtAnyFrameRate)
{
    struct Case {
        double frameMs;
        int frames;
    };
    for (Case c : {Case{25.6, 390}, Case{1000.0 / 60.0, 600}, Case{1000.0 / 144.0, 1440}, Case{7.5, 1333}}) {
        gameFrameReset();
        root.updates = 0;
        for (int i = 0; i < c.frames; ++i)
            frame(c.frameMs);
        // The first frame updates at once (the accumulator starts at 0).
        const int due = int(c.frameMs * c.frames / 25.0) + 1;
        EXPECT_NEAR(root.updates, due, 1) << c.frameMs << " ms frames";
    }
}

TEST_F(FrameDriver, LongFramesCountForThreeHundredMilliseconds)
{
    // The very first frame starts from 0: thirteen updates.
    EXPECT_EQ(frame(5000), 13);
    for (int i = 0; i < 20; ++i)
        frame(16);
    // After steady running a stall of one second gives twelve.
    EXPECT_EQ(frame(1000), 12);
    EXPECT_EQ(frame(300), 12);
    EXPECT_GE(gameAccumulator(), -25);
    EXPECT_LE(gameAccumulator(), -1);
}

TEST_F(FrameDriver, UpdatesComeBeforeTheOneDrawing)
{
    frame(60);
    EXPECT_EQ(root.log, (std::vector<std::string>{"update", "update", "update", "draw"}));
}

TEST_F(FrameDriver, QuitDuringAnUpdateEndsAtTheNextFrame)
{
    root.quitOnUpdate = 2;
    // The rest of the frame still runs: all its updates and the drawing.
    EXPECT_EQ(frame(100), 5);
    EXPECT_EQ(root.draws, 1);
    EXPECT_TRUE(gameQuitRequested());
    timerAdvance(100);
    EXPECT_EQ(gameFrame(), 1);
    EXPECT_EQ(gameFrame(), 1);
    EXPECT_EQ(root.updates, 5);
    EXPECT_EQ(root.draws, 1);
}

TEST_F(FrameDriver, NoRootMeansTheEnd)
{
    gameSetRoot(nullptr);
    timerAdvance(50);
    EXPECT_EQ(gameFrame(), 1);
    gameMessage(256, 1, 0);
    EXPECT_EQ(root.updates, 0);
    EXPECT_TRUE(root.calls.empty());
}

TEST_F(FrameDriver, MessagesReachTheRoot)
{
    // A left click at (100, 50), a move with the left button, a key, a character.
    gameMessage(256, 1, pack(100, 50));
    gameMessage(257, 1, pack(100, 50));
    gameMessage(512, 0x1, pack(799, 599));
    gameMessage(256, 18, 1u << 29);
    gameMessage(258, 'q', 1);
    gameMessage(522, 120, 0);  // the wheel reaches no window
    gameMessage(259, 1, 0);
    ASSERT_EQ(root.calls.size(), 5u);
    EXPECT_EQ(root.calls[0].what, "down");
    EXPECT_EQ(root.calls[0].a, 1);
    EXPECT_EQ(wndPosX(root.calls[0].b), 100);
    EXPECT_EQ(wndPosY(root.calls[0].b), 50);
    EXPECT_EQ(root.calls[1].what, "up");
    EXPECT_EQ(root.calls[1].b, pack(100, 50));
    EXPECT_EQ(root.calls[2].what, "move");
    EXPECT_EQ(root.calls[2].a, 1);
    EXPECT_EQ(wndPosX(root.calls[2].b), 799);
    EXPECT_EQ(wndPosY(root.calls[2].b), 599);
    EXPECT_EQ(root.calls[3].what, "down");
    EXPECT_EQ(root.calls[3].a, 18);
    EXPECT_EQ(root.calls[3].b, 1u << 29);
    EXPECT_EQ(root.calls[4].what, "char");
    EXPECT_EQ(root.calls[4].a, 'q');
}

namespace {
int g_graphicsDumps = 0;
int g_soundDumps = 0;
void graphicsDump() { ++g_graphicsDumps; }
void soundDump() { ++g_soundDumps; }
}  // namespace

class TypedWords : public FrameDriver {
protected:
    void SetUp() override
    {
        FrameDriver::SetUp();
        g_graphicsDumps = g_soundDumps = 0;
        gameSetDumps(graphicsDump, soundDump);
    }
    void type(const char* text)
    {
        for (const char* p = text; *p; ++p)
            gameWindowMessage(258, uint32_t(uint8_t(*p)), 1);
    }
    std::string charsSeen() const
    {
        std::string s;
        for (const auto& c : root.calls)
            if (c.what == "char")
                s += char(c.a);
        return s;
    }
};

TEST_F(TypedWords, DebugWordsStartTheirDumps)
{
    struct Case {
        const char* typed;
        int graphics, sound;
        const char* reached;
    } cases[] = {
        {"grdbgout", 1, 0, "grdbgou"},
        {"GRDBGOUT", 1, 0, "GRDBGOU"},
        {"snddbgout", 0, 1, "snddbgou"},
        {"xx SndDbgOut", 0, 1, "xx SndDbgOu"},
        {"grdbgouts", 1, 0, "grdbgous"},
        {"grdbgoux", 0, 0, "grdbgoux"},
    };
    for (const Case& c : cases) {
        gameFrameReset();
        gameSetDumps(graphicsDump, soundDump);
        root.calls.clear();
        g_graphicsDumps = g_soundDumps = 0;
        type(c.typed);
        EXPECT_EQ(g_graphicsDumps, c.graphics) << c.typed;
        EXPECT_EQ(g_soundDumps, c.sound) << c.typed;
        EXPECT_EQ(charsSeen(), c.reached) << c.typed;
    }
}

TEST_F(TypedWords, BufferKeepsTheLastThirtyOneCharacters)
{
    // A long text before the word does not hide it, and keys are no characters.
    type("the quick brown fox jumps over the lazy dog and then ");
    gameWindowMessage(256, 'G', 0);
    type("snddbgout");
    EXPECT_EQ(g_soundDumps, 1);
    // A character in the middle breaks the word.
    type("snddbg_out");
    EXPECT_EQ(g_soundDumps, 1);
}
