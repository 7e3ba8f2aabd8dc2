// Pictures of the board: elements, cells, obstacles, bonus icons, effects
// and cursors.
#include <string>

#include "pictures.h"

namespace gen {

namespace {
// Draws the board's pictures with cairo and hands each one to job or jobStrip with an output path,
// a size, a format and a drawing callback. addBoardPictures is the way in; the small draw
// functions above it do the painting. Those for cells and obstacles use fixed coordinates for a 44
// pixel square, so changing CELL alone would not rescale them, while drawBonusIcon works from a
// centre and a radius. Strip callbacks derive their picture from the frame number, so no frame
// depends on the one before. Cairo's current path, colour, line width and matrix carry over
// between steps, so the order of calls matters.
const int CELL = 44;

// Fills with the path preserved, so the tile's outline is still current on return and the caller
// can stroke an edge with no second roundRect. A caller that draws something else next must clear
// the path first.
void tile(cairo_t* cr, double x, double y, double w, double h, RGB top, RGB bottom, double alpha) {
    roundRect(cr, x, y, w, h, 7);
    setVerticalGradient(cr, y, y + h, top, bottom, alpha, alpha);
    cairo_fill_preserve(cr);
}

// The single, double and broken cell, also cut into the break pieces.
void drawCell(Canvas& c, int type) {
    cairo_t* cr = c.cr;
    // Type 0 is the single cell, 1 the double one, and any other value falls through to the broken
    // one.
    if (type == 0) {
        // The inset of 1.5 leaves room for the edge: a 1.5 wide stroke centred there reaches out
        // to 0.75, so the canvas border does not cut it.
        tile(cr, 1.5, 1.5, CELL - 3, CELL - 3, hex(0xFFF6E4), hex(0xEAD9BC), 0.92);
        setRGB(cr, hex(0x9C7A58), 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // The stroke above emptied the path, so this pale strip along the top is filled on its
        // own.
        roundRect(cr, 4, 4, CELL - 8, 10, 4);
        setRGB(cr, {1, 1, 1}, 0.45);
        cairo_fill(cr);
    } else if (type == 1) {
        tile(cr, 1, 1, CELL - 2, CELL - 2, hex(0xB9D4F2), hex(0x6F92C8), 0.95);
        setRGB(cr, hex(0x2E3F78));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // A second, smaller tile inside the first. Its inset of 5 against the outer 1 leaves a 4
        // pixel frame, which tells a double cell from a single one.
        tile(cr, 5, 5, CELL - 10, CELL - 10, hex(0xF2F7FF), hex(0xC9DAF0), 0.95);
        setRGB(cr, hex(0x4E6AA8), 0.9);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        roundRect(cr, 7, 7, CELL - 14, 9, 4);
        setRGB(cr, {1, 1, 1}, 0.5);
        cairo_fill(cr);
    } else {
        // The low alpha lets much of what lies behind the broken cell show through.
        tile(cr, 1.5, 1.5, CELL - 3, CELL - 3, hex(0x7A6A8C), hex(0x564A68), 0.55);
        setRGB(cr, hex(0x3A2E48), 0.7);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        setRGB(cr, hex(0x2A2038), 0.55);
        cairo_set_line_width(cr, 1.1);
        // The cracks branch: the second line restarts at the first one's joint (17, 19), and the
        // third at the second one's joint (29, 15). All three go into one stroke, so the
        // translucent ink does not darken where they meet.
        cairo_move_to(cr, 8, 12); cairo_line_to(cr, 17, 19); cairo_line_to(cr, 15, 28); cairo_line_to(cr, 22, 36);
        cairo_move_to(cr, 17, 19); cairo_line_to(cr, 29, 15); cairo_line_to(cr, 36, 8);
        cairo_move_to(cr, 29, 15); cairo_line_to(cr, 31, 27); cairo_line_to(cr, 38, 33);
        cairo_stroke(cr);
    }
}

void drawLock(Canvas& c, bool dbl) {
    cairo_t* cr = c.cr;
    // Lays six links along a line from x = 2 to x = 42. Dividing by 5.0 makes t run from 0 to 1
    // inclusive, so the first and last links sit exactly on the end points.
    auto chain = [&](double y0, double y1) {
        for (int i = 0; i < 6; i++) {
            double t = i / 5.0;
            double x = 2 + t * 40, y = y0 + t * (y1 - y0);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            // Links follow the slope of the chain, and odd ones are turned a further 90 degrees so
            // that neighbours seem to interlock. For chain(6, 38) the slope is atan2(32, 40),
            // about 39 degrees.
            cairo_rotate(cr, std::atan2(y1 - y0, 40) + (i % 2 ? M_PI / 2 : 0));
            cairo_scale(cr, 1, 0.6);
            cairo_arc(cr, 0, 0, 5, 0, 2 * M_PI);
            // Restoring before the stroke keeps the pen round: the path stays a squashed ellipse,
            // but the line width is no longer scaled by 0.6.
            cairo_restore(cr);
            setRGB(cr, hex(0x3A3440));
            cairo_set_line_width(cr, 4);
            // The 4 wide dark stroke keeps the path, and the 2.2 wide metal stroke then covers its
            // middle, leaving a dark rim of 0.9 on each side.
            cairo_stroke_preserve(cr);
            setRGB(cr, dbl ? hex(0xE8C060) : hex(0xC8CCD8));
            cairo_set_line_width(cr, 2.2);
            cairo_stroke(cr);
        }
    };
    // The chain runs from upper left to lower right. The double lock adds its mirror image, and
    // the two cross at (22, 22) under the padlock.
    chain(6, 38);
    if (dbl) chain(38, 6);
    // Padlock in the middle.
    RGB body = dbl ? hex(0xD8A030) : hex(0xB8BCC8);
    softShadow(c, [](cairo_t* m) { roundRect(m, 14, 20, 16, 14, 3); }, 1, 2, 2, {0, 0, 0}, 0.5);
    // With y pointing down, the arc from M_PI to 2 * M_PI is the upper half of the circle. The
    // body is painted afterwards and covers the shackle's feet at y = 20.
    cairo_arc(cr, 22, 20, 5.5, M_PI, 2 * M_PI);
    setRGB(cr, hex(0x3A3440));
    cairo_set_line_width(cr, 4.5);
    cairo_stroke_preserve(cr);
    setRGB(cr, lighten(body, 0.3));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    roundRect(cr, 14, 20, 16, 14, 3);
    glossFill(cr, body, 14, 20, 16, 14);
    rimStroke(cr, body, 1.4);
    // Drops any outline left from the body; otherwise cairo_arc would join the keyhole to it with
    // a line and the stroke below would trace both.
    cairo_new_path(cr);
    cairo_arc(cr, 22, 26, 2, 0, 2 * M_PI);
    cairo_move_to(cr, 22, 27); cairo_line_to(cr, 22, 31);
    setRGB(cr, hex(0x302830));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    if (dbl) {
        drawText(cr, SANS_BOLD, 8, 35, 12, "2", hex(0xFFF0C0), hex(0x503010), 1.2, 0);
    }
}

void drawTrash(Canvas& c) {
    cairo_t* cr = c.cr;
    softShadow(c, [](cairo_t* m) { cairo_arc(m, 22, 26, 15, 0, 2 * M_PI); }, 1, 3, 3, {0, 0, 0}, 0.5);
    // A tied sack of rubbish with a patch.
    cairo_new_path(cr);
    // The two curves mirror each other about x = 22: control points 2 and 42, 3 and 41, ends 16
    // and 28. Move one side only and the sack goes lopsided.
    cairo_move_to(cr, 16, 12);
    cairo_curve_to(cr, 2, 18, 3, 40, 22, 40);
    cairo_curve_to(cr, 41, 40, 42, 18, 28, 12);
    cairo_close_path(cr);
    RGB sack = hex(0x7C8470);
    glossFill(cr, sack, 4, 10, 36, 30);
    rimStroke(cr, sack, 1.6);
    cairo_new_path(cr);
    roundRect(cr, 17, 7, 10, 6, 2);
    glossFill(cr, hex(0xC89A50), 17, 7, 10, 6);
    rimStroke(cr, hex(0xC89A50), 1);
    cairo_new_path(cr);
    roundRect(cr, 23, 24, 9, 8, 1.5);
    setRGB(cr, hex(0xA89060));
    // Keeps the patch outline for the dashed stroke that serves as its stitching.
    cairo_fill_preserve(cr);
    setRGB(cr, hex(0x403828));
    cairo_set_line_width(cr, 0.9);
    static const double dash[] = {1.5, 1.2};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // The dash pattern stays in the cairo context, so it is switched off here; otherwise the
    // crease below would come out dashed as well.
    cairo_set_dash(cr, nullptr, 0, 0);
    setRGB(cr, hex(0x3A3E32), 0.7);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 12, 20); cairo_curve_to(cr, 14, 26, 13, 30, 15, 35);
    cairo_stroke(cr);
    highlight(cr, 4, 10, 36, 30, 0.4);
}

void drawIce(Canvas& c) {
    cairo_t* cr = c.cr;
    roundRect(cr, 2, 2, 40, 40, 6);
    // The gradient runs corner to corner, and both stops are translucent so that whatever lies
    // under the ice stays visible.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 44, 44);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.97, 1, 0.72);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.45, 0.72, 0.95, 0.55);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // cairo_set_source holds its own reference, so ours can be released as soon as the fill is
    // done. The other patterns here follow the same rule.
    cairo_pattern_destroy(p);
    setRGB(cr, hex(0xE8FAFF), 0.95);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    setRGB(cr, {1, 1, 1}, 0.75);
    cairo_set_line_width(cr, 1.5);
    // The three glints are parallel 45 degree lines: x + y is constant along each, at 23, 31 and
    // 66.
    cairo_move_to(cr, 7, 16); cairo_line_to(cr, 16, 7);
    cairo_move_to(cr, 7, 24); cairo_line_to(cr, 24, 7);
    cairo_move_to(cr, 28, 38); cairo_line_to(cr, 38, 28);
    cairo_stroke(cr);
    setRGB(cr, hex(0x3A78B8), 0.5);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 30, 8); cairo_line_to(cr, 26, 17); cairo_line_to(cr, 33, 21);
    cairo_stroke(cr);
}

void drawBox(Canvas& c, bool metal) {
    cairo_t* cr = c.cr;
    softShadow(c, [](cairo_t* m) { roundRect(m, 3, 3, 38, 38, 4); }, 1, 2, 2, {0, 0, 0}, 0.55);
    RGB base = metal ? hex(0x98A2B0) : hex(0xB87838);
    roundRect(cr, 3, 3, 38, 38, 4);
    glossFill(cr, base, 3, 3, 38, 38);
    rimStroke(cr, base, 2);
    cairo_new_path(cr);
    if (!metal) {
        setRGB(cr, darken(base, 0.4), 0.7);
        cairo_set_line_width(cr, 1);
        // Three seams divide the 38 pixel face into four planks, at y = 12.5, 22 and 31.5.
        for (int i = 1; i < 4; i++) {
            cairo_move_to(cr, 4, 3 + i * 9.5);
            cairo_line_to(cr, 40, 3 + i * 9.5);
        }
        cairo_stroke(cr);
        // A 4 wide stroke centred on 6 covers 4 to 8, which hides the ends of the seams at x = 4
        // and x = 40. The frame must therefore come after them.
        roundRect(cr, 6, 6, 32, 32, 2);
        setRGB(cr, darken(base, 0.2));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_move_to(cr, 8, 8); cairo_line_to(cr, 36, 36);
        // Only the width changes here; the brace keeps the colour set for the frame.
        cairo_set_line_width(cr, 4.5);
        cairo_stroke(cr);
        setRGB(cr, lighten(base, 0.25), 0.6);
        cairo_set_line_width(cr, 1);
        // The same diagonal moved one pixel right and one up, which gives the brace a lit edge.
        cairo_move_to(cr, 9, 7); cairo_line_to(cr, 37, 35);
        cairo_stroke(cr);
    } else {
        roundRect(cr, 8, 8, 28, 28, 3);
        // Runs from dark at the top to light at the bottom, the reverse of the cell tiles, so the
        // panel reads as pressed in.
        setVerticalGradient(cr, 8, 36, {0.55, 0.6, 0.68}, {0.78, 0.82, 0.88});
        cairo_fill_preserve(cr);
        setRGB(cr, hex(0x40464E));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        for (int i = 0; i < 4; i++) {
            // i % 2 picks the column and i / 2 the row, so i = 2 puts a rivet at (8, 36).
            double x = i % 2 ? 36 : 8, y = i / 2 ? 36 : 8;
            cairo_arc(cr, x, y, 2.6, 0, 2 * M_PI);
            glossFill(cr, hex(0xD8DEE6), x - 3, y - 3, 6, 6);
            rimStroke(cr, hex(0x808890), 0.8);
            // Clears the rivet's circle so that the next arc, or the bar after the loop, starts a
            // fresh path.
            cairo_new_path(cr);
        }
        setRGB(cr, hex(0x40464E), 0.8);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 14, 22); cairo_line_to(cr, 30, 22);
        cairo_stroke(cr);
    }
    highlight(cr, 3, 3, 38, 38, 0.35);
}
}  // namespace

