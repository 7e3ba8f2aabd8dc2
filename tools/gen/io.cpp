// Output files: atomic writes, TGA, JPEG, WAV, the gallery and the tasks.
#include "gen.h"

#include <jpeglib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace gen {

// Turns drawn canvases, sound samples and text into the generator's output files, and runs the
// jobs that make them. The save functions read a canvas pixel by pixel, build the file's bytes in
// memory and hand them to writeFile, which puts them under out.root. Each thread has its own
// render scale: a Canvas copies it when constructed, and that copy later decides between the plain
// path and the 2x twin. Jobs are collected first with addTask or addPictureTask; runTasks then
// shares them among threads, so the list must be complete before it starts.
Output out;

namespace {
std::mutex logLock;

// A file that can't be opened counts as different, so the caller goes on to write it.
bool sameBytes(const std::string& full, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> old;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) old.insert(old.end(), buf, buf + n);
    std::fclose(f);
    return old == bytes;
}
}  // namespace

// Returns true when the file already holds these bytes or has been replaced. An unchanged file
// isn't touched, so it keeps its modification time. Otherwise the bytes go to a temporary file
// that is renamed over the target, and a reader sees either the old content or the new, never half
// of it.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string full = out.root + "/" + path;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    if (sameBytes(full, bytes)) return true;
    static std::atomic<unsigned> counter{0};
    // The temporary file sits in the target's own folder because rename can't cross file systems.
    // The process id and the atomic counter keep the names apart between processes and threads.
    std::string tmp = full + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes the buffered bytes, so a full disk may only show here. It stands left of &&
    // so that the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), full.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        std::lock_guard<std::mutex> g(logLock);
        std::fprintf(stderr, "quor-gen: cannot write %s\n", full.c_str());
    }
    return ok;
}

bool writeText(const std::string& path, const std::string& text) {
    return writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

namespace {
// Per thread, so one worker can draw at 2x while another draws at 1x.
thread_local int t_scale = 1;
}  // namespace

int renderScale() { return t_scale; }
// Only two scales exist: anything below 2 becomes 1, anything else 2.
void setRenderScale(int scale) { t_scale = scale < 2 ? 1 : 2; }

// Puts "2x/" after the first folder and marks a TGA as packed with a final z: "data/gfx/icon.tga"
// becomes "data/2x/gfx/icon.tgaz". Other extensions stay as they are.
std::string twinPath(const std::string& path) {
    size_t slash = path.find('/');
    std::string twin = slash == std::string::npos ? "2x/" + path : path.substr(0, slash + 1) + "2x/" + path.substr(slash + 1);
    size_t n = twin.size();
    if (n >= 4 && twin.compare(n - 4, 4, ".tga") == 0) twin += "z";
    return twin;
}

Canvas::Canvas(int w_, int h_) : w(w_), h(h_), scale(t_scale) {
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale);
    // The device scale lets the drawing code keep its 1x units: a 64 x 64 canvas at scale 2 has
    // 128 x 128 pixels but is still drawn on as 64 x 64.
    cairo_surface_set_device_scale(s, scale, scale);
    cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

// Takes x and y in real pixels, not drawing units, and returns straight RGBA. Cairo stores ARGB32
// as native-endian words with the colour multiplied by alpha, hence the word copy and the shifts.
void Canvas::pixel(int x, int y, uint8_t rgba[4]) const {
    cairo_surface_flush(s);
    const uint8_t* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    uint32_t p;
    std::memcpy(&p, d + y * stride + x * 4, 4);
    uint32_t a = p >> 24;
    // Divides the alpha back out, rounding to nearest: a stored 100 at alpha 128 gives (100 * 255
    // + 64) / 128 = 199. Alpha 0 returns 0, which avoids a division by zero.
    auto un = [a](uint32_t v) { return a ? uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)) : uint8_t(0); };
    rgba[0] = un((p >> 16) & 255);
    rgba[1] = un((p >> 8) & 255);
    rgba[2] = un(p & 255);
    rgba[3] = uint8_t(a);
}

