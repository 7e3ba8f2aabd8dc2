// A save the disk refuses is told on screen over whatever screen is up, once
// per kind of failure, and the game goes on beneath the notice.
#include "common/small_disk.h"
#include "foundation/file.h"
#include "screens_fixture.h"

using namespace screentest;

namespace {

constexpr uint32_t kPlateRgb = 0x204080;
constexpr uint32_t kTextRgb = 0xFF0000;  // the test font's first style

// A screen that counts its update steps: the game going on.
class CountingScreen : public UIWindow {
public:
    int update(int dt) override
    {
        ++steps;
        return UIWindow::update(dt);
    }
    int steps = 0;
};

class SaveNoticeTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        writeTestFont("font");
        writeSolidTga("plate.tga", 4, 30, 0xFF000000u | kPlateRgb);
        writeSolidTga("cap.tga", 10, 30, 0xFF000000u | kPlateRgb);
        putFile(UISaveNotice::kScript, "[savefail]\ny=6\nxs=40\nys=30\nfont=font.tga\nignore=plate.tga\n"
                                       "leftignore=cap.tga\nrightignore=cap.tga\n"
                                       "full=#save_full\nreadonly=#save_readonly\nother=#save_other\n");
        putFile("data/translation.ini", "#save_full=abc\r\n#save_readonly=bcd\r\n#save_other=cdef\r\n");
        iniCloseAll();
        screen = show(new CountingScreen);
    }
    std::string shown() const
    {
        std::string out;
        for (const wchar16* t = root->saveNotice.text(); *t; ++t)
            out += char(*t);
        return out;
    }
    // A player's save event; false when it did not reach the disk.
    static bool save()
    {
        saveProfile(true);
        return iniWaitingFiles() == 0;
    }
    CountingScreen* screen = nullptr;
};

}  // namespace

TEST_F(SaveNoticeTest, FullDiskIsToldOnceOverTheScreenAndTheGameGoesOn)
{
    makePlayer("ann");
    frames(1);
    std::string before = readFile("profiles.ini");
    FileSizeLimit disk(before.size() / 2);
    ASSERT_TRUE(disk.ok());
    g_profile.musicVolume = 0.2f;
    EXPECT_FALSE(save());
    EXPECT_EQ(readFile("profiles.ini"), before) << "the old file stays whole";
    frames(1);
    EXPECT_EQ(shown(), "abc");
    EXPECT_EQ(top(), screen) << "no dialog takes the input";
    // Drawn over the screen: the plate across the top, its letters inside.
    drawFrame(*root);
    int plateWidth = 2 * 10 + 3 * 8;
    auto [first, last] = spanInRow(6 + 2, kPlateRgb);
    EXPECT_EQ(first, (800 - plateWidth) / 2);
    EXPECT_EQ(last, (800 + plateWidth) / 2 - 1);
    EXPECT_EQ(countInRow(6 + 15, kTextRgb, first, last + 1), 3 * 8) << "three letters in the plate's middle";
    // It stays up for its time while the screen keeps running, then goes.
    int steps = screen->steps;
    frames(UISaveNotice::kShowSteps - 2);
    EXPECT_EQ(shown(), "abc");
    frames(2);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(screen->steps - steps, UISaveNotice::kShowSteps);
    drawFrame(*root);
    EXPECT_EQ(countInRow(6 + 2, kPlateRgb), 0);

    // The same failure again is not told again.
    g_profile.musicVolume = 0.3f;
    EXPECT_FALSE(save());
    frames(1);
    EXPECT_EQ(shown(), "");

    // Space returns: the next save writes the waiting change.
    disk.lift();
    EXPECT_TRUE(save());
    EXPECT_EQ(readFile("profiles.ini").find("COMMON_MUSIC=30"), readFile("profiles.ini").find("COMMON_MUSIC"));
    EXPECT_NE(readFile("profiles.ini").find("COMMON_MUSIC=30"), std::string::npos);

    // Once everything was written, a new failure is told again.
    FileSizeLimit again(10);
    g_profile.musicVolume = 0.4f;
    EXPECT_FALSE(save());
    frames(1);
    EXPECT_EQ(shown(), "abc");
}

// Each kind has its own text, told once each; a folder that cannot be
// written is what root cannot override here: a path under a regular file.
TEST_F(SaveNoticeTest, EachKindOfFailureHasItsOwnText)
{
    putFile("blocker", "a file where a folder should be");
    profileSetFile("blocker/profiles.ini");
    makePlayer("ann");
    frames(1);
    EXPECT_EQ(shown(), "cdef");
    {
        FileSizeLimit disk(0);
        profileSetFile("profiles.ini");
        makePlayer("bob");
        frames(1);
        EXPECT_EQ(shown(), "abc") << "a full disk after another fault";
    }
    // The texts themselves come from the player's language file.
    root->saveNotice.show(FILE_FAULT_READ_ONLY);
    EXPECT_EQ(shown(), "bcd");
}
