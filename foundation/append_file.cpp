#include "foundation/append_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool CAppendFile::open(const char* path, int64_t keepBytes)
{
    close();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (keepBytes < 0 ? O_TRUNC : 0);
    m_fd = ::open(path, flags, 0644);
    if (m_fd < 0)
        return false;
    // A torn record at the end of a journal is cut before new ones follow.
    if ((keepBytes >= 0 && ftruncate(m_fd, off_t(keepBytes)) != 0) || lseek(m_fd, 0, SEEK_END) < 0) {
        close();
        return false;
    }
    return true;
}

bool CAppendFile::append(const void* data, int32_t count)
{
    const char* p = static_cast<const char*>(data);
    while (m_fd >= 0 && count > 0) {
        ssize_t n = ::write(m_fd, p, size_t(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that took nothing is a full disk; the reason outlives the close.
            int reason = n == 0 ? ENOSPC : errno;
            close();
            errno = reason;
            return false;
        }
        p += n;
        count -= int32_t(n);
    }
    return m_fd >= 0;
}

bool CAppendFile::sync() { return m_fd >= 0 && fdatasync(m_fd) == 0; }

void CAppendFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
