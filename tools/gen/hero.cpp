// The hero and his armour: the game panel figure, the shop figure, armour
// icons and the bonus pictures of the shop.
#include <string>

#include "pictures.h"

namespace gen {

namespace {
// Joint positions of one figure in canvas units, filled by position, so the field order matters.
// headR also sets the scale: the drawing code divides it by 23 and multiplies its fixed sizes by
// the result.
struct Pose {
    double cx, headY, headR, shoulderY, hipY, feetY;
    double lhX, lhY, rhX, rhY;      // hands
    double tipX, tipY;              // sword tip (the hilt is in the right hand)
};
// Scale 23 / 23 = 1, so the fixed sizes in the drawing code are units of this 150 x 280 figure.
// The sword points up: its tip at y 18 lies above the hand at y 150.
const Pose panelPose = {75, 52, 23, 84, 168, 264, 30, 150, 120, 150, 128, 18};
// Scale 40 / 23, about 1.74, on a 260 x 520 canvas. Here the sword points down, from the hand at y
// 282 to the tip at y 488.
const Pose shopPose = {110, 88, 40, 140, 300, 498, 52, 282, 170, 282, 232, 488};

// Anything other than 1 or 2 comes out gold, level 0 included, so callers must deal with an empty
// level themselves.
RGB metal(int level) { return level == 1 ? hex(0xB07A44) : level == 2 ? hex(0xB8C4D4) : hex(0xF0C040); }

// Paints from back to front: shadow, cape, legs, arms, tunic, head. Later shapes hide the joints
// of earlier ones, so the order can't be changed freely. The leg tops at hipY - 6 and the arm
// roots at cx +/- 22, for example, both end under the tunic.
void drawBody(Canvas& c, const Pose& p) {
    cairo_t* cr = c.cr;
    double s = p.headR / 23.0;
    RGB skin = hex(0xF6CFA8), tunic = hex(0x3A62B8), trousers = hex(0x5A4A70);
    auto bodyPath = [&](cairo_t* m) {
        roundRect(m, p.cx - 28 * s, p.shoulderY - 4 * s, 56 * s, p.hipY - p.shoulderY + 14 * s, 14 * s);
        // Without a new sub-path cairo would join the torso to the start of the head circle with a
        // straight line.
        cairo_new_sub_path(m);
        cairo_arc(m, p.cx, p.headY, p.headR, 0, 2 * M_PI);
    };
    softShadow(c, bodyPath, 3 * s, 4 * s, int(4 * s), {0.1, 0.05, 0.15}, 0.4);
    // A short knight's cape behind, showing beside the legs.
    RGB cape = hex(0xC8385A);
    cairo_new_path(cr);
    cairo_move_to(cr, p.cx - 24 * s, p.shoulderY);
    // Left edge, hem and right edge. The hem's ends lie 44 below the hip and its control points 50
    // below, which makes it sag in the middle. In the panel pose the ends are at y 212, well above
    // the feet at 264.
    cairo_curve_to(cr, p.cx - 34 * s, p.hipY, p.cx - 38 * s, p.hipY + 30 * s, p.cx - 36 * s, p.hipY + 44 * s);
    cairo_curve_to(cr, p.cx - 12 * s, p.hipY + 50 * s, p.cx + 12 * s, p.hipY + 50 * s, p.cx + 36 * s, p.hipY + 44 * s);
    cairo_curve_to(cr, p.cx + 38 * s, p.hipY + 30 * s, p.cx + 34 * s, p.hipY, p.cx + 24 * s, p.shoulderY);
    cairo_close_path(cr);
    glossFill(cr, cape, p.cx - 38 * s, p.shoulderY, 76 * s, p.hipY + 50 * s - p.shoulderY);
    // glossFill keeps the path, so the rim follows the same outline; the path is then cleared
    // before the next shape is built.
    rimStroke(cr, cape, 1.5 * s);
    cairo_new_path(cr);
    // Legs.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // The leg ends 10 above feetY and the shoe begins 16 above it, so the shoe, painted
        // second, covers the end of the leg.
        roundRect(cr, p.cx + side * 14 * s - 9 * s, p.hipY - 6 * s, 18 * s, p.feetY - p.hipY - 4 * s, 7 * s);
        // The light box spans both legs rather than one, so the pair is shaded as a single form.
        glossFill(cr, trousers, p.cx - 30 * s, p.hipY, 60 * s, p.feetY - p.hipY);
        rimStroke(cr, trousers, 1.5 * s);
        cairo_new_path(cr);
        roundRect(cr, p.cx + side * 14 * s - 12 * s, p.feetY - 16 * s, 24 * s, 14 * s, 6 * s);
        glossFill(cr, hex(0x6A4028), p.cx - 30 * s, p.feetY - 16 * s, 60 * s, 14 * s);
        rimStroke(cr, hex(0x6A4028), 1.4 * s);
    }
    // Arms to the hands.
    for (int side = -1; side <= 1; side += 2) {
        double hx = side < 0 ? p.lhX : p.rhX, hy = side < 0 ? p.lhY : p.rhY;
        cairo_new_path(cr);
        cairo_move_to(cr, p.cx + side * 22 * s, p.shoulderY + 6 * s);
        cairo_line_to(cr, hx, hy);
        setRGB(cr, darken(tunic, 0.55));
        cairo_set_line_width(cr, 17 * s);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The arm is one line stroked twice. The dark stroke is 17 wide and the tunic-coloured one
        // over it 13, which leaves a rim of 2 on either side. The path has to survive the first
        // stroke for the second to use it.
        cairo_stroke_preserve(cr);
        setRGB(cr, tunic);
        cairo_set_line_width(cr, 13 * s);
        // This stroke also clears the path; otherwise the hand's circle would be tied to the arm
        // by a line.
        cairo_stroke(cr);
        cairo_arc(cr, hx, hy, 7 * s, 0, 2 * M_PI);
        glossFill(cr, skin, hx - 7 * s, hy - 7 * s, 14 * s, 14 * s);
        rimStroke(cr, skin, 1.2 * s);
        cairo_new_path(cr);
    }
    // Tunic with a belt and a blossom emblem.
    roundRect(cr, p.cx - 28 * s, p.shoulderY - 4 * s, 56 * s, p.hipY - p.shoulderY + 14 * s, 14 * s);
    glossFill(cr, tunic, p.cx - 28 * s, p.shoulderY, 56 * s, p.hipY - p.shoulderY);
    rimStroke(cr, tunic, 1.8 * s);
    cairo_new_path(cr);
    // The belt runs from hipY - 12 to hipY - 4. The buckle is 10 high and starts at hipY - 13, so
    // it stands out by 1 above and below.
    cairo_rectangle(cr, p.cx - 28 * s, p.hipY - 12 * s, 56 * s, 8 * s);
    setRGB(cr, hex(0x6A4028));
    cairo_fill(cr);
    roundRect(cr, p.cx - 6 * s, p.hipY - 13 * s, 12 * s, 10 * s, 2 * s);
    glossFill(cr, hex(0xF0C040), p.cx - 6 * s, p.hipY - 13 * s, 12 * s, 10 * s);
    rimStroke(cr, hex(0xF0C040), 1 * s);
    cairo_new_path(cr);
    // The emblem sits 6 above the midpoint of shoulder and hip: (84 + 168) / 2 - 6 = 120 in the
    // panel pose.
    petalFlower(cr, p.cx, (p.shoulderY + p.hipY) / 2 - 6 * s, 11 * s, 5, 0);
    setRGB(cr, hex(0xFFB8D8));
    cairo_fill_preserve(cr);
    rimStroke(cr, hex(0xFFB8D8), 1 * s);
    cairo_new_path(cr);
    // Head: hair, face, eyes, smile.
    cairo_arc(cr, p.cx, p.headY, p.headR, 0, 2 * M_PI);
    glossFill(cr, skin, p.cx - p.headR, p.headY - p.headR, 2 * p.headR, 2 * p.headR);
    rimStroke(cr, skin, 1.6 * s);
    cairo_new_path(cr);
    // Cairo's y axis points down, so going from 1.05 pi to 1.95 pi passes over the top of the
    // head. The curve then comes back across the forehead from right to left as an uneven fringe.
    cairo_arc(cr, p.cx, p.headY - 2 * s, p.headR * 1.02, M_PI * 1.05, M_PI * 1.95);
    cairo_curve_to(cr, p.cx + p.headR * 0.6, p.headY - p.headR * 0.5, p.cx - p.headR * 0.3, p.headY - p.headR * 0.2,
                   p.cx - p.headR * 0.98, p.headY - 2 * s);
    cairo_close_path(cr);
    glossFill(cr, hex(0x8A4A22), p.cx - p.headR, p.headY - p.headR, 2 * p.headR, p.headR);
    cairo_new_path(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, p.cx + side * 8 * s, p.headY + 3 * s, 2.6 * s, 0, 2 * M_PI);
        setRGB(cr, hex(0x302030));
        cairo_fill(cr);
        cairo_arc(cr, p.cx + side * 13 * s, p.headY + 10 * s, 3.5 * s, 0, 2 * M_PI);
        setRGB(cr, hex(0xFF8080), 0.4);
        cairo_fill(cr);
    }
    // With y pointing down, 0.2 pi to 0.8 pi is the lower part of the circle, which gives an
    // upturned mouth.
    cairo_arc(cr, p.cx, p.headY + 9 * s, 6 * s, 0.2 * M_PI, 0.8 * M_PI);
    setRGB(cr, hex(0x803030));
    cairo_set_line_width(cr, 1.8 * s);
    cairo_stroke(cr);
}

