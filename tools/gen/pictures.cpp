// Common picture helpers and the element kinds.
#include "pictures.h"

namespace gen {

// Carries a drawing function from a queued job to a saved picture, and supplies the shapes and
// colours of the twelve element kinds. A job waits in the task list and runs once per scale; each
// run makes a Canvas, lets the function paint it and hands it to the saver for the chosen format.
// The shape helpers add outlines to the cairo path without painting, so a caller can join several
// before one fill. drawElement builds on them, and relies on the kind's number meaning the same
// thing in the name, colour, outline and detail tables.
void picture(const std::string& path, int w, int h, Fmt fmt, const std::function<void(Canvas&)>& fn) {
    Canvas c(w, h);
    fn(c);
    switch (fmt) {
        case TGA32: saveTGA32(path, c); break;
        case TGA24A: saveTGA24A(path, c); break;
        case JPG: saveJPG(path, c, 90, false); break;
        case JPGA: saveJPG(path, c, 92, true); break;
    }
}

// Stacks n frames from top to bottom in one picture: with h = 32 and n = 4 it is 128 high and
// frame 3 starts at 96.
void strip(const std::string& path, int w, int h, int n, Fmt fmt, const std::function<void(Canvas&, int)>& fn) {
    picture(path, w, h * n, fmt, [&](Canvas& all) {
        for (int i = 0; i < n; i++) {
            // Each frame has its own canvas, so drawing that runs over the edge is cut off instead
            // of reaching the next frame, and fn can use coordinates from 0, 0.
            Canvas f(w, h);
            fn(f, i);
            cairo_set_source_surface(all.cr, f.s, 0, i * h);
            cairo_paint(all.cr);
        }
    });
}

void job(const std::string& path, int w, int h, Fmt fmt, std::function<void(Canvas&)> fn) {
    // Captures by value because the task runs after job has returned. fn is called for both
    // scales, perhaps at the same time on two threads, so it shouldn't change anything it shares
    // by reference or pointer.
    addPictureTask(path, [=] { picture(path, w, h, fmt, fn); });
}

void jobStrip(const std::string& path, int w, int h, int n, Fmt fmt, std::function<void(Canvas&, int)> fn) {
    addPictureTask(path, [=] { strip(path, w, h, n, fmt, fn); });
}

// The index is the kind k used by elementColour, elementPath and drawElement; a change of order
// has to be made in all of them.
const char* const elementNames[12] = {"heart", "sun",     "star",  "leaf",  "drop", "moon",
                                      "crystal", "blossom", "pearl", "acorn", "coin", "shell"};

RGB elementColour(int k) {
    static const uint32_t c[12] = {0xE8323C, 0xFF8A1E, 0xFFD92E, 0x4CC23A, 0x1FC7C0, 0x3A6FF0,
                                   0x9B4DE0, 0xFF7FC0, 0xF4F1EA, 0x9A5A2C, 0xE8B020, 0x9AA0AA};
    // Kinds from 12 up wrap round, so 19 takes the colour of 7, but k must not be negative.
    // elementPath doesn't wrap and leaves an empty path for such kinds.
    return hex(c[k % 12]);
}

void starPath(cairo_t* cr, double cx, double cy, double r1, double r2, int n, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * n; i++) {
        // Even points lie on r1 and odd ones on r2. Since y grows downwards, -pi/2 puts the first
        // tip at the top; with n = 5 the ten points are 36 degrees apart.
        double a = rot - M_PI / 2 + i * M_PI / n;
        double r = (i % 2) ? r2 : r1;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    // Starts at the lower tip, climbs the left side to the notch at 0.45 r above the centre, and
    // comes back down the mirrored right side.
    cairo_move_to(cr, cx, cy + r * 0.95);
    cairo_curve_to(cr, cx - r * 1.25, cy + r * 0.1, cx - r * 1.05, cy - r * 1.05, cx, cy - r * 0.45);
    cairo_curve_to(cr, cx + r * 1.05, cy - r * 1.05, cx + r * 1.25, cy + r * 0.1, cx, cy + r * 0.95);
    cairo_close_path(cr);
}

void cloudPath(cairo_t* cr, double x, double y, double w, double h, uint32_t seed) {
    // A generator seeded on each call gives the same cloud for the same seed, so the outline can
    // be built again for another pass.
    Rng rng(seed);
    int n = 5 + rng.below(3);
    for (int i = 0; i < n; i++) {
        double t = (i + 0.5) / n;
        double cx = x + w * (0.12 + 0.76 * t);
        // The sine makes the middle puffs largest. With n = 5 the third has t = 0.5, so it sits at
        // half the width with a radius of 0.5 h before the random factor.
        double rr = h * (0.28 + 0.22 * std::sin(t * M_PI)) * rng.range(0.85, 1.15);
        double cy = y + h - rr * 0.9 - h * 0.1;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, rr, 0, 2 * M_PI);
    }
    // The rounded bar fills the gaps between the puffs along the base. The parts overlap, so the
    // path suits a fill, while a stroke would also show the inner edges.
    roundRect(cr, x + w * 0.06, y + h * 0.55, w * 0.88, h * 0.38, h * 0.19);
}

