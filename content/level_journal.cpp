// The level journal: its file format, reading it back and appending to it.
#include "content/level_journal.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <zlib.h>

#include "content/profile.h"
#include "foundation/file.h"
#include "foundation/log.h"

namespace {

// The eighth byte is the format version. It is compared apart from the first seven, so a journal
// of another version is refused with its own reason.
const char kMagic[8] = {'Q', 'U', 'O', 'R', 'L', 'V', 'L', 1};
// This bounds the options text in the header and in options records. The parser refuses anything
// longer, and add cuts to this length before writing.
const size_t kMaxOptions = 32;
const size_t kMaxName = 127;

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LevelJournalWriter::Clock g_clock = steadyMs;
// Syncs of every journal of the run are spaced by a second.
int64_t g_lastSync = INT64_MIN / 2;

// The checksum covers exactly the bytes passed. The parser computes the same zlib CRC-32 straight
// over the file's bytes, so both sides must start from 0 and span the same range.
uint32_t crcOf(const std::string& bytes)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// Only the low eight bits are kept. put16 and put32 rely on that to split a number low byte first:
// 0x1234 becomes the bytes 34 12.
void put8(std::string& s, uint32_t v) { s += char(uint8_t(v)); }
void put16(std::string& s, uint32_t v)
{
    put8(s, v);
    put8(s, v >> 8);
}
void put32(std::string& s, uint32_t v)
{
    put16(s, v);
    put16(s, v >> 16);
}

// Reads little-endian numbers from a bounded block; any read past its end
// leaves the reader failed.
struct Reader {
    const uint8_t* p;
    size_t left;
    // Once false it stays false, so a caller can read a row of fields and test it once at the end.
    bool ok = true;
    uint32_t get(int bytes)
    {
        // Testing ok first stops a shorter read from succeeding at the wrong place after a longer
        // one has failed.
        if (!ok || left < size_t(bytes)) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(p[i]) << (8 * i);
        p += bytes;
        left -= size_t(bytes);
        return v;
    }
    std::string text(size_t n)
    {
        if (!ok || left < n) {
            ok = false;
            return std::string();
        }
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
};

// LJ_STEP is left out because the parser takes step bytes before asking here. A new kind must be
// added to this list, or every journal holding it is refused.
bool knownKind(uint8_t kind)
{
    switch (kind) {
    case LJ_MOVE: case LJ_PRESS: case LJ_RELEASE: case LJ_KEY: case LJ_OPTIONS: case LJ_MUSIC: case LJ_STORM_SEED: case LJ_CHECK:
        return true;
    default:
        return false;
    }
}

bool parseHeader(const uint8_t* body, size_t size, LevelJournalHeader* h, std::string* why)
{
    // The reads must follow the order and widths of the writes in levelJournalHeaderBytes.
    Reader r{body, size};
    size_t nameLength = r.get(1);
    h->player = r.text(nameLength);
    h->gameType = int32_t(r.get(1));
    h->level = uint16_t(r.get(2));
    h->replay = uint8_t(r.get(1));
    h->seed = r.get(4);
    // The cast through 16 bits brings back the sign: 0xFFFF is read as 65535 and becomes -1.
    h->cursorX = int16_t(r.get(2));
    h->cursorY = int16_t(r.get(2));
    for (uint8_t& a : h->armour)
        a = uint8_t(r.get(1));
    for (uint8_t& b : h->bonusLevels)
        b = uint8_t(r.get(1));
    h->score = int32_t(r.get(4));
    size_t optionsLength = r.get(1);
    h->options = r.text(optionsLength);
    // Bytes left over are refused as well as missing ones, so the body must match its fields
    // exactly.
    if (!r.ok || r.left != 0) {
        *why = "the header does not hold its fields";
        return false;
    }
    // A stored score of 0x80000000 or more turns negative in the cast to int32_t, which is why it
    // is tested against 0.
    bool ranges = nameLength > 0 && nameLength <= kMaxName && h->gameType <= 1 && h->level >= 1 && h->replay <= 1 &&
                  h->score >= 0 && optionsLength <= kMaxOptions;
    for (uint8_t a : h->armour)
        ranges = ranges && a <= 3;
    for (uint8_t b : h->bonusLevels)
        ranges = ranges && b <= 3;
    if (!ranges) {
        *why = "a header field is out of range";
        return false;
    }
    return true;
}

}  // namespace

std::string levelJournalHeaderBytes(const LevelJournalHeader& h)
{
    std::string body;
    put8(body, uint32_t(h.player.size()));
    body += h.player;
    put8(body, uint32_t(h.gameType));
    put16(body, h.level);
    put8(body, h.replay);
    put32(body, h.seed);
    put16(body, uint16_t(h.cursorX));
    put16(body, uint16_t(h.cursorY));
    for (uint8_t a : h.armour)
        put8(body, a);
    for (uint8_t b : h.bonusLevels)
        put8(body, b);
    put32(body, uint32_t(h.score));
    put8(body, uint32_t(h.options.size()));
    body += h.options;
    std::string out(kMagic, sizeof kMagic);
    // The length counts the body alone, and so does the CRC. A four-letter name without options
    // gives a body of 33 bytes and a header of 8 + 2 + 33 + 4 = 47.
    put16(out, uint32_t(body.size()));
    out += body;
    put32(out, crcOf(body));
    return out;
}

// LJ_STEP must not be passed here: the parser expects it as a bare byte without payload or CRC. A
// move takes 1 + 4 + 4 = 9 bytes, as does every kind with a single number.
std::string levelJournalRecordBytes(uint8_t kind, int32_t a, int32_t b, const std::string& bytes)
{
    std::string rec;
    put8(rec, kind);
    if (kind == LJ_MOVE) {
        put16(rec, uint16_t(a));
        put16(rec, uint16_t(b));
    } else if (kind == LJ_OPTIONS) {
        put8(rec, uint32_t(bytes.size()));
        rec += bytes;
    } else {
        put32(rec, uint32_t(a));
    }
    uint32_t crc = crcOf(rec);
    put32(rec, crc);
    return rec;
}

bool levelJournalParse(const uint8_t* data, int64_t size, LevelJournal* out, std::string* why)
{
    *out = LevelJournal();
    // The two extra bytes make sure the length field at data[8] and data[9] can be read.
    if (size < int64_t(sizeof kMagic) + 2 || std::memcmp(data, kMagic, 7) != 0) {
        *why = "it is not a level journal";
        return false;
    }
    if (data[7] != kMagic[7]) {
        *why = "it is a journal of another version";
        return false;
    }
    size_t bodySize = size_t(data[8]) | size_t(data[9]) << 8;
    size_t headerEnd = sizeof kMagic + 2 + bodySize + 4;
    // A cut header refuses the journal, unlike a cut last record, because nothing can be replayed
    // without it.
    if (int64_t(headerEnd) > size) {
        *why = "its header is cut short";
        return false;
    }
    const uint8_t* body = data + sizeof kMagic + 2;
    Reader crcRead{body + bodySize, 4};
    if (crcRead.get(4) != uint32_t(crc32(0L, body, uInt(bodySize)))) {
        *why = "its header is damaged";
        return false;
    }
    if (!parseHeader(body, bodySize, &out->header, why))
        return false;

    size_t at = headerEnd;
    size_t end = size_t(size);
    while (at < end) {
        uint8_t kind = data[at];
        // Steps are only counted. Each later event takes the count so far, so an input before the
        // first 'T' has step 0.
        if (kind == LJ_STEP) {
            ++out->steps;
            ++at;
            continue;
        }
        // The length of an unknown kind is not known either, so no record after it could be found.
        if (!knownKind(kind)) {
            *why = "a record of unknown kind at byte " + std::to_string(at);
            return false;
        }
        // Four bytes hold either the two 16-bit coordinates of a move or one 32-bit number.
        size_t payload = 4;
        if (kind == LJ_OPTIONS) {
            // A length byte past the end is a torn tail like any other.
            payload = at + 1 < end ? 1 + size_t(data[at + 1]) : 1;
            if (at + 1 < end && data[at + 1] > kMaxOptions) {
                *why = "an options record is too long at byte " + std::to_string(at);
                return false;
            }
        }
        size_t length = 1 + payload + 4;
        // If only 5 of a move's 9 bytes are there, at stays on its kind byte and the events before
        // it are kept.
        if (at + length > end)
            break;  // the last record's write was cut short
        Reader r{data + at + 1, payload + 4};
        LevelJournalEvent e;
        e.step = out->steps;
        e.kind = kind;
        if (kind == LJ_MOVE) {
            e.a = int16_t(r.get(2));
            e.b = int16_t(r.get(2));
        } else if (kind == LJ_OPTIONS) {
            e.bytes = r.text(r.get(1));
        } else {
            e.a = int32_t(r.get(4));
        }
        uint32_t crc = r.get(4);
        if (crc != uint32_t(crc32(0L, data + at, uInt(1 + payload)))) {
            // Only the very last record may be torn; damage before it is refused.
            if (at + length == end)
                break;
            *why = "a damaged record at byte " + std::to_string(at);
            return false;
        }
        out->events.push_back(e);
        at += length;
    }
    // This is where the last accepted record or step ends. resume passes it to the file's open, so
    // new records follow directly.
    out->goodBytes = int64_t(at);
    return true;
}

std::string levelJournalPath(const char* player, int32_t gameType)
{
    std::string dir(profileFile());
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    // Names differ in more than ASCII case (profileExists), so the folded
    // name is the player's own; a very long one keeps its start and a CRC.
    static const char kHex[] = "0123456789ABCDEF";
    // Bytes are folded one by one: "Al 1" becomes "al%201".
    std::string name;
    for (const char* c = player; *c; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z'))
            name += char(u);
        else if (u >= 'A' && u <= 'Z')
            name += char(u - 'A' + 'a');
        else {
            name += '%';
            name += kHex[u >> 4];
            name += kHex[u & 15];
        }
    }
    // The CRC is taken over the full folded name before the cut, so long names with the same start
    // still differ. The result has 150 + 9 = 159 characters.
    if (name.size() > 160) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "~%08X", crcOf(name));
        name = name.substr(0, 150) + crc;
    }
    return dir + "resume-" + name + (gameType == 1 ? "-puzzle" : "-arcade") + ".journal";
}

