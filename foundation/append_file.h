#pragma once
// An append-only file for journals: each append reaches the kernel at once,
// so a killed program loses none of it; sync asks the disk to keep it
// through a power cut.
#include <cstdint>

class CAppendFile {
public:
    CAppendFile() = default;
    ~CAppendFile() { close(); }
    CAppendFile(const CAppendFile&) = delete;
    CAppendFile& operator=(const CAppendFile&) = delete;

    // Creates the file empty (keepBytes < 0) or opens it cut to its first
    // keepBytes bytes; later appends go to its end. False when it cannot.
    bool open(const char* path, int64_t keepBytes);
    // Writes all bytes at the end; false (the file closed) on any failure.
    bool append(const void* data, int32_t count);
    // Flushes the file's data to the disk; false when that failed.
    bool sync();
    void close();
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
