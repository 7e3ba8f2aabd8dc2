#include "foundation/file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int32_t kPackHeader = 16;
constexpr int32_t kSpare = 256;
// Deflate never shrinks data by more than about 1032:1, so no honest stream
// inflates past this; it keeps a damaged size field from asking for gigabytes.
constexpr int64_t kMaxRatio = 1032;

// Goes by the last letter alone, and only a lower-case z counts; the content is not looked at.
bool isPackedPath(const char* path)
{
    size_t n = std::strlen(path);
    return n > 0 && path[n - 1] == 'z';
}

// The unpacked size field, bytes 8..15, read by the atoi rule.
int32_t packedSize(const uint8_t* block)
{
    // The field has no terminator of its own, so it is copied out to get one; strtol then stops at
    // the padding, and "1234" with four blanks gives 1234. The block must hold at least 16 bytes,
    // which fileUnpack checks first.
    char field[9];
    std::memcpy(field, block + 8, 8);
    field[8] = 0;
    return int32_t(std::strtol(field, nullptr, 10));
}

thread_local int t_replaceError = 0;

// Remembers why a replacement failed; false for the caller to return.
bool replaceFailed(int error)
{
    t_replaceError = error ? error : EIO;
    return false;
}

bool writeAll(int fd, const uint8_t* data, int32_t count)
{
    while (count > 0) {
        ssize_t n = ::write(fd, data, size_t(count));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error is a full disk.
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        data += n;
        count -= int32_t(n);
    }
    return true;
}

// Makes the rename itself durable; a folder that refuses fsync loses nothing.
void syncFolder(const std::string& target)
{
    size_t slash = target.rfind('/');
    // A bare name lies in the current folder, and for "/save" the slash at 0 still has to give
    // "/", not an empty path.
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash ? slash : 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A symbolic link is followed so that the file it names is replaced, not the link.
std::string resolveTarget(const char* path)
{
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path, nullptr);
        if (real) {
            std::string out = real;
            std::free(real);
            return out;
        }
    }
    // Also reached when realpath fails, as for a link to nothing; the link itself is then what
    // gets replaced.
    return path;
}

}  // namespace

FILE* fileOpen(const char* path, int mode)
{
    if (!path || !*path)
        return nullptr;
    const char* how = mode == 1 ? "rb" : mode == 2 ? "wb" : nullptr;
    if (!how)
        return nullptr;
    if (mode == 1) {
        // Only a plain file is read: a named pipe in its place would hold the
        // open (and the game) until something wrote to it, so the open does
        // not wait, and a folder, a pipe or a device is refused.
        int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        FILE* file = ::fdopen(fd, "rb");
        if (!file)
            ::close(fd);
        return file;
    }
    FILE* file = std::fopen(path, how);
    if (!file)
        return nullptr;
    // A folder opens for reading on Linux; it is not a file to read.
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

int fileClose(FILE* file)
{
    if (!file)
        return 0;
    std::fclose(file);
    return 1;
}

// Finds the size by seeking to the end, then puts the position back. Files over INT32_MAX bytes
// give 0, the same as empty ones, so fileReadAll turns them down.
int32_t fileSize(FILE* file)
{
    if (!file)
        return 0;
    off_t pos = ::ftello(file);
    if (pos < 0 || ::fseeko(file, 0, SEEK_END) != 0)
        return 0;
    off_t end = ::ftello(file);
    ::fseeko(file, pos, SEEK_SET);
    if (end < 0 || end > INT32_MAX)
        return 0;
    return int32_t(end);
}

int32_t fileRead(FILE* file, void* buffer, int32_t count)
{
    if (!file || !buffer || count <= 0)
        return 0;
    return int32_t(std::fread(buffer, 1, size_t(count), file));
}

int32_t fileWrite(FILE* file, const void* buffer, int32_t count)
{
    if (!file || !buffer || count <= 0)
        return 0;
    size_t n = std::fwrite(buffer, 1, size_t(count), file);
    // Hands stdio's buffer to the system after each call; this does not force it to disk.
    std::fflush(file);
    return int32_t(n);
}

bool fileReplace(const char* path, const void* data, int32_t count)
{
    if (!path || !*path || count < 0 || (count > 0 && !data))
        return replaceFailed(EINVAL);
    std::string target = resolveTarget(path);
    // The temporary lives beside the target so that the rename stays on one file system.
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".~" + std::to_string(::getpid()) + "." + std::to_string(serial++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return replaceFailed(errno);
    }
    if (fd < 0)
        return replaceFailed(EEXIST);
    // A replaced file keeps its permissions; a new one gets the usual umask rule.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), count) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
        syncFolder(target);
        t_replaceError = 0;
        return true;
    }
    if (ok)
        error = errno;
    ::unlink(temp.c_str());
    return replaceFailed(error);
}

int fileLastError()
{
    return t_replaceError;
}

FileFault fileFaultOf(int error)
{
    switch (error) {
    case 0:
        return FILE_FAULT_NONE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FILE_FAULT_FULL;
    case EROFS:
    case EACCES:
    case EPERM:
        return FILE_FAULT_READ_ONLY;
    default:
        return FILE_FAULT_OTHER;
    }
}

bool fileExists(const char* path)
{
    struct stat st;
    return path && *path && ::stat(path, &st) == 0;
}

