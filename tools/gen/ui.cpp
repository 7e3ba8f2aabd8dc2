// Pictures of the user interface: buttons in four states, the dialog frame
// pieces, switches, arrows, progress bars, edit fields and panels.
#include <string>

#include "pictures.h"

namespace gen {

namespace {
// A pill button of the given width in one state, used whole and cut into caps.
void pill(Canvas& c, int state, double w, double h, RGB base) {
    cairo_t* cr = c.cr;
    RGB col = state == 0 ? hex(0x8A8898) : state == 2 ? lighten(base, 0.25) : state == 3 ? darken(base, 0.25) : base;
    double off = state == 3 ? 1 : 0;
    softShadow(c, [=](cairo_t* m) { roundRect(m, 3, 3, w - 6, h - 8, (h - 8) / 2); }, 0, 3 - off, 3, {0.08, 0.04, 0.15}, 0.5);
    roundRect(cr, 3, 3 + off, w - 6, h - 8, (h - 8) / 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 3, 0, h - 5);
    RGB l = lighten(col, 0.35), d = darken(col, 0.3);
    cairo_pattern_add_color_stop_rgb(p, 0, l.r, l.g, l.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, col.r, col.g, col.b);
    cairo_pattern_add_color_stop_rgb(p, 1, d.r, d.g, d.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setRGB(cr, state == 2 ? hex(0xFFF0B0) : hex(0xF0D8A0));
    cairo_set_line_width(cr, state == 2 ? 3 : 2);
    cairo_stroke(cr);
    roundRect(cr, 9, 6 + off, w - 18, (h - 8) * 0.36, (h - 8) * 0.18);
    setRGB(cr, {1, 1, 1}, state == 0 ? 0.15 : 0.3);
    cairo_fill(cr);
}

const int BTN_H = 46, CAP = 24;

// The dialog frame as one virtual picture; the pieces are cut from it so
// that they join exactly (see the frame geometry in the dialog script).
void frame(Canvas& c) {
    cairo_t* cr = c.cr;
    const double H = 120;
    RGB fill = hex(0x2E2A66);
    roundRect(cr, 21, 20, 57, 80, 14);
    setRGB(cr, fill);
    cairo_fill(cr);
    // The wall band, 20 pixels wide, centred on the rectangle 21..78 x 20..100.
    roundRect(cr, 21, 20, 57, 80, 14);
    setRGB(cr, hex(0x5A3A18));
    cairo_set_line_width(cr, 20);
    cairo_stroke_preserve(cr);
    setRGB(cr, hex(0xD8A848));
    cairo_set_line_width(cr, 16);
    cairo_stroke_preserve(cr);
    setRGB(cr, hex(0xF8E0A0));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    (void)H;
}
}  // namespace

void addUiPictures() {
    const char* st = "inap";
    for (int s = 0; s < 4; s++) {
        std::string suf(1, st[s]);
        for (int kind = 0; kind < 2; kind++) {
            RGB base = kind ? hex(0x2A8A80) : hex(0x4A56B8);
            std::string pre = kind ? "data/gfx/ui/btn2_" : "data/gfx/ui/btn_";
            addPictureTask(pre + suf, [=] {
                Canvas whole(120, BTN_H);
                pill(whole, s, 120, BTN_H, base);
                Canvas l(CAP, BTN_H), m(16, BTN_H), r(CAP, BTN_H);
                crop(whole, l, 0, 0);
                crop(whole, m, 52, 0);
                crop(whole, r, 120 - CAP, 0);
                saveTGA32(pre + "l_" + suf + ".tga", l);
                saveTGA32(pre + "m_" + suf + ".tga", m);
                saveTGA32(pre + "r_" + suf + ".tga", r);
            });
        }
        job("data/gfx/ui/switch_" + suf + ".tga", 240, BTN_H, TGA32,
            [s](Canvas& c) { pill(c, s, 240, BTN_H, hex(0x8A4AA8)); });
        // Round arrow buttons of the selectors and the list.
        for (int dir = 0; dir < 4; dir++) {
            static const char* dn[4] = {"left", "right", "up", "down"};
            job("data/gfx/ui/arrow_" + std::string(dn[dir]) + "_" + suf + ".tga", 40, 40, TGA32, [s, dir](Canvas& c) {
                Canvas p(40, 44);
                RGB col = s == 0 ? hex(0x8A8898) : s == 2 ? hex(0x7A86E8) : s == 3 ? hex(0x343C90) : hex(0x4A56B8);
                cairo_t* cr = c.cr;
                softShadow(c, [](cairo_t* m) { cairo_arc(m, 20, 20, 16, 0, 2 * M_PI); }, 0, 2, 2, {0, 0, 0}, 0.5);
                cairo_arc(cr, 20, 20 + (s == 3), 16, 0, 2 * M_PI);
                glossFill(cr, col, 4, 4, 32, 32);
                setRGB(cr, hex(0xF0D8A0));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                cairo_save(cr);
                cairo_translate(cr, 20, 20 + (s == 3));
                cairo_rotate(cr, dir == 0 ? M_PI : dir == 1 ? 0 : dir == 2 ? -M_PI / 2 : M_PI / 2);
                cairo_move_to(cr, 8, 0);
                cairo_line_to(cr, -5, -8);
                cairo_line_to(cr, -5, 8);
                cairo_close_path(cr);
                cairo_restore(cr);
                setRGB(cr, s == 0 ? hex(0xC8C8D0) : hex(0xFFF4D8));
                cairo_fill(cr);
            });
        }
        // Check boxes of the screen mode switch and the edit field.
        job("data/gfx/ui/edit_" + suf + ".tga", 16, 40, TGA32, [s](Canvas& c) {
            roundRect(c.cr, -8, 2, 32, 36, 6);
            fillThenStroke(c.cr, s == 2 ? hex(0xFFF8E8) : hex(0xF0E6D4), 0.95,
                           s == 2 ? hex(0xE0A030) : hex(0x8A6A50), 1, 2);
        });
    }
    job("data/gfx/ui/edit_l.tga", 12, 40, TGA32, [](Canvas& c) {
        roundRect(c.cr, 1, 2, 30, 36, 6);
        fillThenStroke(c.cr, hex(0xF0E6D4), 0.95, hex(0x8A6A50), 1, 2);
    });
    job("data/gfx/ui/edit_r.tga", 12, 40, TGA32, [](Canvas& c) {
        roundRect(c.cr, -19, 2, 30, 36, 6);
        fillThenStroke(c.cr, hex(0xF0E6D4), 0.95, hex(0x8A6A50), 1, 2);
    });
    // The mark in the corner while the sound is muted: a speaker crossed out.
    job("data/gfx/ui/muted.tga", 32, 28, TGA32, [](Canvas& c) {
        cairo_t* cr = c.cr;
        roundRect(cr, 1, 1, 30, 26, 7);
        fillThenStroke(cr, hex(0x22205A), 0.85, hex(0xE0B860), 1, 1.5);
        cairo_move_to(cr, 6, 11);
        cairo_line_to(cr, 10, 11);
        cairo_line_to(cr, 16, 6);
        cairo_line_to(cr, 16, 22);
        cairo_line_to(cr, 10, 17);
        cairo_line_to(cr, 6, 17);
        cairo_close_path(cr);
        setRGB(cr, hex(0xFFF4D8));
        cairo_fill(cr);
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setRGB(cr, hex(0xF05050));
        cairo_move_to(cr, 19, 10);
        cairo_line_to(cr, 26, 18);
        cairo_move_to(cr, 26, 10);
        cairo_line_to(cr, 19, 18);
        cairo_stroke(cr);
    });
    // Progress bar: empty track, full track, knob.
    job("data/gfx/ui/bar_empty.tga", 200, 20, TGA32, [](Canvas& c) {
        roundRect(c.cr, 1, 3, 198, 14, 7);
        fillThenStroke(c.cr, hex(0x2A2650), 0.9, hex(0xD8B878), 1, 1.5);
    });
    job("data/gfx/ui/bar_full.tga", 200, 20, TGA32, [](Canvas& c) {
        roundRect(c.cr, 1, 3, 198, 14, 7);
        glossFill(c.cr, hex(0xF08AB8), 1, 3, 198, 14);
        setRGB(c.cr, hex(0xD8B878));
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
    });
    for (int s = 0; s < 4; s++)
        job(std::string("data/gfx/ui/knob_") + "inap"[s] + ".tga", 28, 28, TGA32, [s](Canvas& c) {
            softShadow(c, [](cairo_t* m) { cairo_arc(m, 14, 14, 10, 0, 2 * M_PI); }, 0, 2, 2, {0, 0, 0}, 0.5);
            cairo_arc(c.cr, 14, 14, 10, 0, 2 * M_PI);
            glossFill(c.cr, s == 2 ? hex(0xFFE070) : s == 0 ? hex(0xA0A0A8) : hex(0xF0C040), 4, 4, 20, 20);
            rimStroke(c.cr, hex(0xF0C040), 1.5);
        });
    // Menu panel behind the buttons, the title plate and list rows.
    // Opaque enough that the castle's windows do not show through the text.
    auto menuPanel = [](Canvas& c) {
        double w = c.w - 20, h = c.h - 20;
        softShadow(c, [=](cairo_t* m) { roundRect(m, 10, 10, w, h, 24); }, 0, 5, 6, {0.05, 0.02, 0.15}, 0.55);
        roundRect(c.cr, 10, 10, w, h, 24);
        setVerticalGradient(c.cr, 10, 10 + h, {0.2, 0.2, 0.45}, {0.12, 0.1, 0.3}, 0.93, 0.95);
        cairo_fill_preserve(c.cr);
        setRGB(c.cr, hex(0xE0B860));
        cairo_set_line_width(c.cr, 3);
        cairo_stroke(c.cr);
        roundRect(c.cr, 16, 16, w - 12, h - 12, 19);
        setRGB(c.cr, hex(0xF8E0A0), 0.35);
        cairo_set_line_width(c.cr, 1);
        cairo_stroke(c.cr);
    };
    job("data/gfx/ui/panel.tga", 300, 420, TGA24A, menuPanel);
    // The score table's ten rows, its switch and its button.
    job("data/gfx/ui/panel_tall.tga", 300, 520, TGA24A, menuPanel);
    job("data/gfx/ui/row.tga", 196, 30, TGA32, [](Canvas& c) {
        roundRect(c.cr, 2, 2, 192, 26, 8);
        setRGB(c.cr, hex(0xFFF0E0), 0.16);
        cairo_fill(c.cr);
    });
    job("data/gfx/ui/row_sel.tga", 196, 30, TGA32, [](Canvas& c) {
        roundRect(c.cr, 2, 2, 192, 26, 8);
        setVerticalGradient(c.cr, 2, 28, {0.96, 0.62, 0.80}, {0.78, 0.36, 0.62}, 0.85, 0.85);
        cairo_fill_preserve(c.cr);
        setRGB(c.cr, hex(0xFFE8A0));
        cairo_set_line_width(c.cr, 1.5);
        cairo_stroke(c.cr);
    });
    // The dragonfly glows beside the main menu buttons (additive strips): a
    // slim body and four beating wings, drawn in soft light.
    for (int b = 0; b < 2; b++)
        jobStrip(std::string("data/gfx/ui/dragonfly_") + (b ? "blue" : "yellow") + ".tga", 48, 40, 4, TGA32,
                 [b](Canvas& c, int f) {
                     cairo_t* cr = c.cr;
                     RGB col = b ? hex(0x3A8AE0) : hex(0xD89A20);
                     double flap = std::fabs(std::sin(f * M_PI / 4 + 0.4));
                     glowFill(c, [](cairo_t* m) { roundRect(m, 8, 17, 34, 6, 3); }, 4, col, 0.35);
                     for (int w = 0; w < 4; w++) {
                         cairo_save(cr);
                         cairo_translate(cr, 30 - (w / 2) * 7, 20);
                         cairo_rotate(cr, (w % 2 ? 1 : -1) * (0.5 + 0.7 * flap) + M_PI / 2);
                         cairo_scale(cr, 0.28, 1);
                         cairo_arc(cr, 0, -12, 12, 0, 2 * M_PI);
                         cairo_restore(cr);
                         fillThenStroke(cr, col, 0.45, lighten(col, 0.3), 0.6, 0.8);
                     }
                     roundRect(cr, 6, 18.5, 32, 3, 1.5);
                     setRGB(cr, col, 0.9);
                     cairo_fill(cr);
                     cairo_arc(cr, 38, 20, 3, 0, 2 * M_PI);
                     setRGB(cr, lighten(col, 0.2), 0.9);
                     cairo_fill(cr);
                 });
    // Dialog frame pieces cut from one frame picture.
    addPictureTask("dialog", [] {
        Canvas f(98, 120);
        frame(f);
        struct Cut { const char* name; int x, y, w, h; };
        static const Cut cuts[] = {{"top_left", 0, 0, 41, 40},      {"center_top", 41, 0, 16, 40},
                                   {"top_right", 57, 0, 41, 40},    {"brink_left", 11, 40, 20, 40},
                                   {"brink_right", 68, 40, 20, 40}, {"bottom_left", 0, 80, 41, 40},
                                   {"center_bottom", 41, 80, 16, 40}, {"bottom_right", 57, 80, 41, 40},
                                   {"center", 41, 50, 16, 20}};
        for (const Cut& k : cuts) {
            Canvas p(k.w, k.h);
            crop(f, p, k.x, k.y);
            saveTGA32(std::string("data/gfx/dialog/") + k.name + ".tga", p);
        }
        // The dialog scripts lay this over the body: the engine leaves a
        // one-pixel gap between the left brink and the centre.
        Canvas body(16, 16);
        setRGB(body.cr, hex(0x2E2A66));
        cairo_paint(body.cr);
        saveTGA32("data/gfx/dialog/body.tga", body);
        Canvas empty(2, 2);
        saveTGA32("data/gfx/dialog/left.tga", empty);
        saveTGA32("data/gfx/dialog/right.tga", empty);
    });
}

}  // namespace gen
