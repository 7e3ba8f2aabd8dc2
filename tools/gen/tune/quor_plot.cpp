// quor-plot LEVELS.TSV OUT.PNG
// Draws the table check_times.sh writes: for each game type, by level, the
// careful player's median share of time left on the check seeds (a line on
// the left axis, with the 10-55 % band the times aim for) and the level's
// length (its time as bars, the median and the 95th-percentile win as
// lines, on the right axis).
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Turns a tab-separated table of level results into one PNG with a chart for each game type. main
// reads the rows into lists grouped by type, sizes the image from the number of types, has panel
// draw each chart below the last, and adds the legend at the top. The map puts the types in
// alphabetical order, while levels keep the order of their rows. A chart has two vertical scales
// over the same area: shares of time left on the left axis, seconds on the right.
struct Level {
    int number = 0;
    double time = 0, left = 0, medianWin = 0, p95Win = 0;
};

// Reads the columns type, level, time, ..., left, median_win, p95_win.
std::map<std::string, std::vector<Level>> readTable(const char* path) {
    std::map<std::string, std::vector<Level>> types;
    FILE* f = std::fopen(path, "r");
    // An unreadable file gives the same empty map as a table without usable rows; main reports
    // both with one message.
    if (!f) return types;
    char line[1024];
    bool header = true;
    while (std::fgets(line, sizeof line, f)) {
        if (header) { header = false; continue; }
        std::vector<std::string> cols;
        // strtok treats a run of tabs as one separator, so the fixed column numbers below rely on
        // every field being filled.
        for (char* tok = std::strtok(line, "\t\n"); tok; tok = std::strtok(nullptr, "\t\n")) cols.push_back(tok);
        // The last column used is index 11, so a shorter or blank line is skipped.
        if (cols.size() < 12) continue;
        Level lv;
        lv.number = std::atoi(cols[1].c_str());
        lv.time = std::atof(cols[2].c_str());
        lv.left = std::atof(cols[9].c_str());
        lv.medianWin = std::atof(cols[10].c_str());
        lv.p95Win = std::atof(cols[11].c_str());
        types[cols[0]].push_back(lv);
    }
    std::fclose(f);
    return types;
}

// Places s with its baseline at y. alignX is the part of the text's width that lies left of x: 0
// starts at x, 0.5 centres on it, 1 ends there. The font size must be set before the call, as the
// width is measured with it.
void text(cairo_t* cr, double x, double y, const char* s, double alignX = 0) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    cairo_move_to(cr, x - e.width * alignX, y);
    cairo_show_text(cr, s);
}