const char* fileFault(const char* path)
{
    if (!path || !*path)
        return "missing";
    struct stat st;
    if (::stat(path, &st) != 0) {
        switch (errno) {
        case ENOENT: return "missing";
        case ENOTDIR: return "missing (a file stands where a folder of its path should be)";
        case ELOOP: return "a loop of symbolic links, not a file";
        case EACCES: return "not readable (permission denied on its folder)";
        default: return "not readable";
        }
    }
    if (S_ISDIR(st.st_mode))
        return "a folder, not a file";
    if (!S_ISREG(st.st_mode))
        return "not a plain file";
    if (::access(path, R_OK) != 0)
        return "not readable (permission denied)";
    if (st.st_size == 0)
        return "empty";
    uint8_t* data = nullptr;
    const int32_t size = fileReadAll(path, &data);
    delete[] data;
    if (size > 0)
        return nullptr;
    return isPackedPath(path) ? "a packed file that does not unpack" : "not readable";
}

int fileRemoveOrphans(const char* path)
{
    if (!path || !*path)
        return 0;
    std::string target = resolveTarget(path);
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash ? slash : 1);
    std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".~";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        // name.~PID.SERIAL and nothing else: other files are not ours to touch.
        char* end = nullptr;
        const char* digits = name + prefix.size();
        long pid = std::strtol(digits, &end, 10);
        // strtol also accepts leading blanks and signs, so the first character is checked to be a
        // digit further down.
        if (end == digits || *end != '.' || pid <= 0 || pid > INT32_MAX)
            continue;
        const char* serial = end + 1;
        std::strtoul(serial, &end, 10);
        if (end == serial || *end || !std::isdigit(static_cast<unsigned char>(*digits)))
            continue;
        // A live process (this one included) may be writing it right now.
        if (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::string full = folder + "/" + name;
        if (::unlink(full.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

int32_t fileSave(const char* path, const void* data, int32_t count)
{
    // A save of zero bytes returns 0 even when it succeeds; fileReplace tells the two apart.
    return fileReplace(path, data, count) ? count : 0;
}

// On success the caller owns *out and frees it with delete[]; on failure it is null and the result
// 0. Plain files come without the zero tail that fileUnpack adds.
int32_t fileReadAll(const char* path, uint8_t** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    FILE* file = fileOpen(path, 1);
    if (!file)
        return 0;
    int32_t size = fileSize(file);
    if (size <= 0) {
        fileClose(file);
        return 0;
    }
    uint8_t* buffer = new (std::nothrow) uint8_t[size];
    if (!buffer) {
        fileClose(file);
        return 0;
    }
    int32_t got = fileRead(file, buffer, size);
    fileClose(file);
    if (got <= 0) {
        delete[] buffer;
        return 0;
    }
    if (!isPackedPath(path)) {
        *out = buffer;
        return got;
    }
    int32_t unpacked = fileUnpack(buffer, got, out);
    delete[] buffer;
    return unpacked;
}

int32_t fileUnpack(const uint8_t* block, int32_t blockSize, uint8_t** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    if (!block || blockSize <= kPackHeader)
        return 0;
    int32_t declared = packedSize(block);
    if (declared <= 0)
        return 0;
    // A block of 116 bytes carries 100 of stream, so at most 100 x 1032 + 64 = 103264 bytes are
    // allocated, whatever the header declares.
    int64_t bound = int64_t(blockSize - kPackHeader) * kMaxRatio + 64;
    int32_t room = declared < bound ? declared : int32_t(bound);
    uint8_t* buffer = new (std::nothrow) uint8_t[size_t(room) + kSpare];
    if (!buffer)
        return 0;
    uLongf length = uLongf(room);
    // Takes the room in length and leaves the real size there. A stream longer than the declared
    // size fails here instead of being cut short.
    int rc = ::uncompress(buffer, &length, block + kPackHeader, uLong(blockSize - kPackHeader));
    // A stream that does not inflate is reported, not handed out as content.
    if (rc != Z_OK || length == 0) {
        delete[] buffer;
        return 0;
    }
    // The 256 zero bytes after the content are not counted in the result; they end text for
    // callers that scan for a terminator.
    std::memset(buffer + length, 0, kSpare);
    *out = buffer;
    return int32_t(length);
}

int32_t filePack(const uint8_t* data, int32_t size, uint8_t** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    // 99999999 is the largest size that fits the header's eight digits.
    if (size < 0 || (size > 0 && !data) || size > 99999999)
        return 0;
    uLongf length = ::compressBound(uLong(size));
    uint8_t* block = new (std::nothrow) uint8_t[kPackHeader + length];
    if (!block)
        return 0;
    std::memcpy(block, "QUORPACK", 8);
    char field[16];
    // Left-aligned and padded with blanks to eight characters; the terminator snprintf adds stays
    // out of the block.
    std::snprintf(field, sizeof field, "%-8d", size);
    std::memcpy(block + 8, field, 8);
    static const uint8_t kNothing = 0;
    // length goes in as the room compressBound asked for and comes back as the bytes used, so the
    // result can be smaller than the allocation. Empty input still gets a valid pointer.
    if (::compress(block + kPackHeader, &length, size ? data : &kNothing, uLong(size)) != Z_OK) {
        delete[] block;
        return 0;
    }
    *out = block;
    return int32_t(kPackHeader + length);
}
