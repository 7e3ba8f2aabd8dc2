// Large pictures: skies, the menu background, the adventure map, level
// backgrounds, comics pages, adventure pictures and the game panel.
#include <string>

#include "pictures.h"

namespace gen {

namespace {
// Cairo keeps the source and the path apart, so the gradient may be set before the rectangle
// exists. It spans 0 to h, so the two colours are reached exactly at the top and bottom edges.
void skyGradient(cairo_t* cr, int w, int h, RGB top, RGB bottom) {
    setVerticalGradient(cr, 0, h, top, bottom);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
}

// Fills the land from a wavy crest down to h. The two sine weights, 0.6 and 0.4, add up to 1, so
// the crest stays within amp of base: base 430 and amp 30 give heights from 400 to 460. The
// gradient starts at base - amp, the highest point a crest can reach, so keep the weights' sum at
// 1 if you change them.
void hills(cairo_t* cr, int w, double base, double amp, double freq, double phase, RGB top, RGB bottom, int h) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    // The crest is sampled every 8 pixels. A width that is a multiple of 8, such as 800, gets a
    // sample right on the edge; another width would end in a slanted side from the last sample to
    // the corner.
    for (int x = 0; x <= w; x += 8)
        cairo_line_to(cr, x, base - amp * (0.6 * std::sin(x * freq + phase) + 0.4 * std::sin(x * freq * 2.3 + phase * 1.7)));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    setVerticalGradient(cr, base - amp, h, top, bottom);
    cairo_fill(cr);
}

}  // namespace
// Paints the cloud twice from the same seed and box: first a blurred bluish copy, then the white
// body 3 pixels higher, so the blue shows as shade along the underside.
void softCloud(Canvas& c, double x, double y, double w, double h, uint32_t seed, double alpha) {
    glowFill(c, [=](cairo_t* m) { cloudPath(m, x, y, w, h, seed); }, 4, {0.62, 0.7, 0.86}, alpha * 0.5);
    cairo_save(c.cr);
    cairo_translate(c.cr, 0, -3);
    cloudPath(c.cr, x, y, w, h, seed);
    // Cairo transforms points as they are added, so the path stays shifted after the restore,
    // while the gradient set next is placed in unshifted coordinates.
    cairo_restore(c.cr);
    setVerticalGradient(c.cr, y, y + h, {1, 1, 1}, {0.86, 0.9, 0.98}, alpha, alpha);
    cairo_fill(c.cr);
}

// The point (x, y) is the middle of the trunk's foot. The trunk rises 60 units and the bloom
// centres lie 48 to 80 units above the foot; with radii up to 16 the crown needs about 96 units
// above y and 38 to either side, times scale.
void blossomTree(Canvas& c, double x, double y, double scale, uint32_t seed, RGB bloom) {
    cairo_t* cr = c.cr;
    Rng rng(seed);
    cairo_move_to(cr, x - 6 * scale, y);
    cairo_curve_to(cr, x - 4 * scale, y - 30 * scale, x - 8 * scale, y - 40 * scale, x, y - 60 * scale);
    cairo_line_to(cr, x + 4 * scale, y - 58 * scale);
    cairo_curve_to(cr, x + 2 * scale, y - 40 * scale, x + 6 * scale, y - 20 * scale, x + 6 * scale, y);
    cairo_close_path(cr);
    setRGB(cr, hex(0x6A4030));
    cairo_fill(cr);
    for (int i = 0; i < 9; i++) {
        double bx = x + rng.range(-22, 22) * scale, by = y - 60 * scale + rng.range(-20, 12) * scale;
        cairo_arc(cr, bx, by, rng.range(10, 16) * scale, 0, 2 * M_PI);
        // The gloss box is fixed at 32 units, the width of the largest bloom, so smaller blooms
        // show only the middle part of the shading.
        glossFill(cr, lighten(bloom, rng.range(0, 0.3)), bx - 16 * scale, by - 16 * scale, 32 * scale, 32 * scale);
        // glossFill leaves the outline in place, so without this the next circle would be joined
        // to the old one and filled with it.
        cairo_new_path(cr);
    }
}