// --- bonus icons (shared with the shop) ---
void drawBonusIcon(Canvas& c, int b, int level, double cx, double cy, double r) {
    cairo_t* cr = c.cr;
    // Indexed directly by b with no range check, so callers must pass 0 to 7. The order has to
    // match the cases of the switch below.
    static const uint32_t col[8] = {0xF0B020, 0x503880, 0xA06A3A, 0x60B8F0, 0xF8E040, 0xE04890, 0xA0E040, 0x404048};
    RGB base = hex(col[b]);
    softShadow(c, [&](cairo_t* m) { cairo_arc(m, cx, cy, r, 0, 2 * M_PI); }, 1, 1.5, 2, {0, 0, 0}, 0.5);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    glossFill(cr, base, cx - r, cy - r, 2 * r, 2 * r);
    // The rim scales with the icon but never drops below one pixel. At r = 9.5 it is 1.14; under
    // about r = 8.3 the minimum applies.
    rimStroke(cr, base, std::max(1.0, r * 0.12));
    cairo_new_path(cr);
    RGB ink = {1, 0.98, 0.92};
    RGB dark = darken(base, 0.7);
    // Round caps and joins stay set on the context after the function returns, so later strokes on
    // the same canvas inherit them.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (b) {
        case 0: {
            // Any level other than 2 or 3 is shown as x2.
            const char* t = level == 3 ? "x5" : level == 2 ? "x3" : "x2";
            drawText(cr, SANS_BOLD, r * 1.05, cx, cy + r * 0.38, t, ink, dark, r * 0.12, 0);
            break;
        }
        case 1:
            for (int i = 0; i < 3; i++) {
                cairo_new_path(cr);
                // Each arc spans 4.2 radians, about 240 degrees. Radii of 0.25, 0.47 and 0.69 of
                // r, each started 2 radians further round, make the three look like one swirl.
                cairo_arc(cr, cx, cy, r * (0.25 + 0.22 * i), i * 2.0, i * 2.0 + 4.2);
                setRGB(cr, lighten(base, 0.6), 0.9);
                cairo_set_line_width(cr, r * 0.14);
                cairo_stroke(cr);
            }
            cairo_arc(cr, cx, cy, r * 0.18, 0, 2 * M_PI);
            setRGB(cr, {0.05, 0.02, 0.1});
            cairo_fill(cr);
            break;
        case 2:
            setRGB(cr, ink);
            cairo_set_line_width(cr, r * 0.16);
            cairo_move_to(cr, cx - r * 0.7, cy);
            // Six zigzag points, from -0.575 r to 0.675 r in steps of 0.25 r. Even ones go up and
            // odd ones down, between flat ends on the centre line.
            for (int i = 0; i < 6; i++)
                cairo_line_to(cr, cx - r * 0.7 + (i + 0.5) * r * 0.25, cy + ((i % 2) ? r * 0.45 : -r * 0.45));
            cairo_line_to(cr, cx + r * 0.75, cy);
            cairo_stroke(cr);
            break;
        case 3:
            setRGB(cr, ink);
            cairo_set_line_width(cr, r * 0.13);
            // Three full diameters 60 degrees apart give six arms.
            for (int i = 0; i < 3; i++) {
                double a = i * M_PI / 3;
                cairo_move_to(cr, cx + r * 0.65 * std::cos(a), cy + r * 0.65 * std::sin(a));
                cairo_line_to(cr, cx - r * 0.65 * std::cos(a), cy - r * 0.65 * std::sin(a));
            }
            cairo_stroke(cr);
            break;
        case 4:
            polygon(cr, {{cx + r * 0.15, cy - r * 0.75}, {cx - r * 0.35, cy + r * 0.1}, {cx + r * 0.05, cy + r * 0.1},
                         {cx - r * 0.15, cy + r * 0.78}, {cx + r * 0.4, cy - r * 0.12}, {cx + r * 0.0, cy - r * 0.12}});
            fillThenStroke(cr, {1, 1, 0.9}, 1, dark, 1, r * 0.07);
            break;
        case 5:
            starPath(cr, cx, cy + r * 0.05, r * 0.7, r * 0.3, 4, M_PI / 4);
            fillThenStroke(cr, ink, 1, dark, 1, r * 0.06);
            break;
        case 6:
            drawText(cr, SANS_BOLD, r * 1.3, cx, cy + r * 0.45, "?", ink, dark, r * 0.12, 0);
            break;
        case 7:
            cairo_arc(cr, cx - r * 0.05, cy + r * 0.1, r * 0.5, 0, 2 * M_PI);
            setRGB(cr, {0.1, 0.1, 0.12});
            cairo_fill(cr);
            setRGB(cr, hex(0xFFB040));
            cairo_set_line_width(cr, r * 0.12);
            cairo_move_to(cr, cx + r * 0.25, cy - r * 0.3);
            cairo_curve_to(cr, cx + r * 0.4, cy - r * 0.6, cx + r * 0.6, cy - r * 0.5, cx + r * 0.6, cy - r * 0.75);
            cairo_stroke(cr);
            break;
    }
    // Kind 0 already shows its level as text, so only the others get stars. The stars are centred
    // 0.95 r below the middle and reach about 1.23 r, so the canvas needs room beyond the disc.
    if (level > 1 && b != 0) {
        for (int i = 0; i < level; i++) {
            starPath(cr, cx - r * 0.55 + i * r * 0.55, cy + r * 0.95, r * 0.28, r * 0.12, 5, 0);
            fillThenStroke(cr, hex(0xFFE060), 1, hex(0x704010), 1, 0.8);
        }
    }
    highlight(cr, cx - r, cy - r, 2 * r, 2 * r, 0.6);
}

