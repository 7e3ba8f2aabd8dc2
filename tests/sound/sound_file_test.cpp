// The WAV and Ogg readers, and their behaviour on damaged files.
#include <memory>

#include "sound_test.h"

namespace {

using sndtest::Bytes;
using sndtest::chunk;
using sndtest::fmtBody;
using sndtest::riff;

TEST(SoundFile, ReaderChosenByExtension)
{
    const struct {
        const char* name;
        bool wav, ogg;
    } cases[] = {
        {"a.WAV", true, false}, {"b.Ogg", false, true}, {"c.ogg", false, true},
        {"dir.ogg/x.wav", true, false}, {"d.mp3", false, false}, {"e", false, false},
        {"wav", false, false}, {"f.", false, false}, {"g.wave", false, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CFileSND> r(sndOpenFile(c.name));
        EXPECT_EQ(dynamic_cast<CFileWAV*>(r.get()) != nullptr, c.wav) << c.name;
        EXPECT_EQ(dynamic_cast<CFileOGG*>(r.get()) != nullptr, c.ogg) << c.name;
    }
    EXPECT_EQ(sndOpenFile(nullptr), nullptr);
}

// Chunks in any order, odd sizes padded, unknown chunks skipped.
TEST(SoundFile, WavWalksTheChunks)
{
    sndtest::TempDir tmp;
    Bytes data = sndtest::pattern(101);
    Bytes file = riff({chunk("LIST", Bytes(7, 'x')), chunk("data", data), chunk("junk", Bytes(3, 0)),
                       chunk("fmt ", fmtBody(1, 22050, 8))});
    std::string path = tmp.write("order.wav", file);
    CFileWAV wav;
    ASSERT_EQ(wav.open(path.c_str()), 0);
    EXPECT_EQ(wav.format.formatTag, 1);
    EXPECT_EQ(wav.format.channels, 1);
    EXPECT_EQ(wav.format.samplesPerSec, 22050u);
    EXPECT_EQ(wav.format.avgBytesPerSec, 22050u);
    EXPECT_EQ(wav.format.blockAlign, 1);
    EXPECT_EQ(wav.format.bitsPerSample, 8);
    EXPECT_EQ(wav.size, 101u);
    Bytes got(101);
    EXPECT_EQ(wav.read(got.data(), 101, false), 101u);
    EXPECT_EQ(got, data);

    // A longer fmt chunk (with its extra-size field) is read all the same;
    // a torn last frame is left out.
    Bytes fmt = fmtBody(2, 44100, 16);
    fmt.push_back(0);
    fmt.push_back(0);
    path = tmp.write("fmt18.wav", riff({chunk("fmt ", fmt), chunk("data", Bytes(10, 1))}));
    CFileWAV wav18;
    ASSERT_EQ(wav18.open(path.c_str()), 0);
    EXPECT_EQ(wav18.size, 8u);
}

TEST(SoundFile, WavWithoutFormatOrDataFails)
{
    sndtest::TempDir tmp;
    Bytes good = sndtest::simpleWav(2, 44100, 16, Bytes(400, 3));
    Bytes truncated(good.begin(), good.end() - 10);
    Bytes notWave = good;
    notWave[8] = 'A';
    Bytes shortFmt = riff({chunk("fmt ", Bytes(14, 0)), chunk("data", Bytes(4, 0))});
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no_fmt", riff({chunk("data", Bytes(40, 0))})},
        {"no_data", riff({chunk("fmt ", fmtBody(2, 44100, 16))})},
        {"truncated", truncated},
        {"not_wave", notWave},
        {"short_fmt", shortFmt},
        {"float", riff({chunk("fmt ", fmtBody(2, 44100, 32, 3)), chunk("data", Bytes(8, 0))})},
        {"24bit", riff({chunk("fmt ", fmtBody(2, 44100, 24)), chunk("data", Bytes(12, 0))})},
        {"six_channels", riff({chunk("fmt ", fmtBody(6, 44100, 16)), chunk("data", Bytes(12, 0))})},
        {"empty", Bytes()},
        {"header_only", Bytes(good.begin(), good.begin() + 12)},
    };
    for (const auto& c : cases) {
        std::string path = tmp.write(std::string(c.name) + ".wav", c.bytes);
        CFileWAV wav;
        EXPECT_NE(wav.open(path.c_str()), 0) << c.name;
        char buf[16];
        EXPECT_EQ(wav.read(buf, sizeof buf, false), 0u) << c.name;
    }
    CFileWAV missing;
    EXPECT_EQ(missing.open(tmp.file("none.wav").c_str()), 1);
}

// A read asking for more than remains delivers only what remains and
// leaves the rest of the buffer alone; with loop it starts over.
TEST(SoundFile, WavReadPastTheEnd)
{
    sndtest::TempDir tmp;
    Bytes data = sndtest::pattern(100);
    std::string path = tmp.write("a.wav", sndtest::simpleWav(1, 11025, 8, data));
    CFileWAV wav;
    ASSERT_EQ(wav.open(path.c_str()), 0);
    Bytes buf(60, 0xEE);
    EXPECT_EQ(wav.read(buf.data(), 60, false), 60u);
    std::fill(buf.begin(), buf.end(), 0xEE);
    EXPECT_EQ(wav.read(buf.data(), 60, false), 40u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 40, data.begin() + 60));
    EXPECT_EQ(buf[40], 0xEE);
    EXPECT_EQ(buf[59], 0xEE);
    EXPECT_EQ(wav.position, 100u);
    EXPECT_EQ(wav.read(buf.data(), 60, false), 0u);

