#pragma once
// The diagnostic log "gerr.log" in the working directory: created on the
// first message of a run with two banner lines, then kept open. When it
// cannot be created or a write to it fails (a full disk, a read-only
// folder), messages go to standard error after one line that says why.
#include <cstdarg>
#include <cstdio>

void logOpen();
// Formats like printf (at most 1024 characters) and writes at once.
void logPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logPrintV(const char* format, va_list args);
// A fault of a content file (missing, not decodable, of a kind that is not
// read, ...): one line "content: FILE: WHAT", once per file and run.
void logContentFault(const char* file, const char* what);
// Counts a file as reported without a line of its own: its fault follows
// from another file's (a name cut short in a damaged script), whose line
// tells it.
void logContentFaultCovered(const char* file);
// Also writes every message to stream (a tool's standard error, so that a
// run's diagnostics show where it is read); null stops it.
void logEcho(FILE* stream);
// Closes the log so the next message starts a fresh file (tests); the files
// already reported may be reported again.
void logClose();
// Local time used by the run banner; tests replace it with a fixed clock.
struct LogTime {
    int day, month, year, hour, minute, second;
};
using LogClock = LogTime (*)();
void logSetClock(LogClock clock);
