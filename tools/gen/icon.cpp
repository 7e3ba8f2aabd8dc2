// The game's own icon: a glossy sakura blossom on a night-indigo tile with a
// gold rim. It is drawn with vector calls only, so one painting gives every
// PNG size of the desktop's icon theme, the scalable SVG and the window's TGA.
#include <cairo-svg.h>

#include <string>

#include "gen.h"
#include "pictures.h"

namespace gen {

namespace {

// The icon in a 256-unit square.
void paintIcon(cairo_t* cr) {
    auto tile = [](cairo_t* m) { roundRect(m, 14, 14, 228, 228, 52); };
    // A hard, offset shadow instead of a blur: the SVG has no pixels to blur.
    cairo_save(cr);
    cairo_translate(cr, 0, 6);
    tile(cr);
    setRGB(cr, hex(0x120C28), 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
    tile(cr);
    setVerticalGradient(cr, 14, 242, {0.20, 0.19, 0.50}, {0.36, 0.22, 0.52});
    cairo_fill_preserve(cr);
    setRGB(cr, hex(0xE8C060));
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    // Three small petals drifting behind the blossom.
    const double drift[3][3] = {{56, 62, 0.3}, {204, 78, 1.1}, {196, 204, 2.0}};
    for (const auto& d : drift) {
        petalFlower(cr, d[0], d[1], 14, 5, d[2]);
        setRGB(cr, hex(0xFFB8D8), 0.75);
        cairo_fill(cr);
    }
    RGB base = elementColour(7);
    cairo_save(cr);
    cairo_translate(cr, 4, 6);
    petalFlower(cr, 128, 128, 88, 5, 0);
    setRGB(cr, hex(0x1A1030), 0.4);
    cairo_fill(cr);
    cairo_restore(cr);
    petalFlower(cr, 128, 128, 88, 5, 0);
    glossFill(cr, base, 40, 40, 176, 176);
    rimStroke(cr, base, 7);
    cairo_new_path(cr);
    highlight(cr, 40, 40, 176, 176, 0.55);
    cairo_arc(cr, 128, 128, 20, 0, 2 * M_PI);
    glossFill(cr, hex(0xFFE070), 108, 108, 40, 40);
    rimStroke(cr, hex(0xFFE070), 3);
    cairo_new_path(cr);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void iconPNG(int size) {
    Canvas c(size, size);
    cairo_scale(c.cr, size / 256.0, size / 256.0);
    paintIcon(c.cr);
    cairo_surface_flush(c.s);
    std::vector<uint8_t> bytes;
    cairo_surface_write_to_png_stream(c.s, append, &bytes);
    writeFile("data/icons/" + std::to_string(size) + ".png", bytes);
    gallery("data/icons/" + std::to_string(size) + ".png", c.s);
}

void iconSVG() {
    std::vector<uint8_t> bytes;
    cairo_surface_t* s = cairo_svg_surface_create_for_stream(append, &bytes, 256, 256);
    cairo_t* cr = cairo_create(s);
    paintIcon(cr);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    // cairo names the drawing after a process-wide surface count, which the
    // other tasks' pictures move; one fixed name keeps the file the same.
    std::string svg(bytes.begin(), bytes.end());
    std::string fixed;
    for (size_t i = 0; i < svg.size();) {
        if (svg.compare(i, 7, "surface") == 0) {
            fixed += "surface1";
            i += 7;
            while (i < svg.size() && svg[i] >= '0' && svg[i] <= '9') i++;
        } else {
            fixed += svg[i++];
        }
    }
    writeText("data/icons/scalable.svg", fixed);
}

}  // namespace

void addIcon() {
    for (int size : {16, 32, 48, 64, 128, 256}) addTask("icon " + std::to_string(size), [size] { iconPNG(size); });
    addTask("icon svg", [] { iconSVG(); });
    // The window's own icon, read by the game's TGA reader (with a 2x twin
    // like every picture under data/gfx/).
    addPictureTask("icon tga", [] {
        Canvas c(64, 64);
        cairo_scale(c.cr, 0.25, 0.25);
        paintIcon(c.cr);
        saveTGA32("data/gfx/icon.tga", c);
    });
}

}  // namespace gen