void petalFlower(cairo_t* cr, double cx, double cy, double r, int petals, double rot) {
    for (int i = 0; i < petals; i++) {
        double a = rot + i * 2 * M_PI / petals;
        // Each petal is built pointing up from the origin and turned into place, 72 degrees apart
        // for five. cairo transforms points as they are added, so the restore leaves the petal
        // where it is and the caller's matrix unchanged.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, -r * 0.55, -r * 0.35, -r * 0.45, -r * 0.95, -r * 0.1, -r);
        // Dips to 0.86 r between two points at full height, which makes the notch in the petal's
        // tip.
        cairo_line_to(cr, 0, -r * 0.86);
        cairo_line_to(cr, r * 0.1, -r);
        cairo_curve_to(cr, r * 0.45, -r * 0.95, r * 0.55, -r * 0.35, 0, 0);
        cairo_close_path(cr);
        cairo_restore(cr);
    }
}

void elementPath(cairo_t* cr, int k, double cx, double cy, double r) {
    // Unlike the helpers it calls, this drops any earlier path, so the context then holds this one
    // outline, ready to fill or stroke.
    cairo_new_path(cr);
    switch (k) {
        case 0: heartPath(cr, cx, cy + r * 0.05, r * 0.98); break;
        case 1:  // sun: round body with rays
            starPath(cr, cx, cy, r, r * 0.74, 12, 0);
            break;
        case 2: starPath(cr, cx, cy + r * 0.08, r * 1.05, r * 0.46, 5, 0); break;
        case 3:  // leaf
            cairo_move_to(cr, cx - r * 0.8, cy + r * 0.8);
            cairo_curve_to(cr, cx - r * 1.0, cy - r * 0.4, cx - r * 0.1, cy - r * 0.95, cx + r * 0.9, cy - r * 0.9);
            cairo_curve_to(cr, cx + r * 0.95, cy + r * 0.1, cx + r * 0.4, cy + r * 0.95, cx - r * 0.8, cy + r * 0.8);
            cairo_close_path(cr);
            break;
        case 4:  // drop
            cairo_move_to(cr, cx, cy - r * 1.05);
            cairo_curve_to(cr, cx + r * 0.35, cy - r * 0.45, cx + r * 0.82, cy - r * 0.05, cx + r * 0.82, cy + r * 0.3);
            // From 0 to pi the arc passes through the bottom, as y grows downwards. It begins and
            // ends exactly where the two side curves meet it.
            cairo_arc(cr, cx, cy + r * 0.3, r * 0.82, 0, M_PI);
            cairo_curve_to(cr, cx - r * 0.82, cy - r * 0.05, cx - r * 0.35, cy - r * 0.45, cx, cy - r * 1.05);
            cairo_close_path(cr);
            break;
        case 5:  // crescent moon
            cairo_arc(cr, cx, cy, r, M_PI * 0.30, M_PI * 1.70);
            // Runs backwards along a smaller circle set to the right, cutting the hollow out of
            // the disc. The angles bring its ends close to those of the outer arc, which keeps the
            // horns pointed.
            cairo_arc_negative(cr, cx + r * 0.52, cy - r * 0.12, r * 0.78, M_PI * 1.52, M_PI * 0.56);
            cairo_close_path(cr);
            break;
        case 6:  // crystal: tall hexagonal gem
            polygon(cr, {{cx, cy - r * 1.05}, {cx + r * 0.72, cy - r * 0.42}, {cx + r * 0.72, cy + r * 0.42},
                         {cx, cy + r * 1.05}, {cx - r * 0.72, cy + r * 0.42}, {cx - r * 0.72, cy - r * 0.42}});
            break;
        case 7: petalFlower(cr, cx, cy, r * 1.02, 5, 0); break;
        case 8: cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI); break;
        case 9:  // acorn: cap and nut
            cairo_move_to(cr, cx - r * 0.9, cy - r * 0.2);
            cairo_curve_to(cr, cx - r * 0.9, cy - r * 0.9, cx + r * 0.9, cy - r * 0.9, cx + r * 0.9, cy - r * 0.2);
            cairo_curve_to(cr, cx + r * 0.75, cy + r * 0.6, cx + r * 0.2, cy + r * 0.95, cx, cy + r * 1.05);
            cairo_curve_to(cr, cx - r * 0.2, cy + r * 0.95, cx - r * 0.75, cy + r * 0.6, cx - r * 0.9, cy - r * 0.2);
            cairo_close_path(cr);
            break;
        case 10: cairo_arc(cr, cx, cy, r * 0.92, 0, 2 * M_PI); break;
        case 11: {  // scallop shell
            cairo_move_to(cr, cx, cy + r * 0.95);
            // Seven scallops share the upper half circle. Control points at 1.15 r push each one
            // out beyond its end at 0.95 r, and each starts where the last one ended.
            for (int i = 0; i <= 6; i++) {
                double a0 = M_PI + i * M_PI / 7, a1 = M_PI + (i + 1) * M_PI / 7;
                double am = (a0 + a1) / 2;
                cairo_curve_to(cr, cx + r * 1.15 * std::cos(am - 0.1), cy + r * 0.1 + r * 1.15 * std::sin(am - 0.1),
                               cx + r * 1.15 * std::cos(am + 0.1), cy + r * 0.1 + r * 1.15 * std::sin(am + 0.1),
                               cx + r * 0.95 * std::cos(a1), cy + r * 0.1 + r * 0.95 * std::sin(a1));
            }
            cairo_line_to(cr, cx, cy + r * 0.95);
            cairo_close_path(cr);
            break;
        }
    }
}

