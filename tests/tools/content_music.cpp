// The music tracks: each at least a minute long, at one loudness, and
// looping without a click (the end runs on into the start).
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <vector>

#include "content_ini.h"

using namespace content_test;

namespace {
struct Decoded {
    int rate = 0, channels = 0;
    std::vector<float> left;
};

Decoded decode(const std::string& path) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return d;
    vorbis_info* vi = ov_info(&vf, -1);
    d.rate = int(vi->rate);
    d.channels = vi->channels;
    char buf[8192];
    int section;
    long n;
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
        const int16_t* s = reinterpret_cast<const int16_t*>(buf);
        for (long i = 0; i < n / 2; i += d.channels) d.left.push_back(s[i] / 32768.0f);
    }
    ov_clear(&vf);
    return d;
}
}  // namespace

TEST(ContentMusic, TracksAreLongEvenAndLoopCleanly) {
    Script music = load("data/scripts/music.ini");
    ASSERT_GE(music.sections.size(), 4u);
    std::vector<double> loudness;
    for (const Section& s : music.sections) {
        Decoded d = decode(root() + "/" + s.get("name"));
        ASSERT_GT(d.rate, 0) << s.name;
        EXPECT_EQ(d.channels, 2) << s.name;
        EXPECT_GE(double(d.left.size()) / d.rate, 60.0) << s.name;
        double sum = 0, step = 0;
        for (size_t i = 0; i < d.left.size(); i++) {
            sum += d.left[i] * d.left[i];
            if (i) step = std::max(step, double(std::fabs(d.left[i] - d.left[i - 1])));
        }
        loudness.push_back(10 * std::log10(sum / d.left.size()));
        // The jump from the last sample back to the first is no larger than
        // the steps inside the track.
        EXPECT_LE(std::fabs(d.left.back() - d.left.front()), step) << s.name;
    }
    for (double l : loudness) EXPECT_NEAR(l, loudness[0], 2.0);
}
