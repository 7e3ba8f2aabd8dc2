#pragma once
// Shared pieces of the content generator: output files, pictures drawn with
// cairo, a deterministic random generator and the task list.
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace gen {

// Where generated files go (the repository root) and the optional gallery.
struct Output {
    std::string root;
    std::string gallery;  // empty: no gallery PNGs
};
extern Output out;

// Writes bytes to root/path through a temporary renamed into place; leaves
// a file with identical bytes untouched. Returns false on failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);

// Same-seed, same-sequence random numbers (the game's own LCG form).
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed) {}
    uint32_t next() { s = s * 214013u + 2531011u; return (s >> 16) & 0x7FFF; }
    int below(int n) { return n <= 0 ? 0 : int(next() * uint32_t(n) / 32768u); }
    double uni() { return next() / 32768.0; }
    double range(double a, double b) { return a + (b - a) * uni(); }
};

// Pixels per logical unit of the pictures drawn on this thread: 1 for the
// game's own size, 2 for the twin pack of large screens.
int renderScale();
void setRenderScale(int scale);
// Where the 2x twin of a picture goes: "2x/" after the first folder
// (data/gfx/a.tga -> data/2x/gfx/a.tga), TGA pictures packed ("a.tgaz").
std::string twinPath(const std::string& path);

// A picture being drawn: an ARGB32 cairo surface with its context. w and h
// are logical; the surface holds scale x scale pixels per unit (the thread's
// render scale) and cairo draws in logical units.
struct Canvas {
    int w, h;
    int scale;
    cairo_surface_t* s;
    cairo_t* cr;
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    int pw() const { return w * scale; }
    int ph() const { return h * scale; }
    // Straight (unpremultiplied) RGBA of pixel (x, y), in pixels.
    void pixel(int x, int y, uint8_t rgba[4]) const;
};

// Picture writers (paths relative to the root). Each also writes a gallery
// PNG when the gallery is on.
void saveTGA32(const std::string& path, const Canvas& c);
// 24-bit colour (top-down rows) plus the default alpha picture _name.tga
// (8-bit grey palette image).
void saveTGA24A(const std::string& path, const Canvas& c);
// JPEG colour; with alpha also the default alpha picture _name.tga.
void saveJPG(const std::string& path, const Canvas& c, int quality, bool alpha);
// Copies a rectangle into a new canvas.
void crop(const Canvas& src, Canvas& dst, int x, int y);
void gallery(const std::string& path, cairo_surface_t* s);

// --- drawing helpers ---
struct RGB { double r, g, b; };
RGB mix(RGB a, RGB b, double t);
RGB lighten(RGB c, double t);
RGB darken(RGB c, double t);
inline RGB hex(uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
void setRGB(cairo_t* cr, RGB c, double a = 1.0);
// Sets a vertical gradient as the source: top at y0, bottom at y1, each
// with its alpha. The caller fills or paints with it.
void setVerticalGradient(cairo_t* cr, double y0, double y1, RGB top, RGB bottom, double topAlpha = 1.0,
                         double bottomAlpha = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A closed path through the points, in their order (begins a new sub-path).
struct Point { double x, y; };
void polygon(cairo_t* cr, std::initializer_list<Point> points);
// Fills the current path with one colour, then outlines it with another.
void fillThenStroke(cairo_t* cr, RGB fill, double fillAlpha, RGB rim, double rimAlpha, double width);
// A soft shadow of the path that fn builds, blurred by radius, offset (dx, dy).
void softShadow(Canvas& c, const std::function<void(cairo_t*)>& fn, double dx, double dy,
                int radius, RGB col, double alpha);
// A soft glow: the path filled and blurred, painted with the colour.
void glowFill(Canvas& c, const std::function<void(cairo_t*)>& fn, int radius, RGB col, double alpha);
// Fills the current path glossily: base colour lit from the top-left, a darker
// rim and a highlight. The path is kept; bounds give the light geometry.
void glossFill(cairo_t* cr, RGB base, double x, double y, double w, double h);
// Outlines the current path in a warm dark tone of the base colour.
void rimStroke(cairo_t* cr, RGB base, double width);
// A highlight ellipse in the top-left part of a bounding box.
void highlight(cairo_t* cr, double x, double y, double w, double h, double alpha);

// Text drawn with a DejaVu face through cairo's FreeType backend.
enum Face { SANS_BOLD, SERIF, SERIF_BOLD, SERIF_ITALIC, SANS };
void drawText(cairo_t* cr, Face face, double size, double x, double y, const std::string& text,
              RGB fill, RGB outline, double outlineWidth, int align /*-1 left 0 centre 1 right*/);
double textWidth(cairo_t* cr, Face face, double size, const std::string& text);
void shutdownFaces();

// --- words in pictures ---
// Windows-1252 codes 128..159 in Unicode; 0 where the code page has none.
extern const uint16_t cp1252High[32];
// "" (English) and every data/lang/<code> that has a pictures.ini.
std::vector<std::string> pictureLanguages();
// Where a language's twin of a picture under data/ goes (path itself for English).
std::string langPath(const std::string& lang, const std::string& path);
// The UTF-8 text of key in the language, English when it lacks the key.
std::string pictureText(const std::string& lang, const std::string& key);

// --- tasks: every module adds its jobs; main runs them on threads ---
void addTask(const std::string& name, std::function<void()> fn);
// A task that draws pictures: run once at each render scale.
void addPictureTask(const std::string& name, std::function<void()> fn);
// Packed-file bytes (tag, unpacked size, zlib stream) of plain data.
std::vector<uint8_t> packBlock(const std::vector<uint8_t>& plain, int level = 9);
void runTasks(int threads);

void addBoardPictures();
void addMenuPictures();
void addGamePictures();
void addWorldPictures();
void addFonts();
void addSounds();
void addMusic();
void addLevels();
void addIcon();

// Audio writers.
void saveWAV(const std::string& path, const std::vector<float>& mono, int rate);
void saveOGG(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
             int rate, float quality, uint32_t serial);

}  // namespace gen
