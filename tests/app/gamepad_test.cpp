// CGamepad against a fake pad: which keys its buttons and stick give, that
// a held direction repeats after a delay and other buttons do not, the
// stick's hysteresis, and a pad that stops answering lets go of everything.
#include <gtest/gtest.h>

#include <vector>

#include "app/gamepad.h"

namespace {

// Stands in for the hardware: a test changes state or connected between polls and the next read
// reports it. A failed read leaves the caller's GamepadState untouched.
class FakePad : public GamepadDevice {
public:
    bool read(GamepadState* out) override
    {
        if (!connected)
            return false;
        *out = state;
        return true;
    }
    bool connected = true;
    GamepadState state;
};

std::vector<uint32_t> g_downs;
int g_ups = 0;

// Keeps the keys of presses in order but only counts releases, so a test can't tell from here
// which key went up.
void sink(uint32_t code, uint32_t key, uint32_t)
{
    if (code == 256)
        g_downs.push_back(key);
    else if (code == 257)
        ++g_ups;
}

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_downs.clear();
        g_ups = 0;
        pad.open(&device, sink);
    }
    // Takes a point in time, not a step. It clears the presses first, so the result holds this
    // poll's alone, while g_ups runs on through the test.
    std::vector<uint32_t> pollAt(float ms)
    {
        g_downs.clear();
        pad.poll(ms);
        return g_downs;
    }
    FakePad device;
    CGamepad pad;
};

TEST_F(GamepadTest, ButtonsGiveTheirKeysOncePerPress)
{
    const struct {
        uint32_t buttons;
        uint32_t key;
    } cases[] = {
        {PAD_UP, 38},   {PAD_DOWN, 40},   {PAD_LEFT, 37},         {PAD_RIGHT, 39},         {PAD_A, 13},
        {PAD_B, 27},    {PAD_START, 27},  {PAD_BACK, 27},         {PAD_LEFT_SHOULDER, 9}, {PAD_RIGHT_SHOULDER, 9},
    };
    float t = 0;
    for (const auto& c : cases) {
        device.state.buttons = c.buttons;
        EXPECT_EQ(pollAt(t += 10), std::vector<uint32_t>{c.key}) << c.buttons;
        device.state.buttons = 0;
        EXPECT_TRUE(pollAt(t += 10).empty());
    }
    EXPECT_EQ(g_ups, int(sizeof cases / sizeof cases[0])) << "each press is a key down and up";
    device.state.buttons = PAD_A;
    pollAt(t += 10);
    EXPECT_TRUE(pollAt(t += 2000).empty()) << "a held A does not repeat";
}

TEST_F(GamepadTest, AHeldDirectionRepeatsAfterTheDelay)
{
    const struct {
        uint32_t button, key;
    } cases[] = {{PAD_RIGHT, 39}, {PAD_LEFT, 37}, {PAD_UP, 38}, {PAD_DOWN, 40}};
    float t = 0;
    // Each direction is let go at t + 5000 and the next starts at t + 10000, so no held key or
    // repeat time carries over. The polls one millisecond early pin both waits from below.
    for (const auto& c : cases) {
        device.state.buttons = c.button;
        EXPECT_EQ(pollAt(t).size(), 1u);
        EXPECT_TRUE(pollAt(t + CGamepad::kRepeatDelayMs - 1).empty());
        EXPECT_EQ(pollAt(t + CGamepad::kRepeatDelayMs), std::vector<uint32_t>{c.key});
        EXPECT_TRUE(pollAt(t + CGamepad::kRepeatDelayMs + CGamepad::kRepeatMs - 1).empty());
        EXPECT_EQ(pollAt(t + CGamepad::kRepeatDelayMs + CGamepad::kRepeatMs), std::vector<uint32_t>{c.key});
        device.state.buttons = 0;
        EXPECT_TRUE(pollAt(t + 5000).empty());
        t += 10000;
    }
}

TEST_F(GamepadTest, TheStickLeansPastHalfAndLetsGoUnderAQuarter)
{
    // Half of full scale is about 16384 and a quarter about 8192. 15000 presses nothing, 17000
    // presses, 9000 keeps the key held, so the second 17000 adds nothing; 7000 lets go and 17000
    // presses anew. The jump to -17000 gives the one press of the other side in a single poll.
    const struct {
        int16_t x;
        size_t downs;  // new presses of Right
    } steps[] = {{15000, 0}, {17000, 1}, {9000, 0}, {17000, 0}, {7000, 0}, {17000, 1}, {-17000, 1}};
    float t = 0;
    for (const auto& s : steps) {
        device.state.stickX = s.x;
        EXPECT_EQ(pollAt(t += 10).size(), s.downs) << s.x;
    }
    EXPECT_EQ(g_downs, std::vector<uint32_t>{37}) << "the last lean is Left";
    device.state.stickX = 0;
    // Positive stickY gives 40, the key of PAD_DOWN.
    device.state.stickY = 20000;
    EXPECT_EQ(pollAt(t += 10), std::vector<uint32_t>{40});
}

TEST_F(GamepadTest, APadThatGoesAwayLetsGoAndNoPadSendsNothing)
{
    device.state.buttons = PAD_DOWN;
    pollAt(0);
    device.connected = false;
    EXPECT_TRUE(pollAt(1000).empty()) << "nothing held any more: no repeat";
    // The buttons stayed at PAD_DOWN all along, so a press here shows that the failed read had let
    // the key go.
    device.connected = true;
    EXPECT_EQ(pollAt(1010), std::vector<uint32_t>{40}) << "a new press after it comes back";

    CGamepad none;
    none.open(nullptr, sink);
    // This pad is polled directly, not through pollAt, so the 40 from the check above must be
    // cleared by hand.
    g_downs.clear();
    none.poll(0);
    EXPECT_TRUE(g_downs.empty());
}

}  // namespace
