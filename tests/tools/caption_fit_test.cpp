// The comics captions' setting: one size for every caption, two lines for a
// long one, a smaller size only when two lines do not hold it.
#include <gtest/gtest.h>

#include "tools/gen/caption_fit.h"

namespace {

// A face whose every letter is half its size wide.
double halfEm(const std::string& text, double size) { return double(text.size()) * size * 0.5; }

TEST(CaptionFit, LongCaptionsTakeTwoLinesAtTheSameSize)
{
    struct Case {
        const char* text;
        double room;
        double size;
        std::vector<std::string> lines;
    } cases[] = {
        {"A short one", 326, 17, {"A short one"}},
        // 46 letters need 391 px at 17: two lines, broken nearest the middle.
        {"Long ago, a curse froze the kingdom of flowers", 326, 17, {"Long ago, a curse froze", "the kingdom of flowers"}},
        // Too long for two lines at 17: smaller, still two lines.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 326, 15.5,
         {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"}},
        // No space to break at: smaller, down to the smallest size.
        {"Supercalifragilisticexpialidociousness", 200, 11, {"Supercalifragilisticexpialidociousness"}},
    };
    for (const Case& c : cases) {
        gen::CaptionFit fit = gen::fitCaption(c.text, c.room, halfEm);
        EXPECT_DOUBLE_EQ(fit.size, c.size) << c.text;
        EXPECT_EQ(fit.lines, c.lines) << c.text;
        if (fit.size > 11) {
            for (const std::string& line : fit.lines)
                EXPECT_LE(halfEm(line, fit.size), c.room) << c.text;
        }
    }
}

}  // namespace
