// Drawing helpers shared by every picture: colours, rounded shapes, soft
// shadows and glows, glossy fills and outlined text.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>

#include "gen.h"

namespace gen {

// Linear blend, channel by channel: t = 0 gives a and t = 1 gives b. Nothing is clamped, so t
// should stay within 0 to 1. Channels 0.2 and 0.6 at t = 0.25 give 0.3.
RGB mix(RGB a, RGB b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
RGB lighten(RGB c, double t) { return mix(c, {1, 1, 1}, t); }
// The target is a warm near-black, not pure black, so a channel already below it rises: black at t
// = 0.5 becomes 0.06, 0.03, 0.04.
RGB darken(RGB c, double t) { return mix(c, {0.12, 0.06, 0.08}, t); }
void setRGB(cairo_t* cr, RGB c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Uses up the current path: the fill preserves it for the rim and the stroke then clears it. The
// rim is centred on the edge, so a width of 3 covers 1.5 of the fill and adds 1.5 outside it.
void fillThenStroke(cairo_t* cr, RGB fill, double fillAlpha, RGB rim, double rimAlpha, double width) {
    setRGB(cr, fill, fillAlpha);
    cairo_fill_preserve(cr);
    setRGB(cr, rim, rimAlpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Only sets the source; the caller still fills or paints. Both ends have x = 0, so the colour
// changes with y alone, and beyond y0 and y1 the end colours carry on.
void setVerticalGradient(cairo_t* cr, double y0, double y1, RGB top, RGB bottom, double topAlpha,
                         double bottomAlpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, topAlpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottomAlpha);
    // The context holds the pattern while it is the source.
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corner arcs overlap. A 60 by 20 box asked
    // for 14 gets 10 and becomes a pill.
    r = std::min(r, std::min(w, h) / 2);
    // Without a fresh sub-path the first arc would be joined by a line to whatever point the path
    // ended on.
    cairo_new_sub_path(cr);
    // The four corners run clockwise from the top right, and cairo joins each arc to the one
    // before with a straight line, which makes the sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, std::initializer_list<Point> points) {
    bool first = true;
    for (const Point& p : points) {
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    cairo_close_path(cr);
}

namespace {
// Three box blurs approximate a gaussian on an A8 surface.
void blurA8(cairo_surface_t* s, int radius) {
    // A zero radius leaves the mask with its hard edge.
    if (radius <= 0) return;
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int st = cairo_image_surface_get_stride(s);
    uint8_t* d = cairo_image_surface_get_data(s);
    // Sums wait here until a whole line is done, because the sliding window still reads unblurred
    // pixels behind the current one. The longer side is enough for both rows and columns.
    std::vector<int> tmp(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; pass++) {
        for (int y = 0; y < h; y++) {
            uint8_t* row = d + y * st;
            int acc = 0;
            // Pixels beyond the edge repeat the edge pixel, so the window holds 2 * radius + 1
            // samples everywhere. With radius 2 the first sum takes row[0] three times, then
            // row[1] and row[2].
            for (int x = -radius; x <= radius; x++) acc += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; x++) {
                tmp[x] = acc;
                // Moves the window one pixel with one addition and one subtraction, whatever the
                // radius. With radius 2 at x = 0 it adds row[3] and drops row[0], under the same
                // edge rule as the first sum.
                acc += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
            }
            for (int x = 0; x < w; x++) row[x] = uint8_t(tmp[x] / (2 * radius + 1));
        }
        for (int x = 0; x < w; x++) {
            int acc = 0;
            // Columns work on the rows' result, so two one-dimensional blurs make up a square one.
            // Steps go by stride because cairo may pad its rows.
            for (int y = -radius; y <= radius; y++) acc += d[std::clamp(y, 0, h - 1) * st + x];
            for (int y = 0; y < h; y++) {
                tmp[y] = acc;
                acc += d[std::min(y + radius + 1, h - 1) * st + x] - d[std::max(y - radius, 0) * st + x];
            }
            for (int y = 0; y < h; y++) d[y * st + x] = uint8_t(tmp[y] / (2 * radius + 1));
        }
    }
    cairo_surface_mark_dirty(s);
}

void blurredPaint(Canvas& c, const std::function<void(cairo_t*)>& fn, double dx, double dy, int radius,
                  RGB col, double alpha) {
    cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, c.pw(), c.ph());
    // With the device scale set, fn and the offset work in logical units and the mask lines up
    // with the canvas.
    cairo_surface_set_device_scale(m, c.scale, c.scale);
    cairo_t* mc = cairo_create(m);
    cairo_translate(mc, dx, dy);
    // fn must only build a path; the fill happens here. It works on the mask's context, so a path
    // pending on the canvas is left alone.
    fn(mc);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_fill(mc);
    cairo_destroy(mc);
    // The blur counts real pixels, so a radius of 6 becomes 12 at scale 2 and looks equally soft.
    blurA8(m, radius * c.scale);
    setRGB(c.cr, col, alpha);
    // The mask supplies only coverage and the colour comes from the source, which stays set on the
    // canvas afterwards.
    cairo_mask_surface(c.cr, m, 0, 0);
    cairo_surface_destroy(m);
}
}  // namespace

void softShadow(Canvas& c, const std::function<void(cairo_t*)>& fn, double dx, double dy, int radius,
                RGB col, double alpha) {
    blurredPaint(c, fn, dx, dy, radius, col, alpha);
}

void glowFill(Canvas& c, const std::function<void(cairo_t*)>& fn, int radius, RGB col, double alpha) {
    blurredPaint(c, fn, 0, 0, radius, col, alpha);
}

void glossFill(cairo_t* cr, RGB base, double x, double y, double w, double h) {
    // The light centre sits up and to the left of the outer circle. For a 20 by 20 box at the
    // origin it is at (6.4, 5.6) with radius 1, inside a circle at (10, 11) with radius 14.4. The
    // box only places the gradient; the current path decides what is filled.
    cairo_pattern_t* p = cairo_pattern_create_radial(x + w * 0.32, y + h * 0.28, std::min(w, h) * 0.05,
                                                     x + w * 0.5, y + h * 0.55, std::max(w, h) * 0.72);
    RGB l = lighten(base, 0.45), d = darken(base, 0.45);
    cairo_pattern_add_color_stop_rgb(p, 0, l.r, l.g, l.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(p, 1, d.r, d.g, d.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Keeps the path, as glossFill does, so callers start a new one before the next shape. The round
// join also stays set.
void rimStroke(cairo_t* cr, RGB base, double width) {
    setRGB(cr, darken(base, 0.62));
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
}

void highlight(cairo_t* cr, double x, double y, double w, double h, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, x + w * 0.36, y + h * 0.27);
    cairo_scale(cr, w * 0.26, h * 0.15);
    cairo_rotate(cr, -0.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path is not part of the saved state, so the ellipse survives while the gradient below
    // uses plain coordinates again.
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(x + w * 0.34, y + h * 0.25, 0, x + w * 0.36, y + h * 0.27,
                                                     w * 0.27);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// --- text ---
namespace {
const char* faceFile(Face f) {
    switch (f) {
        case SANS_BOLD: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        case SERIF: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
        case SERIF_BOLD: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
        case SERIF_ITALIC: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";
        case SANS: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    }
    return "";
}

// Faces are per thread: FreeType faces must not be shared between threads.
struct ThreadFaces {
    FT_Library lib = nullptr;
    std::map<int, cairo_font_face_t*> faces;
    // Drops only the cache's own references; a context still using a face keeps it alive.
    ~ThreadFaces() {
        for (auto& f : faces) cairo_font_face_destroy(f.second);
    }
    cairo_font_face_t* get(Face f) {
        auto it = faces.find(int(f));
        if (it != faces.end()) return it->second;
        if (!lib) FT_Init_FreeType(&lib);
        FT_Face ft = nullptr;
        FT_New_Face(lib, faceFile(f), 0, &ft);
        cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, 0);
        static const cairo_user_data_key_t key{};
        // Cairo does not take ownership of the FT_Face, so it is released only when the cairo face
        // itself goes. Freeing it earlier would leave cairo reading a dead face.
        cairo_font_face_set_user_data(cf, &key, ft, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
        faces[int(f)] = cf;
        return cf;
    }
};
thread_local ThreadFaces threadFaces;

// With hinting and metric rounding off, advances grow in proportion to the size, so measured
// widths hold at either render scale.
void setFace(cairo_t* cr, Face face, double size) {
    cairo_set_font_face(cr, threadFaces.get(face));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}
}  // namespace

// Returns the advance, not the inked width, so trailing spaces count. It leaves the face and size
// set on the context, and drawText relies on that.
double textWidth(cairo_t* cr, Face face, double size, const std::string& text) {
    setFace(cr, face, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

void drawText(cairo_t* cr, Face face, double size, double x, double y, const std::string& text, RGB fill,
              RGB outline, double outlineWidth, int align) {
    cairo_save(cr);
    double w = textWidth(cr, face, size, text);
    // Negative align starts at x, zero centres on it and positive ends there: for x = 400 and a
    // width of 100 the text starts at 400, 350 or 300. The y given is the baseline.
    double sx = align < 0 ? x : align == 0 ? x - w / 2 : x - w;
    cairo_new_path(cr);
    cairo_move_to(cr, sx, y);
    cairo_text_path(cr, text.c_str());
    if (outlineWidth > 0) {
        setRGB(cr, outline);
        // The stroke is centred on the contour and the fill then covers its inner half, so the
        // width is doubled: an outline of 3 strokes 6 and shows 3.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setRGB(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void shutdownFaces() {}

}  // namespace gen
