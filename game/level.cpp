// QuorLevel: map loading, spawn row, layout and scrolling.
#include "game/level.h"

#include <string>

#include "foundation/file.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "game/game_local.h"

// Turns the characters of a map file into a grid of cells, places the grid on screen and scrolls
// it when it is taller than the view. The constructor loads the map, makes row 0 the spawn row and
// then lays the cells out. Row top is the hidden spawn row and the view starts one below it.
// checkScroll picks a target and sets scrollState; stepScroll then shifts the cells call by call
// until the target becomes the new top. A refused map leaves no cells and a size of 0, so the
// loops over the grid do nothing.
bool levelMapChar(char c, char* type, char* lock, char* content)
{
    // Each entry: map character, type, lock, content.
    static const char kTable[][4] = {
        {'0', '0', '0', '0'}, {'s', 's', '0', '0'}, {'1', '1', '0', '0'}, {'2', '2', '0', '0'},
        {'b', 'b', '0', '0'}, {'y', '1', 'z', '0'}, {'z', '2', 'z', '0'}, {'x', 'b', 'z', '0'},
        {'Y', '1', 'Z', '0'}, {'Z', '2', 'Z', '0'}, {'X', 'b', 'Z', '0'}, {'T', '1', '0', 't'},
        {'*', '2', '0', 't'}, {'t', 'b', '0', 't'}, {'W', '1', '0', 'w'}, {'u', '2', '0', 'w'},
        {'w', 'b', '0', 'w'}, {'M', '1', '0', 'm'}, {'U', '2', '0', 'm'}, {'m', 'b', '0', 'm'},
    };
    // For example, 'X' gives type 'b', lock 'Z' and content '0'.
    for (const auto& e : kTable)
        if (e[0] == c) {
            *type = e[1];
            *lock = e[2];
            *content = e[3];
            return true;
        }
    // The outputs are untouched here, so the caller has to supply its own fallback.
    return false;
}

QuorLevel::QuorLevel(const char* path, uint16_t level) : scriptPath(path)
{
    section.assign(int(level));
    // The order matters: the spawn row and the layout need the cells, and layout must see row 0 as
    // spawn cells, which it leaves out when centring.
    loadMap();
    scrollFinished = 0;
    scrollTarget = 0;
    top = 0;
    scrollState = 0;
    makeSpawnRow(0);
    layout();
}

QuorLevel::~QuorLevel()
{
    delete[] cells;
    cells = nullptr;
}

void QuorLevel::loadMap()
{
    CStr mapPath(iniGetString(scriptPath.c_str(), section.c_str(), "map"));
    uint8_t* data = nullptr;
    int32_t size = mapPath.length() ? fileReadAll(mapPath.c_str(), &data) : 0;
    // Each fault is one line for the file at fault, however often the level is built.
    if (!data || size <= 0) {
        if (mapPath.length()) {
            const char* why = fileFault(mapPath.c_str());
            logContentFault(mapPath.c_str(), why ? why : "unreadable");
        } else {
            const std::string why = "level " + std::string(section.c_str()) + " names no map";
            logContentFault(scriptPath.c_str(), why.c_str());
        }
        delete[] data;
        return;
    }
    // Measure: every line after the first spans width + 2 bytes (CR LF).
    int32_t w = 0;
    bool first = true;
    int32_t lineCount = 0;
    int32_t lastEnd = 0;
    bool ok = true;
    // Running on to i == size lets the end of the data close the last line; that test comes first,
    // so data[size] is not read.
    for (int32_t i = 0; i <= size && ok; ++i) {
        bool end = (i == size) || data[i] == '\n';
        if (!end)
            continue;
        if (first) {
            // With "s1s", CR LF, "111" the line feed is at 4, so w is 3; the last line spans 8 - 4
            // = 4, which is w + 1. A line break after the last row is refused, as the empty line
            // it opens spans only 1.
            w = (i == size) ? size : i - 1;
            first = false;
        } else {
            int32_t span = i - lastEnd;
            // The last line ends with the data: its characters only.
            if ((i == size && span != w + 1) || (i != size && span != w + 2))
                ok = false;
        }
        lastEnd = i;
        ++lineCount;
    }
    // Width and row count are kept in 8 bits, hence the limit of 255.
    if (w <= 0 || w > 255 || lineCount > 255)
        ok = false;
    if (!ok) {
        logContentFault(mapPath.c_str(), "map of lines of unequal length or of a size that is not played");
        delete[] data;
        return;
    }
    width = uint8_t(w);
    rows = uint8_t(lineCount);
    uint32_t total = uint32_t(width) * rows;
    cells = new QuorFieldCell[total];
    uint32_t n = 0;
    for (int32_t i = 0; i < size && n < total; ++i) {
        char c = char(data[i]);
        if (c == '\r' || c == '\n')
            continue;
        QuorFieldCell& cell = cells[n++];
        // A character the map does not know becomes a hole; the map is still accepted.
        if (!levelMapChar(c, &cell.type, &cell.lock, &cell.content)) {
            cell.type = '0';
            cell.lock = '0';
            cell.content = '0';
        }
    }
    // Row by row, as cellAt expects: at width 3, index 7 is column 1 of row 2.
    for (uint32_t i = 0; i < total; ++i) {
        cells[i].column = uint8_t(i % width);
        cells[i].row = uint8_t(i / width);
    }
    delete[] data;
}

QuorFieldCell* QuorLevel::cellAt(uint16_t column, uint16_t row) const
{
    if (!cells || column >= width || row >= rows)
        return nullptr;
    return &cells[column + row * width];
}