void drawElement(Canvas& c, int k, double cx, double cy, double r, double bright) {
    cairo_t* cr = c.cr;
    // The rim and the details take their colours from this brightened base, so bright lifts them
    // together. Among the details only the blossom's centre and the pearl's sheen have fixed
    // colours.
    RGB base = lighten(elementColour(k), bright);
    softShadow(c, [&](cairo_t* m) { elementPath(m, k, cx, cy, r); }, 1.5, 2.5, 2, {0.1, 0.05, 0.1}, 0.5);
    elementPath(cr, k, cx, cy, r);
    glossFill(cr, base, cx - r, cy - r, 2 * r, 2 * r);
    // The lower limit keeps the rim visible on small pieces: r = 10 would give 0.9 and gets 1.2,
    // while r = 20 gives 1.8.
    rimStroke(cr, base, std::max(1.2, r * 0.09));
    // cairo_arc draws a line from the current point if there is one, so an outline left over here
    // would be joined to the details below.
    cairo_new_path(cr);
    // Details that make each kind readable without colour.
    RGB d = darken(base, 0.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (k) {
        case 1:
            cairo_arc(cr, cx, cy, r * 0.5, 0, 2 * M_PI);
            glossFill(cr, lighten(base, 0.25), cx - r * 0.5, cy - r * 0.5, r, r);
            setRGB(cr, d, 0.6);
            cairo_set_line_width(cr, r * 0.06);
            cairo_stroke(cr);
            break;
        case 3:
            setRGB(cr, darken(base, 0.35), 0.9);
            cairo_set_line_width(cr, r * 0.09);
            cairo_move_to(cr, cx - r * 0.75, cy + r * 0.75);
            cairo_curve_to(cr, cx - r * 0.1, cy + r * 0.1, cx + r * 0.3, cy - r * 0.4, cx + r * 0.8, cy - r * 0.8);
            cairo_stroke(cr);
            break;
        case 6:
            setRGB(cr, lighten(base, 0.5), 0.55);
            cairo_set_line_width(cr, r * 0.06);
            cairo_move_to(cr, cx - r * 0.72, cy - r * 0.42);
            cairo_line_to(cr, cx, cy - r * 0.1);
            cairo_line_to(cr, cx + r * 0.72, cy - r * 0.42);
            // The second move_to starts a separate line, so one stroke draws both the upper facet
            // edges and the ridge down from where they meet.
            cairo_move_to(cr, cx, cy - r * 0.1);
            cairo_line_to(cr, cx, cy + r * 1.0);
            cairo_stroke(cr);
            break;
        case 7:
            cairo_arc(cr, cx, cy, r * 0.22, 0, 2 * M_PI);
            setRGB(cr, hex(0xFFE070));
            cairo_fill(cr);
            break;
        case 9:
            cairo_move_to(cr, cx - r * 0.9, cy - r * 0.2);
            // Repeats the top curve of the acorn in elementPath so that the cap fits the outline;
            // change the two together.
            cairo_curve_to(cr, cx - r * 0.9, cy - r * 0.9, cx + r * 0.9, cy - r * 0.9, cx + r * 0.9, cy - r * 0.2);
            cairo_curve_to(cr, cx + r * 0.4, cy - r * 0.05, cx - r * 0.4, cy - r * 0.05, cx - r * 0.9, cy - r * 0.2);
            cairo_close_path(cr);
            glossFill(cr, darken(base, 0.3), cx - r, cy - r, 2 * r, r);
            cairo_new_path(cr);
            setRGB(cr, darken(base, 0.5));
            cairo_set_line_width(cr, r * 0.12);
            cairo_move_to(cr, cx, cy - r * 0.68);
            cairo_line_to(cr, cx + r * 0.12, cy - r * 0.98);
            cairo_stroke(cr);
            break;
        case 10:
            cairo_arc(cr, cx, cy, r * 0.66, 0, 2 * M_PI);
            setRGB(cr, d, 0.5);
            cairo_set_line_width(cr, r * 0.08);
            cairo_stroke(cr);
            starPath(cr, cx, cy, r * 0.36, r * 0.16, 5, 0);
            setRGB(cr, darken(base, 0.25), 0.8);
            cairo_fill(cr);
            break;
        case 11:
            setRGB(cr, d, 0.55);
            cairo_set_line_width(cr, r * 0.06);
            // The six ribs use the angles where neighbouring scallops meet, and stop at 0.9 r,
            // just inside the edge at 0.95 r.
            for (int i = 1; i < 7; i++) {
                double a = M_PI + i * M_PI / 7;
                cairo_move_to(cr, cx, cy + r * 0.85);
                cairo_line_to(cr, cx + r * 0.9 * std::cos(a), cy + r * 0.1 + r * 0.9 * std::sin(a));
            }
            cairo_stroke(cr);
            break;
        case 8: {
            cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.3, cx, cy, r * 0.8);
            // Alpha rises from 0 at 0.3 r to 0.45 at the edge, so the tint colours the rim and
            // leaves the gloss in the middle as it was.
            cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.95, 0);
            cairo_pattern_add_color_stop_rgba(p, 1, 0.85, 0.75, 0.95, 0.45);
            cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            break;
        }
        // Heart, star, drop and moon have no extra detail.
        default: break;
    }
    // Comes last so that the shine lies over the details as well as the body.
    highlight(cr, cx - r, cy - r, 2 * r, 2 * r, 0.75);
}

}  // namespace gen
