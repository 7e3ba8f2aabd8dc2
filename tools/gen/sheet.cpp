// Gallery contact sheets: every gallery picture laid out on checkered pages
// so a reviewer sees the whole pack at a glance.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gen.h"

namespace gen {

// Lays the pictures out left to right in rows that wrap, and starts a new page when a row no
// longer fits. The index i lives outside the page loop, so each page carries on where the last one
// stopped. A picture's place is final as soon as it is drawn, so no layout pass comes first.
void writeSheets() {
    // An empty gallery path means there is nowhere to read from or write to, so nothing is drawn.
    if (out.gallery.empty()) return;
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(out.gallery)) {
        std::string n = e.path().filename().string();
        // The pages are saved into the same folder, so names starting with "sheet" are left out;
        // otherwise a second run would draw the first run's pages into the new ones.
        if (n.rfind("sheet", 0) != 0 && e.path().extension() == ".png") files.push_back(e.path().string());
    }
    // Directory order is unspecified; sorting keeps the pictures in the same order from run to run
    // and files of one folder side by side.
    std::sort(files.begin(), files.end());
    const int W = 1600, H = 1200;
    int page = 0;
    size_t i = 0;
    while (i < files.size()) {
        Canvas c(W, H);
        // Squares of 16 pixels in two close greys make transparent parts visible without drowning
        // light or dark pictures.
        for (int y = 0; y < H; y += 16)
            for (int x = 0; x < W; x += 16) {
                double g = ((x / 16 + y / 16) % 2) ? 0.55 : 0.45;
                cairo_set_source_rgb(c.cr, g, g, g);
                cairo_rectangle(c.cr, x, y, 16, 16);
                cairo_fill(c.cr);
            }
        int x = 4, y = 4, rowH = 0;
        for (; i < files.size(); i++) {
            cairo_surface_t* s = cairo_image_surface_create_from_png(files[i].c_str());
            int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            // Small pictures, up to 64 x 64, are doubled; others are shrunk to fit 780 x 560 but
            // never enlarged. A 1560 x 560 picture gets min(1, min(0.5, 1)) = 0.5 and becomes 780
            // x 280. Two of the widest fit in a row (4 + 780 + 4 + 780 = 1568 of 1600), and the
            // tallest fits an empty page, so every page takes at least one picture.
            double sc = (w <= 64 && h <= 64) ? 2.0 : std::min(1.0, std::min(780.0 / w, 560.0 / h));
            int dw = int(w * sc), dh = int(h * sc);
            // The next row starts below the tallest picture of this one, so rowH must be added
            // before it is reset.
            if (x + dw > W) { x = 4; y += rowH + 4; rowH = 0; }
            // Leaving before i++ keeps this picture for the top of the next page. The surface is
            // freed here because the normal release further down is skipped.
            if (y + dh > H) { cairo_surface_destroy(s); break; }
            cairo_save(c.cr);
            // Translating before scaling keeps x and y in page pixels; the other way round the
            // position would be scaled too.
            cairo_translate(c.cr, x, y);
            cairo_scale(c.cr, sc, sc);
            cairo_set_source_surface(c.cr, s, 0, 0);
            cairo_paint(c.cr);
            cairo_restore(c.cr);
            cairo_surface_destroy(s);
            x += dw + 4;
            rowH = std::max(rowH, dh);
        }
        cairo_surface_write_to_png(c.s, (out.gallery + "/sheet" + std::to_string(page++) + ".png").c_str());
    }
}

}  // namespace gen

