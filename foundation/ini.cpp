#include "foundation/ini.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/file.h"
#include "foundation/lang.h"
#include "foundation/log.h"

namespace {

constexpr int kSlots = 10;
constexpr int kTextBytes = 2048;
constexpr int kMaxNarrow = kTextBytes - 1;      // 8-bit characters of a value
constexpr int kMaxWide = kTextBytes / 2 - 1;    // 16-bit characters of a value
constexpr int kMaxLine = kTextBytes - 1;        // characters of one written line
constexpr int kNameSize = 256;

// One cached file. headers lists, in file order, the position of the '[' of
// every line whose first non-blank character is '[': the only places a
// section search can stop, so lookups walk them instead of every line.
struct IniFile {
    uint8_t* data = nullptr;
    int32_t size = 0;
    char name[kNameSize] = {};
    int32_t wide = 0;
    std::vector<int32_t> headers;
    // The file is there but gave no content (unreadable, or packed and damaged):
    // writing the cache's empty view over it would destroy what it holds.
    bool unreadable = false;
    // Writes held for one save event (iniBeginWrite): the content when the
    // hold began, and whether a change waits for the disk.
    int held = 0;
    bool pending = false;
    bool stale = false;  // the last write to disk failed: the disk is behind
    std::string base;
    // The non-empty header names, built when first asked after a change.
    std::vector<std::string> names;
    bool namesBuilt = false;
};

IniFile g_cache[kSlots];
// Files whose last write failed, moved out of the cache instead of being
// evicted: the cache and the disk are the only places a change lives, so
// these wait here for a retry and are found here again before the disk.
std::vector<IniFile> g_waiting;
bool g_lastWriteOk = true;
// Kinds of failed writes (FileFault): seen and not yet taken by the screens,
// and already told while some change still waits for the disk.
bool g_faultNew[FILE_FAULT_OTHER + 1] = {};
bool g_faultTold[FILE_FAULT_OTHER + 1] = {};
bool g_eachKey = false;   // every change is written at once, holds or not
int32_t g_diskWrites = 0;

// The shared result buffer: 8-bit values or 16-bit display texts.
union SharedText {
    char narrow[kTextBytes];
    wchar16 wide[kTextBytes / 2];
};
SharedText g_text;

const char kEmpty[1] = {0};
const wchar16 kEmptyWide[1] = {0};

unsigned fold(unsigned c)
{
    c &= 0xFF;
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

bool isBreak(unsigned c)
{
    return c == '\r' || c == '\n';
}

bool isSpace(unsigned c)
{
    return c == ' ' || c == '\t';
}

// Character view of a slot: bytes of an 8-bit file, little-endian units of a wide one.
struct Text {
    const uint8_t* data;
    int32_t length;
    bool wide;

    explicit Text(const IniFile& f)
        : data(f.data), length(f.wide ? f.size / 2 : f.size), wide(f.wide != 0)
    {
        if (!data)
            length = 0;
    }

    unsigned at(int32_t p) const { return wide ? unsigned(data[2 * p] | (data[2 * p + 1] << 8)) : data[p]; }

    int32_t skipBlank(int32_t p) const
    {
        while (p < length && (isSpace(at(p)) || isBreak(at(p))))
            ++p;
        return p;
    }
    int32_t skipSpaces(int32_t p) const
    {
        while (p < length && isSpace(at(p)))
            ++p;
        return p;
    }
    // Past the '=' and the blanks (and stray zero bytes) that open a value.
    int32_t skipValueStart(int32_t p) const
    {
        while (p < length && (at(p) == '=' || isSpace(at(p)) || at(p) == 0))
            ++p;
        return p;
    }
    int32_t lineEnd(int32_t p) const
    {
        while (p < length && !isBreak(at(p)))
            ++p;
        return p;
    }
    int32_t nextLine(int32_t p) const { return skipBlank(lineEnd(p)); }

    // Case-blind comparison on the low byte; returns name characters matched.
    int32_t match(int32_t& p, const char* name) const
    {
        int32_t i = 0;
        while (name[i] && p < length && fold(at(p)) == fold(static_cast<unsigned char>(name[i]))) {
            ++p;
            ++i;
        }
        return i;
    }

    // Position just after "]" of the first header of that name, or -1;
    // header gets the position of its '['.
    int32_t findSection(const IniFile& f, const char* name, int32_t* header) const
    {
        int32_t len = int32_t(std::strlen(name));
        auto tryHeader = [&](int32_t h) {
            int32_t p = h + 1;
            if (match(p, name) == len && p < length && at(p) == ']') {
                if (header)
                    *header = h;
                return p + 1;
            }
            return int32_t(-1);
        };
        // A name holding a line break can run past the end of a header line,
        // where the index no longer tells the walk; those take the long way.
        if (std::strpbrk(name, "\r\n")) {
            for (int32_t p = skipBlank(0); p < length; p = nextLine(p)) {
                if (at(p) != '[')
                    continue;
                int32_t found = tryHeader(p);
                if (found >= 0)
                    return found;
                int32_t q = p + 1;
                match(q, name);
                p = q;
            }
            return -1;
        }
        for (int32_t h : f.headers) {
            int32_t found = tryHeader(h);
            if (found >= 0)
                return found;
        }
        return -1;
    }

    // First character of the value of key within the section starting at start, or -1.
    int32_t findKey(int32_t start, const char* name) const
    {
        int32_t len = int32_t(std::strlen(name));
        // What follows "]" on the header line may be a key; a '[' there is
        // the rest of the header line, not the next section.
        int32_t p = skipSpaces(start);
        p = p < length && at(p) == '[' ? nextLine(p) : skipBlank(start);
        while (p < length) {
            if (at(p) == '[')
                return -1;
            int32_t m = match(p, name);
            p = skipSpaces(p);
            if (m == len && p < length && at(p) == '=')
                return skipValueStart(p);
            p = nextLine(p);
        }
        return -1;
    }
};

void buildIndex(IniFile& f)
{
    f.names.clear();
    f.namesBuilt = false;
    f.headers.clear();
    Text t(f);
    for (int32_t p = t.skipBlank(0); p < t.length; p = t.nextLine(p))
        if (t.at(p) == '[')
            f.headers.push_back(p);
}

void releaseSlot(IniFile& f)
{
    delete[] f.data;
    f.data = nullptr;
    f.size = 0;
    f.name[0] = 0;
    f.wide = 0;
    f.headers.clear();
    f.unreadable = false;
    f.held = 0;
    f.pending = false;
    f.stale = false;
    f.base.clear();
    f.names.clear();
    f.namesBuilt = false;
}

bool diskWrite(IniFile& f);

// Moves a slot's whole state into to, leaving from empty.
void moveSlot(IniFile& to, IniFile& from)
{
    if (&to == &from)
        return;
    releaseSlot(to);
    to.data = from.data;
    to.size = from.size;
    std::memcpy(to.name, from.name, kNameSize);
    to.wide = from.wide;
    to.headers.swap(from.headers);
    to.unreadable = from.unreadable;
    to.held = from.held;
    to.pending = from.pending;
    to.stale = from.stale;
    to.base.swap(from.base);
    to.names.swap(from.names);
    to.namesBuilt = from.namesBuilt;
    from.data = nullptr;
    releaseSlot(from);
}

// The slot of a path, loading it over the oldest slot that holds no writes
// when not cached. A file whose change waits for the disk comes back from
// the waiting list, never from the disk. Null for paths the cache cannot
// name (none, empty, or too long).
IniFile* obtain(const char* path)
{
    if (!path || !*path || std::strlen(path) >= size_t(kNameSize))
        return nullptr;
    for (IniFile& f : g_cache)
        if (f.name[0] && strCmpNoCase(f.name, path) == 0)
            return &f;
    int oldest = 0;
    while (oldest < kSlots && g_cache[oldest].held)
        ++oldest;
    if (oldest == kSlots)
        oldest = 0;
    // Every slot held: the oldest gives its change to the disk now.
    IniFile& gone = g_cache[oldest];
    if (gone.pending)
        diskWrite(gone);
    // A change the disk refused is kept, not evicted.
    if (gone.stale) {
        g_waiting.emplace_back();
        moveSlot(g_waiting.back(), gone);
    }
    releaseSlot(gone);
    for (int i = oldest; i + 1 < kSlots; ++i)
        moveSlot(g_cache[i], g_cache[i + 1]);
    IniFile& f = g_cache[kSlots - 1];
    releaseSlot(f);
    for (size_t i = 0; i < g_waiting.size(); ++i)
        if (strCmpNoCase(g_waiting[i].name, path) == 0) {
            moveSlot(f, g_waiting[i]);
            g_waiting.erase(g_waiting.begin() + std::ptrdiff_t(i));
            return &f;
        }
    strCopyN(f.name, path, kNameSize);
    f.size = fileReadAll(path, &f.data);
    f.wide = (f.size >= 2 && f.data[0] == 0xFF && f.data[1] == 0xFE) ? 1 : 0;
    struct stat st;
    f.unreadable = f.size == 0 && ::stat(path, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
    buildIndex(f);
    return &f;
}

// The value at p up to the line end, as 8-bit characters in the shared buffer.
const char* copyValue(const Text& t, int32_t p)
{
    int32_t n = 0;
    for (; p < t.length && n < kMaxNarrow && !isBreak(t.at(p)); ++p)
        g_text.narrow[n++] = char(t.at(p) & 0xFF);
    g_text.narrow[n] = 0;
    return g_text.narrow;
}

// Widens an 8-bit text byte by byte into the shared buffer.
const wchar16* widen(const char* text)
{
    char copy[kTextBytes];
    strCopyN(copy, text, kMaxWide + 1);
    int n = 0;
    for (; copy[n]; ++n)
        g_text.wide[n] = static_cast<unsigned char>(copy[n]);
    g_text.wide[n] = 0;
    return g_text.wide;
}

// Replaces the slot's content (the cache holds a change even when the disk refuses it).
void setContent(IniFile& f, const std::string& content)
{
    uint8_t* data = content.empty() ? nullptr : new uint8_t[content.size()];
    if (data)
        std::memcpy(data, content.data(), content.size());
    delete[] f.data;
    f.data = data;
    f.size = int32_t(content.size());
    buildIndex(f);
}

// Whether no change waits for the disk anywhere.
bool nothingWaits()
{
    if (!g_waiting.empty())
        return false;
    for (const IniFile& f : g_cache)
        if (f.stale)
            return false;
    return true;
}

// Writes the slot's whole content to its path at once; false when the disk
// refused it, which leaves the slot stale until a write succeeds. The first
// failure of a file and its recovery each leave one line in the log.
bool diskWrite(IniFile& f)
{
    f.pending = false;
    ++g_diskWrites;
    bool ok;
    // A packed path stays packed, so that it can still be read back.
    size_t n = std::strlen(f.name);
    if (n && f.name[n - 1] == 'z') {
        uint8_t* block = nullptr;
        int32_t blockSize = filePack(f.data, f.size, &block);
        ok = blockSize > 0 && fileReplace(f.name, block, blockSize);
        delete[] block;
    } else {
        ok = fileReplace(f.name, f.data, f.size);
    }
    if (!ok) {
        int error = fileLastError();
        FileFault kind = fileFaultOf(error);
        if (kind == FILE_FAULT_NONE)
            kind = FILE_FAULT_OTHER;
        if (!g_faultTold[kind])
            g_faultNew[kind] = true;
        if (!f.stale)
            logPrint("ini: could not write %s (%s); the change is kept and written again at the next save\n",
                     f.name, std::strerror(error ? error : EIO));
    } else if (f.stale) {
        logPrint("ini: %s written after an earlier failure\n", f.name);
    }
    f.stale = !ok;
    // Once every change has reached the disk, a new failure is told again.
    if (ok && nothingWaits())
        for (bool& told : g_faultTold)
            told = false;
    return ok;
}

// Writes again every change the disk refused before (not those held for a
// save event that is still going on, nor except, about to be written anyway);
// a waiting file written is released.
void retryWaiting(const IniFile* except = nullptr)
{
    for (IniFile& f : g_cache)
        if (f.stale && !f.held && &f != except)
            diskWrite(f);
    for (size_t i = 0; i < g_waiting.size();) {
        if (diskWrite(g_waiting[i])) {
            releaseSlot(g_waiting[i]);
            g_waiting.erase(g_waiting.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

// A save reaching the disk: first the changes still waiting, then this one.
void writeToDisk(IniFile& f)
{
    retryWaiting(&f);
    g_lastWriteOk = diskWrite(f);
}

// A change: to the disk at once, or kept for the end of the hold.
void writeContent(IniFile& f)
{
    if (f.held && !g_eachKey) {
        f.pending = true;
        g_lastWriteOk = true;
        return;
    }
    writeToDisk(f);
}

std::string contentOf(const IniFile& f)
{
    return std::string(reinterpret_cast<const char*>(f.data), size_t(f.size));
}

// Calls visit(name, length) for each header of the file in order while it returns true.
template <typename Visit>
void forEachSection(const IniFile& f, Visit visit)
{
    Text t(f);
    for (int32_t h : f.headers) {
        int32_t end = h + 1;
        while (end < t.length && t.at(end) != ']' && !isBreak(t.at(end)))
            ++end;
        // A '[' line without its ']' is no header: no search can find it.
        if (end >= t.length || t.at(end) != ']')
            continue;
        char name[kTextBytes];
        int32_t n = 0;
        for (int32_t p = h + 1; p < end && n < kMaxNarrow; ++p)
            name[n++] = char(t.at(p) & 0xFF);
        name[n] = 0;
        if (!visit(name, n))
            return;
    }
}

}  // namespace

const char* iniGetString(const char* file, const char* section, const char* key)
{
    if (!section || !key)
        return kEmpty;
    IniFile* f = obtain(file);
    if (!f)
        return kEmpty;
    Text t(*f);
    int32_t s = t.findSection(*f, section, nullptr);
    if (s < 0)
        return kEmpty;
    int32_t k = t.findKey(s, key);
    if (k < 0)
        return kEmpty;
    return copyValue(t, k);
}

int iniGetInt(const char* file, const char* section, const char* key)
{
    return int(std::strtol(iniGetString(file, section, key), nullptr, 10));
}

float iniGetFloat(const char* file, const char* section, const char* key)
{
    return float(std::atof(iniGetString(file, section, key)));
}

void iniSetString(const char* file, const char* section, const char* key, const char* value)
{
    g_lastWriteOk = false;
    if (!section || !key)
        return;
    if (!value)
        value = "";
    IniFile* f = obtain(file);
    // Writing is for 8-bit files; a wide file is left as it is.
    if (!f || f->wide || f->unreadable)
        return;
    size_t keyLen = std::strlen(key);
    // Every line written fits the 2047 characters of a line with its CR LF;
    // a header or key that cannot is refused, an overlong value is cut.
    if (std::strlen(section) + 4 > size_t(kMaxLine) || keyLen + 4 > size_t(kMaxLine))
        return;
    Text t(*f);
    int32_t s = t.findSection(*f, section, nullptr);
    if (s < 0) {
        std::string content = contentOf(*f);
        std::string before = content;
        // A last line without its break would swallow the new header.
        if (!content.empty() && !isBreak(static_cast<unsigned char>(content.back())))
            content += "\r\n";
        content += "[";
        content += section;
        content += "]\r\n";
        setContent(*f, content);
        t = Text(*f);
        s = t.findSection(*f, section, nullptr);
        // A name the reader could never find again is refused whole.
        if (s < 0) {
            setContent(*f, before);
            return;
        }
    }
    int32_t k = t.findKey(s, key);
    std::string line;
    int32_t from, to;
    if (k < 0) {
        from = to = t.nextLine(s);
        line.assign(key).append("=").append(value, strnlen(value, size_t(kMaxLine) - 3 - keyLen));
    } else {
        from = k;
        to = t.nextLine(k);
        line.assign(value, strnlen(value, size_t(kMaxLine) - 2));
    }
    line += "\r\n";
    // The same bytes again (selecting a profile rewrites its main_name) keep
    // the content, its index and its list of names as they are.
    bool same = size_t(to - from) == line.size() && std::memcmp(f->data + from, line.data(), line.size()) == 0;
    if (!same) {
        std::string content = contentOf(*f);
        content.replace(size_t(from), size_t(to - from), line);
        setContent(*f, content);
    }
    writeContent(*f);
}

void iniSetInt(const char* file, const char* section, const char* key, int value)
{
    std::snprintf(g_text.narrow, sizeof g_text.narrow, "%d", value);
    iniSetString(file, section, key, g_text.narrow);
}

void iniDeleteSection(const char* file, const char* section)
{
    g_lastWriteOk = false;
    if (!section)
        return;
    IniFile* f = obtain(file);
    if (!f || f->wide || f->unreadable)
        return;
    Text t(*f);
    int32_t begin = 0;
    int32_t s = t.findSection(*f, section, &begin);
    if (s < 0)
        return;
    int32_t end = t.nextLine(s);
    while (end < t.length && t.at(end) != '[')
        end = t.nextLine(end);
    std::string content(reinterpret_cast<const char*>(f->data), size_t(f->size));
    content.erase(size_t(begin), size_t(end - begin));
    setContent(*f, content);
    writeContent(*f);
}

void iniGetSections(const char* file, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return;
    out[0] = 0;
    IniFile* f = obtain(file);
    if (!f)
        return;
    int used = 0;
    // Each name keeps room for its zero and the zero that ends the list.
    forEachSection(*f, [&](const char* name, int32_t n) {
        if (used + n + 2 > outSize)
            return false;
        std::memcpy(out + used, name, size_t(n) + 1);
        used += n + 1;
        return true;
    });
    out[used] = 0;
}

const std::vector<std::string>& iniSectionNames(const char* file)
{
    static const std::vector<std::string> kNone;
    IniFile* f = obtain(file);
    if (!f)
        return kNone;
    if (!f->namesBuilt) {
        forEachSection(*f, [&](const char* name, int32_t n) {
            if (n > 0)
                f->names.emplace_back(name, size_t(n));
            return true;
        });
        f->namesBuilt = true;
    }
    return f->names;
}

const wchar16* iniTranslate(const char* file, const char* key)
{
    if (!key || !*key)
        return kEmptyWide;
    IniFile* f = obtain(file);
    if (!f)
        return kEmptyWide;
    Text t(*f);
    int32_t k = t.findKey(0, key);
    if (k < 0)
        return kEmptyWide;
    if (!t.wide) {
        char value[kTextBytes];
        strCopyN(value, copyValue(t, k), kTextBytes);
        return widen(value);
    }
    int n = 0;
    for (int32_t p = k; p < t.length && n < kMaxWide && !isBreak(t.at(p)); ++p)
        g_text.wide[n++] = wchar16(t.at(p));
    g_text.wide[n] = 0;
    return g_text.wide;
}

const wchar16* iniGetText(const char* file, const char* section, const char* key)
{
    const char* value = iniGetString(file, section, key);
    char copy[kTextBytes];
    strCopyN(copy, value, kTextBytes);
    if (copy[0] == '#')
        return iniText(copy);
    return widen(copy);
}

const wchar16* iniText(const char* key)
{
    // The player's language first; a key it lacks (or leaves empty) stays English.
    const char* own = langTranslationFile();
    if (own[0]) {
        const wchar16* t = iniTranslate(own, key);
        if (t[0])
            return t;
    }
    return iniTranslate("data/translation.ini", key);
}

bool iniCheckScript(const char* file)
{
    IniFile* f = obtain(file);
    if (!f)
        return false;
    const char* fault = nullptr;
    char cut[160];
    if (f->size == 0)
        fault = fileFault(file) ? fileFault(file) : "gives no content";
    else if (f->headers.empty())
        fault = "a script with no sections";
    else if (!f->wide && !isBreak(f->data[f->size - 1])) {
        // Every script line ends with a line break; one that does not is
        // where the file was cut, and the sections after it are gone.
        Text t(*f);
        int32_t start = f->size;
        while (start > 0 && !isBreak(t.at(start - 1)))
            --start;
        char line[61];
        int32_t n = 0;
        for (int32_t p = start; p < f->size && n < 60; ++p)
            line[n++] = f->data[p] >= 32 && f->data[p] < 127 ? char(f->data[p]) : '?';
        line[n] = 0;
        std::snprintf(cut, sizeof cut, "cut short inside its line \"%s\" (no line break at the end)", line);
        fault = cut;
        // The value of that line may be a file name cut short: this line tells it.
        const std::string last(reinterpret_cast<const char*>(f->data) + start, size_t(f->size - start));
        const size_t value = last.find_first_not_of(" \t", last.find('=') + 1);
        if (last.find('=') != std::string::npos && value != std::string::npos && last.size() - value < kNameSize)
            logContentFaultCovered(last.c_str() + value);
    }
    if (fault)
        logContentFault(file, fault);
    return !fault;
}

// The last chance of every change not yet on the disk; what the disk still
// refuses is named in the log as lost.
void iniCloseAll()
{
    for (IniFile& f : g_cache)
        if ((f.pending || f.stale) && !f.unreadable)
            diskWrite(f);
    for (IniFile& f : g_waiting)
        diskWrite(f);
    auto lost = [](IniFile& f) {
        if (f.stale)
            logPrint("ini: the last change to %s could not be written and is lost\n", f.name);
        releaseSlot(f);
    };
    for (IniFile& f : g_cache)
        lost(f);
    for (IniFile& f : g_waiting)
        lost(f);
    g_waiting.clear();
    for (int k = 0; k <= FILE_FAULT_OTHER; ++k)
        g_faultNew[k] = g_faultTold[k] = false;
}

void iniBeginWrite(const char* file)
{
    IniFile* f = obtain(file);
    if (!f)
        return;
    if (f->held++ == 0) {
        f->base = contentOf(*f);
        f->pending = false;
    }
}

bool iniEndWrite(const char* file)
{
    IniFile* f = obtain(file);
    if (!f || f->held == 0)
        return true;
    if (--f->held > 0)
        return true;
    // A file the disk refused before is written again whether or not this
    // event changed it.
    bool changed = f->stale || (f->pending && contentOf(*f) != f->base);
    f->base.clear();
    f->base.shrink_to_fit();
    f->pending = false;
    if (!changed) {
        retryWaiting();
        return g_lastWriteOk = true;
    }
    writeToDisk(*f);
    return g_lastWriteOk;
}

void iniSetWriteEachKey(bool each)
{
    g_eachKey = each;
}

int32_t iniDiskWrites()
{
    return g_diskWrites;
}

bool iniLastWriteOk()
{
    return g_lastWriteOk;
}

int iniWaitingFiles()
{
    int n = int(g_waiting.size());
    for (const IniFile& f : g_cache)
        n += f.stale ? 1 : 0;
    return n;
}

int iniTakeSaveFault()
{
    for (int k = FILE_FAULT_FULL; k <= FILE_FAULT_OTHER; ++k)
        if (g_faultNew[k]) {
            g_faultNew[k] = false;
            g_faultTold[k] = true;
            return k;
        }
    return FILE_FAULT_NONE;
}

CIniSectionList::CIniSectionList() : names{}, count(0), file(nullptr) {}

void CIniSectionList::load(const char* path)
{
    file = path;
    std::memset(names, 0, sizeof names);
    IniFile* f = obtain(path);
    if (!f)
        return;
    // The list ends at an empty name, as the zero-separated list of headers does.
    forEachSection(*f, [&](const char* name, int32_t n) {
        if (n == 0 || count >= 128)
            return false;
        strCopyN(names[count], name, sizeof names[count]);
        ++count;
        return true;
    });
}

int wstrLen(const wchar16* s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}