// Draws in local units that are multiplied by s and moved by (ox, oy). The middle is at x = 210,
// the feet are at y = 350, the roofs reach from x = 34 to 386, and the tallest pennant pole ends
// at y = -52. Use these figures to place the castle or to size a canvas.
void castle(Canvas& c, double ox, double oy, double s) {
    cairo_t* cr = c.cr;
    RGB wall = hex(0xF2E4C8), roof = hex(0x4868C0), shade = hex(0xD8C4A0);
    auto tower = [&](double x, double y, double w, double h, double roofH) {
        cairo_rectangle(cr, ox + x * s, oy + y * s, w * s, h * s);
        cairo_pattern_t* p = cairo_pattern_create_linear(ox + x * s, 0, ox + (x + w) * s, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, wall.r, wall.g, wall.b);
        cairo_pattern_add_color_stop_rgb(p, 1, shade.r, shade.g, shade.b);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        // The context holds its own reference to the source pattern, so ours can be dropped here
        // while the pattern is still set.
        cairo_pattern_destroy(p);
        setRGB(cr, hex(0x8A6A50));
        cairo_set_line_width(cr, 1.5 * s);
        cairo_stroke(cr);
        cairo_move_to(cr, ox + (x - 6) * s, oy + y * s);
        cairo_line_to(cr, ox + (x + w / 2) * s, oy + (y - roofH) * s);
        cairo_line_to(cr, ox + (x + w + 6) * s, oy + y * s);
        cairo_close_path(cr);
        glossFill(cr, roof, ox + x * s, oy + (y - roofH) * s, w * s, roofH * s);
        rimStroke(cr, roof, 1.5 * s);
        cairo_new_path(cr);
        // One window per full 40 units of height: a tower 230 high gets int(5.75) = 5, the last
        // one ending 194 units below the tower's top.
        for (int i = 0; i < int(h / 40); i++) {
            roundRect(cr, ox + (x + w / 2 - 5) * s, oy + (y + 18 + i * 40) * s, 10 * s, 16 * s, 5 * s);
            setRGB(cr, hex(0x3A3050));
            cairo_fill(cr);
        }
        // Pennant.
        cairo_move_to(cr, ox + (x + w / 2) * s, oy + (y - roofH) * s);
        cairo_line_to(cr, ox + (x + w / 2) * s, oy + (y - roofH - 22) * s);
        setRGB(cr, hex(0x6A4A30));
        cairo_set_line_width(cr, 1.5 * s);
        cairo_stroke(cr);
        cairo_move_to(cr, ox + (x + w / 2) * s, oy + (y - roofH - 22) * s);
        cairo_line_to(cr, ox + (x + w / 2 + 16) * s, oy + (y - roofH - 17) * s);
        cairo_line_to(cr, ox + (x + w / 2) * s, oy + (y - roofH - 12) * s);
        setRGB(cr, hex(0xF05A78));
        cairo_fill(cr);
    };
    // The wall is a tower without a roof. Its pennant and its column of windows fall at x = 210
    // and are hidden by the central tower, which must therefore come later. In these six calls y +
    // h is 350, which keeps the feet level.
    tower(60, 170, 300, 180, 0);
    tower(40, 120, 70, 230, 70);
    tower(310, 120, 70, 230, 70);
    tower(170, 60, 80, 290, 90);
    tower(120, 150, 50, 200, 50);
    tower(250, 150, 50, 200, 50);
    // Crenellations and the gate.
    for (int i = 0; i < 12; i++) {
        cairo_rectangle(cr, ox + (62 + i * 25) * s, oy + 160 * s, 14 * s, 12 * s);
        fillThenStroke(cr, wall, 1, hex(0x8A6A50), 1, 1.2 * s);
    }
    // With y pointing down, the arc from pi to 2 pi passes over the top, so the arch peaks at y =
    // 275. The gate comes last and covers the two lowest windows of the central tower.
    cairo_move_to(cr, ox + 185 * s, oy + 350 * s);
    cairo_line_to(cr, ox + 185 * s, oy + 300 * s);
    cairo_arc(cr, ox + 210 * s, oy + 300 * s, 25 * s, M_PI, 2 * M_PI);
    cairo_line_to(cr, ox + 235 * s, oy + 350 * s);
    cairo_close_path(cr);
    setRGB(cr, hex(0x5A3A2A));
    cairo_fill(cr);
}