int levelJournalLoad(const char* path, LevelJournal* out, std::string* why)
{
    *out = LevelJournal();
    if (!fileExists(path))
        return 0;
    uint8_t* data = nullptr;
    int32_t size = fileReadAll(path, &data);
    // An empty or unreadable file never reaches the parser, so its reason is set separately below.
    bool ok = size > 0 && levelJournalParse(data, size, out, why);
    if (size <= 0)
        *why = "it cannot be read or is empty";
    delete[] data;
    return ok ? 1 : -1;
}

// --- writer ---

void LevelJournalWriter::setClock(Clock clock) { g_clock = clock ? clock : steadyMs; }

bool LevelJournalWriter::create(const char* path, const LevelJournalHeader& header)
{
    m_path = path;
    m_steps = 0;
    m_pending.clear();
    if (!m_file.open(path, -1))
        return false;
    std::string bytes = levelJournalHeaderBytes(header);
    if (!m_file.append(bytes.data(), int32_t(bytes.size())))
        return false;
    // The header counts as unsynced data, and a later syncIfDue picks it up if less than a second
    // has passed since the last sync.
    m_unsynced = true;
    syncIfDue();
    return true;
}

bool LevelJournalWriter::resume(const char* path, const LevelJournal& journal)
{
    m_path = path;
    // Counting goes on from the steps read back, so the total covers the whole level.
    m_steps = journal.steps;
    m_pending.clear();
    m_unsynced = false;
    return m_file.open(path, journal.goodBytes);
}