namespace gen {

// Composes the main menu and the game screen from the gallery pictures as
// the game lays them out, to judge the whole look.
void writePreviews() {
    if (out.gallery.empty()) return;
    // Draws a gallery picture named by its game path at its own size. Slashes become underscores
    // and ".png" is added, so "data/gfx/menu/sky.jpg" is read from "data_gfx_menu_sky.jpg.png". A
    // picture that fails to load is left out and the rest of the preview still appears.
    auto put = [](Canvas& c, const std::string& file, double x, double y, double w = 0, double h = 0) {
        std::string n = file;
        for (char& ch : n)
            if (ch == '/') ch = '_';
        cairo_surface_t* s = cairo_image_surface_create_from_png((out.gallery + "/" + n + ".png").c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            cairo_save(c.cr);
            // w and h crop the picture and do not scale it; 0 stands for the picture's own width
            // or height.
            cairo_rectangle(c.cr, x, y, w ? w : cairo_image_surface_get_width(s), h ? h : cairo_image_surface_get_height(s));
            cairo_clip(c.cr);
            cairo_set_source_surface(c.cr, s, x, y);
            cairo_paint(c.cr);
            cairo_restore(c.cr);
        }
        cairo_surface_destroy(s);
    };
    // Builds a button of any width from a left end, a stretched middle and a right end. The letter
    // st picks the set of pictures, and 'a' also changes the text colour. The ends take 24 pixels
    // each, so w must be more than 48.
    auto button = [&](Canvas& c, double x, double y, double w, const char* text, char st) {
        std::string s(1, st);
        put(c, "data/gfx/ui/btn_l_" + s + ".tga", x, y);
        cairo_surface_t* m = cairo_image_surface_create_from_png((out.gallery + "/data_gfx_ui_btn_m_" + s + ".tga.png").c_str());
        cairo_save(c.cr);
        cairo_translate(c.cr, x + 24, y);
        // The middle is treated as 16 pixels wide: a 240 wide button leaves 192 between the ends,
        // a scale of 12.
        cairo_scale(c.cr, (w - 48) / 16.0, 1);
        cairo_set_source_surface(c.cr, m, 0, 0);
        // Stretching blends neighbouring pixels; repeating the edge pixels keeps the middle from
        // fading out where it meets the ends.
        cairo_pattern_set_extend(cairo_get_source(c.cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(c.cr, 0, 0, 16, 46);
        cairo_fill(c.cr);
        cairo_restore(c.cr);
        cairo_surface_destroy(m);
        put(c, "data/gfx/ui/btn_r_" + s + ".tga", x + w - 24, y);
        drawText(c.cr, SANS_BOLD, 19, x + w / 2, y + 29, text, st == 'a' ? hex(0xFFE070) : hex(0xFFF8E8), hex(0x24143C), 2, 0);
    };
    Canvas menu(800, 600);
    put(menu, "data/gfx/menu/sky.jpg", 0, 0);
    put(menu, "data/gfx/menu/cloud1.jpg", 40, 30);
    put(menu, "data/gfx/menu/cloud2.jpg", 500, 70);
    put(menu, "data/gfx/menu/castle.jpg", 315, 10);
    put(menu, "data/gfx/menu/sakura_tree.tga", 0, 0);
    // Each entry is x, y and the twig's number. They are drawn in this order, so later twigs lie
    // over earlier ones.
    const int tw[11][3] = {{360, 60, 11}, {370, 55, 10}, {360, 130, 9}, {340, 210, 7}, {370, 220, 8}, {250, 300, 5},
                           {290, 390, 1}, {300, 270, 6}, {360, 420, 4}, {350, 510, 3}, {340, 495, 2}};
    for (auto& t : tw) put(menu, "data/gfx/menu/twig" + std::to_string(t[2]) + ".tga", t[0], t[1]);
    // The box shows just the top left 230 x 110 of the picture, and the holder is drawn afterwards
    // to lie on top.
    put(menu, "data/gfx/menu/flag.tga", 30, 30, 230, 110);
    put(menu, "data/gfx/menu/flag_holder.tga", 0, 0);
    put(menu, "data/gfx/ui/panel.tga", 420, 90);
    const char* labels[6] = {"Arcade", "Puzzle", "Players", "Options", "High Scores", "Exit"};
    for (int i = 0; i < 6; i++) button(menu, 450, 170 + i * 56, 240, labels[i], i == 1 ? 'a' : 'n');
    cairo_surface_write_to_png(menu.s, (out.gallery + "/preview_menu.png").c_str());
    Canvas game(800, 600);
    put(game, "data/gfx/back/spring.jpg", 0, 0);
    for (int r = 0; r < 9; r++)
        for (int col = 0; col < 9; col++) {
            int x = 82 + col * 44, y = 100 + r * 44;
            put(game, (r + col) % 5 == 0 ? "data/gfx/board/cell_double.tga" : "data/gfx/board/cell_single.tga", x, y);
            // A fixed pattern instead of random kinds: a step right changes the number by 3 and a
            // step down by 1, modulo 6, so no two side neighbours match and the board shows no
            // ready line. Row 1, column 2 gives 13 % 6 + 1 = 2.
            put(game, "data/gfx/board/element1_" + std::to_string((r * 7 + col * 3) % 6 + 1) + ".tga", x, y);
            // r * 9 + col numbers the cells 0 to 80, which scatters the locks over cells 3, 20,
            // 37, 54 and 71.
            if ((r * 9 + col) % 17 == 3) put(game, "data/gfx/board/lock.tga", x, y);
            if ((r * 9 + col) % 23 == 5) put(game, "data/gfx/board/bonus_x2.tga", x + 23, y + 23);
        }
    put(game, "data/gfx/game/panel.tga", 548, 0);
    put(game, "data/gfx/game/flag.tga", 586, 6);
    put(game, "data/gfx/game/bar.tga", 566, 96);
    put(game, "data/gfx/game/bar_full.tga", 576, 106);
    put(game, "data/gfx/game/hero_body.tga", 614, 150);
    put(game, "data/gfx/game/hero_helmet2_n.tga", 652, 152);
    put(game, "data/gfx/game/hero_gloves1_n.tga", 626, 270);
    put(game, "data/gfx/game/hero_sword3_a.tga", 712, 158);
    put(game, "data/gfx/game/hero_boots1_n.tga", 642, 366);
    for (int i = 0; i < 3; i++) {
        put(game, "data/gfx/game/bonus_btn.tga", 194 + i * 56, 540);
        put(game, std::string("data/gfx/game/icon_") + (i == 0 ? "helmet" : i == 1 ? "gloves" : "boots") + ".tga", 204 + i * 56, 545);
    }
    button(game, 620, 452, 140, "Menu", 'n');
    drawText(game.cr, SANS_BOLD, 20, 676, 46, "Level 7", hex(0xFFF8E8), hex(0x24143C), 2, 0);
    drawText(game.cr, SANS_BOLD, 20, 674, 563, "12 340", hex(0xFFF8E8), hex(0x24143C), 2, 0);
    cairo_surface_write_to_png(game.s, (out.gallery + "/preview_game.png").c_str());
    // A dialog frame laid out from its pieces as the dialog draws them.
    Canvas dlg(800, 600);
    put(dlg, "data/gfx/menu/sky.jpg", 0, 0);
    // dy is the middle of the dialog and open is half its opened height, so the top pieces start
    // at 215 and the bottom ones are placed from 385.
    const int dx = 188, dy = 300, dxs = 340, open = 85, Lw = 2, Lh = 2, Tw = 41, Th = 40, Bw = 20, Bh = 40, Ch = 40;
    // Unlike put, this scales the whole picture to exactly w x h. The rectangle is given in the
    // picture's own pixels because the scale is already in force.
    auto stretch = [&](const std::string& f, double x, double y, double w, double h) {
        std::string n = f;
        for (char& ch : n)
            if (ch == '/') ch = '_';
        cairo_surface_t* s = cairo_image_surface_create_from_png((out.gallery + "/" + n + ".png").c_str());
        double sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
        cairo_save(dlg.cr);
        cairo_translate(dlg.cr, x, y);
        cairo_scale(dlg.cr, w / sw, h / sh);
        cairo_set_source_surface(dlg.cr, s, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(dlg.cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(dlg.cr, 0, 0, sw, sh);
        cairo_fill(dlg.cr);
        cairo_restore(dlg.cr);
        cairo_surface_destroy(s);
    };
    const std::string D = "data/gfx/dialog/";
    int top = dy - open, bottom = dy + open;
    put(dlg, D + "left.tga", dx, top);
    put(dlg, D + "top_left.tga", dx + Lw, top);
    stretch(D + "center_top.tga", dx + Lw + Tw, top, dxs, Ch);
    put(dlg, D + "top_right.tga", dx + Lw + Tw + dxs, top);
    // The side edges repeat every 40 pixels over a height of 170: four full pieces, then one
    // cropped to 10 by the box passed to put.
    for (int i = 0; i * Bh < 2 * open; i++) {
        int hgt = std::min(Bh, 2 * open - i * Bh);
        put(dlg, D + "brink_left.tga", dx + Lw + Bw / 2 + 1, top + Th + i * Bh, Bw, hgt);
        put(dlg, D + "brink_right.tga", dx + Lw + Tw + dxs + Bw / 2 + 1, top + Th + i * Bh, Bw, hgt);
    }
    // The middle runs from 255 to 425, which is bottom + Th, so it ends exactly where the bottom
    // pieces begin.
    stretch(D + "center.tga", dx + Lw + Bw + Bw / 2 + 2, top + Ch, Bw + dxs, 2 * open);
    put(dlg, D + "left.tga", dx, bottom + Th + Lh + 5);
    put(dlg, D + "bottom_left.tga", dx + Lw, bottom + Th);
    stretch(D + "center_bottom.tga", dx + Lw + Tw, bottom + Th, dxs, Ch);
    put(dlg, D + "bottom_right.tga", dx + Lw + Tw + dxs, bottom + Th);
    drawText(dlg.cr, SANS_BOLD, 16, 401, 260, "Do you really want to leave Quor?", hex(0xFFF8E8), hex(0x24143C), 2, 0);
    button(dlg, 251, 306, 140, "Yes", 'a');
    button(dlg, 411, 306, 140, "No", 'n');
    cairo_surface_write_to_png(dlg.s, (out.gallery + "/preview_dialog.png").c_str());
    // The upgrade shop with a hero wearing some armour.
    Canvas shop(800, 600);
    put(shop, "data/gfx/shop/back.jpg", 0, 0);
    // The body goes first, since the armour is painted over it.
    put(shop, "data/gfx/shop/hero_body.tga", 0, 0);
    put(shop, "data/gfx/shop/hero_helmet_2.tga", 48, 25);
    put(shop, "data/gfx/shop/hero_gloves_1.tga", 24, 240);
    put(shop, "data/gfx/shop/hero_sword_3.tga", 164, 296);
    put(shop, "data/gfx/shop/hero_boots_1.tga", 65, 420);
    const char* arm[4] = {"helmet_3n", "gloves_2a", "sword_2d", "boots_2n"};
    for (int i = 0; i < 4; i++) put(shop, std::string("data/gfx/shop/") + arm[i] + ".tga", 320 + i * 100, 110);
    const char* bon[7] = {"x2_2n", "blackhole_1a", "quake_1n", "ice_2n", "flash_1d", "power_1n", "bomb_1n"};
    // Three to a row: i = 4 lands in column 1 of row 1, at 424, 350.
    for (int i = 0; i < 6; i++) put(shop, std::string("data/gfx/shop/") + bon[i] + ".tga", 324 + (i % 3) * 100, 250 + (i / 3) * 100);
    cairo_surface_write_to_png(shop.s, (out.gallery + "/preview_shop.png").c_str());
}

}  // namespace gen
