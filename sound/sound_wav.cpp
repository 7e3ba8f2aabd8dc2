// The reader base, the choice of reader, and the RIFF WAVE reader.
#include <algorithm>
#include <cstring>

#include "foundation/file.h"
#include "foundation/str.h"
#include "sound/sound_file.h"

int CFileSND::open(const char*)
{
    return 1;
}

uint32_t CFileSND::read(void*, uint32_t, bool)
{
    return 0;
}

const char* sndOpenFault(int code)
{
    switch (code) {
    case 1: return "missing";
    case 2: return "not a sound of its kind (no RIFF WAVE or Ogg Vorbis header)";
    case 3: return "damaged, or of a channel count or length that is not played";
    case 4: return "shorter than the sound its header promises";
    case 5: return "WAV of a sample format that is not played";
    case 6: return "Ogg cut short, or damaged at its end: no whole page closes its stream";
    default: return "does not open";
    }
}

CFileSND* sndOpenFile(const char* fileName)
{
    if (!fileName)
        return nullptr;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot)
        return nullptr;
    if (strCmpNoCase(dot + 1, "wav") == 0)
        return new CFileWAV();
    if (strCmpNoCase(dot + 1, "ogg") == 0)
        return new CFileOGG();
    return nullptr;
}

namespace {

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

int CFileWAV::open(const char* fileName)
{
    close(0);
    m_file = fileOpen(fileName, 1);
    if (!m_file)
        return 1;
    int64_t fileLen = fileSize(m_file);
    uint8_t head[12];
    if (fileLen < 12 || std::fread(head, 1, 12, m_file) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return close(2);
    // The RIFF size is often wrong in the wild; the walk stops at whichever
    // end comes first.
    int64_t end = std::min<int64_t>(fileLen, 8 + int64_t(le32(head + 4)));
    bool haveFormat = false, haveData = false;
    int64_t at = 12;
    while (at + 8 <= end && !(haveFormat && haveData)) {
        uint8_t chunk[8];
        if (std::fseek(m_file, long(at), SEEK_SET) != 0 || std::fread(chunk, 1, 8, m_file) != 8)
            return close(3);
        uint32_t chunkSize = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            uint8_t f[16];
            if (chunkSize < 16 || std::fread(f, 1, 16, m_file) != 16)
                return close(3);
            format.formatTag = le16(f);
            format.channels = le16(f + 2);
            format.samplesPerSec = le32(f + 4);
            format.avgBytesPerSec = le32(f + 8);
            format.blockAlign = le16(f + 12);
            format.bitsPerSample = le16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            // A data chunk longer than the file is a truncated file.
            if (at + 8 + int64_t(chunkSize) > fileLen)
                return close(4);
            m_dataOffset = long(at + 8);
            size = chunkSize;
            haveData = true;
        }
        // Chunks of odd size are padded to an even length.
        at += 8 + int64_t(chunkSize) + (chunkSize & 1);
    }
    if (!haveFormat || !haveData)
        return close(3);
    if (!audioFormatValid(format))
        return close(5);
    // Whole frames only: a torn last frame would shift a looping ring.
    size -= size % format.blockAlign;
    rewind();
    return 0;
}

void CFileWAV::rewind()
{
    position = 0;
    if (m_file)
        std::fseek(m_file, m_dataOffset, SEEK_SET);
}

uint32_t CFileWAV::read(void* buffer, uint32_t length, bool loop)
{
    if (!m_file || !buffer)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    bool rewound = false;
    while (total < length) {
        if (position >= size) {
            // At the end: start over when looping, unless the last pass from
            // the start delivered nothing.
            if (!loop || rewound)
                break;
            rewind();
            rewound = true;
        }
        uint32_t want = std::min(length - total, size - position);
        size_t got = std::fread(out + total, 1, want, m_file);
        position += uint32_t(got);
        total += uint32_t(got);
        // A file that shrank under us ends here like the end of the data.
        if (got < want)
            position = size;
        if (got)
            rewound = false;
    }
    return total;
}

int CFileWAV::close(int code)
{
    if (m_file) {
        fileClose(m_file);
        m_file = nullptr;
    }
    return code;
}
