// Gallery contact sheets: every gallery picture laid out on checkered pages
// so a reviewer sees the whole pack at a glance.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gen.h"

namespace gen {

void writeSheets() {
    if (out.gallery.empty()) return;
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(out.gallery)) {
        std::string n = e.path().filename().string();
        if (n.rfind("sheet", 0) != 0 && e.path().extension() == ".png") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    const int W = 1600, H = 1200;
    int page = 0;
    size_t i = 0;
    while (i < files.size()) {
        Canvas c(W, H);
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
            double sc = (w <= 64 && h <= 64) ? 2.0 : std::min(1.0, std::min(780.0 / w, 560.0 / h));
            int dw = int(w * sc), dh = int(h * sc);
            if (x + dw > W) { x = 4; y += rowH + 4; rowH = 0; }
            if (y + dh > H) { cairo_surface_destroy(s); break; }
            cairo_save(c.cr);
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
