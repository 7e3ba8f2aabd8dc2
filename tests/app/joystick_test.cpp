// CJoystick against a fake device: which joystick is taken, the button and
// stick key messages between two polls, and no messages without a joystick.
#include <gtest/gtest.h>

#include <vector>

#include "app/joystick.h"

namespace {

// Two scripted joysticks in a system that reports sixteen: tests set answers, now and capsOf
// directly, and a slot whose answer is false fails both read and caps.
class FakeJoystick : public JoystickDevice {
public:
    int count() override { return devices; }
    bool read(int id, JoyInfo* info) override
    {
        // Counted before the id check, so failed reads count too and zero proves that no id was
        // tried.
        ++reads;
        // The range test must come first: ids 2 to 15 are within count() but have no array entry.
        if (id < 0 || id > 1 || !answers[id])
            return false;
        *info = now[id];
        return true;
    }
    bool caps(int id, JoyCaps* out) override
    {
        if (id < 0 || id > 1 || !answers[id])
            return false;
        *out = capsOf[id];
        return true;
    }

    int devices = 16;
    bool answers[2] = {true, true};
    JoyInfo now[2];
    JoyCaps capsOf[2];
    int reads = 0;
};

struct Sent {
    uint32_t code, key, param;
    bool operator==(const Sent&) const = default;
};
// Global because record is a plain function with no pointer to the fixture; SetUp empties it for
// each test.
std::vector<Sent> g_sent;
void record(uint32_t code, uint32_t key, uint32_t param) { g_sent.push_back({code, key, param}); }

const uint32_t kLeft = 0, kCentre = 32768, kRight = 65535;

class Joystick : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sent.clear();
        // Position 0 is kLeft, so a stick left at zero would count as pushed.
        device.now[0].x = device.now[0].y = kCentre;
        device.now[1].x = device.now[1].y = kCentre;
    }
    // Opens, then moves joystick 0 to (x, y, buttons) and polls once.
    std::vector<Sent> pollAt(uint32_t x, uint32_t y, uint32_t buttons)
    {
        // The test must have called open already. Clearing here limits the result to this poll,
        // while stick still compares with the state of earlier polls.
        g_sent.clear();
        // With no joystick id is -1, so slot 0 is written instead of indexing before the array.
        device.now[stick.id < 0 ? 0 : stick.id] = JoyInfo{x, y, 0, buttons};
        stick.poll();
        return g_sent;
    }
    FakeJoystick device;
    CJoystick stick;
};

}  // namespace

TEST_F(Joystick, OpenTakesTheFirstThatAnswers)
{
    stick.open(&device, record);
    EXPECT_EQ(stick.id, 0);

    device.answers[0] = false;
    device.capsOf[1].xMax = 1000;
    stick.open(&device, record);
    EXPECT_EQ(stick.id, 1);
    EXPECT_EQ(stick.caps.xMax, 1000u);

    device.answers[1] = false;
    stick.open(&device, record);
    EXPECT_EQ(stick.id, -1);

    device.answers[0] = device.answers[1] = true;
    // Both slots answer again, so only the count of zero can keep open from reading them.
    device.devices = 0;
    device.reads = 0;
    stick.open(&device, record);
    EXPECT_EQ(stick.id, -1);
    EXPECT_EQ(device.reads, 0);
}

TEST_F(Joystick, NoJoystickSendsNothing)
{
    device.devices = 0;
    stick.open(&device, record);
    // With a joystick open this input would send six messages: four buttons and two stick
    // directions.
    EXPECT_TRUE(pollAt(kLeft, kLeft, 0xF).empty());
    stick.open(nullptr, record);
    EXPECT_TRUE(pollAt(kLeft, kLeft, 0xF).empty());
}

TEST_F(Joystick, ButtonsPressAndRelease)
{
    stick.open(&device, record);
    EXPECT_EQ(pollAt(kCentre, kCentre, 1 | 4),
              (std::vector<Sent>{{256, 0x0A, 15}, {256, 0x0E, 15}}));
    // Held buttons send nothing more; bit 16 is no game button.
    EXPECT_TRUE(pollAt(kCentre, kCentre, 1 | 4 | 16).empty());
    // Messages follow button order, not releases first: bits 0 to 3 are keys 0x0A, 0x0B, 0x0E and
    // 0x0F.
    EXPECT_EQ(pollAt(kCentre, kCentre, 2 | 8),
              (std::vector<Sent>{{257, 0x0A, 0}, {256, 0x0B, 15}, {257, 0x0E, 0}, {256, 0x0F, 15}}));
}

TEST_F(Joystick, StickDirectionsBecomeKeys)
{
    stick.open(&device, record);
    // Each step's messages depend on the position before it, so the rows can't be reordered alone.
    struct Step {
        uint32_t x, y;
        std::vector<Sent> sent;
    } steps[] = {
        {kLeft, kCentre, {{256, 0x3B, 15}}},
        // Far left to far right between two polls: release left, press right.
        {kRight, kCentre, {{257, 0x3B, 0}, {256, 0x3A, 15}}},
        {kRight, kCentre, {}},
        {kCentre, kCentre, {{257, 0x3A, 0}}},
        {kCentre, kLeft, {{256, 0x3C, 15}}},
        {kCentre, kRight, {{257, 0x3C, 0}, {256, 0x3D, 15}}},
        // Both axes at once: x first.
        {kLeft, kCentre, {{256, 0x3B, 15}, {257, 0x3D, 0}}},
        {kCentre, kCentre, {{257, 0x3B, 0}}},
        // Offsets 0 .. 31 from the centre 32767 are neutral; one below is not.
        {32767 + 31 + 32, kCentre, {{256, 0x3A, 15}}},
        {32767 + 31, kCentre, {{257, 0x3A, 0}}},
        {32767, kCentre, {}},
        {32766, kCentre, {{256, 0x3B, 15}}},
    };
    for (const Step& s : steps)
        EXPECT_EQ(pollAt(s.x, s.y, 0), s.sent) << "x " << s.x << " y " << s.y;
}

TEST_F(Joystick, AReadThatFailsKeepsThePreviousState)
{
    stick.open(&device, record);
    pollAt(kLeft, kCentre, 1);
    device.answers[0] = false;
    EXPECT_TRUE(pollAt(kRight, kCentre, 0).empty());
    device.answers[0] = true;
    // Only the left key is released: the button was held before the failed read and still is, so
    // it's not pressed again.
    EXPECT_EQ(pollAt(kCentre, kCentre, 1), (std::vector<Sent>{{257, 0x3B, 0}}));
}