// One panel at (x0, y0) of size w x h.
void panel(cairo_t* cr, const std::string& type, const std::vector<Level>& levels, double x0, double y0, double w, double h) {
    const int n = int(levels.size());
    double maxSec = 60;
    for (const Level& lv : levels) maxSec = std::max({maxSec, lv.time, lv.p95Win});
    // Goes up to the next whole minute strictly above the largest value, so nothing touches the
    // top: 130 s gives 180 and exactly 60 s gives 120.
    maxSec = double(int(maxSec / 60 + 1) * 60);
    // Each level has a slot w / n wide and px gives its middle. A type enters the map only
    // together with a level, so n is never 0 here.
    auto px = [&](double i) { return x0 + (i + 0.5) * w / n; };
    auto pyLeft = [&](double share) { return y0 + h - share * h; };
    auto pySec = [&](double s) { return y0 + h - s / maxSec * h; };
    // The band the median time left aims for.
    cairo_set_source_rgb(cr, 0.90, 0.95, 0.90);
    // y grows downwards, so the 55 % edge is the top of the band. With h = 220 it lies at y0 + 99
    // and the 10 % edge at y0 + 198, which makes the band 99 high.
    cairo_rectangle(cr, x0, pyLeft(0.55), w, pyLeft(0.10) - pyLeft(0.55));
    cairo_fill(cr);
    // The level's time as bars.
    cairo_set_source_rgb(cr, 0.80, 0.85, 0.95);
    for (int i = 0; i < n; i++) {
        double bw = w / n * 0.7;
        cairo_rectangle(cr, px(i) - bw / 2, pySec(levels[size_t(i)].time), bw, y0 + h - pySec(levels[size_t(i)].time));
    }
    cairo_fill(cr);
    // Draws one curve through all levels; value turns a level into a y position, so the same code
    // serves both axes. A type with a single level shows no line, as a lone starting point strokes
    // nothing.
    auto line = [&](auto value, double r, double g, double b, double width) {
        cairo_set_source_rgb(cr, r, g, b);
        cairo_set_line_width(cr, width);
        for (int i = 0; i < n; i++) {
            if (i == 0) cairo_move_to(cr, px(i), value(levels[size_t(i)]));
            else cairo_line_to(cr, px(i), value(levels[size_t(i)]));
        }
        cairo_stroke(cr);
    };
    line([&](const Level& lv) { return pySec(lv.medianWin); }, 0.2, 0.4, 0.8, 1.5);
    line([&](const Level& lv) { return pySec(lv.p95Win); }, 0.55, 0.65, 0.9, 1.0);
    // Drawn last and widest, so the share of time left stays visible where the curves cross.
    line([&](const Level& lv) { return pyLeft(lv.left); }, 0.85, 0.25, 0.2, 2.5);
    // Axes and labels.
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 11);
    char buf[64];
    for (int p = 0; p <= 100; p += 20) {
        std::snprintf(buf, sizeof buf, "%d %%", p);
        // Right-aligned 6 units outside the frame; the extra 4 lowers the baseline so the digits
        // sit about level with their value.
        text(cr, x0 - 6, pyLeft(p / 100.0) + 4, buf, 1);
    }
    // Wider steps for longer scales keep the labels apart: up to 720 s there are at most seven,
    // for example 0 to 360 by 60 or 0 to 720 by 120.
    const int tick = maxSec > 720 ? 240 : maxSec > 360 ? 120 : 60;
    for (int s = 0; s <= int(maxSec); s += tick) {
        std::snprintf(buf, sizeof buf, "%d s", s);
        text(cr, x0 + w + 6, pySec(s) + 4, buf);
    }
    for (int i = 0; i < n; i++)
        if (levels[size_t(i)].number % 5 == 0 || levels[size_t(i)].number == 1) {
            std::snprintf(buf, sizeof buf, "%d", levels[size_t(i)].number);
            text(cr, px(i), y0 + h + 14, buf, 0.5);
        }
    cairo_set_font_size(cr, 13);
    text(cr, x0, y0 - 8, type.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quor-plot LEVELS.TSV OUT.PNG\n");
        return 2;
    }
    std::map<std::string, std::vector<Level>> types = readTable(argv[1]);
    if (types.empty()) {
        std::fprintf(stderr, "quor-plot: no levels in %s\n", argv[1]);
        return 1;
    }
    const int width = 900, panelH = 220, top = 60;
    // Each panel takes its height plus 60 for its title and level numbers; two types give 60 + 2 *
    // 280 + 30 = 650.
    const int height = top + int(types.size()) * (panelH + 60) + 30;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    double y = top;
    for (const auto& [type, levels] : types) {
        // The chart is 770 wide, which leaves 60 on the left for the percent labels and 70 on the
        // right for the seconds.
        panel(cr, type, levels, 60, y, width - 130, panelH);
        y += panelH + 60;
    }
    // The legend.
    struct Key {
        const char* label;
        double r, g, b;
    } keys[] = {{"time left (median, careful, 31-60)", 0.85, 0.25, 0.2},
                {"level time", 0.80, 0.85, 0.95},
                {"median win", 0.2, 0.4, 0.8},
                {"95 % of wins", 0.55, 0.65, 0.9}};
    double x = 60;
    cairo_set_font_size(cr, 11);
    for (const Key& k : keys) {
        cairo_set_source_rgb(cr, k.r, k.g, k.b);
        cairo_rectangle(cr, x, 12, 14, 10);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
        text(cr, x + 18, 21, k.label);
        cairo_text_extents_t e;
        cairo_text_extents(cr, k.label, &e);
        // 18 for the swatch and its gap, the label's width, then 12 before the next entry.
        x += 30 + e.width;
    }
    cairo_destroy(cr);
    // The status is kept so that the surface can be released before the result is checked, on
    // success and failure alike.
    cairo_status_t status = cairo_surface_write_to_png(surface, argv[2]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "quor-plot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