uint8_t QuorLevel::visibleBottom() const
{
    // The extra 1 stands for the hidden row at top. With 8 screen rows and top 0 the result is 9,
    // so rows 1 to 8 are in view, or fewer when the grid ends sooner.
    int b = int(top) + fieldNumScreenRows() + 1;
    return uint8_t(b < rows ? b : rows);
}

void QuorLevel::hitTest(int16_t x, int16_t y, uint16_t* column, uint16_t* row) const
{
    *column = 0xFFFF;
    *row = 0xFFFF;
    for (uint16_t c = 0; c < width; ++c)
        for (uint16_t r = 0; r < rows; ++r) {
            const QuorFieldCell* cell = cellAt(c, r);
            // Both sides are strict, so a point on a cell's edge hits nothing. Rows out of view
            // are tested too.
            if (cell->x < x && x < cell->x + fieldCellXs() && cell->y < y && y < cell->y + fieldCellYs()) {
                *column = c;
                *row = r;
                return;
            }
        }
}

void QuorLevel::makeSpawnRow(uint8_t row)
{
    for (uint16_t c = 0; c < width; ++c) {
        QuorFieldCell* cell = cellAt(c, row);
        if (!cell)
            continue;
        const QuorFieldCell* below = cellAt(c, uint16_t(row + 1));
        // A column with a hole right under the spawn row gets no spawn cell. On the last row there
        // is nothing below, and the cell becomes a spawn cell.
        if (below && below->type == '0') {
            cell->type = '0';
        } else {
            cell->type = 's';
            cell->lock = '0';
        }
    }
}

void QuorLevel::clearRow(uint8_t row)
{
    for (uint16_t c = 0; c < width; ++c)
        if (QuorFieldCell* cell = cellAt(c, row)) {
            cell->type = '0';
            cell->lock = '0';
        }
}

void QuorLevel::layout()
{
    int minCol = width - 1, maxCol = 0;
    bool any = false;
    for (uint16_t r = 0; r < rows; ++r)
        for (uint16_t c = 0; c < width; ++c) {
            char t = cellAt(c, r)->type;
            if (t == '0' || t == 's')
                continue;
            if (!any || c < minCol)
                minCol = c;
            if (!any || c > maxCol)
                maxCol = c;
            any = true;
        }
    // With no occupied column both margins come out equal, which centres the whole grid.
    if (!any) {
        minCol = width - 1;
        maxCol = 0;
    }
    // Example with fieldX 0, 10 columns of 40 pixels and columns 2 to 5 occupied: 400 - 200 + (160
    // - 80) / 2 = 240, so they cover 320 to 480, centred on 400.
    int xs = fieldCellXs(), ys = fieldCellYs();
    // Centre the occupied columns on 400 + x; the last division truncates toward zero.
    int16_t ox = int16_t(400 + fieldX() - (width * xs) / 2 + (((width - 1 - maxCol) * xs) - (minCol * xs)) / 2);
    originX = ox;
    originY = int16_t(fieldY());
    for (uint16_t r = 0; r < rows; ++r)
        for (uint16_t c = 0; c < width; ++c) {
            QuorFieldCell* cell = cellAt(c, r);
            cell->x = int16_t(originX + c * xs);
            // Row 0 lies one cell above originY and row 1 exactly on it; stepScroll relies on this
            // to know when it has arrived.
            cell->y = int16_t(originY + (int(r) - 1) * ys);
        }
}

void QuorLevel::checkScroll()
{
    if (scrollState != 0 || scrollFinished)
        return;
    int count = 0;
    bool blocked = false;
    // Counts the rows without a '1' or '2' from the top of the view down to the first that has
    // one.
    for (int r = top + 1; r < visibleBottom(); ++r) {
        bool cleared = true;
        for (uint16_t c = 0; c < width; ++c) {
            char t = cellAt(c, uint16_t(r))->type;
            if (t == '1' || t == '2')
                cleared = false;
        }
        if (!cleared) {
            blocked = true;
            break;
        }
        ++count;
    }
    // A tile still in view holds the scroll back until enough rows above it are cleared; a wholly
    // cleared view scrolls at once.
    if (blocked && count < fieldNumScrollRows())
        return;
    // Rows still below the view. With 20 rows, 8 on screen and top 8 there are 3, so even 8
    // cleared rows move top only to 11, where the view ends with the grid.
    int8_t remaining = int8_t(rows - top - fieldNumScreenRows() - 1);
    if (remaining <= 0) {
        scrollFinished = 1;
        return;
    }
    scrollTarget = uint8_t(top + (count < remaining ? count : remaining));
    scrollState = 1;
}

void QuorLevel::stepScroll()
{
    // This cell belongs to the first row in view after the scroll, so the scroll is over when it
    // reaches originY.
    QuorFieldCell* ref = cellAt(0, uint16_t(scrollTarget + 1));
    if (!ref)
        return;
    // At least a pixel a step: nothing falls and the level cannot end
    // while a scroll runs.
    int step = fieldScrollSpeed() > 0 ? fieldScrollSpeed() : 1;
    // The last step is cut short to land exactly, as the end is tested by equality. At speed 5,
    // from 107 to an originY of 100, the steps are 5 and 2, and the next call finishes.
    if (ref->y - step < originY)
        step = ref->y - originY;
    if (ref->y == originY) {
        // The old spawn row is emptied while top still names it; the target row then takes over
        // that role.
        clearRow(top);
        top = scrollTarget;
        makeSpawnRow(top);
        scrollState = 0;
        return;
    }
    uint32_t total = uint32_t(width) * rows;
    // Cells out of view move as well, which keeps the row spacing, and elements are carried along
    // with their cells.
    for (uint32_t i = 0; i < total; ++i) {
        QuorFieldCell& cell = cells[i];
        cell.y = int16_t(cell.y - step);
        if (cell.element)
            elementPlace(cell.element, cell.x, cell.y);
    }
}
