#pragma once
// Sound file readers: each delivers a file's PCM bytes in playing order,
// through one interface, to fill a static buffer once or keep a ring fed.
#include <cstdint>
#include <cstdio>

#include "platform/audio_device.h"

class CFileSND {
public:
    CFileSND() = default;
    CFileSND(const CFileSND&) = delete;
    CFileSND& operator=(const CFileSND&) = delete;
    virtual ~CFileSND() = default;
    // Opens the file and leaves the reader rewound; 0 on success, else a code.
    virtual int open(const char* fileName);
    // Goes back to the first data byte.
    virtual void rewind() {}
    // Delivers the next bytes into buffer (at most length); returns the count.
    // With loop the reader starts over at its end and fills the whole buffer.
    virtual uint32_t read(void* buffer, uint32_t length, bool loop);
    // Closes the file; returns code unchanged.
    virtual int close(int code) { return code; }

    AudioFormat format;
    uint32_t size = 0;      // total data bytes
    uint32_t position = 0;  // bytes delivered since the last rewind
};

// RIFF WAVE, PCM 8 or 16 bits, mono or stereo. The chunks are walked in any
// order; a file without "fmt " or "data", with another format, or shorter
// than its data chunk says, fails to open.
class CFileWAV : public CFileSND {
public:
    ~CFileWAV() override { close(0); }
    int open(const char* fileName) override;
    void rewind() override;
    // Delivers only what remains; with loop it starts over and fills the buffer.
    uint32_t read(void* buffer, uint32_t length, bool loop) override;
    int close(int code) override;

private:
    FILE* m_file = nullptr;
    long m_dataOffset = 0;
};

// Ogg Vorbis through vorbisfile, decoded to 16-bit little-endian samples.
// At its end a read starts over (loop) or pads with silence.
class CFileOGG : public CFileSND {
public:
    CFileOGG();
    ~CFileOGG() override;
    int open(const char* fileName) override;
    void rewind() override;
    uint32_t read(void* buffer, uint32_t length, bool loop) override;
    int close(int code) override;

private:
    struct Decoder;
    FILE* m_file = nullptr;
    Decoder* m_decoder = nullptr;
};

// The reader for a file name by its extension (wav or ogg, any case), not
// yet open; null for another extension or none.
CFileSND* sndOpenFile(const char* fileName);
// What an open code of the readers means, for the log.
const char* sndOpenFault(int code);