// Paints one piece at the place the pose gives it: 0 helmet, 1 gloves, 2 sword, 3 boots. The
// switch only chooses a path builder, which then serves the glow, the shadow and the piece itself,
// so the three agree in shape. piece must be 0 to 3: any other value leaves the std::function
// empty, and calling it throws.
void drawPiece(Canvas& c, const Pose& p, int piece, int level, bool active) {
    cairo_t* cr = c.cr;
    double s = p.headR / 23.0;
    RGB m = metal(level);
    std::function<void(cairo_t*)> path;
    switch (piece) {
        case 0:
            path = [&](cairo_t* x) {
                // The dome is a half circle slightly wider than the head. The lines after it go
                // down the right side, in and up to the brow, across, and down again on the left,
                // leaving the face open between two cheek guards.
                cairo_arc(x, p.cx, p.headY - 2 * s, p.headR * 1.12, M_PI, 2 * M_PI);
                cairo_line_to(x, p.cx + p.headR * 1.12, p.headY + 4 * s);
                cairo_line_to(x, p.cx + p.headR * 0.7, p.headY + 4 * s);
                cairo_line_to(x, p.cx + p.headR * 0.7, p.headY - 4 * s);
                cairo_line_to(x, p.cx - p.headR * 0.7, p.headY - 4 * s);
                cairo_line_to(x, p.cx - p.headR * 0.7, p.headY + 4 * s);
                cairo_line_to(x, p.cx - p.headR * 1.12, p.headY + 4 * s);
                cairo_close_path(x);
            };
            break;
        case 1:
            path = [&](cairo_t* x) {
                // A gauntlet on each hand: cuff, palm and thumb.
                for (int side = -1; side <= 1; side += 2) {
                    double hx = side < 0 ? p.lhX : p.rhX, hy = side < 0 ? p.lhY : p.rhY;
                    cairo_new_sub_path(x);
                    roundRect(x, hx - 8.5 * s, hy - 9 * s, 17 * s, 19 * s, 7 * s);
                    cairo_new_sub_path(x);
                    // The thumb is offset against side, so on both hands it points towards the
                    // body.
                    cairo_arc(x, hx - side * 9 * s, hy - 1 * s, 4.5 * s, 0, 2 * M_PI);
                    roundRect(x, hx - 10 * s, hy - 19 * s, 20 * s, 10 * s, 3 * s);
                }
            };
            break;
        case 2:
            path = [&](cairo_t* x) {
                // (ux, uy) is the unit vector from hand to tip and (nx, ny) its perpendicular, so
                // the sword can point anywhere. The tip must differ from the hand, or len is 0 and
                // the division fails.
                double dx = p.tipX - p.rhX, dy = p.tipY - p.rhY, len = std::hypot(dx, dy);
                double ux = dx / len, uy = dy / len, nx = -uy, ny = ux, w = 4.5 * s;
                // The blade starts 12 from the hand: in the panel pose the direction is about
                // (0.06, -1.0), which puts the base near (120.7, 138). It narrows to a point over
                // its last 10 units.
                double bx = p.rhX + ux * 12 * s, by = p.rhY + uy * 12 * s;
                polygon(x, {{bx + nx * w, by + ny * w}, {p.tipX - ux * 10 * s + nx * w, p.tipY - uy * 10 * s + ny * w},
                            {p.tipX, p.tipY}, {p.tipX - ux * 10 * s - nx * w, p.tipY - uy * 10 * s - ny * w},
                            {bx - nx * w, by - ny * w}});
                cairo_new_sub_path(x);
                // The crossguard is 28 wide and 5 thick. It winds the same way round as the blade,
                // so their overlap stays filled under cairo's default winding rule.
                polygon(x, {{bx + nx * 14 * s, by + ny * 14 * s},
                            {bx + nx * 14 * s + ux * 5 * s, by + ny * 14 * s + uy * 5 * s},
                            {bx - nx * 14 * s + ux * 5 * s, by - ny * 14 * s + uy * 5 * s},
                            {bx - nx * 14 * s, by - ny * 14 * s}});
            };
            break;
        case 3:
            path = [&](cairo_t* x) {
                // A boot on each leg: the shaft with a turned-down top and a foot toeing outwards.
                for (int side = -1; side <= 1; side += 2) {
                    double lx = p.cx + side * 14 * s;
                    cairo_new_sub_path(x);
                    roundRect(x, lx - 10 * s, p.feetY - 42 * s, 20 * s, 34 * s, 5 * s);
                    cairo_new_sub_path(x);
                    roundRect(x, lx - 12 * s, p.feetY - 46 * s, 24 * s, 8 * s, 3 * s);
                    cairo_new_sub_path(x);
                    // The foot is 29 wide against the shaft's 20, and the extra 9 goes to the
                    // outer side: lx - 10 to lx + 19 on the right, lx - 19 to lx + 10 on the left.
                    roundRect(x, lx - 10 * s + (side > 0 ? 0 : -9 * s), p.feetY - 18 * s, 29 * s, 17 * s, 8 * s);
                }
            };
            break;
    }
    // The glow and the shadow come first so that they lie beneath the piece. Radii are cut to
    // whole numbers: in the shop pose int(2 * 1.74) gives a shadow radius of 3.
    if (active) glowFill(c, path, int(5 * s), {1, 0.9, 0.4}, 0.95);
    softShadow(c, path, 1.5 * s, 2 * s, int(2 * s), {0, 0, 0}, 0.45);
    cairo_new_path(cr);
    path(cr);
    // With a figure pose the light box is sized from the figure, not the piece, so pieces of one
    // set are lit alike. An active piece gets a lighter fill, but its rim keeps the plain metal
    // tone.
    glossFill(cr, active ? lighten(m, 0.2) : m, p.cx - 40 * s, p.headY - 30 * s, 80 * s, p.feetY - p.headY);
    rimStroke(cr, m, 1.5 * s);
    cairo_new_path(cr);
    // Level 3 puts a gem on any piece, level 2 on any but the sword. Gloves and boots get a single
    // gem, on the right cuff and the left boot.
    if (level == 3 || (level == 2 && piece != 2)) {
        // A gem or plume marks the better pieces.
        double gx = piece == 0 ? p.cx : piece == 1 ? p.rhX : piece == 2 ? p.rhX + (p.tipX - p.rhX) * 0.08 : p.cx - 14 * s;
        double gy = piece == 0 ? p.headY - p.headR * 0.8 : piece == 1 ? p.rhY - 13 * s
                  : piece == 2 ? p.rhY + (p.tipY - p.rhY) * 0.08 : p.feetY - 30 * s;
        RGB gem = level == 3 ? hex(0xE0304A) : hex(0x3070E0);
        starPath(cr, gx, gy, 5 * s, 3 * s, 4, 0);
        glossFill(cr, gem, gx - 5 * s, gy - 5 * s, 10 * s, 10 * s);
        rimStroke(cr, gem, 0.8 * s);
        cairo_new_path(cr);
    }
    if (piece == 0 && level >= 2) {
        // The plume is an open curve, so its thickness comes from the stroke width and its soft
        // ends from the round caps. It is painted after the helmet and overlaps the crown.
        cairo_move_to(cr, p.cx, p.headY - p.headR * 1.1);
        cairo_curve_to(cr, p.cx + 10 * s, p.headY - p.headR * 1.8, p.cx + 26 * s, p.headY - p.headR * 1.6,
                       p.cx + 30 * s, p.headY - p.headR * 1.2);
        setRGB(cr, level == 3 ? hex(0xFF5078) : hex(0x5080F0));
        cairo_set_line_width(cr, 6 * s);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    highlight(cr, p.cx - 40 * s, p.headY - 20 * s, 80 * s, 80 * s, 0.0);
}

// A rectangle on the full figure canvas, with the arrays below indexed by piece number. Paint
// outside it is cut off, and a cropped piece fits the body again when placed at this x, y.
struct Region { int x, y, w, h; };
const Region panelRegions[4] = {{38, 2, 76, 72}, {12, 120, 128, 46}, {98, 8, 52, 156}, {28, 216, 94, 54}};
const Region shopRegions[4] = {{48, 25, 124, 112}, {24, 240, 176, 74}, {164, 296, 88, 204}, {65, 420, 96, 88}};

void pieceCrop(const std::string& path, const Pose& pose, int fw, int fh, const Region& r, int piece, int level,
               bool active, Fmt fmt) {
    // The lambda copies all it uses, the Region behind r included, so it doesn't depend on the
    // caller's loop variables.
    job(path, r.w, r.h, fmt, [=](Canvas& c) {
        // The piece is drawn on a canvas of the figure's full size, with the same pose as the
        // body, and then cut out, so the two share one set of coordinates. The canvas is made
        // inside the job because it takes its scale from the thread that creates it.
        Canvas full(fw, fh);
        drawPiece(full, pose, piece, level, active);
        crop(full, c, r.x, r.y);
    });
}
}  // namespace

