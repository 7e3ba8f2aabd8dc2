// The Ogg Vorbis reader, on vorbisfile with our own stdio file handle.
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/file.h"
#include "sound/sound_file.h"

struct CFileOGG::Decoder {
    OggVorbis_File vf;
};

namespace {

size_t oggRead(void* ptr, size_t size, size_t n, void* source)
{
    return std::fread(ptr, size, n, static_cast<FILE*>(source));
}

int oggSeek(void* source, ogg_int64_t offset, int whence)
{
    return ::fseeko(static_cast<FILE*>(source), off_t(offset), whence);
}

long oggTell(void* source)
{
    return long(::ftello(static_cast<FILE*>(source)));
}

// The file is ours to close, not the decoder's.
const ov_callbacks kCallbacks = {oggRead, oggSeek, nullptr, oggTell};

// Whether the file ends with a whole page that closes its stream. vorbisfile
// plays a file cut short up to its last whole page without a word; a page
// is at most 65,307 bytes, so the last two pages' worth of bytes tell.
bool oggEndsWhole(FILE* file)
{
    const off_t pos = ::ftello(file);
    if (pos < 0 || ::fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t end = ::ftello(file);
    const off_t from = std::max<off_t>(0, end - 2 * 65307);
    bool whole = false;
    if (end > 0 && ::fseeko(file, from, SEEK_SET) == 0) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        const long want = long(end - from);
        char* buffer = ogg_sync_buffer(&sync, want);
        const size_t got = buffer ? std::fread(buffer, 1, size_t(want), file) : 0;
        ogg_sync_wrote(&sync, long(got));
        ogg_page page;
        bool lastEnds = false;
        long n;
        while ((n = ogg_sync_pageseek(&sync, &page)) != 0)
            if (n > 0)
                lastEnds = ogg_page_eos(&page) != 0;
        // Bytes left over are a page the file stops inside.
        whole = got == size_t(want) && lastEnds && sync.fill == sync.returned;
        ogg_sync_clear(&sync);
    }
    ::fseeko(file, pos, SEEK_SET);
    return whole;
}

}  // namespace

CFileOGG::CFileOGG() = default;

CFileOGG::~CFileOGG()
{
    close(0);
}

int CFileOGG::open(const char* fileName)
{
    close(0);
    m_file = fileOpen(fileName, 1);
    if (!m_file)
        return 1;
    m_decoder = new Decoder;
    if (ov_open_callbacks(m_file, &m_decoder->vf, nullptr, 0, kCallbacks) < 0) {
        delete m_decoder;
        m_decoder = nullptr;
        return close(2);
    }
    if (!oggEndsWhole(m_file))
        return close(6);
    vorbis_info* info = ov_info(&m_decoder->vf, -1);
    // Only what the mixer can play: one or two channels, and a length that
    // fits the 32-bit size.
    ogg_int64_t samples = ov_pcm_total(&m_decoder->vf, 0);
    if (!info || info->channels < 1 || info->channels > 2 || samples < 0)
        return close(3);
    uint64_t bytes = uint64_t(samples) * 16 * uint64_t(info->channels) / 8;
    if (bytes > 0xFFFFFFF0u)
        return close(3);
    format = audioFormatPcm(uint32_t(info->rate), uint16_t(info->channels), 16);
    if (!audioFormatValid(format))
        return close(3);
    size = uint32_t(bytes);
    rewind();
    return 0;
}

void CFileOGG::rewind()
{
    position = 0;
    if (m_decoder)
        ov_pcm_seek(&m_decoder->vf, 0);
}

uint32_t CFileOGG::read(void* buffer, uint32_t length, bool loop)
{
    if (!m_decoder || !buffer)
        return 0;
    auto* out = static_cast<char*>(buffer);
    uint32_t total = 0;
    bool rewound = false;
    for (;;) {
        // Decode; nothing delivered or an error ends the data for this read.
        uint32_t fromHere = 0;
        while (total < length && position < size) {
            uint32_t want = std::min({length - total, size - position, uint32_t(INT_MAX)});
            int section = 0;
            long n = ov_read(&m_decoder->vf, out + total, int(want), 0, 2, 1, &section);
            if (n <= 0)
                break;
            uint32_t got = std::min(uint32_t(n), want);
            position += got;
            total += got;
            fromHere += got;
        }
        if (total == length)
            return total;
        // Start over from the beginning, unless a pass from it gave nothing.
        if (!loop || (rewound && fromHere == 0))
            break;
        rewind();
        rewound = true;
    }
    std::memset(out + total, 0, length - total);
    return total;
}

int CFileOGG::close(int code)
{
    if (m_decoder) {
        ov_clear(&m_decoder->vf);
        delete m_decoder;
        m_decoder = nullptr;
    }
    if (m_file) {
        fileClose(m_file);
        m_file = nullptr;
    }
    return code;
}