    wav.rewind();
    Bytes skip(90);
    wav.read(skip.data(), 90, false);
    EXPECT_EQ(wav.read(buf.data(), 60, true), 60u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, data.begin() + 90));
    EXPECT_TRUE(std::equal(buf.begin() + 10, buf.end(), data.begin()));
    EXPECT_EQ(wav.position, 50u);
}

class OggFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bytes ogg = sndtest::makeOgg(2, 44100, 20000);
        ASSERT_FALSE(ogg.empty());
        path = tmp.write("tone.ogg", ogg);
        ASSERT_EQ(reader.open(path.c_str()), 0);
        // The whole stream decoded once, to compare reads against.
        whole.resize(reader.size);
        ASSERT_EQ(reader.read(whole.data(), reader.size, false), reader.size);
        reader.rewind();
    }
    void seekTo(uint32_t offset)
    {
        Bytes skip(offset);
        ASSERT_EQ(reader.read(skip.data(), offset, false), offset);
    }

    sndtest::TempDir tmp;
    std::string path;
    CFileOGG reader;
    Bytes whole;
};

TEST_F(OggFile, OpenGivesTheFormat)
{
    EXPECT_EQ(reader.format.formatTag, 1);
    EXPECT_EQ(reader.format.channels, 2);
    EXPECT_EQ(reader.format.samplesPerSec, 44100u);
    EXPECT_EQ(reader.format.bitsPerSample, 16);
    EXPECT_EQ(reader.format.blockAlign, 4);
    EXPECT_EQ(reader.format.avgBytesPerSec, 176400u);
    EXPECT_EQ(reader.size, 20000u * 4);
    EXPECT_EQ(reader.position, 0u);
}

TEST_F(OggFile, LoopingReadNearTheEndStartsOver)
{
    seekTo(reader.size - 1000);
    Bytes buf(4096, 0xEE);
    EXPECT_EQ(reader.read(buf.data(), 4096, true), 4096u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 1000, whole.end() - 1000));
    EXPECT_TRUE(std::equal(buf.begin() + 1000, buf.end(), whole.begin()));
    EXPECT_EQ(reader.position, 3096u);
}