// An armour piece as a stand-alone icon (cursors, shop items, panel buttons).
void drawArmour(Canvas& c, int piece, int level, double cx, double cy, double size, double alpha) {
    (void)alpha;
    // Builds a makeshift pose around (cx, cy) holding just the joints that the piece's outline and
    // gem read. For pieces 1 to 3 headR acts purely as a scale: at size 54, s is 0.9 and the
    // gloves are drawn at 0.9 * 1.6 = 1.44.
    double s = size / 60.0;
    Pose p{};
    switch (piece) {
        case 0: p = {cx, cy + 8 * s, 22 * s, 0, 0, 0, 0, 0, 0, 0, 0, 0}; break;
        case 1: p = {cx, 0, 23 * s * 1.6, 0, 0, 0, cx - 14 * s, cy + 8 * s, cx + 14 * s, cy + 8 * s, 0, 0}; break;
        case 2: p = {cx, 0, 23 * s * 1.3, 0, 0, 0, 0, 0, cx - 18 * s, cy + 18 * s, cx + 20 * s, cy - 20 * s}; break;
        // The boots reach from 46 to 1 above feetY at scale 1.1 * s, so feet at cy + 28 * s place
        // them roughly around cy.
        case 3: p = {cx, 0, 23 * s * 1.1, 0, 0, cy + 28 * s, 0, 0, 0, 0, 0, 0}; break;
    }
    drawPiece(c, p, piece, level, false);
}

