/*
 * Builds picture files and the script that lists them from one table, so that tests have sprites
 * to load. The table gives each picture's name, size, colours and animation values, and the writer
 * walks it once, painting each entry into a pixel buffer, saving it, and adding a matching section
 * to the script text held in memory. The script goes to disk after the last picture. Paths are
 * relative, so the caller must already be in the folder meant to receive the files.
 */
#pragma once
// Generated test pictures: 32-bit TGA files with a body, a border, a
// diagonal, a see-through corner and rows darker towards the top, and a
// data/scripts/sprites.ini naming them. Written into the working directory.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/image.h"

namespace test_pictures {

// A procedural picture: a filled body, a border, a diagonal and a see-through corner.
inline void writePicture(const std::string& path, int w, int h, uint32_t body, uint32_t border,
                         bool hollow = false)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            // A hollow picture keeps only its border: the inside becomes fully transparent black,
            // the body colour is ignored, and the three steps below skip it.
            uint32_t c = edge ? border : hollow ? 0 : body;
            // The diagonal is two pixels wide and starts at the top left, so in a picture that is
            // not square it ends at the shorter side.
            if (!edge && !hollow && (x == y || x + 1 == y))
                c = border;
            // Only the alpha changes, to 0x40, so the diagonal stays visible here. The border is
            // left out: at 12 x 12 just pixel (2, 2) qualifies, and at 10 x 10 or smaller none
            // does.
            if (!edge && !hollow && x < w / 4 && y < h / 4)
                c = (c & 0x00FFFFFF) | 0x40000000;
            // Darker towards the top, so that a cut picture shows which rows it kept.
            if (!edge && !hollow) {
                // The factor out of 255 grows with the row and stays below 255: with h = 32, row 2
                // gives 140 + 230 / 32 = 147 and row 29 gives 244.
                uint32_t k = 140 + 115 * uint32_t(y) / uint32_t(h);
                uint32_t r = ((c >> 16) & 0xFF) * k / 255, g = ((c >> 8) & 0xFF) * k / 255;
                uint32_t b = (c & 0xFF) * k / 255;
                c = (c & 0xFF000000) | r << 16 | g << 8 | b;
            }
            px[size_t(y) * w + x] = c;
        }
    cTGAImage tga;
    // Each pixel is a 0xAARRGGBB word, which lies in little-endian memory as blue, green, red,
    // alpha, the byte order of a 32-bit TGA.
    tga.save(path.c_str(), reinterpret_cast<const uint8_t*>(px.data()), 32, w, -h);
}

// One row of the table. The last two fields have defaults, so a still picture can leave them out.
struct PictureSpec {
    // Serves as both the section name in the script and the file name under gfx/, so it must be
    // unique.
    const char* section;
    int w, h;
    uint32_t body, border;
    bool hollow;
    int frames = 1;   // stacked frames: the picture is frames times as high
    int period = 0;
};