TEST_F(OggFile, ReadNearTheEndPadsWithSilence)
{
    seekTo(reader.size - 1000);
    Bytes buf(4096, 0xEE);
    EXPECT_EQ(reader.read(buf.data(), 4096, false), 1000u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 1000, whole.end() - 1000));
    EXPECT_TRUE(std::all_of(buf.begin() + 1000, buf.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(reader.read(buf.data(), 16, false), 0u);
}

TEST(SoundFile, OggThatIsNotOggFails)
{
    sndtest::TempDir tmp;
    CFileOGG ogg;
    EXPECT_EQ(ogg.open(tmp.file("none.ogg").c_str()), 1);
    std::string path = tmp.write("text.ogg", Bytes(500, 'x'));
    EXPECT_EQ(ogg.open(path.c_str()), 2);
    char buf[8];
    EXPECT_EQ(ogg.read(buf, 8, true), 0u);
}

// --- damaged files ---

// Reads a damaged file the ways the sound system does; the checks are that
// nothing crashes, no count is out of range and no read runs past the data
// (the sanitizer builds watch the memory). firstPass gets the bytes of the
// first pass through the data.
void readAllWays(CFileSND& r, uint32_t* firstPass = nullptr)
{
    Bytes buf(4096);
    uint32_t total = 0;
    for (int i = 0; i < 64 && total < r.size; ++i) {
        uint32_t n = r.read(buf.data(), uint32_t(buf.size()), false);
        ASSERT_LE(n, buf.size());
        ASSERT_LE(r.position, r.size);
        if (n == 0)
            break;
        total += n;
    }
    ASSERT_LE(total, r.size);
    if (firstPass)
        *firstPass = total;
    for (int i = 0; i < 3; ++i)
        ASSERT_LE(r.read(buf.data(), uint32_t(buf.size()), true), buf.size());
    r.rewind();
    EXPECT_EQ(r.position, 0u);
}

// Truncations and bit flips of a good file, from a fixed generator; the
// flips land at or after byte `from`.
// Cuts every truncStep bytes, then flips of 1 to 4 bits in [from, to) (to 0: the end).
std::vector<Bytes> mutations(const Bytes& good, int flips, size_t truncStep, size_t from = 0, size_t to = 0)
{
    if (to == 0)
        to = good.size();
    std::vector<Bytes> out;
    for (size_t n = 0; n < good.size(); n += truncStep)
        out.emplace_back(good.begin(), good.begin() + n);
    uint32_t rng = 12345;
    for (int i = 0; i < flips; ++i) {
        Bytes b = good;
        int count = 1 + i % 4;
        for (int k = 0; k < count; ++k) {
            rng = rng * 214013u + 2531011u;
            size_t at = from + (rng >> 8) % (to - from);
            b[at] ^= uint8_t(1u << ((rng >> 4) & 7));
        }
        out.push_back(std::move(b));
    }
    return out;
}

TEST(SoundFileMutation, DamagedWavNeverReadsPastItsData)
{
    sndtest::TempDir tmp;
    Bytes good = riff({chunk("fmt ", fmtBody(2, 22050, 16)), chunk("LIST", Bytes(5, 'i')),
                       chunk("data", sndtest::pattern(600))});
    int opened = 0, refused = 0;
    for (const Bytes& b : mutations(good, 2400, 1)) {
        std::string path = tmp.write("m.wav", b);
        CFileWAV wav;
        if (wav.open(path.c_str()) != 0) {
            ++refused;
            continue;
        }
        ++opened;
        ASSERT_TRUE(audioFormatValid(wav.format));
        ASSERT_LE(wav.size, b.size());
        readAllWays(wav);
    }
    // Both outcomes are common: the damaged paths of the reader really run.
    EXPECT_GT(opened, 1000);
    EXPECT_GT(refused, 500);
}

// Where the audio of an Ogg file starts: the first page past the headers
// (the header pages carry granule position 0).
size_t oggAudioStart(const Bytes& b)
{
    for (size_t p = 0; p + 27 <= b.size(); ++p) {
        if (std::memcmp(&b[p], "OggS", 4) != 0)
            continue;
        uint64_t granule = 0;
        for (int i = 0; i < 8; ++i)
            granule |= uint64_t(b[p + 6 + size_t(i)]) << (8 * i);
        if (granule != 0)
            return p;
    }
    return b.size();
}

// Where the last page starts.
size_t oggLastPage(const Bytes& b)
{
    size_t last = 0;
    for (size_t p = 0; p + 27 <= b.size(); ++p)
        if (std::memcmp(&b[p], "OggS", 4) == 0)
            last = p;
    return last;
}

TEST(SoundFileMutation, DamagedOggNeverCrashes)
{
    sndtest::TempDir tmp;
    // Five seconds of stereo: several audio pages behind the headers.
    Bytes good = sndtest::makeOgg(2, 22050, 5 * 22050);
    ASSERT_FALSE(good.empty());
    const size_t audio = oggAudioStart(good);
    ASSERT_LT(audio + 8192, good.size());
    const size_t last = oggLastPage(good);
    ASSERT_LT(audio, last);
    // Cut anywhere, or damaged in the page that closes the stream: refused.
    std::vector<Bytes> ends = mutations(good, 200, 97, last);
    for (size_t i = 0; i < ends.size(); ++i) {
        std::string path = tmp.write("m.ogg", ends[i]);
        CFileOGG ogg;
        // Cut inside the headers, it is no Ogg Vorbis file at all (2).
        EXPECT_EQ(ogg.open(path.c_str()), ends[i].size() < audio ? 2 : 6) << "case " << i << ": " << ends[i].size() << " of " << good.size()
                                             << " bytes";
    }
    // Damage anywhere before it (mostly the headers: the file is refused),
    // then damage to the audio only (the file opens and its damaged pages
    // are decoded).
    std::vector<Bytes> all = mutations(good, 600, good.size(), 0, last);
    all.erase(all.begin());  // the empty file: refused before any page
    for (Bytes& b : mutations(good, 1200, good.size(), audio, last))
        all.push_back(std::move(b));
    int opened = 0, refused = 0, decoded = 0;
    for (const Bytes& b : all) {
        std::string path = tmp.write("m.ogg", b);
        CFileOGG ogg;
        if (ogg.open(path.c_str()) != 0) {
            ++refused;
            continue;
        }
        ++opened;
        ASSERT_TRUE(audioFormatValid(ogg.format));
        uint32_t bytes = 0;
        readAllWays(ogg, &bytes);
        decoded += bytes > 0;
        if (HasFailure())
            return;
    }
    EXPECT_GT(opened, 1000) << refused << " refused";
    EXPECT_GT(decoded, 1000);
    EXPECT_GT(refused, 100);
}

// The whole path, file to buffer to mixer, on damaged files of both kinds.
TEST_F(SoundTest, DamagedFilesMakeSilentOrPlayableSounds)
{
    Bytes wav = sndtest::simpleWav(1, 11025, 8, sndtest::pattern(300));
    // Long enough for audio pages that damage leaves decodable.
    Bytes ogg = sndtest::makeOgg(2, 11025, 4 * 11025);
    int made = 0;
    for (const auto& [ext, good] : {std::pair{"wav", wav}, std::pair{"ogg", ogg}}) {
        std::vector<Bytes> all = mutations(good, 60, good.size() / 13 + 1);
        // Damage behind the headers too: files that open and play damaged data.
        for (Bytes& b : mutations(good, 60, good.size(), ext == std::string("ogg") ? oggAudioStart(good) : 44))
            all.push_back(std::move(b));
        for (const Bytes& b : all) {
            std::string path = tmp.write(std::string("m") + std::to_string(made++) + "." + ext, b);
            for (uint32_t type : {SNDTYPE_SOUND, SNDTYPE_MUSIC}) {
                CSoundDX* s = sndCreate(path.c_str(), type);
                ASSERT_NE(s, nullptr);
                sndPlay(s, 0);
                pass(2);
                sndStop(s);
                sndRelease(s);
            }
        }
    }
    EXPECT_EQ(sndLibraryCount(), 0);
}

}  // namespace
