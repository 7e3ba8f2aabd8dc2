// Bitmap fonts rendered from the DejaVu faces: one strip of glyphs per state
// row, light text with a dark outline, plus the .fh metrics beside it.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstring>
#include <vector>

#include "gen.h"

namespace gen {

namespace {
// Size and outline are logical pixels, multiplied by the render scale when drawn. Each entry in
// rows repeats the whole strip in its own colours.
struct FontSpec {
    const char* path;  // image path; the metrics go beside it as .fh
    const char* face;
    int size;
    int outline;
    std::vector<std::pair<uint32_t, uint32_t>> rows;  // top and bottom colour of each state row
    uint32_t outlineColour;
};

// x and w are the glyph's cell in the strip, while offset and extra are the spacing before and
// after it. cov is a packed copy of the coverage, because FreeType reuses its slot on the next
// load.
struct Glyph { int code, x, w, offset, extra; std::vector<uint8_t> cov; int bw, bh, left, top; };

void renderFont(const FontSpec& f) {
    // Each font opens its own library, so no FreeType state is shared between font tasks.
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    std::string file = std::string("/usr/share/fonts/truetype/dejavu/") + f.face;
    if (FT_New_Face(lib, file.c_str(), 0, &face)) {
        // A missing face skips this font only, and no picture or metrics are written for it.
        std::fprintf(stderr, "quor-gen: no font %s\n", file.c_str());
        FT_Done_FreeType(lib);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(f.size));
    // FreeType gives these in 64ths of a pixel. The descender is negative below the baseline, so
    // -256 becomes a desc of 4.
    int asc = int(face->size->metrics.ascender >> 6), desc = int(-(face->size->metrics.descender >> 6));
    int o = f.outline;
    // Leaves room for the outline and one spare pixel above and below. An asc of 18, a desc of 5
    // and an outline of 2 give a line of 29 with its baseline at 21.
    int lineH = asc + desc + 2 * o + 2;
    int baseline = asc + o + 1;
    std::vector<Glyph> glyphs;
    int x = 0;
    for (int code = 33; code < 256; code++) {
        // Codes 128 to 159 go through the table; the others are their own Unicode value. A zero
        // entry has no character, and 0xAD is the soft hyphen, which is left out.
        uint32_t uni = code >= 128 && code < 160 ? cp1252High[code - 128] : uint32_t(code);
        if (!uni || code == 0xAD) continue;
        if (code == 0xA0) {
            // The engine spaces words by half the line height, far wider than
            // the face's own space; texts join their words with this blank
            // glyph of the face's space advance instead.
            if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT)) continue;
            Glyph gl;
            gl.code = code;
            gl.bw = gl.bh = gl.left = gl.top = 0;
            // Adding 32 rounds the 64ths to the nearest pixel. The extra pixel for thick outlines
            // matches the spacing of the drawn glyphs below.
            gl.w = std::max(1, int((face->glyph->advance.x + 32) >> 6) + (o > 1 ? 1 : 0));
            gl.x = x;
            gl.offset = 0;
            gl.extra = 0;
            x += gl.w + 1;
            glyphs.push_back(std::move(gl));
            continue;
        }
        FT_UInt gi = FT_Get_Char_Index(face, uni);
        // A character the face lacks takes no room in the strip and gets no metrics line.
        if (!gi || FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
        FT_GlyphSlot g = face->glyph;
        Glyph gl;
        gl.code = code;
        gl.bw = int(g->bitmap.width);
        gl.bh = int(g->bitmap.rows);
        gl.left = g->bitmap_left;
        gl.top = g->bitmap_top;
        gl.cov.resize(size_t(gl.bw * gl.bh));
        // FreeType rows can be longer than the glyph is wide, so the source steps by pitch and the
        // copy by width.
        for (int yy = 0; yy < gl.bh; yy++)
            for (int xx = 0; xx < gl.bw; xx++) gl.cov[size_t(yy * gl.bw + xx)] = g->bitmap.buffer[yy * g->bitmap.pitch + xx];
        gl.w = gl.bw + 2 * o;
        gl.x = x;
        gl.offset = std::clamp(gl.left - o, -7, 7);
        // The rounded advance, less offset and cell width, leaves the spacing after the glyph.
        // With a bitmap 10 wide, left 1 and outline 2, the cell is 14 and the offset -1, so an
        // advance of 12 gives 12 - 13 + 1 = 0.
        int adv = int((g->advance.x + 32) >> 6);
        // Outlined glyphs keep the face's spacing plus one pixel of air.
        gl.extra = std::clamp(adv - (gl.offset + gl.w) + (o > 1 ? 1 : 0), -7, 7);
        // One blank column separates neighbouring cells.
        x += gl.w + 1;
        glyphs.push_back(std::move(gl));
    }
    int W = x, R = int(f.rows.size()), H = lineH * R;
    // The 2x twin keeps the logical layout: every glyph box, row and line at
    // twice the size, the glyphs drawn from the face at twice the size.
    const int S = renderScale();
    const int SW = W * S, SL = lineH * S, so = o * S;
    std::vector<uint8_t> fill(size_t(SW * SL), 0), edge(size_t(SW * SL), 0), inBox(size_t(SW), 0);
    // Only now may the face change size: the layout above has to come from the 1x glyphs.
    if (S > 1) FT_Set_Pixel_Sizes(face, 0, FT_UInt(f.size * S));
    for (const Glyph& g : glyphs) {
        for (int px = S * g.x; px < S * (g.x + g.w) && px < SW; px++) inBox[size_t(px)] = 1;
        const uint8_t* cov = g.cov.data();
        int bw = g.bw, bh = g.bh, pitch = g.bw, left = g.left, top = g.top;
        if (S > 1) {
            // The twin glyph lies where the outline puts it: the 1x bitmap's
            // corner times two plus what the larger face moves it by.
            uint32_t uni = g.code >= 128 && g.code < 160 ? cp1252High[g.code - 128] : uint32_t(g.code);
            FT_UInt gi = FT_Get_Char_Index(face, uni);
            if (!g.bw || !gi || FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
            FT_GlyphSlot fg = face->glyph;
            cov = fg->bitmap.buffer;
            bw = int(fg->bitmap.width);
            bh = int(fg->bitmap.rows);
            pitch = fg->bitmap.pitch;
            // Only the difference from the doubled 1x position remains: a left of 1 at 1x and 3 at
            // 2x shifts the glyph by one pixel.
            left = fg->bitmap_left - S * g.left;
            top = fg->bitmap_top;
        } else {
            left = 0;
        }
        for (int yy = 0; yy < bh; yy++)
            for (int xx = 0; xx < bw; xx++) {
                int px = S * (g.x + o) + left + xx, py = S * baseline - top + yy;
                // A larger glyph is not exactly twice the small one, so what falls outside its own
                // cell is cut and cannot reach a neighbour.
                if (px < S * g.x || px >= std::min(SW, S * (g.x + g.w)) || py < 0 || py >= SL) continue;
                fill[size_t(py * SW + px)] = cov[yy * pitch + xx];
            }
    }
    for (int py = 0; py < SL; py++)
        for (int px = 0; px < SW; px++) {
            // The outline is the strongest coverage within a disc around the pixel. It reads fill
            // and writes edge, so it does not feed on itself.
            int best = 0;
            if (inBox[size_t(px)])
                for (int dy = -so; dy <= so; dy++)
                    for (int dx = -so; dx <= so; dx++) {
                        // The added so rounds the disc out: for so = 2 the limit is 6, so (1, 2)
                        // counts and (2, 2) does not.
                        if (dx * dx + dy * dy > so * so + so) continue;
                        int sx = px + dx, sy = py + dy;
                        if (sx < 0 || sx >= SW || sy < 0 || sy >= SL) continue;
                        best = std::max<int>(best, fill[size_t(sy * SW + sx)]);
                    }
            edge[size_t(py * SW + px)] = uint8_t(best);
        }
    Canvas c(W, H);
    cairo_surface_flush(c.s);
    uint8_t* data = cairo_image_surface_get_data(c.s);
    int stride = cairo_image_surface_get_stride(c.s);
    RGB oc = hex(f.outlineColour);
    for (int r = 0; r < R; r++) {
        RGB top = hex(f.rows[size_t(r)].first), bot = hex(f.rows[size_t(r)].second);
        for (int py = 0; py < SL; py++) {
            double ly = double(py) / S;
            // The gradient runs from the ascender line to the baseline, and descenders keep the
            // bottom colour. With asc 18 and outline 2, ly 3 gives 0, 12 gives 0.5 and 21 gives 1.
            RGB col = mix(top, bot, std::clamp((ly - (baseline - asc)) / std::max(1, asc), 0.0, 1.0));
            for (int px = 0; px < SW; px++) {
                double a = fill[size_t(py * SW + px)] / 255.0, e = edge[size_t(py * SW + px)] / 255.0;
                double alpha = std::max(a, e);
                // Premultiplied blend of the glyph over its outline: a = 0.5 with e = 1 gives half
                // of each colour at full alpha.
                double rr = (col.r * a + oc.r * (alpha - a)), gg = (col.g * a + oc.g * (alpha - a)),
                       bb = (col.b * a + oc.b * (alpha - a));
                uint32_t v = (uint32_t(alpha * 255 + 0.5) << 24) | (uint32_t(rr * 255 + 0.5) << 16) |
                             (uint32_t(gg * 255 + 0.5) << 8) | uint32_t(bb * 255 + 0.5);
                std::memcpy(data + (r * SL + py) * stride + px * 4, &v, 4);
            }
        }
    }
    cairo_surface_mark_dirty(c.s);
    saveTGA32(f.path, c);
    // The metrics are logical: the twin picture shares the 1x file's.
    if (S > 1) {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return;
    }
    // A header with line height and glyph count, then per glyph its code, x, a zero, offset, width
    // and extra.
    std::string fh = "1 " + std::to_string(lineH) + " " + std::to_string(glyphs.size()) + "\r\n";
    for (const Glyph& g : glyphs)
        fh += std::to_string(g.code) + " " + std::to_string(g.x) + " 0 " + std::to_string(g.offset) + " " +
              std::to_string(g.w) + " " + std::to_string(g.extra) + "\r\n";
    std::string p = f.path;
    writeText(p.substr(0, p.rfind('.')) + ".fh", fh);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
}  // namespace

void addFonts() {
    // Static because the tasks below keep references to these entries.
    static const std::vector<FontSpec> fonts = {
        {"data/fonts/button.tga", "DejaVuSans-Bold.ttf", 19, 2,
         {{0xB8B8C0, 0x8A8A94}, {0xFFFBEA, 0xF0D8A8}, {0xFFF4A0, 0xFFC040}, {0xE8C070, 0xC08A30}}, 0x24143C},
        {"data/fonts/text.tga", "DejaVuSans-Bold.ttf", 16, 2, {{0xFFFBEA, 0xF0DCB8}}, 0x24143C},
        {"data/fonts/list.tga", "DejaVuSans-Bold.ttf", 18, 2,
         {{0xFFFBEA, 0xF0DCB8}, {0xFFFFFF, 0xE8E8F8}, {0xFFF090, 0xFFB830}, {0xFFD0E8, 0xF090C0}}, 0x24143C},
        {"data/fonts/title.tga", "DejaVuSerif-Bold.ttf", 32, 3, {{0xFFF8E0, 0xF8C860}}, 0x3A1850},
        {"data/fonts/small.tga", "DejaVuSans.ttf", 14, 1, {{0xFFFBEA, 0xF0E0C8}}, 0x24143C},
        {"data/fonts/game.tga", "DejaVuSans-Bold.ttf", 18, 2, {{0xFFFBEA, 0xF0DCB8}}, 0x24143C},
        {"data/fonts/digits.tga", "DejaVuSans-Bold.ttf", 22, 2, {{0xFFF4A0, 0xFFB830}}, 0x3A1C10},
        {"data/fonts/upgrade.tga", "DejaVuSans-Bold.ttf", 20, 2, {{0xFFFBEA, 0xF8D070}}, 0x24143C},
        {"data/fonts/caption.tga", "DejaVuSerif.ttf", 20, 2, {{0xFFFBEA, 0xF0DCB8}}, 0x24143C},
    };
    for (const FontSpec& f : fonts) addPictureTask(f.path, [&f] { renderFont(f); });
}

}  // namespace gen
