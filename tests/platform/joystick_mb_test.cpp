// The SDL joystick mapping onto the classic 0 .. 65535 positions, the device
// without SDL's joystick system, and the message boxes of headless runs.
#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "platform/sdl_joystick.h"
#include "platform/window.h"

TEST(SdlJoystick, AxisRangeBecomesClassicPositions)
{
    // The mapping adds 32768: -32768 gives 0, 0 gives 32768 and 32767 gives 65535, so both ends
    // fit without clamping.
    EXPECT_EQ(sdlJoystickAxisToPosition(-32768), 0u);
    EXPECT_EQ(sdlJoystickAxisToPosition(0), 32768u);
    EXPECT_EQ(sdlJoystickAxisToPosition(32767), 65535u);
    // At rest the stick lies within the neutral band of the game's centre 32767.
    JoyCaps caps;
    uint32_t centre = (caps.xMax - caps.xMin) / 2;
    // The subtraction is unsigned and wraps below the centre; the cast to int32_t brings the sign
    // back. At rest 32768 - 32767 = 1, and 1 >> 5 is 0; fully left, -32767 >> 5 is -1024.
    EXPECT_EQ(int32_t(sdlJoystickAxisToPosition(0) - centre) >> 5, 0);
    EXPECT_LT(int32_t(sdlJoystickAxisToPosition(-32768) - centre) >> 5, 0);
    EXPECT_GT(int32_t(sdlJoystickAxisToPosition(32767) - centre) >> 5, 0);
}

TEST(SdlJoystick, NoJoystickSystemMeansNoJoysticks)
{
    windowInitSystem(true);
    JoystickDevice* device = sdlJoystickDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->count(), 0);
    JoyInfo info;
    // With a count of 0 even index 0 is out of range, so the call must report failure.
    EXPECT_FALSE(device->read(0, &info));
    JoyCaps caps;
    EXPECT_FALSE(device->caps(1, &caps));
    windowShutdownSystem();
}

TEST(MessageBox, HeadlessRunsRecordTheBoxes)
{
    windowInitSystem(true);
    // The log outlives a single test, so it is emptied first for the size check to count only
    // these two boxes.
    platformMessageBoxClear();
    platformMessageBox("Error", "The program need DirectX 8.0 or higher version");
    // Null title and text are recorded as empty strings, leaving just the separator.
    platformMessageBox(nullptr, nullptr);
    ASSERT_EQ(platformMessageBoxLog().size(), 2u);
    EXPECT_EQ(platformMessageBoxLog()[0], "Error: The program need DirectX 8.0 or higher version");
    EXPECT_EQ(platformMessageBoxLog()[1], ": ");
    platformMessageBoxClear();
    EXPECT_TRUE(platformMessageBoxLog().empty());
    windowShutdownSystem();
}

TEST(MessageBox, LongTextsAreBrokenAtSpaces)
{
    const struct {
        const char* text;
        // Width counts characters, and a line may fill it exactly: "one two" fits 7. A longer word
        // stays whole, and an existing newline restarts the count.
        int width;
        const char* wrapped;
    } cases[] = {
        {"short", 10, "short"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"one two three four", 7, "one two\nthree\nfour"},
        {"unbreakable-word here", 5, "unbreakable-word\nhere"},
        {"a\nbb cc dd", 5, "a\nbb cc\ndd"},
        // Two bytes, one character: "pr\xC3\xBC" "fe" is five wide.
        {"pr\xC3\xBC" "fe den Treiber", 9, "pr\xC3\xBC" "fe den\nTreiber"},
        {"", 4, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platformWrapText(c.text, c.width), c.wrapped) << c.text << " / " << c.width;
}