// Registers one job per picture; the callback draws on a canvas of the size given to the job.
// Several callbacks repeat that size as plain numbers, so change both together.
void addWorldPictures() {
    // --- the menu background ---
    job("data/gfx/menu/sky.jpg", 800, 600, JPG, [](Canvas& c) {
        cairo_t* cr = c.cr;
        skyGradient(cr, 800, 600, hex(0x6AA8F0), hex(0xFFE2EC));
        cairo_pattern_t* sun = cairo_pattern_create_radial(640, 120, 10, 640, 120, 220);
        cairo_pattern_add_color_stop_rgba(sun, 0, 1, 0.98, 0.85, 0.9);
        cairo_pattern_add_color_stop_rgba(sun, 1, 1, 0.95, 0.8, 0);
        cairo_set_source(cr, sun);
        // Painting the whole canvas is harmless here: past radius 220 the gradient continues its
        // last stop, whose alpha is 0.
        cairo_paint(cr);
        cairo_pattern_destroy(sun);
        hills(cr, 800, 430, 30, 0.008, 1, hex(0x98C8E8), hex(0x80B0D8), 600);
        hills(cr, 800, 470, 25, 0.011, 2, hex(0x8AD080), hex(0x5AA060), 600);
        // The water covers the lower part of both ranges of hills, so it has to follow them.
        cairo_rectangle(cr, 0, 520, 800, 80);
        setVerticalGradient(cr, 520, 600, {0.3, 0.72, 0.78}, {0.14, 0.48, 0.6});
        cairo_fill(cr);
        Rng r(3);
        for (int i = 0; i < 30; i++) {
            double x = r.range(0, 800), y = r.range(528, 596);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + r.range(8, 24), y);
            setRGB(cr, {1, 1, 1}, 0.45);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    });
    for (int i = 0; i < 3; i++)
        job("data/gfx/menu/cloud" + std::to_string(i + 1) + ".jpg", 220 - i * 30, 100 - i * 10, JPGA, [i](Canvas& c) {
            // The margins of 10 and 8 pixels leave room for the blur around the cloud.
            softCloud(c, 10, 8, c.w - 20, c.h - 16, 40 + i, 0.95);
        });
    job("data/gfx/menu/castle.jpg", 485, 440, JPGA, [](Canvas& c) {
        glowFill(c, [](cairo_t* m) { cairo_rectangle(m, 60, 200, 380, 200); }, 12, {0.4, 0.45, 0.6}, 0.25);
        // At scale 1.1 the feet land at 40 + 350 * 1.1 = 425, 15 pixels above the lower edge.
        castle(c, 25, 40, 1.1);
    });
    job("data/gfx/menu/sakura_tree.tga", 420, 600, TGA24A, [](Canvas& c) {
        cairo_t* cr = c.cr;
        RGB bark = hex(0x6A4232);
        auto limb = [&](double x0, double y0, double x1, double y1, double x2, double y2, double w0, double w1) {
            // A tapered, curved limb drawn as short round-capped strokes.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // The whole dark outline goes down before the bark. Drawing both per segment would let
            // the next segment's dark edge cut across the bark already painted.
            for (int pass = 0; pass < 2; pass++)
                for (int i = 0; i < 24; i++) {
                    double t0 = i / 24.0, t1 = (i + 1) / 24.0;
                    auto pt = [&](double t, double& x, double& y) {
                        double u = 1 - t;
                        x = u * u * x0 + 2 * u * t * x1 + t * t * x2;
                        y = u * u * y0 + 2 * u * t * y1 + t * t * y2;
                    };
                    double ax, ay, bx, by;
                    pt(t0, ax, ay);
                    pt(t1, bx, by);
                    // w0 and w1 are half widths. The trunk, 40 to 18, starts with a stroke 80 wide
                    // and ends near 38, since t0 stops at 23/24.
                    double wdt = 2 * (w0 + (w1 - w0) * t0);
                    cairo_move_to(cr, ax, ay);
                    cairo_line_to(cr, bx, by);
                    if (pass == 0) {
                        setRGB(cr, darken(bark, 0.5));
                        cairo_set_line_width(cr, wdt + 3);
                    } else {
                        setRGB(cr, mix(bark, lighten(bark, 0.25), t0));
                        cairo_set_line_width(cr, wdt);
                    }
                    cairo_stroke(cr);
                }
        };
        softShadow(c, [](cairo_t* m) { cairo_rectangle(m, 40, 560, 200, 20); }, 0, 0, 8, {0.1, 0.2, 0.1}, 0.4);
        limb(90, 600, 120, 420, 100, 260, 40, 18);
        // The side limbs start close to the trunk's centre line, so their round ends land on bark.
        limb(104, 320, 200, 300, 330, 230, 14, 5);
        limb(100, 270, 150, 160, 300, 90, 12, 4);
        limb(110, 420, 220, 420, 300, 390, 12, 4);
        limb(104, 360, 230, 470, 330, 500, 11, 4);
        limb(100, 300, 60, 200, 20, 120, 10, 3);
        limb(100, 460, 180, 520, 250, 530, 10, 3);
        Rng rng(2024);
        // The first six spots are the tips of the six side limbs; move a tip and its spot
        // together. The other five fill in the crown.
        const double spots[][2] = {{300, 90}, {330, 230}, {300, 390}, {330, 500}, {20, 120}, {250, 530},
                                   {200, 160}, {160, 300}, {60, 230}, {220, 460}, {130, 230}};
        // Each cluster: a soft shaded mass of bloom, then small five-petal
        // flowers over it, so that it reads as blossom rather than balls.
        RGB pink = hex(0xF59AC0);
        for (auto& s : spots) {
            double bx[6], by[6], br[6];
            for (int i = 0; i < 6; i++) {
                bx[i] = s[0] + rng.range(-34, 34);
                by[i] = s[1] + rng.range(-24, 24);
                br[i] = rng.range(20, 30);
            }
            auto mass = [=](cairo_t* m) {
                for (int i = 0; i < 6; i++) {
                    // Without a new sub-path cairo would draw a line from the end of one circle to
                    // the start of the next.
                    cairo_new_sub_path(m);
                    cairo_arc(m, bx[i], by[i], br[i], 0, 2 * M_PI);
                }
            };
            softShadow(c, mass, 0, 7, 6, hex(0xB05080), 0.35);
            glowFill(c, mass, 3, lighten(pink, 0.25), 0.95);
            for (int i = 0; i < 22; i++) {
                double x = s[0] + rng.range(-50, 50), y = s[1] + rng.range(-36, 34);
                double r = rng.range(5, 9), rot = rng.range(0, 1.3);
                cairo_new_path(cr);
                petalFlower(cr, x, y, r, 5, rot);
                fillThenStroke(cr, lighten(pink, rng.range(0.2, 0.75)), 1, darken(pink, 0.25), 0.6, 0.7);
                cairo_arc(cr, x, y, r * 0.22, 0, 2 * M_PI);
                setRGB(cr, hex(0xD8487A));
                cairo_fill(cr);
            }
        }
    });
    // The loop count must match this table. Heights use integer division: width 90 gives 67.
    static const int twigW[11] = {80, 90, 70, 90, 100, 80, 110, 70, 90, 90, 100};
    for (int t = 0; t < 11; t++)
        job("data/gfx/menu/twig" + std::to_string(t + 1) + ".tga", twigW[t], twigW[t] * 3 / 4, TGA32, [t](Canvas& c) {
            cairo_t* cr = c.cr;
            Rng rng(500 + t);
            double w = c.w, h = c.h;
            cairo_move_to(cr, 4, h * 0.55);
            cairo_curve_to(cr, w * 0.3, h * 0.4, w * 0.6, h * 0.6, w - 8, h * 0.45);
            setRGB(cr, hex(0x6A4232));
            cairo_set_line_width(cr, 3.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            for (int i = 0; i < 7; i++) {
                double x = rng.range(w * 0.2, w - 10), y = rng.range(h * 0.2, h * 0.8);
                double r = rng.range(7, 11);
                // The shadow repeats the flower with the same radius and turn, so the two outlines
                // match.
                softShadow(c, [=](cairo_t* m) { petalFlower(m, x, y, r, 5, 0.3 * i); }, 1, 1.5, 1, {0.4, 0.1, 0.2}, 0.35);
                petalFlower(cr, x, y, r, 5, 0.3 * i);
                glossFill(cr, lighten(hex(0xF48AB8), rng.range(0.1, 0.5)), x - r, y - r, 2 * r, 2 * r);
                rimStroke(cr, hex(0xF48AB8), 0.8);
                cairo_new_path(cr);
                cairo_arc(cr, x, y, r * 0.22, 0, 2 * M_PI);
                setRGB(cr, hex(0xFFE070));
                cairo_fill(cr);
            }
        });
    jobStrip("data/gfx/menu/flag.tga", 230, 110, 6, TGA32, [](Canvas& c, int f) {
        cairo_t* cr = c.cr;
        auto banner = [f](cairo_t* m) {
            cairo_move_to(m, 10, 6);
            // Six frames at steps of pi/3 make one full turn, so the last frame leads back into
            // the first. The lower edge runs right to left to keep the outline from crossing
            // itself.
            for (int x = 10; x <= 220; x += 10) cairo_line_to(m, x, 6 + 4 * std::sin(x * 0.04 + f * M_PI / 3));
            for (int x = 220; x >= 10; x -= 10) cairo_line_to(m, x, 92 + 4 * std::sin(x * 0.04 + f * M_PI / 3));
            cairo_close_path(m);
        };
        softShadow(c, banner, 3, 4, 4, {0.1, 0.05, 0.2}, 0.45);
        banner(cr);
        glossFill(cr, hex(0x3A3A8A), 10, 6, 210, 90);
        setRGB(cr, hex(0xF0C860));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // Takes the cloth's phase at x = 120, near its middle, so the lettering and flowers ride
        // with the wave, swaying 3 pixels to the cloth's 4.
        double wave = 3 * std::sin(120 * 0.04 + f * M_PI / 3);
        drawText(cr, SERIF_BOLD, 50, 115, 68 + wave, "Quor", hex(0xFFF2D0), hex(0x402060), 3, 0);
        petalFlower(cr, 28, 50 + wave, 9, 5, 0);
        petalFlower(cr, 202, 50 + wave, 9, 5, 0.6);
        setRGB(cr, hex(0xFFB0D0));
        cairo_fill(cr);
    });
    job("data/gfx/menu/flag_holder.tga", 270, 40, TGA32, [](Canvas& c) {
        cairo_t* cr = c.cr;
        softShadow(c, [](cairo_t* m) { roundRect(m, 20, 24, 240, 10, 5); }, 2, 3, 3, {0, 0, 0}, 0.4);
        roundRect(cr, 20, 24, 240, 10, 5);
        glossFill(cr, hex(0x8A5A34), 20, 24, 240, 10);
        rimStroke(cr, hex(0x8A5A34), 1.2);
        // The knobs are centred on y = 29, the middle of the rod.
        for (int x : {22, 258}) {
            cairo_new_path(cr);
            cairo_arc(cr, x, 29, 9, 0, 2 * M_PI);
            glossFill(cr, hex(0xF0C040), x - 9, 20, 18, 18);
            rimStroke(cr, hex(0xF0C040), 1.2);
        }
        for (int x : {50, 230}) {
            cairo_new_path(cr);
            cairo_move_to(cr, x, 30);
            cairo_line_to(cr, x, 40);
            setRGB(cr, hex(0xC8A060));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    });
    for (const std::string& lang : pictureLanguages())
    job(langPath(lang, "data/gfx/menu/loading.jpg"), 800, 600, JPG, [lang](Canvas& c) {
        cairo_t* cr = c.cr;
        skyGradient(cr, 800, 600, hex(0x283070), hex(0xE08AB0));
        Rng sky(12);
        for (int i = 0; i < 60; i++) {
            cairo_arc(cr, sky.range(0, 800), sky.range(0, 300), sky.range(0.6, 1.8), 0, 2 * M_PI);
            setRGB(cr, {1, 1, 0.92}, sky.range(0.3, 0.8));
            cairo_fill(cr);
        }
        // The castle stands below the title, its feet behind the hills.
        castle(c, 400 - 210 * 0.95, 228.5, 0.95);
        // The crest lies between 526 and 554, above the castle's feet at 228.5 + 350 * 0.95 = 561,
        // so drawing it after the castle hides them.
        hills(cr, 800, 540, 14, 0.01, 0, hex(0x503878), hex(0x302050), 600);
        drawText(cr, SERIF_BOLD, 96, 400, 130, "Quor", hex(0xFFF0D0), hex(0x402060), 5, 0);
        drawText(cr, SERIF_ITALIC, 26, 400, 175, pictureText(lang, "#pic_tagline"), hex(0xFFE0F0), hex(0x402060), 2, 0);
        drawText(cr, SANS_BOLD, 22, 400, 575, pictureText(lang, "#pic_loading"), hex(0xFFFFFF), hex(0x302050), 2, 0);
    });
}

}  // namespace gen