void LevelJournalWriter::add(uint8_t kind, int32_t a, int32_t b, const std::string& bytes)
{
    // Without an open file the record is dropped, so callers need not test for a journal first.
    if (m_file.isOpen())
        m_pending += levelJournalRecordBytes(kind, a, b, bytes.substr(0, kMaxOptions));
}

void LevelJournalWriter::flush()
{
    if (m_pending.empty() || !m_file.isOpen())
        return;
    if (!m_file.append(m_pending.data(), int32_t(m_pending.size())))
        logPrint("level journal %s cannot be written (%s): the level is kept as it was at step %u\n",
                 m_path.c_str(), std::strerror(errno), unsigned(m_steps - 1));
    // The bytes are dropped even when the append failed, so they are not written again with a
    // later step.
    m_pending.clear();
    m_unsynced = true;
}

void LevelJournalWriter::endStep()
{
    if (!m_file.isOpen())
        return;
    // The step byte goes in after the step's records, and the parser therefore gives them the
    // count before this step. One append then writes them together.
    m_pending += char(LJ_STEP);
    ++m_steps;
    flush();
    syncIfDue();
}

void LevelJournalWriter::syncIfDue()
{
    if (!m_file.isOpen() || !m_unsynced)
        return;
    int64_t now = g_clock();
    // The starting value of g_lastSync is half the minimum, so this subtraction does not overflow
    // and the first sync is due at once.
    if (now - g_lastSync < 1000)
        return;
    m_file.sync();
    g_lastSync = now;
    m_unsynced = false;
    ++m_syncs;
}

void LevelJournalWriter::close()
{
    if (!m_file.isOpen())
        return;
    // Records added since the last endStep are still written and stand after the last step byte.
    // The path is kept, so discard can remove the file after a close.
    flush();
    syncIfDue();
    m_file.close();
}

void LevelJournalWriter::discard()
{
    // Waiting records are thrown away, not flushed, and the file is closed before it is removed.
    // The path is empty when neither create nor resume was called.
    m_pending.clear();
    m_file.close();
    if (!m_path.empty())
        std::remove(m_path.c_str());
}
