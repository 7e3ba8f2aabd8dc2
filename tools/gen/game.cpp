// Pictures of the game screen panel, the adventure map, level backgrounds,
// comics pages and adventure pictures.
#include <string>

#include "caption_fit.h"
#include "pictures.h"

namespace gen {

// Positions shared with the scripts: the 45 map points (map_points.ini) and
// the adventure pictures' layout.
extern const int mapPoints[45][2];
// Paints the game's panel, backgrounds, map, comics pages and adventure pictures with cairo.
// addGamePictures hands over each picture as a file name, size, format and painting lambda;
// background, comicsPage and drawScene do the larger paintings. The cairo context carries its
// path, dash, fill rule and clip from one step to the next, so the code resets them where a later
// shape would inherit them. Scattered details come from generators with fixed seeds, so adding a
// draw shifts what follows from the same generator. Each map point is the top left corner of a
// 28-pixel marker, and the map's path runs through these points in order.
const int mapPoints[45][2] = {
    {90, 470}, {190, 420}, {290, 460}, {390, 400}, {470, 320}, {560, 270}, {660, 300}, {760, 350}, {860, 400}, {960, 360}, {1060, 300}, {1170, 270}, {1510, 400}, {1778, 488}, {1867, 470}, {1955, 488}, {2044, 470}, {2132, 488}, {2221, 470}, {2310, 488}, {2310, 365}, {2221, 383}, {2132, 365}, {2044, 383}, {1955, 365}, {1867, 383}, {1778, 365}, {1690, 383}, {1690, 260}, {1778, 278}, {1867, 260}, {1955, 278}, {2044, 260}, {2132, 278}, {2221, 260}, {2310, 278}, {2310, 150}, {2232, 168}, {2155, 150}, {2077, 168}, {2000, 150}, {1922, 168}, {1845, 150}, {1767, 168}, {1690, 150}};

namespace {
// The body spans x 8-244 and y 4-596 of a 252 x 600 picture, which leaves the shadow a narrow
// margin. Moving the panel means changing the shadow's outline with it.
void panel(Canvas& c) {
    cairo_t* cr = c.cr;
    softShadow(c, [](cairo_t* m) { roundRect(m, 8, 4, 236, 592, 26); }, -3, 3, 6, {0.05, 0.02, 0.15}, 0.6);
    roundRect(cr, 8, 4, 236, 592, 26);
    setVerticalGradient(cr, 0, 600, {0.22, 0.22, 0.5}, {0.14, 0.1, 0.32}, 0.92, 0.95);
    // The path is kept after the fill so that the gold rim is stroked along the same outline.
    cairo_fill_preserve(cr);
    setRGB(cr, hex(0xE0B860));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    roundRect(cr, 16, 12, 220, 576, 20);
    setRGB(cr, hex(0xF8E0A0), 0.5);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Score plate.
    roundRect(cr, 42, 534, 168, 44, 14);
    glossFill(cr, hex(0x3A3A8A), 42, 534, 168, 44);
    setRGB(cr, hex(0xE0B860));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    for (int i = 0; i < 6; i++) {
        petalFlower(cr, 30 + i * 38, 590, 5, 5, i * 0.5);
        setRGB(cr, hex(0xFFB0D0), 0.7);
        cairo_fill(cr);
    }
}

// A season of 0-3 picks its own colours, and a negative one the plain set at index 4. Night
// replaces the sky colours and darkens that season's hills and trees. The unmapped season still
// enters the seeds and the hills' sine phase, so the plain picture also has its own shapes.
void background(Canvas& c, int season, bool night, bool veil = true) {
    cairo_t* cr = c.cr;
    static const uint32_t skyTop[5] = {0x7AB4F0, 0x5AA0F0, 0xE09060, 0xA0B8D8, 0x7AB4F0};
    static const uint32_t skyBot[5] = {0xFFE0EC, 0xD8F0FF, 0xFFE0B0, 0xF0F4FF, 0xE8F4E0};
    static const uint32_t hill1[5] = {0x9AD890, 0x6AC060, 0xD08A40, 0xF0F4FA, 0x8AC880};
    static const uint32_t hill2[5] = {0x6AB070, 0x3A9A48, 0xA0582A, 0xC8D8E8, 0x5AA060};
    int s = season < 0 ? 4 : season;
    RGB a = hex(skyTop[s]), b = hex(skyBot[s]);
    if (night) { a = hex(0x141838); b = hex(0x3A3070); }
    setVerticalGradient(cr, 0, 600, a, b);
    cairo_paint(cr);
    // Seeded from the season and the night flag, not from a clock. The stars alone draw from it,
    // so the clouds and trees, which take their own seeds, do not depend on their number.
    Rng rng(season * 17 + 3 + night);
    if (night)
        for (int i = 0; i < 90; i++) {
            cairo_arc(cr, rng.range(0, 800), rng.range(0, 350), rng.range(0.6, 1.8), 0, 2 * M_PI);
            setRGB(cr, {1, 1, 0.9}, rng.range(0.4, 0.9));
            cairo_fill(cr);
        }
    // A sun by day, the moon at night, and clouds drifting over the hills.
    if (night) {
        cairo_arc(cr, 70, 48, 22, 0, 2 * M_PI);
        cairo_arc_negative(cr, 80, 42, 19, 0, -2 * M_PI);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setRGB(cr, hex(0xF8F0C8), 0.9);
        cairo_fill(cr);
        // The fill rule stays on the context, so it is set back for the fills that follow.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    } else if (s != 3) {
        glowFill(c, [](cairo_t* m) { cairo_arc(m, 64, 44, 34, 0, 2 * M_PI); }, 10, hex(0xFFF0C0), 0.6);
        cairo_arc(cr, 64, 44, 24, 0, 2 * M_PI);
        glossFill(cr, s == 2 ? hex(0xFFB050) : hex(0xFFE070), 40, 20, 48, 48);
        // Drops the sun's outline, which would otherwise still be the current path for whatever is
        // drawn next.
        cairo_new_path(cr);
    }
    // Each row is x, y and width; the height is 0.42 of the width, so the first cloud is 150 x 63.
    static const double cloudAt[4][3] = {{150, 14, 150}, {330, 40, 120}, {470, 8, 170}, {220, 170, 130}};
    for (int i = 0; i < 4; i++)
        softCloud(c, cloudAt[i][0], cloudAt[i][1], cloudAt[i][2], cloudAt[i][2] * 0.42, uint32_t(season * 7 + i + 40),
                  night ? 0.18 : 0.7);
    static const uint32_t bloom[5] = {0xF59AC0, 0x5AB050, 0xE0862E, 0xEEF4FC, 0xF59AC0};
    // The far hill is painted first and the near one over it. Both close along y 600, so the
    // ground has no gap at the bottom edge.
    for (int layer = 0; layer < 2; layer++) {
        RGB h = hex(layer ? hill2[s] : hill1[s]);
        if (night) h = darken(h, 0.6);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 600);
        double base = layer ? 500 : 420, amp = layer ? 40 : 60;
        for (int x = 0; x <= 800; x += 10)
            cairo_line_to(cr, x, base - amp * std::sin(x * 0.006 + layer * 2 + season) - 15 * std::sin(x * 0.021 + season));
        cairo_line_to(cr, 800, 600);
        cairo_close_path(cr);
        setRGB(cr, h);
        cairo_fill(cr);
        // Trees on each hill, small far away; the near ones flank the armour buttons.
        RGB b = hex(bloom[s]);
        // This b is the blossom colour and hides the sky's b declared above.
        if (night) b = darken(b, 0.55);
        static const double nearX[4] = {26, 110, 450, 528}, farX[6] = {60, 160, 250, 340, 430, 520};
        for (int i = 0; i < (layer ? 4 : 6); i++) {
            double x = layer ? nearX[i] : farX[i];
            // A far tree repeats the hill's curve for layer 0 and is set 6 pixels into the ground:
            // in spring at x 60, 420 - 21.1 - 14.3 + 6 is about 390.6. A change to the curve above
            // must be made here too, or the trees float or sink. The near trees stand on the
            // picture's bottom edge.
            double y = layer ? 600 : base - amp * std::sin(x * 0.006 + season) - 15 * std::sin(x * 0.021 + season) + 6;
            blossomTree(c, x, y, layer ? 0.95 : 0.5, uint32_t(season * 31 + layer * 11 + i + 7), b);
        }
    }
    // The shop asks for no veil, since it lays its own plates over the landscape.
    if (!veil) return;
    // The board area is calmed with a soft veil so that pieces read well; it
    // starts below the puzzle goals, which the game draws at y 50.
    roundRect(cr, 20, 92, 520, 418, 22);
    fillThenStroke(cr, night ? hex(0x101028) : hex(0x20204A), 0.38, hex(0xFFF4E0), night ? 0.15 : 0.4, 2);
}

// A comics page: three panels with a caption each, the words from the
// picture texts (#comicsN_title, #comicsN_1..3).
struct Page { std::string title, caption[3]; int scene[3]; };

// Paints one panel inside the rectangle given, clipped to it, back to front: sky, ground, hero,
// scattered petals or snow, then the ship, castle or towers. The scene number picks the parts: 1
// and 5 are snowy, 3 is the sea, 4 has the towers and no hero, 2 and 6 have the castle, and 0 has
// petals alone.
void drawScene(Canvas& c, int scene, double x, double y, double w, double h) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    RGB top = hex(0x7AB4F0), bot = hex(0xFFE0EC);
    if (scene == 1 || scene == 5) { top = hex(0x8090B0); bot = hex(0xD8E4F0); }   // frozen land
    if (scene == 3) { top = hex(0x4A90D8); bot = hex(0xB8E8F0); }                  // sea
    if (scene == 4) { top = hex(0x282050); bot = hex(0x8A5A90); }                  // dark tower
    setVerticalGradient(cr, y, y + h, top, bot);
    cairo_paint(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + h);
    // The ground's edge is 21 points around 72% of the panel's height, up to 14 pixels either way;
    // the scene number shifts the wave.
    for (int i = 0; i <= 20; i++) cairo_line_to(cr, x + w * i / 20, y + h * 0.72 - 14 * std::sin(i * 0.7 + scene));
    cairo_line_to(cr, x + w, y + h);
    cairo_close_path(cr);
    setRGB(cr, scene == 1 || scene == 5 ? hex(0xF0F6FF) : scene == 3 ? hex(0x2A80A0) : scene == 4 ? hex(0x403050) : hex(0x80C878));
    cairo_fill(cr);
    // The hero figure stands in most scenes.
    if (scene != 4) {
        // The hero is painted on a canvas of its own at a fixed size and then scaled into the
        // panel as a picture.
        Canvas fig(150, 280);
        drawHero(fig, 0, 0, 150, 280, true);
        cairo_save(cr);
        // The figure takes 60% of the panel's height and ends at 90% of it: with h = 250 it is 150
        // high, its scale is 150 / 280, and its top lies at y + 225 - 150 = y + 75.
        double sc = h * 0.6 / 280;
        cairo_translate(cr, x + w * 0.25, y + h * 0.9 - 280 * sc);
        cairo_scale(cr, sc, sc);
        cairo_set_source_surface(cr, fig.s, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // Seeded by the scene alone, not by the page or panel.
    Rng rng(scene + 11);
    if (scene == 0 || scene == 6 || scene == 2)
        for (int i = 0; i < 40; i++) {
            double px = x + rng.range(0, w), py = y + rng.range(0, h);
            petalFlower(cr, px, py, rng.range(3, 7), 5, rng.range(0, 6));
            setRGB(cr, hex(0xFFB0D0), 0.8);
            cairo_fill(cr);
        }
    if (scene == 1 || scene == 5)
        for (int i = 0; i < 60; i++) {
            cairo_arc(cr, x + rng.range(0, w), y + rng.range(0, h), rng.range(1, 3), 0, 2 * M_PI);
            setRGB(cr, {1, 1, 1}, 0.9);
            cairo_fill(cr);
        }
    if (scene == 3) {
        // A ship with a blossom sail.
        double sx = x + w * 0.55, sy = y + h * 0.62;
        polygon(cr, {{sx - 60, sy}, {sx + 60, sy}, {sx + 40, sy + 28}, {sx - 40, sy + 28}});
        glossFill(cr, hex(0x8A5A34), sx - 60, sy, 120, 28);
        cairo_new_path(cr);
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, sx, sy - 90);
        cairo_line_to(cr, sx + 50, sy - 20);
        cairo_close_path(cr);
        glossFill(cr, hex(0xFFF0F4), sx, sy - 90, 50, 70);
        cairo_new_path(cr);
    }
    if (scene == 2 || scene == 6) {
        // The menus' castle, standing on the scene's hill.
        double sc = h * 0.62 / 380.0;
        // Taking off 350 * sc puts the level 350 castle units down at 74% of the panel, just below
        // the hill's mean edge: with h = 250, sc is 155 / 380, about 0.408, and the castle's y is
        // y + 185 - 142.8.
        castle(c, x + w * 0.5, y + h * 0.74 - 350 * sc, sc);
    }
    if (scene == 4) {
        cairo_save(cr);
        double cx = x + w * 0.62, cy = y + h * 0.2;
        cairo_translate(cr, cx, cy);
        // The towers end at 150 units, so they take 55% of the height and their feet come to 20% +
        // 55% = 75% of the panel.
        double sc = h * 0.55 / 150.0;
        cairo_scale(cr, sc, sc);
        RGB wall = scene == 4 ? hex(0x605070) : hex(0xF2E4C8);
        for (int t = 0; t < 3; t++) {
            // The middle tower starts 30 units higher and is 30 longer, so all three share one
            // foot line: 40 + 110 = 10 + 140 = 150.
            cairo_rectangle(cr, t * 45, 40 - (t == 1) * 30, 36, 110 + (t == 1) * 30);
            setRGB(cr, wall);
            cairo_fill(cr);
            cairo_move_to(cr, t * 45 - 4, 40 - (t == 1) * 30);
            cairo_line_to(cr, t * 45 + 18, -(t == 1) * 30);
            cairo_line_to(cr, t * 45 + 40, 40 - (t == 1) * 30);
            setRGB(cr, scene == 4 ? hex(0x302040) : hex(0x4868C0));
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    // Ends the clip to this panel; the caller's frame and caption plate would be cut by it.
    cairo_restore(cr);
}

// Lays out two panels above a wide one. In each the order is shadow, scene, frame, caption plate
// and words, so the frame covers the scene's cut edge and the caption lies over the picture.
void comicsPage(Canvas& c, const Page& pg, const std::string& more) {
    cairo_t* cr = c.cr;
    cairo_set_source_rgb(cr, 0.98, 0.94, 0.86);
    cairo_paint(cr);
    drawText(cr, SERIF_BOLD, 30, 400, 44, pg.title, hex(0x4A2A60), hex(0xFFF4E0), 0, 0);
    const double boxes[3][4] = {{24, 64, 370, 250}, {406, 64, 370, 250}, {24, 326, 752, 250}};
    for (int i = 0; i < 3; i++) {
        const double* b = boxes[i];
        softShadow(c, [b](cairo_t* m) { cairo_rectangle(m, b[0], b[1], b[2], b[3]); }, 3, 4, 4, {0.2, 0.1, 0.1}, 0.45);
        drawScene(c, pg.scene[i], b[0], b[1], b[2], b[3]);
        cairo_rectangle(cr, b[0], b[1], b[2], b[3]);
        setRGB(cr, hex(0x3A2A3A));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // Every caption at one size: a long one takes two lines, not a smaller type.
        CaptionFit fit = fitCaption(pg.caption[i], b[2] - 44,
                                    [cr](const std::string& t, double sz) { return textWidth(cr, SERIF, sz, t); });
        // The plate is sized by the widest line at the size fitCaption settled on, which may be
        // below the default.
        double tw = 0;
        for (const std::string& line : fit.lines) tw = std::max(tw, textWidth(cr, SERIF, fit.size, line));
        // One line gives a plate 30 high, two lines one of 50.
        const double lineH = 20, plateH = 10 + lineH * double(fit.lines.size());
        // The plate adds 12 pixels on either side of the words. The caption's room is the panel's
        // width less 44, so a caption that fits needs at most the width less 20; the limit matters
        // for one too long even at the smallest size.
        roundRect(cr, b[0] + 10, b[1] + b[3] - 10 - plateH, std::min(b[2] - 20, tw + 24), plateH, 8);
        fillThenStroke(cr, hex(0xFFF8E8), 0.93, hex(0x5A3A2A), 1, 1.5);
        // Lines are placed from the bottom up: the last lies 19 above the panel's lower edge and
        // the one before it 20 higher. In the first panel, which ends at y 314, two lines come to
        // 275 and 295.
        for (size_t l = 0; l < fit.lines.size(); l++)
            drawText(cr, SERIF, fit.size, b[0] + 22, b[1] + b[3] - 19 - lineH * double(fit.lines.size() - 1 - l),
                     fit.lines[l], hex(0x3A2030), hex(0), 0, -1);
    }
    drawText(cr, SANS_BOLD, 13, 776, 594, more, hex(0x7A5A6A), hex(0), 0, 1);
}
}  // namespace

// Adventure pictures: a picture of 3 x 2 pieces of 44 pixels.
extern const int adventureCount;
// The extern declaration before it gives the constant external linkage, which a namespace-scope
// const would not have by itself. Raising the count also needs new entries in the sky and hill
// tables and a new case in the switch that paints the subjects.
const int adventureCount = 6;

// Loop variables and texts are captured by value, so each lambda keeps the values of its own
// picture after the loop has moved on. File names are built from the same index as the drawing, so
// name lists and indices must stay in step.
void addGamePictures() {
    job("data/gfx/game/panel.tga", 252, 600, TGA32, [](Canvas& c) { panel(c); });
    job("data/gfx/game/flag.tga", 180, 66, TGA32, [](Canvas& c) {
        cairo_t* cr = c.cr;
        // One outline serves the shadow and the ribbon, so the two cannot drift apart. The points
        // at x 160 and 20 cut the notches into its ends.
        auto shape = [](cairo_t* m) {
            polygon(m, {{6, 6}, {174, 6}, {160, 32}, {174, 58}, {6, 58}, {20, 32}});
        };
        softShadow(c, shape, 2, 3, 3, {0, 0, 0}, 0.45);
        shape(cr);
        glossFill(cr, hex(0xC83A5A), 6, 6, 168, 52);
        setRGB(cr, hex(0xF8D890));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    });
    job("data/gfx/game/bar.tga", 44, 420, TGA32, [](Canvas& c) {
        roundRect(c.cr, 3, 3, 38, 414, 14);
        fillThenStroke(c.cr, hex(0x1A1840), 0.85, hex(0xE0B860), 1, 3);
        starPath(c.cr, 22, 12, 9, 4, 5, 0);
        glossFill(c.cr, hex(0xFFD040), 12, 2, 20, 20);
    });
    // Shared by the empty, full and frozen fillings so that their outlines and highlights
    // coincide. At 24 x 400 they are 20 smaller each way than the 44 x 420 frame. The highlight
    // fades with the filling: at alpha 0.9 it is 0.27.
    auto fillBar = [](Canvas& c, RGB top, RGB bottom, double alpha) {
        roundRect(c.cr, 0, 0, 24, 400, 10);
        setVerticalGradient(c.cr, 0, 400, top, bottom, alpha, alpha);
        cairo_fill(c.cr);
        roundRect(c.cr, 4, 0, 6, 400, 3);
        setRGB(c.cr, {1, 1, 1}, 0.3 * alpha);
        cairo_fill(c.cr);
    };
    job("data/gfx/game/bar_empty.tga", 24, 400, TGA32, [fillBar](Canvas& c) { fillBar(c, hex(0x302A60), hex(0x201A40), 0.9); });
    job("data/gfx/game/bar_full.tga", 24, 400, TGA32, [fillBar](Canvas& c) { fillBar(c, hex(0x60E070), hex(0xF0C030), 1); });
    job("data/gfx/game/bar_frozen.tga", 24, 400, TGA32, [fillBar](Canvas& c) { fillBar(c, hex(0xE0F8FF), hex(0x70B8F0), 0.9); });
    // Hugs the adventure picture (156 x 104 at 8, 16) with a gold-trimmed mat.
    job("data/gfx/game/adventure_frame.tga", 172, 136, TGA32, [](Canvas& c) {
        softShadow(c, [](cairo_t* m) { roundRect(m, 2, 4, 168, 128, 12); }, 1, 3, 4, {0, 0, 0}, 0.5);
        roundRect(c.cr, 2, 4, 168, 128, 12);
        fillThenStroke(c.cr, hex(0xFFF4E0), 0.97, hex(0xC89040), 1, 3);
        // The gold line runs 1.5 pixels outside the picture's place: 8 - 1.5, 16 - 1.5, 156 + 3
        // and 104 + 3. Being 1.5 wide, it stays 0.75 clear of the picture.
        cairo_rectangle(c.cr, 6.5, 14.5, 159, 107);
        setRGB(c.cr, hex(0xE0B860), 0.8);
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
    });
    job("data/gfx/game/bonus_btn.tga", 56, 56, TGA32, [](Canvas& c) {
        softShadow(c, [](cairo_t* m) { roundRect(m, 3, 3, 50, 50, 12); }, 1, 2, 2, {0, 0, 0}, 0.5);
        roundRect(c.cr, 3, 3, 50, 50, 12);
        glossFill(c.cr, hex(0x4A56B8), 3, 3, 50, 50);
        setRGB(c.cr, hex(0xF0D8A0));
        cairo_set_line_width(c.cr, 2);
        cairo_stroke(c.cr);
    });
    // A charged button glows gold, so a waiting power is seen at a glance.
    job("data/gfx/game/bonus_btn_charged.tga", 56, 56, TGA32, [](Canvas& c) {
        glowFill(c, [](cairo_t* m) { roundRect(m, 3, 3, 50, 50, 12); }, 3, {1.0, 0.85, 0.3}, 0.9);
        roundRect(c.cr, 3, 3, 50, 50, 12);
        glossFill(c.cr, hex(0xD89A20), 3, 3, 50, 50);
        setRGB(c.cr, hex(0xFFF6C0));
        cairo_set_line_width(c.cr, 3);
        cairo_stroke(c.cr);
    });
    static const char* piece[4] = {"helmet", "gloves", "sword", "boots"};
    // p picks both the file name and the armour drawn, so the names must keep drawArmour's order.
    for (int p = 0; p < 4; p++)
        job("data/gfx/game/icon_" + std::string(piece[p]) + ".tga", 36, 36, TGA32,
            [p](Canvas& c) { drawArmour(c, p, 2, 18, 18, 32, 1); });
    for (int g = 0; g < 2; g++)
        job(std::string("data/gfx/game/star") + (g ? "_grey" : "") + ".tga", 20, 20, TGA32, [g](Canvas& c) {
            starPath(c.cr, 10, 10.5, 9, 4, 5, 0);
            glossFill(c.cr, g ? hex(0x9A9AA4) : hex(0xFFD040), 1, 1, 18, 18);
            rimStroke(c.cr, g ? hex(0x9A9AA4) : hex(0xFFD040), 1);
        });
    job("data/gfx/shop/money.tga", 24, 24, TGA32, [](Canvas& c) { drawElement(c, 10, 12, 12, 10, 0); });
    // Level backgrounds: one per season, a plain one and the night.
    const char* bg[6] = {"spring", "summer", "autumn", "winter", "plain", "night"};
    // The first four take their season; "plain" and "night" both pass -1, and the last alone sets
    // the night flag.
    for (int i = 0; i < 6; i++)
        job(std::string("data/gfx/back/") + bg[i] + ".jpg", 800, 600, JPG,
            [i](Canvas& c) { background(c, i < 4 ? i : -1, i == 5); });
    // The shop background (with the hero's stand) and the map decorations.
    for (const std::string& lang : pictureLanguages())
    job(langPath(lang, "data/gfx/shop/back.jpg"), 800, 600, JPG, [lang](Canvas& c) {
        // The shop picture is made once for each language because its title is painted in.
        background(c, 0, false, false);
        roundRect(c.cr, 10, 10, 270, 580, 30);
        setRGB(c.cr, hex(0xFFF4E0), 0.35);
        cairo_fill(c.cr);
        softShadow(c, [](cairo_t* m) { roundRect(m, 290, 80, 496, 510, 24); }, 0, 4, 6, {0.05, 0.02, 0.15}, 0.5);
        roundRect(c.cr, 290, 80, 496, 510, 24);
        fillThenStroke(c.cr, hex(0x22205A), 0.95, hex(0xE0B860), 1, 3);
        drawText(c.cr, SERIF_BOLD, 40, 540, 58, pictureText(lang, "#pic_armoury"), hex(0xFFF2D0), hex(0x402060), 3, 0);
    });
    // --- the adventure map ---
    job("data/gfx/map/map.jpg", 2400, 600, JPG, [](Canvas& c) {
        cairo_t* cr = c.cr;
        setVerticalGradient(cr, 0, 600, {0.36, 0.72, 0.86}, {0.2, 0.55, 0.72});
        cairo_paint(cr);
        // The waves and then the trees of both islands draw from this one generator, so changing
        // the number of waves moves every tree.
        Rng rng(99);
        for (int i = 0; i < 300; i++) {
            double x = rng.range(0, 2400), y = rng.range(0, 600);
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 5, y - 3, x + 10, y - 3, x + 15, y);
            setRGB(cr, {1, 1, 1}, 0.35);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        // Draws an ellipse of 40 points around y 300, each radius pulled in at random by up to 8%
        // across and 10% down, so the coast looks uneven yet never passes x0 or x1 before the
        // beach is added.
        auto island = [&](double x0, double x1, uint32_t seed, RGB land, bool seasons) {
            Rng r(seed);
            cairo_new_path(cr);
            int n = 40;
            for (int i = 0; i < n; i++) {
                double a = i * 2 * M_PI / n;
                double rx = (x1 - x0) / 2 * r.range(0.92, 1.0), ry = 270 * r.range(0.9, 1.0);
                double x = (x0 + x1) / 2 + rx * std::cos(a), y = 300 + ry * std::sin(a);
                i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
            }
            cairo_close_path(cr);
            cairo_save(cr);
            setRGB(cr, hex(0xF4E4B0));
            // The stroke lies half outside the outline; the land then covers the inner half and
            // leaves a beach 13 pixels wide.
            cairo_set_line_width(cr, 26);
            cairo_stroke_preserve(cr);
            setRGB(cr, land);
            cairo_fill_preserve(cr);
            if (seasons) {
                // Summer by the shore, autumn above, winter on the heights.
                cairo_clip(cr);
                // The gradient runs over 520 pixels from y 40: snow fades out between 196 and 258,
                // autumn lasts to 362 and thins to nothing at 430, where the island's own green
                // shows.
                cairo_pattern_t* sp = cairo_pattern_create_linear(0, 40, 0, 560);
                cairo_pattern_add_color_stop_rgba(sp, 0, 0.97, 0.98, 1, 0.95);
                cairo_pattern_add_color_stop_rgba(sp, 0.3, 0.95, 0.97, 1, 0.8);
                cairo_pattern_add_color_stop_rgba(sp, 0.42, 0.85, 0.55, 0.25, 0.6);
                cairo_pattern_add_color_stop_rgba(sp, 0.62, 0.85, 0.55, 0.25, 0.35);
                cairo_pattern_add_color_stop_rgba(sp, 0.75, 0.5, 0.75, 0.35, 0.0);
                cairo_set_source(cr, sp);
                cairo_paint(cr);
                // The context holds its own reference to the pattern, so this gives up just the
                // one made here.
                cairo_pattern_destroy(sp);
            }
            cairo_restore(cr);
            // Restoring ends the clip but does not bring back or clear a path; without seasons the
            // outline is still there and has to be dropped.
            cairo_new_path(cr);
        };
        island(20, 1330, 1, hex(0x8AD080), false);
        island(1600, 2390, 2, hex(0x7AC070), true);
        // Trees, blossom and the castle at the journey's end.
        for (int i = 0; i < 70; i++) {
            double x = rng.range(60, 1280), y = rng.range(80, 540);
            cairo_rectangle(cr, x - 2, y, 4, 14);
            setRGB(cr, hex(0x6A4232));
            cairo_fill(cr);
            cairo_arc(cr, x, y, rng.range(8, 14), 0, 2 * M_PI);
            // One tree in three is pink, starting with the first. The gloss box is 28 wide, enough
            // for the largest radius of 14.
            glossFill(cr, i % 3 ? hex(0x4A9A50) : hex(0xF4A0C4), x - 14, y - 14, 28, 28);
            cairo_new_path(cr);
        }
        for (int i = 0; i < 50; i++) {
            double x = rng.range(1660, 2330), y = rng.range(70, 530);
            cairo_rectangle(cr, x - 2, y, 4, 12);
            setRGB(cr, hex(0x6A4232));
            cairo_fill(cr);
            cairo_arc(cr, x, y, rng.range(7, 12), 0, 2 * M_PI);
            // The limits 230 and 380 follow the island's colour bands, so the crowns match the
            // ground they stand on.
            RGB t = y < 230 ? hex(0xE8F0F8) : y < 380 ? hex(0xD07A30) : hex(0x3A8A40);
            glossFill(cr, t, x - 12, y - 12, 24, 24);
            cairo_new_path(cr);
        }
        // Meadow flowers, villages and the castle of the journey's end.
        auto onLand = [](double x, double y) {
            auto in = [](double x, double y, double x0, double x1) {
                double dx = (x - (x0 + x1) / 2) / ((x1 - x0) / 2 * 0.88), dy = (y - 300) / (270 * 0.86);
                return dx * dx + dy * dy < 1;
            };
            return in(x, y, 20, 1330) || in(x, y, 1600, 2390);
        };
        // A generator of its own keeps the flowers apart from the waves and trees.
        Rng meadow(7);
        static const uint32_t flowers[3] = {0xFFB0D0, 0xFFF4F0, 0xFFE070};
        for (int i = 0; i < 700; i++) {
            double x = meadow.range(0, 2400), y = meadow.range(40, 560);
            // The colour is drawn before the land check, so a rejected spot uses as many draws as
            // an accepted one and a change to onLand leaves the other flowers in place.
            uint32_t col = flowers[meadow.below(3)];
            if (!onLand(x, y)) continue;
            cairo_arc(cr, x, y, 1.6, 0, 2 * M_PI);
            setRGB(cr, hex(col), 0.85);
            cairo_fill(cr);
        }
        static const double villages[4][2] = {{250, 150}, {700, 112}, {1000, 470}, {560, 470}};
        for (auto& v : villages)
            for (int h = 0; h < 4; h++) {
                // h % 2 is the column and h / 2 the row, the second row shifted 10 right and 16
                // down: the offsets are (0, 0), (22, 0), (10, 16) and (32, 16).
                double x = v[0] + (h % 2) * 22 + (h / 2) * 10, y = v[1] + (h / 2) * 16;
                cairo_rectangle(cr, x, y, 16, 11);
                glossFill(cr, hex(0xF2E4C8), x, y, 16, 11);
                rimStroke(cr, hex(0xC8A878), 1);
                cairo_new_path(cr);
                cairo_move_to(cr, x - 3, y + 1);
                cairo_line_to(cr, x + 8, y - 9);
                cairo_line_to(cr, x + 19, y + 1);
                cairo_close_path(cr);
                RGB roof = h % 2 ? hex(0xD05050) : hex(0x4868C0);
                glossFill(cr, roof, x - 3, y - 9, 22, 10);
                rimStroke(cr, roof, 1);
                cairo_new_path(cr);
            }
        castle(c, 2066, 197, 0.15);
        // The path through the points.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The first pass lays a wide brown band, the second a thin dashed light line over it.
        for (int pass = 0; pass < 2; pass++) {
            cairo_new_path(cr);
            for (int i = 0; i < 45; i++) {
                // Adding 14 leads the path through the centre of the 28-pixel marker.
                double x = mapPoints[i][0] + 14, y = mapPoints[i][1] + 14;
                // The ship's mooring lies at sea: the land path starts ashore.
                if (i == 12 || i == 13) { cairo_move_to(cr, x, y); continue; }
                i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
            }
            static const double dash[] = {10, 8};
            if (pass) cairo_set_dash(cr, dash, 2, 0);
            setRGB(cr, pass ? hex(0xFFF4D8) : hex(0x8A5A34), pass ? 1 : 0.8);
            cairo_set_line_width(cr, pass ? 4 : 9);
            cairo_stroke(cr);
            // The dash pattern outlives the stroke, so it is cleared for later lines.
            cairo_set_dash(cr, nullptr, 0, 0);
        }
        // The sea route of the ship, dotted.
        cairo_new_path(cr);
        cairo_move_to(cr, mapPoints[11][0] + 14, mapPoints[11][1] + 14);
        // Three curves join point 11 to 12 by way of (1450, 330) and then 12 to 13; their ends are
        // the table's points, but the bends between are fixed and do not follow a moved point.
        cairo_curve_to(cr, 1300, 230, 1400, 280, 1450, 330);
        cairo_curve_to(cr, 1480, 360, 1500, 390, mapPoints[12][0] + 14, mapPoints[12][1] + 14);
        cairo_curve_to(cr, 1600, 430, 1700, 480, mapPoints[13][0] + 14, mapPoints[13][1] + 14);
        // Round caps are still set from the path, so a dash of 2 at width 4 becomes a dot about 6
        // long.
        static const double dots[] = {2, 10};
        cairo_set_dash(cr, dots, 2, 0);
        setRGB(cr, {1, 1, 1}, 0.85);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    });
    // The map's title ribbon stays on the screen while the map scrolls (the
    // words come from the script, so the ribbon carries none).
    job("data/gfx/map/title.tga", 540, 76, TGA32, [](Canvas& c) {
        cairo_t* cr = c.cr;
        const double L = 50, R = 490;
        // dir is -1 for the left end and 1 for the right. Each tail starts 20 pixels inside the
        // band and runs 58 outwards, so the left one spans x 70 down to 12; the band is painted
        // later and hides the joint.
        auto tail = [](cairo_t* m, double x0, double dir) {
            double x1 = x0 + dir * 58;
            polygon(m, {{x0, 20}, {x1, 20}, {x1 - dir * 14, 42}, {x1, 64}, {x0, 64}});
        };
        auto band = [=](cairo_t* m) {
            cairo_move_to(m, L, 8);
            cairo_curve_to(m, L + 120, 14, R - 120, 14, R, 8);
            cairo_line_to(m, R, 56);
            cairo_curve_to(m, R - 120, 62, L + 120, 62, L, 56);
            cairo_close_path(m);
        };
        softShadow(c, [&](cairo_t* m) { tail(m, L + 20, -1); tail(m, R - 20, 1); band(m); }, 2, 4, 4,
                   {0.05, 0.03, 0.15}, 0.5);
        for (int side = 0; side < 2; side++) {
            tail(cr, side ? R - 20 : L + 20, side ? 1 : -1);
            // The gloss box needs its left edge, which for the left tail is the outer end: L - 38
            // = 12.
            glossFill(cr, hex(0x2A2A70), side ? R - 20 : L - 38, 20, 58, 44);
            setRGB(cr, hex(0xD8A848));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
        band(cr);
        glossFill(cr, hex(0x3A3A8A), L, 8, R - L, 52);
        setRGB(cr, hex(0xF0C860));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    job("data/gfx/map/ship.tga", 120, 110, TGA32, [](Canvas& c) {
        cairo_t* cr = c.cr;
        // The hull's outline is shared by the shadow and the fill; the mast and sails cast none.
        auto hull = [](cairo_t* m) {
            polygon(m, {{6, 72}, {114, 72}, {96, 100}, {22, 100}});
        };
        softShadow(c, hull, 2, 4, 3, {0.05, 0.1, 0.2}, 0.5);
        hull(cr);
        glossFill(cr, hex(0x8A5A34), 6, 72, 108, 28);
        rimStroke(cr, hex(0x8A5A34), 2);
        cairo_new_path(cr);
        cairo_move_to(cr, 60, 72);
        cairo_line_to(cr, 60, 8);
        setRGB(cr, hex(0x5A3A24));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_move_to(cr, 62, 12);
        cairo_curve_to(cr, 95, 25, 100, 50, 62, 66);
        cairo_close_path(cr);
        glossFill(cr, hex(0xFFF4F8), 62, 12, 40, 54);
        rimStroke(cr, hex(0xD8B0C0), 1.5);
        cairo_new_path(cr);
        petalFlower(cr, 76, 40, 9, 5, 0);
        setRGB(cr, hex(0xF48AB8));
        cairo_fill(cr);
        cairo_move_to(cr, 58, 16);
        cairo_line_to(cr, 24, 62);
        cairo_line_to(cr, 58, 62);
        cairo_close_path(cr);
        glossFill(cr, hex(0xF8F0E8), 24, 16, 34, 46);
        rimStroke(cr, hex(0xD8C0B0), 1.5);
    });
    job("data/gfx/map/point.tga", 28, 28, TGA32, [](Canvas& c) {
        softShadow(c, [](cairo_t* m) { cairo_arc(m, 14, 14, 10, 0, 2 * M_PI); }, 1, 2, 2, {0, 0, 0}, 0.5);
        // The circle's centre is at 14, the offset the map's path adds to each point.
        cairo_arc(c.cr, 14, 14, 10, 0, 2 * M_PI);
        glossFill(c.cr, hex(0xF05A78), 4, 4, 20, 20);
        setRGB(c.cr, hex(0xFFF4D8));
        cairo_set_line_width(c.cr, 2.5);
        cairo_stroke(c.cr);
    });
    job("data/gfx/map/point_off.tga", 28, 28, TGA32, [](Canvas& c) {
        cairo_arc(c.cr, 14, 14, 10, 0, 2 * M_PI);
        glossFill(c.cr, hex(0xF0C040), 4, 4, 20, 20);
        setRGB(c.cr, hex(0x805A20));
        cairo_set_line_width(c.cr, 2);
        cairo_stroke(c.cr);
        cairo_move_to(c.cr, 9, 14);
        cairo_line_to(c.cr, 13, 18);
        cairo_line_to(c.cr, 20, 9);
        setRGB(c.cr, hex(0x4A3010));
        cairo_set_line_width(c.cr, 2.5);
        cairo_stroke(c.cr);
    });
    job("data/gfx/map/marker.tga", 32, 48, TGA32, [](Canvas& c) {
        cairo_t* cr = c.cr;
        auto pin = [](cairo_t* m) {
            // The arc goes over the top from 144 to 396 degrees and leaves the bottom open. Its
            // ends, near (5.5, 23.6) and (26.5, 23.6), are joined by straight sides to the tip at
            // (16, 46).
            cairo_arc(m, 16, 16, 13, M_PI * 0.8, M_PI * 2.2);
            cairo_line_to(m, 16, 46);
            cairo_close_path(m);
        };
        softShadow(c, pin, 2, 2, 2, {0, 0, 0}, 0.5);
        pin(cr);
        glossFill(cr, hex(0x3A62D8), 3, 3, 26, 44);
        rimStroke(cr, hex(0x3A62D8), 1.8);
        cairo_new_path(cr);
        starPath(cr, 16, 16, 8, 3.5, 5, 0);
        setRGB(cr, hex(0xFFE060));
        cairo_fill(cr);
    });
    const char* band[3] = {"top", "center", "bottom"};
    // The top band gets three clouds and the others two. Each next cloud is 40 narrower and each
    // band 10 lower in height; steps of 10 in the seed keep the bands' seeds apart.
    for (int b = 0; b < 3; b++)
        for (int i = 0; i < (b ? 2 : 3); i++)
            job("data/gfx/map/cloud_" + std::string(band[b]) + std::to_string(i + 1) + ".tga", 260 - i * 40, 110 - b * 10,
                TGA24A, [b, i](Canvas& c) { softCloud(c, 8, 8, c.w - 16, c.h - 16, 200 + b * 10 + i, 0.55); });
    // --- comics pages ---
    static const int scenes[8][3] = {{1, 5, 0}, {0, 2, 0}, {0, 3, 3}, {2, 1, 0}, {4, 5, 4}, {4, 6, 6}, {6, 2, 6}, {3, 0, 6}};
    for (const std::string& lang : pictureLanguages())
        for (int i = 0; i < 8; i++) {
            std::string key = "#comics" + std::to_string(i + 1) + "_";
            // The braces fill Page in the order of its members: title, three captions, three
            // scenes.
            Page pg{pictureText(lang, key + "title"),
                    {pictureText(lang, key + "1"), pictureText(lang, key + "2"), pictureText(lang, key + "3")},
                    {scenes[i][0], scenes[i][1], scenes[i][2]}};
            std::string more = pictureText(lang, "#pic_continue");
            job(langPath(lang, "data/gfx/comics/page" + std::to_string(i + 1) + ".jpg"), 800, 600, JPG,
                [pg, more](Canvas& c) { comicsPage(c, pg, more); });
        }
    // --- adventure pictures: a base picture (faded) and 12 coloured pieces ---
    for (int a = 0; a < adventureCount; a++) {
        // A piece is 52 square, so the whole is 156 x 104, the size the adventure frame leaves
        // open.
        const int P = 52, W = 3 * P, H = 2 * P;
        auto paint = [a](Canvas& c) {
            cairo_t* cr = c.cr;
            static const uint32_t sky[6] = {0x8AC0F0, 0xF0A070, 0x4A80C8, 0x2A2A60, 0x90D0A0, 0xF0C0D8};
            static const uint32_t hill[6] = {0x8AD080, 0xD89050, 0xE8F0F8, 0x403868, 0x6AC070, 0xF4B0CC};
            setVerticalGradient(cr, 0, H, hex(sky[a]), {1, 0.95, 0.9});
            cairo_paint(cr);
            softCloud(c, 8, 8, 56, 22, uint32_t(70 + a), a == 3 ? 0.25 : 0.8);
            softCloud(c, 100, 18, 48, 18, uint32_t(80 + a), a == 3 ? 0.2 : 0.7);
            cairo_move_to(cr, 0, H);
            // 156 is a multiple of 6, so the last point falls exactly on the right edge.
            for (int x = 0; x <= W; x += 6) cairo_line_to(cr, x, H - 20 - 8 * std::sin(x * 0.04 + a));
            cairo_line_to(cr, W, H);
            cairo_close_path(cr);
            setRGB(cr, hex(hill[a]));
            cairo_fill(cr);
            double cx = W / 2.0, cy = H / 2.0;
            // Each picture has its own subject in the middle, over the shared sky, clouds and
            // hill.
            switch (a) {
                case 0: blossomTree(c, cx, H - 14, 1.3, 5, hex(0xF59AC0)); break;
                case 1:
                    glowFill(c, [=](cairo_t* m) { cairo_arc(m, cx, cy, 40, 0, 2 * M_PI); }, 8, hex(0xFFE0A0), 0.7);
                    cairo_arc(cr, cx, cy, 32, 0, 2 * M_PI);
                    glossFill(cr, hex(0xFFB020), cx - 32, cy - 32, 64, 64);
                    break;
                case 2: drawElement(c, 5, cx, cy, 38, 0); break;
                case 3: drawElement(c, 2, cx, cy + 2, 40, 0); break;
                case 4: drawElement(c, 3, cx, cy + 2, 40, 0); break;
                case 5: drawElement(c, 7, cx, cy + 2, 40, 0); break;
            }
            // Clears whatever outline the subject left, so that the border strokes the rectangle
            // alone.
            cairo_new_path(cr);
            cairo_rectangle(cr, 1, 1, W - 2, H - 2);
            setRGB(cr, hex(0x5A3A2A));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        };
        std::string dir = "data/gfx/adventure/pic" + std::to_string(a + 1);
        // One task writes all seven files, so the base and the pieces come from a single painting
        // and fit together.
        addPictureTask(dir, [paint, dir] {
            Canvas full(W, H);
            paint(full);
            Canvas base(W, H);
            cairo_set_source_surface(base.cr, full.s, 0, 0);
            // The base is the same picture at a quarter of its strength.
            cairo_paint_with_alpha(base.cr, 0.25);
            saveTGA24A(dir + "_base.tga", base);
            for (int i = 0; i < 6; i++) {
                Canvas piece(P, P);
                // Pieces run along the rows: i = 4 is column 1, row 1, cut at (52, 52) and saved
                // with the number 5.
                crop(full, piece, (i % 3) * P, (i / 3) * P);
                // The half-pixel inset puts the 1-pixel line exactly on the piece's outermost
                // pixels, where it stays sharp.
                cairo_rectangle(piece.cr, 0.5, 0.5, P - 1, P - 1);
                setRGB(piece.cr, {1, 1, 1}, 0.7);
                cairo_set_line_width(piece.cr, 1);
                cairo_stroke(piece.cr);
                saveTGA32(dir + "_" + std::to_string(i + 1) + ".tga", piece);
            }
        });
    }
}

}  // namespace gen