// Fits the 150 x 280 panel figure into the given box, stretching it if the proportions differ: 75
// x 140 halves both axes. w and h must not be 0, which cairo rejects as a scale. Save and restore
// keep the transform from reaching later drawing.
void drawHero(Canvas& c, double x, double y, double w, double h, bool) {
    cairo_save(c.cr);
    cairo_translate(c.cr, x, y);
    cairo_scale(c.cr, w / 150.0, h / 280.0);
    drawBody(c, panelPose);
    cairo_restore(c.cr);
}

// Sets up a job for each hero, armour and bonus picture. The order of piece[] must match the
// switch in drawPiece and the region arrays, since one index picks the file name, the shape and
// the crop.
void addHeroPictures() {
    static const char* piece[4] = {"helmet", "gloves", "sword", "boots"};
    job("data/gfx/game/hero_body.tga", 150, 280, TGA32, [](Canvas& c) { drawBody(c, panelPose); });
    // Three levels and two states for each piece, named like hero_sword2_a.tga, where _a is the
    // glowing state.
    for (int p = 0; p < 4; p++)
        for (int l = 1; l <= 3; l++)
            for (int a = 0; a < 2; a++)
                pieceCrop("data/gfx/game/hero_" + std::string(piece[p]) + std::to_string(l) + (a ? "_a" : "_n") + ".tga",
                          panelPose, 150, 280, panelRegions[p], p, l, a, TGA32);
    // The shop: the figure's body is part of the shop background; the pieces
    // sit at the shop's own places. Level 0 is the empty stand.
    job("data/gfx/shop/hero_body.tga", 260, 520, TGA32, [](Canvas& c) { drawBody(c, shopPose); });
    for (int p = 0; p < 4; p++)
        for (int l = 0; l <= 3; l++) {
            const Region& r = shopRegions[p];
            std::string path = "data/gfx/shop/hero_" + std::string(piece[p]) + "_" + std::to_string(l) + ".tga";
            if (l == 0) {
                // Level 0 still gets a file, a 4 x 4 picture with nothing drawn. Skipping
                // pieceCrop matters, because metal(0) would yield a gold piece.
                job(path, 4, 4, TGA32, [](Canvas&) {});
                continue;
            }
            pieceCrop(path, shopPose, 260, 520, r, p, l, false, TGA32);
        }
    // Shop items: armour offers in four looks, bonuses in three.
    static const char* looks = "nadp";
    // k picks both the suffix letter and the look: 0 plain, 1 bright frame with a glow, 2 greyed,
    // 3 shifted by one unit.
    for (int p = 0; p < 4; p++)
        for (int l = 1; l <= 3; l++)
            for (int k = 0; k < 4; k++) {
                std::string path = "data/gfx/shop/" + std::string(piece[p]) + "_" + std::to_string(l) + looks[k] + ".tga";
                job(path, 72, 72, TGA32, [p, l, k](Canvas& c) {
                    cairo_t* cr = c.cr;
                    RGB frame = k == 1 ? hex(0xFFE8A0) : k == 2 ? hex(0x8A8A96) : k == 3 ? hex(0xC89A40) : hex(0xF4E0B0);
                    softShadow(c, [](cairo_t* m) { roundRect(m, 4, 4, 62, 62, 12); }, 2, 3, 3, {0, 0, 0}, 0.45);
                    // The comparison adds 1 when true, moving the tile and its armour right and
                    // down, while the shadow and the stars stay where they are.
                    roundRect(cr, 4 + (k == 3), 4 + (k == 3), 62, 62, 12);
                    glossFill(cr, k == 2 ? hex(0x6A6A7A) : hex(0x4858A8), 4, 4, 62, 62);
                    setRGB(cr, frame);
                    cairo_set_line_width(cr, k == 1 ? 3.5 : 2.5);
                    cairo_stroke(cr);
                    // Painted over the finished tile but before the armour, so it brightens the
                    // face without washing out the piece.
                    if (k == 1) glowFill(c, [](cairo_t* m) { roundRect(m, 4, 4, 62, 62, 12); }, 4, {1, 0.9, 0.5}, 0.3);
                    drawArmour(c, p, l, 35 + (k == 3), 33 + (k == 3), 54, 1);
                    if (k == 2) {
                        // The grey veil covers tile and armour alike. The stars are drawn after it
                        // and so need a grey fill of their own.
                        roundRect(cr, 4, 4, 62, 62, 12);
                        setRGB(cr, {0.3, 0.3, 0.35}, 0.55);
                        cairo_fill(cr);
                    }
                    for (int i = 0; i < l; i++) {
                        // One star per level, 11 apart: level 3 puts them at x 14, 25 and 36.
                        starPath(cr, 14 + i * 11, 60, 5, 2.2, 5, 0);
                        fillThenStroke(cr, k == 2 ? hex(0xA0A0A0) : hex(0xFFE060), 1, hex(0x604010), 1, 0.8);
                    }
                });
            }
    static const char* bonus[8] = {"x2", "blackhole", "quake", "ice", "flash", "power", "random", "bomb"};
    // The position in bonus[] is also the number passed to drawBonusIcon, so reordering the names
    // would put pictures under the wrong files. k stops at 2, which leaves out the shifted look.
    for (int b = 0; b < 8; b++)
        for (int l = 1; l <= 3; l++)
            for (int k = 0; k < 3; k++) {
                std::string path = "data/gfx/shop/" + std::string(bonus[b]) + "_" + std::to_string(l) + looks[k] + ".tga";
                job(path, 64, 64, TGA32, [b, l, k](Canvas& c) {
                    // Unlike on the armour tiles, the glow goes beneath the icon and shows around
                    // its edge.
                    if (k == 1) glowFill(c, [](cairo_t* m) { cairo_arc(m, 32, 32, 27, 0, 2 * M_PI); }, 4, {1, 0.9, 0.5}, 0.6);
                    drawBonusIcon(c, b, l, 32, 30, 24);
                    if (k == 2) {
                        // The veil shares the icon's centre (32, 30), and its radius of 25 is just
                        // above the 24 passed for the icon.
                        cairo_arc(c.cr, 32, 30, 25, 0, 2 * M_PI);
                        setRGB(c.cr, {0.3, 0.3, 0.35}, 0.6);
                        cairo_fill(c.cr);
                    }
                });
            }
}

}  // namespace gen