inline const std::vector<PictureSpec>& pictures()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<PictureSpec> list = {
        {"spr_cell_single", 32, 32, 0xFF3A5A8A, 0xFF1A2A4A, false},
        {"spr_cell_double", 32, 32, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_cell_broken", 32, 32, 0xFF2A2A2A, 0xFF151515, false},
        {"spr_element11", 28, 28, 0xFFE04040, 0xFF801010, false},
        {"spr_element12", 28, 28, 0xFF40D040, 0xFF106010, false},
        {"spr_element13", 28, 28, 0xFFE0E040, 0xFF707010, false},
        {"spr_element14", 28, 28, 0xFF40E0E0, 0xFF107070, false},
        {"spr_bonus_x2", 12, 12, 0xFFFFFFFF, 0xFFFF8000, false},
        {"spr_bonus_x3", 12, 12, 0xFFFFFFFF, 0xFFFF00FF, false},
        {"spr_bonus_ice", 12, 12, 0xFFB0E0FF, 0xFF0060FF, false},
        {"spr_bonus_flash", 12, 12, 0xFFFFFF80, 0xFFFFFF00, false},
        {"spr_bonus_quake", 12, 12, 0xFF8B5A2B, 0xFF402000, false},
        {"spr_bonus_power", 12, 12, 0xFFFF4040, 0xFFFFFFFF, false},
        {"spr_bonus_random", 32, 32, 0x60FFFFFF, 0xFFFFC000, true, 2, 400},
        {"spr_blackhole", 20, 20, 0xFF000000, 0xFF8000FF, false},
        {"spr_bomb", 20, 20, 0xFF303030, 0xFFFF2000, false},
        {"spr_lock", 32, 32, 0, 0xFFC0C0C0, true},
        {"spr_lock2", 32, 32, 0, 0xFFFFD700, true},
        {"spr_ice", 32, 32, 0xFFA0D8FF, 0xFFFFFFFF, false},
        {"spr_trash", 28, 28, 0xFF6B4E2E, 0xFF3B2E1E, false},
        {"spr_box_wood", 32, 32, 0xFFA0703C, 0xFF60401C, false},
        {"spr_box_metal", 32, 32, 0xFF909090, 0xFF505050, false},
        {"spr_fx_star", 16, 16, 0xFFFFFF60, 0xFFFFA000, false, 2, 200},
        {"spr_fx_sakura", 16, 16, 0xFFFFB0D0, 0xFFFF60A0, false},
        {"spr_fx_cell_expl_fire", 20, 20, 0xFFFF8020, 0xFFFF2000, false},
        {"spr_field_cursor", 32, 32, 0, 0xFF00FF00, true},
        {"spr_field_selected_cursor", 32, 32, 0, 0xFFFF0000, true},
        {"spr_if_main", 160, 220, 0xFF203040, 0xFF8090A0, false},
        {"spr_if_flag", 40, 30, 0xFFC02020, 0xFFFFFFFF, false},
        {"spr_if_bar", 30, 130, 0, 0xFFFFFFFF, true},
        {"spr_if_bar_empty", 20, 120, 0xFF202020, 0xFF404040, false},
        {"spr_if_bar_full", 20, 120, 0xFF20C020, 0xFF108010, false},
        {"spr_if_bar_frozen", 20, 120, 0x80A0E0FF, 0xFFFFFFFF, false},
        {"spr_fx_flash_vt", 12, 32, 0xFFFFFFFF, 0xFF80C0FF, false},
        {"spr_fx_flash_hr", 32, 12, 0xFFFFFFFF, 0xFF80C0FF, false},
        {"spr_fx_cell_single_pt1", 16, 16, 0xFF3A5A8A, 0xFF1A2A4A, false, 1, 500},
        {"spr_fx_cell_single_pt2", 16, 16, 0xFF3A5A8A, 0xFF1A2A4A, false},
        {"spr_fx_cell_single_pt3", 16, 16, 0xFF3A5A8A, 0xFF1A2A4A, false},
        {"spr_fx_cell_single_pt4", 16, 16, 0xFF3A5A8A, 0xFF1A2A4A, false},
        {"spr_fx_cell_double_pt1", 16, 16, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_fx_cell_double_pt2", 16, 16, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_fx_cell_double_pt3", 16, 16, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_fx_cell_double_pt4", 16, 16, 0xFF6A3A8A, 0xFF2A1A4A, false},
        {"spr_fx_expl_fire", 48, 48, 0xC0FF6000, 0xFFFFA000, false, 4, 400},
        {"spr_fx_smoke", 48, 48, 0x80808080, 0xA0404040, false, 4, 600},
        {"spr_fx_snowflake1", 8, 8, 0xFFFFFFFF, 0xFFC0E0FF, false},
        {"spr_fx_snowflake2", 6, 6, 0xFFFFFFFF, 0xFFC0E0FF, false},
        {"spr_fx_snowflake3", 10, 10, 0xFFFFFFFF, 0xFFC0E0FF, false},
        {"spr_fx_snowflake4", 4, 4, 0xFFFFFFFF, 0xFFC0E0FF, false},
        {"spr_whirlpool", 64, 64, 0x80FFFFFF, 0xFFC0E0FF, true},
        {"spr_darkness_fx_glow", 64, 64, 0xFFFFFFFF, 0xFFFFFFFF, false},
        {"spr_if_bonus_btn_n", 56, 56, 0xFF4A56B8, 0xFFF0D8A0, false},
        {"spr_if_bonus_btn_a", 56, 56, 0xFFD89A20, 0xFFFFF6C0, false},
    };
    return list;
}

// Writes every picture and data/scripts/sprites.ini naming them.
inline void writeSprites()
{
    // fopen does not create folders, so both trees must exist before anything is written; the
    // second call also makes data/scripts.
    std::filesystem::create_directories("gfx");
    std::filesystem::create_directories("data/scripts/game");
    std::string ini;
    for (const PictureSpec& p : pictures()) {
        std::string path = std::string("gfx/") + p.section + ".tga";
        // Stacked frames are painted as one tall picture: spr_fx_star becomes 16 x 32, with one
        // border around both frames and a brighter second frame.
        writePicture(path, p.w, p.h * p.frames, p.body, p.border, p.hollow);
        ini += std::string("[") + p.section + "]\r\nname=" + path + "\r\n";
        // spr_fx_star gets length=2 and time=200, spr_fx_cell_single_pt1 gets length=1 and
        // time=500, and spr_bomb gets neither line.
        if (p.frames > 1)
            ini += "length=" + std::to_string(p.frames) + "\r\ntime=" + std::to_string(p.period) + "\r\n";
        else if (p.period > 0)
            ini += "length=1\r\ntime=" + std::to_string(p.period) + "\r\n";
    }
    FILE* f = std::fopen("data/scripts/sprites.ini", "wb");
    if (f) {
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
    }
}

// Replaces the file with exactly these bytes: binary mode keeps line ends as given, and the
// explicit size lets zero bytes through. The folder must already exist; if the file cannot be
// opened, nothing is written.
inline void writeText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

}  // namespace test_pictures