// Saves a PNG copy for viewing, only if a gallery folder is set and the thread draws at 1x.
// Slashes become underscores, so all copies share one folder: "data/gfx/icon.tga" is saved as
// "data_gfx_icon.tga.png".
void gallery(const std::string& path, cairo_surface_t* s) {
    if (out.gallery.empty() || t_scale != 1) return;
    std::string name = path;
    for (char& ch : name)
        if (ch == '/') ch = '_';
    std::filesystem::create_directories(out.gallery);
    cairo_surface_write_to_png(s, (out.gallery + "/" + name + ".png").c_str());
}

namespace {
// A TGA file's 18-byte header, with room for its palette and pixels. Made
// from the header (not inserted into an empty vector: GCC 12 at -O3 then
// warns of a write into a region of size 0).
std::vector<uint8_t> tgaStart(int type, bool cmap, int w, int h, int bpp, uint8_t desc) {
    uint8_t hd[18] = {0};
    hd[1] = cmap ? 1 : 0;
    hd[2] = uint8_t(type);
    if (cmap) {
        hd[5] = 0; hd[6] = 1;  // 256 entries
        hd[7] = 24;
    }
    // Width and height are stored low byte first in 16 bits each, so neither may exceed 65535.
    hd[12] = uint8_t(w & 255); hd[13] = uint8_t(w >> 8);
    hd[14] = uint8_t(h & 255); hd[15] = uint8_t(h >> 8);
    hd[16] = uint8_t(bpp);
    hd[17] = desc;
    std::vector<uint8_t> b(hd, hd + 18);
    b.reserve(b.size() + (cmap ? 3 * 256 : 0) + size_t(w) * size_t(h) * size_t(bpp / 8));
    return b;
}

// Names the separate alpha file: "data/gfx/a.jpg" gives "data/gfx/_a.tga". The extension is always
// .tga, whatever the colour file uses.
std::string alphaPathOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    if (dot != std::string::npos) file = file.substr(0, dot);
    return dir + "/_" + file + ".tga";
}

// Writes a picture file of a canvas: the 2x twin (packed when TGA) for a
// canvas drawn at twice the size.
void writePicture(const std::string& path, const Canvas& c, const std::vector<uint8_t>& bytes) {
    if (c.scale == 1) {
        writeFile(path, bytes);
        return;
    }
    std::string twin = twinPath(path);
    // The twin's last letter decides: a .tgaz is packed, while a JPEG is written as it is, being
    // compressed already.
    writeFile(twin, twin.back() == 'z' ? packBlock(bytes, 6) : bytes);
}

// Writes the alpha channel as an 8-bit palette image. The palette is a grey ramp in which entry i
// is the grey i, so the index stored for a pixel is its alpha value.
void saveAlpha(const std::string& path, const Canvas& c) {
    std::vector<uint8_t> b = tgaStart(1, true, c.pw(), c.ph(), 8, 0x20);
    for (int i = 0; i < 256; i++) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    uint8_t px[4];
    for (int y = 0; y < c.ph(); y++)
        for (int x = 0; x < c.pw(); x++) {
            c.pixel(x, y, px);
            b.push_back(px[3]);
        }
    writePicture(alphaPathOf(path), c, b);
}
}  // namespace

// Pictures drawn with additive blending add their colour whatever their
// alpha, so their colour carries the light's strength (premultiplied).
bool isAdditive(const std::string& path) {
    static const char* const names[] = {"board/field_cursor", "fx/whirlpool", "fx/star", "fx/cell_expl_fire",
                                        "fx/darkness_glow",   "fx/flash_hr",  "fx/flash_vt", "fx/expl_fire",
                                        "ui/dragonfly_"};
    // Matches a name anywhere in the path, so "ui/dragonfly_" covers every picture whose path
    // contains it.
    for (const char* n : names)
        if (path.find(n) != std::string::npos) return true;
    return false;
}

void saveTGA32(const std::string& path, const Canvas& c) {
    std::vector<uint8_t> b = tgaStart(2, false, c.pw(), c.ph(), 32, 8);
    uint8_t px[4];
    bool add = isAdditive(path);
    // The descriptor 8 declares eight alpha bits and leaves the top-origin bit clear, so rows must
    // run from the bottom up. The writers that pass 0x20 set that bit and go from the top down.
    for (int y = c.ph() - 1; y >= 0; y--)
        for (int x = 0; x < c.pw(); x++) {
            c.pixel(x, y, px);
            if (add)
                for (int k = 0; k < 3; k++) px[k] = uint8_t((px[k] * px[3] + 127) / 255);
            b.insert(b.end(), {px[2], px[1], px[0], px[3]});
        }
    writePicture(path, c, b);
    gallery(path, c.s);
}