// File names count from 1 while the drawing index k counts from 0. The callbacks here capture loop
// variables and helper lambdas by value, so each picture keeps its own copy and does not rely on
// this function's locals.
void addBoardPictures() {
    for (int k = 0; k < 12; k++) {
        std::string n = std::to_string(k + 1);
        // The first set uses both TGA forms; the second set is brightened.
        Fmt f = k % 2 ? TGA24A : TGA32;
        job("data/gfx/board/element1_" + n + ".tga", CELL, CELL, f,
            [k](Canvas& c) { drawElement(c, k, 22, 22, 17.5, 0.0); });
        job("data/gfx/board/element2_" + n + ".tga", CELL, CELL, TGA32,
            [k](Canvas& c) {
                // The glow uses a slightly larger shape, 18 against 17.5, and is painted first so
                // that the element covers its middle.
                glowFill(c, [k](cairo_t* m) { elementPath(m, k, 22, 22, 18); }, 3, {1, 1, 0.85}, 0.9);
                drawElement(c, k, 22, 22, 17.5, 0.28);
            });
    }
    job("data/gfx/board/cell_single.tga", CELL, CELL, TGA32, [](Canvas& c) { drawCell(c, 0); });
    job("data/gfx/board/cell_double.tga", CELL, CELL, TGA32, [](Canvas& c) { drawCell(c, 1); });
    job("data/gfx/board/cell_broken.tga", CELL, CELL, TGA24A, [](Canvas& c) { drawCell(c, 2); });
    // Break pieces: the four quarters of the tile, two frames fading.
    for (int dbl = 0; dbl < 2; dbl++)
        for (int q = 0; q < 4; q++) {
            std::string path = std::string("data/gfx/fx/cell_") + (dbl ? "double" : "single") + "_pt" +
                               std::to_string(q + 1) + ".tga";
            jobStrip(path, 22, 22, 2, TGA32, [dbl, q](Canvas& c, int f) {
                Canvas whole(CELL, CELL);
                drawCell(whole, dbl ? 1 : 0);
                // Shifts the whole tile so that quarter q lands on the 22 by 22 canvas. Quarters
                // run left to right, then top to bottom: q = 3 moves it by (-22, -22) and shows
                // the lower right one.
                cairo_set_source_surface(c.cr, whole.s, -(q % 2) * 22, -(q / 2) * 22);
                cairo_paint_with_alpha(c.cr, f ? 0.6 : 1.0);
            });
        }
    job("data/gfx/board/lock.tga", CELL, CELL, TGA32, [](Canvas& c) { drawLock(c, false); });
    job("data/gfx/board/lock2.tga", CELL, CELL, TGA32, [](Canvas& c) { drawLock(c, true); });
    job("data/gfx/board/trash.tga", CELL, CELL, TGA32, [](Canvas& c) { drawTrash(c); });
    job("data/gfx/board/ice.tga", CELL, CELL, TGA32, [](Canvas& c) { drawIce(c); });
    job("data/gfx/board/box_wood.tga", CELL, CELL, TGA32, [](Canvas& c) { drawBox(c, false); });
    job("data/gfx/board/box_metal.tga", CELL, CELL, TGA32, [](Canvas& c) { drawBox(c, true); });
    // Lock break-up: the chain links fly apart and fade.
    for (int dbl = 0; dbl < 2; dbl++)
        jobStrip(std::string("data/gfx/fx/lock") + (dbl ? "2" : "") + "_breakup.tga", CELL, CELL, 8, TGA32,
                 [dbl](Canvas& c, int f) {
                     // The intact lock goes onto a separate canvas, so the same picture can be cut
                     // into four pieces and each moved by itself.
                     Canvas l(CELL, CELL);
                     drawLock(l, dbl);
                     // t runs from 0 to 1 over the eight frames: frame 0 shows the lock whole, and
                     // in frame 7 the pieces are fully transparent.
                     double t = f / 7.0;
                     for (int p = 0; p < 4; p++) {
                         cairo_save(c.cr);
                         // Pieces move outward from the centre while t * t pulls them down. At t =
                         // 1 an upper piece has moved by -10 + 12 = 2 and a lower one by 10 + 12 =
                         // 22.
                         double dx = (p % 2 ? 1 : -1) * t * 14, dy = (p / 2 ? 1 : -1) * t * 10 + t * t * 12;
                         // The clip rectangle moves by the same dx and dy as the source, so each
                         // window keeps showing its own quarter. Clips only ever shrink, so
                         // without the save and restore the next piece would be cut by this one
                         // too.
                         cairo_rectangle(c.cr, (p % 2) * 22 + dx, (p / 2) * 22 + dy, 22, 22);
                         cairo_clip(c.cr);
                         cairo_set_source_surface(c.cr, l.s, dx, dy);
                         cairo_paint_with_alpha(c.cr, 1 - t);
                         cairo_restore(c.cr);
                     }
                 });
    // Snow storm whirlpool (additive).
    job("data/gfx/fx/whirlpool.tga", 128, 128, TGA32, [](Canvas& c) {
        cairo_t* cr = c.cr;
        for (int arm = 0; arm < 5; arm++) {
            for (int i = 0; i < 60; i++) {
                double t = i / 60.0;
                // Five arms start 72 degrees apart, and each winds 5 radians as it goes out. Discs
                // shrink and fade along the way; the last is centred about 59 from the middle, so
                // it still fits within 64.
                double a = arm * 2 * M_PI / 5 + t * 5.0;
                double rr = 6 + t * 54;
                cairo_arc(cr, 64 + rr * std::cos(a), 64 + rr * std::sin(a), 2.5 + 4 * (1 - t), 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0.75, 0.88, 1.0, 0.22 * (1 - t * 0.8));
                cairo_fill(cr);
            }
        }
        cairo_pattern_t* p = cairo_pattern_create_radial(64, 64, 0, 64, 64, 40);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.9, 0.95, 1, 0.5);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.9, 0.95, 1, 0);
        cairo_set_source(cr, p);
        // Painting the whole canvas leaves no edge, because beyond radius 40 the gradient goes on
        // with its last stop, which is fully transparent.
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
    // Bonus icons over elements (badge in the lower right corner).
    const char* names[] = {"x2", "x3", "x5"};
    for (int i = 0; i < 3; i++)
        job(std::string("data/gfx/board/bonus_") + names[i] + ".tga", 22, 22, TGA32,
            [i](Canvas& c) { drawBonusIcon(c, 0, i + 1, 11, 11, 9.5); });
    const char* other[] = {"ice", "flash", "quake", "power"};
    // Maps each name in other to its case in drawBonusIcon, so the two lists must stay in the same
    // order.
    const int otherIdx[] = {3, 4, 2, 5};
    for (int i = 0; i < 4; i++)
        job(std::string("data/gfx/board/bonus_") + other[i] + ".tga", 22, 22, TGA32,
            [i, otherIdx](Canvas& c) { drawBonusIcon(c, otherIdx[i], 1, 11, 11, 9.5); });
    jobStrip("data/gfx/board/bonus_random.tga", CELL, CELL, 8, TGA32, [](Canvas& c, int f) {
        cairo_t* cr = c.cr;
        for (int i = 0; i < 12; i++) {
            double a0 = f * M_PI / 16 + i * 2 * M_PI / 12;
            cairo_new_path(cr);
            // Each segment runs 0.02 radians into the next, which hides the hairline gap that
            // antialiasing would leave between them.
            cairo_arc(cr, 22, 22, 19.5, a0, a0 + 2 * M_PI / 12 + 0.02);
            RGB col = elementColour(i);
            setRGB(cr, col, 0.95);
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        glowFill(c, [](cairo_t* m) { cairo_arc(m, 22, 22, 19, 0, 2 * M_PI); }, 3, {1, 1, 1}, 0.25);
    });
    job("data/gfx/board/blackhole.tga", 22, 22, TGA32, [](Canvas& c) { drawBonusIcon(c, 1, 1, 11, 11, 9.5); });
    job("data/gfx/board/bomb.tga", 22, 22, TGA32, [](Canvas& c) { drawBonusIcon(c, 7, 1, 11, 11, 9.5); });

    // --- effects ---
    jobStrip("data/gfx/fx/star.tga", CELL, CELL, 8, TGA32, [](Canvas& c, int f) {
        // Counting from f + 1 gives t from 1/8 to 1, so the first frame already shows a small
        // star. In the last one the solid star has faded to nothing and only the glow remains.
        double t = (f + 1) / 8.0;
        glowFill(c, [t](cairo_t* m) { starPath(m, 22, 22, 8 + 14 * t, 3 + 5 * t, 5, t); }, 2, {1, 0.95, 0.6},
                 1 - t * 0.85);
        starPath(c.cr, 22, 22, 6 + 12 * t, 2 + 4 * t, 5, t);
        setRGB(c.cr, {1, 1, 0.9}, 1 - t);
        cairo_fill(c.cr);
    });
    jobStrip("data/gfx/fx/sakura.tga", 32, 32, 8, TGA32, [](Canvas& c, int f) {
        double t = (f + 1) / 8.0;
        // The generator restarts from the same seed in each frame, so a petal keeps its direction
        // and speed and only t moves it. A seed that varied would make the petals jump about.
        Rng rng(77);
        for (int i = 0; i < 7; i++) {
            double a = rng.range(0, 2 * M_PI), sp = rng.range(6, 13);
            double x = 16 + std::cos(a) * sp * t, y = 16 + std::sin(a) * sp * t + 4 * t * t;
            cairo_save(c.cr);
            cairo_translate(c.cr, x, y);
            cairo_rotate(c.cr, a + t * 3);
            cairo_scale(c.cr, 1, 0.6);
            cairo_arc(c.cr, 0, 0, 3, 0, 2 * M_PI);
            cairo_restore(c.cr);
            setRGB(c.cr, hex(0xFFB0D0), 1 - t * 0.9);
            cairo_fill(c.cr);
        }
    });
    // Shared by the fires and the smoke. Distances scale with size, so one routine serves both the
    // 34 and the 96 pixel strips.
    auto fire = [](Canvas& c, int f, double size, bool smoke) {
        double t = (f + 1) / 8.0;
        double cx = c.w / 2.0, cy = c.h / 2.0;
        Rng rng(smoke ? 91 : 31);
        for (int i = 0; i < 9; i++) {
            double a = rng.range(0, 2 * M_PI), d = rng.range(0.1, 0.45) * size * t;
            // Smoke puffs swell from about 0.15 to 0.32 of size, while flames shrink from about
            // 0.24 to 0.05.
            double rr = size * (smoke ? 0.12 + 0.2 * t : 0.22 * (1 - t) + 0.05);
            // Smoke also rises as it ages, by up to 15 percent of size.
            double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d - (smoke ? t * size * 0.15 : 0);
            cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, rr);
            if (smoke) {
                cairo_pattern_add_color_stop_rgba(p, 0, 0.55, 0.52, 0.5, 0.55 * (1 - t));
                cairo_pattern_add_color_stop_rgba(p, 1, 0.55, 0.52, 0.5, 0);
            } else {
                cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.6, 1 - t * 0.7);
                cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.55, 0.1, 0.8 * (1 - t));
                cairo_pattern_add_color_stop_rgba(p, 1, 0.8, 0.15, 0.05, 0);
            }
            cairo_set_source(c.cr, p);
            // The disc has the same radius as the gradient, whose outer stop is transparent, so
            // the puffs blend without a visible rim.
            cairo_arc(c.cr, x, y, rr, 0, 2 * M_PI);
            cairo_fill(c.cr);
            cairo_pattern_destroy(p);
        }
    };
    jobStrip("data/gfx/fx/cell_expl_fire.tga", 34, 34, 8, TGA32, [fire](Canvas& c, int f) { fire(c, f, 34, false); });
    jobStrip("data/gfx/fx/expl_fire.tga", 96, 96, 8, TGA32, [fire](Canvas& c, int f) { fire(c, f, 96, false); });
    jobStrip("data/gfx/fx/smoke.tga", 96, 96, 8, TGA32, [fire](Canvas& c, int f) { fire(c, f, 96, true); });
    job("data/gfx/fx/darkness_glow.tga", 240, 240, TGA32, [](Canvas& c) {
        cairo_pattern_t* p = cairo_pattern_create_radial(120, 120, 0, 120, 120, 120);
        // A lantern's warm light, added over the dark: bright enough to see by,
        // never so bright that it washes the stones out.
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.92, 0.75, 0.85);
        cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 0.85, 0.6, 0.45);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.85, 0.6, 0);
        cairo_set_source(c.cr, p);
        cairo_paint(c.cr);
        cairo_pattern_destroy(p);
    });
    auto bolt = [](Canvas& c, bool horizontal) {
        cairo_t* cr = c.cr;
        Rng rng(horizontal ? 5 : 6);
        double len = horizontal ? c.w : c.h, mid = (horizontal ? c.h : c.w) / 2.0;
        auto path = [&](cairo_t* m) {
            // A fresh generator with a fixed seed on each call makes all three passes trace the
            // same jagged line. With one shared generator the glow and the core would part.
            Rng r2(horizontal ? 5 : 6);
            for (int i = 0; i <= 8; i++) {
                // The two ends are pinned to the middle line. Inner points stray by up to 6, and
                // with half of the widest stroke that makes 11, inside the 12 pixels available.
                double a = len * i / 8, b = mid + (i == 0 || i == 8 ? 0 : r2.range(-6, 6));
                if (horizontal) i ? cairo_line_to(m, a, b) : cairo_move_to(m, a, b);
                else i ? cairo_line_to(m, b, a) : cairo_move_to(m, b, a);
            }
        };
        (void)rng;
        // A wide faint stroke, then a medium one, then a thin white core; the later ones must lie
        // on top.
        for (int pass = 0; pass < 3; pass++) {
            cairo_new_path(cr);
            path(cr);
            double wdt = pass == 0 ? 10 : pass == 1 ? 5 : 2;
            cairo_set_source_rgba(cr, pass == 2 ? 1 : 0.6, pass == 2 ? 1 : 0.8, 1, pass == 0 ? 0.25 : pass == 1 ? 0.6 : 1);
            cairo_set_line_width(cr, wdt);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
    };
    job("data/gfx/fx/flash_hr.tga", 128, 24, TGA32, [bolt](Canvas& c) { bolt(c, true); });
    job("data/gfx/fx/flash_vt.tga", 24, 128, TGA32, [bolt](Canvas& c) { bolt(c, false); });
    auto leaf = [](Canvas& c, int f, RGB col, double size, bool sakura) {
        cairo_t* cr = c.cr;
        cairo_translate(cr, c.w / 2.0, c.h / 2.0);
        cairo_rotate(cr, f * M_PI / 4);
        // The leaf turns 45 degrees a frame and narrows as if tumbling: full height at frames 0
        // and 4, 0.55 of it at frames 2 and 6.
        cairo_scale(cr, 1, 0.55 + 0.45 * std::fabs(std::cos(f * M_PI / 4)));
        cairo_new_path(cr);
        if (sakura) petalFlower(cr, 0, 0, size * 0.45, 1, 0), cairo_translate(cr, 0, 0);
        else elementPath(cr, 3, 0, 0, size * 0.42);
        glossFill(cr, col, -size / 2, -size / 2, size, size);
        rimStroke(cr, col, 0.8);
    };
    jobStrip("data/gfx/fx/leaf1.tga", 22, 22, 8, TGA32, [leaf](Canvas& c, int f) { leaf(c, f, hex(0xE07A20), 22, false); });
    jobStrip("data/gfx/fx/leaf2.tga", 22, 22, 8, TGA32, [leaf](Canvas& c, int f) { leaf(c, f, hex(0xC8401C), 22, false); });
    jobStrip("data/gfx/fx/leaf_sakura.tga", 18, 18, 8, TGA32, [leaf](Canvas& c, int f) { leaf(c, f, hex(0xFFB6D2), 18, true); });
    for (int b = 0; b < 2; b++)
        jobStrip("data/gfx/fx/butterfly" + std::to_string(b + 1) + ".tga", 26, 26, 4, TGA32, [b](Canvas& c, int f) {
            cairo_t* cr = c.cr;
            // The wings are fully open at frame 0, 0.3 open at frame 2, and about 0.79 open at
            // frames 1 and 3, so the four frames make one beat.
            double open = 0.3 + 0.7 * std::fabs(std::cos(f * M_PI / 4));
            RGB col = b ? hex(0x60A8F8) : hex(0xF8C040);
            for (int s = -1; s <= 1; s += 2) {
                cairo_save(cr);
                cairo_translate(cr, 13, 13);
                // A negative s mirrors the wing about the body, so one outline serves both sides.
                cairo_scale(cr, s * open, 1);
                cairo_new_path(cr);
                cairo_move_to(cr, 0, 0);
                cairo_curve_to(cr, 6, -14, 14, -8, 11, 0);
                cairo_curve_to(cr, 12, 6, 6, 11, 0, 2);
                cairo_close_path(cr);
                // Restored before painting, so the rim is not squeezed along with the wing and the
                // gloss box is in canvas coordinates.
                cairo_restore(cr);
                glossFill(cr, col, 0, 0, 26, 26);
                rimStroke(cr, col, 0.9);
                cairo_new_path(cr);
            }
            roundRect(cr, 12, 6, 2, 14, 1);
            setRGB(cr, hex(0x402818));
            cairo_fill(cr);
        });
    for (int s = 0; s < 4; s++)
        job("data/gfx/fx/snowflake" + std::to_string(s + 1) + ".tga", 12 + s * 3, 12 + s * 3, TGA32, [s](Canvas& c) {
            cairo_t* cr = c.cr;
            // Leaves a one pixel margin, and r + 1 is then the centre. The canvases are 12, 15, 18
            // and 21 wide, giving r from 5 to 9.5.
            double r = c.w / 2.0 - 1;
            glowFill(c, [r](cairo_t* m) { cairo_arc(m, r + 1, r + 1, r * 0.6, 0, 2 * M_PI); }, 1, {1, 1, 1}, 0.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            setRGB(cr, {1, 1, 1}, 0.95);
            cairo_set_line_width(cr, 1.1 + s * 0.2);
            for (int i = 0; i < 6; i++) {
                // The 0.2 radian turn per size keeps the four flakes from all pointing the same
                // way.
                double a = i * M_PI / 3 + s * 0.2;
                cairo_move_to(cr, r + 1, r + 1);
                cairo_line_to(cr, r + 1 + r * std::cos(a), r + 1 + r * std::sin(a));
            }
            cairo_stroke(cr);
        });

    // --- cursors ---
    job("data/gfx/ui/cursor.tga", 32, 32, TGA32, [](Canvas& c) {
        cairo_t* cr = c.cr;
        // One outline serves both the shadow and the arrow, so the two cannot drift apart. The
        // gloss box below is its bounding box, x from 3 to 21 and y from 2 to 28.
        auto arrow = [](cairo_t* m) {
            polygon(m, {{3, 2}, {3, 24}, {9, 19}, {13, 28}, {17, 26}, {13, 17}, {21, 17}});
        };
        softShadow(c, arrow, 2, 2, 2, {0, 0, 0}, 0.5);
        arrow(cr);
        glossFill(cr, hex(0xFFD860), 3, 2, 18, 26);
        rimStroke(cr, hex(0x805010), 1.5);
    });
    // The hover mark is drawn additively: a soft ring of light, empty inside.
    job("data/gfx/board/field_cursor.tga", CELL, CELL, TGA32, [](Canvas& c) {
        // The same outline is stroked from wide and faint to narrow and bright, and nothing is
        // filled. The widest stroke, centred on 3, just reaches the canvas edge.
        const double widths[3] = {6, 3.5, 1.5};
        const double alphas[3] = {0.18, 0.35, 0.8};
        for (int i = 0; i < 3; i++) {
            roundRect(c.cr, 3, 3, 38, 38, 8);
            setRGB(c.cr, {1, 0.95, 0.7}, alphas[i]);
            cairo_set_line_width(c.cr, widths[i]);
            cairo_stroke(c.cr);
        }
    });
    jobStrip("data/gfx/board/field_selected.tga", CELL, CELL, 6, TGA32, [](Canvas& c, int f) {
        // Six steps of 60 degrees make one full sine cycle, so the frame after the last would
        // equal the first and the pulse loops without a jump. p swings between about 0.07 and
        // 0.93.
        double p = 0.5 + 0.5 * std::sin(f * M_PI / 3);
        glowFill(c, [](cairo_t* m) { roundRect(m, 2, 2, 40, 40, 9); }, 3, {1, 0.85, 0.3}, 0.25 + 0.25 * p);
        roundRect(c.cr, 2, 2, 40, 40, 9);
        setRGB(c.cr, {1, 0.8, 0.2}, 0.8 + 0.2 * p);
        cairo_set_line_width(c.cr, 3);
        cairo_stroke(c.cr);
    });
    job("data/gfx/ui/sword_cursor.tga", 40, 40, TGA32, [](Canvas& c) { drawArmour(c, 2, 2, 20, 20, 36, 1); });
    job("data/gfx/ui/swap_cursor.tga", 40, 40, TGA32, [](Canvas& c) { drawArmour(c, 1, 2, 20, 20, 34, 1); });
}

}  // namespace gen
