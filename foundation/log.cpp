#include "foundation/log.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "foundation/file.h"

namespace {

constexpr int kMaxMessage = 1024;

FILE* g_log = nullptr;
// Not recursive: code holding it must not call logPrint or the other locking functions.
std::mutex g_lock;
std::set<std::string> g_faultFiles;  // content files already reported

LogTime localClock()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // tm counts months from 0 and years from 1900, so 0 and 125 become 1 and 2025.
    return {t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec};
}

LogClock g_clock = localClock;
bool g_toStderr = false;  // gerr.log could not be created or written this run
FILE* g_echo = nullptr;   // a second reader of the messages (logEcho)

// The log cannot keep a message (a full disk, a read-only folder): it goes to
// standard error instead, after one line that says why.
void fallBack(const char* why, int error)
{
    if (!g_toStderr)
        std::fprintf(stderr, "quor: gerr.log %s (%s); messages go to standard error\n", why, std::strerror(error));
    g_toStderr = true;
}

void writeText(const char* text, int length, bool message = true)
{
    if (length <= 0)
        return;
    bool kept = g_log && fileWrite(g_log, text, length) == length;
    if (!kept && g_log)
        fallBack("cannot be written", errno ? errno : EIO);
    if (!kept && message)
        std::fwrite(text, 1, size_t(length), stderr);
    if (message && g_echo && !(!kept && g_echo == stderr))
        std::fwrite(text, 1, size_t(length), g_echo);
}

// Creates the file with its two banners; called with the lock held.
void openLocked()
{
    if (g_log || g_toStderr)
        return;
    g_log = fileOpen("gerr.log", 2);
    if (!g_log) {
        fallBack("cannot be created", errno ? errno : EIO);
        return;
    }
    // Unbuffered, so a write the disk refuses is seen at once.
    std::setvbuf(g_log, nullptr, _IONBF, 0);
    // QUOR_BUILD_TIME: the sources' time (foundation/CMakeLists.txt), never the compile's.
    static const char kBuild[] = "Quor build " QUOR_BUILD_TIME "\n";
    writeText(kBuild, int(sizeof kBuild - 1), false);
    LogTime t = g_clock();
    char banner[160];
    int n = std::snprintf(banner, sizeof banner,
                          "------------------- Run data: %d:%d:%d time: %d:%d:%d -------------------\n",
                          t.day, t.month, t.year, t.hour, t.minute, t.second);
    writeText(banner, n < int(sizeof banner) ? n : int(sizeof banner) - 1, false);
}

}  // namespace

void logOpen()
{
    std::lock_guard<std::mutex> hold(g_lock);
    openLocked();
}

void logPrintV(const char* format, va_list args)
{
    if (!format)
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    openLocked();
    char text[kMaxMessage + 1];
    // Returns the full length wanted: for a 1500-character message n is 1500, while text holds the
    // first 1024.
    int n = std::vsnprintf(text, sizeof text, format, args);
    if (n < 0)
        return;
    // Longer messages are cut at the buffer, never written past it.
    writeText(text, n > kMaxMessage ? kMaxMessage : n);
}

void logPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logPrintV(format, args);
    va_end(args);
}

namespace {

// True the first time a file is met (names compared without case).
bool firstFault(const char* file)
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::string key = file;
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return g_faultFiles.insert(key).second;
}

}  // namespace

void logContentFault(const char* file, const char* what)
{
    if (file && *file && firstFault(file))
        logPrint("content: %s: %s\n", file, what ? what : "fault");
}

void logContentFaultCovered(const char* file)
{
    if (file && *file)
        firstFault(file);
}

void logClose()
{
    std::lock_guard<std::mutex> hold(g_lock);
    fileClose(g_log);
    g_log = nullptr;
    g_toStderr = false;
    g_faultFiles.clear();
}

void logEcho(FILE* stream)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_echo = stream;
}

void logSetClock(LogClock clock)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The clock is read only while the file is being opened, so a change affects the next banner.
    g_clock = clock ? clock : localClock;
}