// Splits the picture in two: the 24-bit colour, not multiplied by alpha, goes to path and the
// alpha to its own file beside it.
void saveTGA24A(const std::string& path, const Canvas& c) {
    std::vector<uint8_t> b = tgaStart(2, false, c.pw(), c.ph(), 24, 0x20);
    uint8_t px[4];
    for (int y = 0; y < c.ph(); y++)
        for (int x = 0; x < c.pw(); x++) {
            c.pixel(x, y, px);
            b.insert(b.end(), {px[2], px[1], px[0]});
        }
    writePicture(path, c, b);
    saveAlpha(path, c);
    gallery(path, c.s);
}

void saveJPG(const std::string& path, const Canvas& c, int quality, bool alpha) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // libjpeg allocates and grows this buffer itself. The pointer and size are final only after
    // jpeg_finish_compress, and freeing the buffer is left to the caller.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(c.pw());
    cinfo.image_height = JDIMENSION(c.ph());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(c.pw()) * 3);
    uint8_t px[4];
    for (int y = 0; y < c.ph(); y++) {
        for (int x = 0; x < c.pw(); x++) {
            c.pixel(x, y, px);
            // Transparent pixels keep a neutral colour so the edges stay clean.
            row[x * 3] = px[0]; row[x * 3 + 1] = px[1]; row[x * 3 + 2] = px[2];
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    writePicture(path, c, bytes);
    if (alpha) saveAlpha(path, c);
    gallery(path, c.s);
}

void crop(const Canvas& src, Canvas& dst, int x, int y) {
    cairo_save(dst.cr);
    // SOURCE replaces the target's pixels, alpha included, where the default operator would blend
    // over them. The negative offset brings the point (x, y) of src to the origin of dst.
    cairo_set_operator(dst.cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(dst.cr, src.s, -x, -y);
    cairo_paint(dst.cr);
    cairo_restore(dst.cr);
}

void saveWAV(const std::string& path, const std::vector<float>& mono, int rate) {
    std::vector<uint8_t> b;
    auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&b](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    uint32_t data = uint32_t(mono.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own field: 36 further header bytes plus the
    // samples. 1000 samples make 2000 data bytes and a size of 2036.
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk: 16 bytes long, PCM, one channel, the rate, bytes per second, 2 bytes per
    // sample frame, 16 bits per sample.
    u32(16); u16(1); u16(1); u32(uint32_t(rate)); u32(uint32_t(rate * 2)); u16(2); u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (float v : mono) {
        // Clamping first keeps loud samples from wrapping round in 16 bits; 1.0 becomes 32767 and
        // -1.0 becomes -32767.
        float c = std::max(-1.0f, std::min(1.0f, v));
        u16(uint16_t(int16_t(std::lrint(c * 32767.0f))));
    }
    writeFile(path, b);
}

// --- tasks ---
namespace {
struct Task { std::string name; std::function<void()> fn; };
// A function-local static is built on first use, so adding a task never depends on the order in
// which globals are initialised.
std::vector<Task>& tasks() { static std::vector<Task> t; return t; }
}  // namespace

void addTask(const std::string& name, std::function<void()> fn) { tasks().push_back({name, std::move(fn)}); }

// Queues the same drawing twice, as two independent tasks that may run at the same time on
// different threads, so fn must not change unguarded shared data.
void addPictureTask(const std::string& name, std::function<void()> fn) {
    addTask(name, [fn] { setRenderScale(1); fn(); });
    // The scale stays with the thread after a task ends. Setting it back to 1 keeps a plain
    // addTask job that runs next on this thread from drawing at 2x.
    addTask(name + " 2x", [fn] { setRenderScale(2); fn(); setRenderScale(1); });
}

// Each worker draws the next index from the atomic counter, so every task runs once, in no fixed
// order between threads. The list is read without a lock, so a task must not add tasks. Returns
// when all workers are done; a count below 1 still gives one thread.
void runTasks(int threads) {
    std::atomic<size_t> nextTask{0};
    auto worker = [&] {
        for (;;) {
            size_t i = nextTask++;
            if (i >= tasks().size()) return;
            tasks()[i].fn();
        }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < std::max(1, threads); i++) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
}

}  // namespace gen
