#pragma once
// The grid of one level: cells read from a map file, the hidden spawn row,
// the screen layout, vertical scrolling of tall maps, and the grid moves
// (falling, gliding, line search, swap bookkeeping, shaking).
#include <cstdint>
#include "foundation/arr.h"
#include "foundation/str.h"

class QuorFieldElement;

// One grid position. The grid never owns the element it points to.
struct QuorFieldCell {
    uint8_t slideToggle = 0;  // next diagonal slide: 0 right, 1 left
    int16_t x = 0, y = 0;     // screen position of the top-left corner
    int16_t fromX = 0, fromY = 0, toX = 0, toY = 0;  // shake end points
    float shakeProgress = 0.0f;
    uint16_t shakeDelay = 0;
    uint16_t shakeCounter = 0;
    uint8_t alpha = 255;
    uint8_t shakeMode = 0;  // 0 none, 1 move once, 2 out and back
    uint8_t speed = 0;      // glide pixels per step toward this cell
    uint8_t column = 0, row = 0;
    char type = '0';     // '0' hole, 's' spawn, '1' single, '2' double, 'b' broken
    char lock = '0';     // '0', 'z' lock, 'Z' double lock
    char content = '0';  // '0', 't' trash, 'w' wooden box, 'm' metal box
    uint8_t mark = 1;    // cleared when a strike must not damage the cell
    QuorFieldElement* element = nullptr;
};

// A swap made by the player, undone when swapBack is set once both arrive.
struct QuorSwapPair {
    QuorFieldCell* a = nullptr;
    QuorFieldCell* b = nullptr;
    uint8_t swapBack = 0;
    bool operator==(const QuorSwapPair&) const = default;
};

using QuorCellList = CArr<QuorFieldCell*>;

// Map characters to cell fields; false for a character the map does not know.
bool levelMapChar(char c, char* type, char* lock, char* content);

class QuorLevel {
public:
    // Loads the map named by key "map" of section `level` of the script.
    QuorLevel(const char* scriptPath, uint16_t level);
    ~QuorLevel();
    QuorLevel(const QuorLevel&) = delete;
    QuorLevel& operator=(const QuorLevel&) = delete;

    // Null outside the grid.
    QuorFieldCell* cellAt(uint16_t column, uint16_t row) const;
    // One past the last row in view.
    uint8_t visibleBottom() const;
    // First cell strictly containing (x, y); 0xFFFF for both when none.
    void hitTest(int16_t x, int16_t y, uint16_t* column, uint16_t* row) const;
    // Starts a scroll when enough rows in view are cleared (quiet board only).
    void checkScroll();
    // One step of a running scroll.
    void stepScroll();
    void makeSpawnRow(uint8_t row);
    void clearRow(uint8_t row);
    // Whether the map was accepted (it has cells).
    bool hasCells() const { return cells != nullptr; }

    // --- grid moves ---
    // The cell has an element sitting exactly on it.
    bool isAtRest(const QuorFieldCell* cell) const;
    // One glide step of the cell's element toward the cell.
    void glide(QuorFieldCell* cell);
    // An element may fall or slide into the cell (null: no).
    bool canReceive(const QuorFieldCell* cell) const;
    // The vertical run of open cells around a row (may end one past the grid).
    void columnRun(uint16_t column, uint16_t row, uint16_t* top, uint16_t* bottom) const;
    // Some non-hole cell of the column range holds an element.
    bool anyElementBetween(uint16_t column, int first, int last) const;
    // Every cell of the column range holds an element at rest.
    bool columnSettled(uint16_t column, int first, int last) const;
    // The falling step of one update (also settles swap pairs).
    void stepFall();
    // Cells of the lines through start: count 0 any length >= 3, else exactly count.
    QuorCellList& findLines(QuorFieldCell* start, uint8_t count);
    // Adds the lines of every row in view to `lines` (not emptied first).
    QuorCellList& findAllLines();
    // Whether exchanging the two elements would make a line; changes nothing.
    bool swapMakesLine(QuorFieldCell* a, QuorFieldCell* b);
    // Registers a swap just made with swapElements; false for a missing cell.
    bool addSwapPair(QuorFieldCell* a, QuorFieldCell* b, uint8_t swapBack);
    // Swaps back or retires the pairs whose elements have arrived.
    void processSwapPairs();
    bool isInSwapPair(const QuorFieldCell* cell) const;
    // Exchanges the two cells' elements; false unless both have one.
    bool swapElements(QuorFieldCell* a, QuorFieldCell* b);
    // One step of the cell's shake movement.
    void stepShake(QuorFieldCell* cell);

    CStr scriptPath;
    CStr section;
    CArr<QuorSwapPair> swapPairs;
    int16_t originX = 0, originY = 0;
    uint8_t scrollFinished = 0;
    uint8_t scrollTarget = 0;
    uint8_t top = 0;
    uint8_t width = 0, rows = 0;
    int32_t scrollState = 0;
    QuorCellList lines;
    QuorCellList runCells;
    QuorCellList lineCells;
    QuorFieldCell* cells = nullptr;

private:
    void loadMap();
    void layout();
    bool matches(const QuorFieldCell* cell, uint8_t kind) const;
    bool canStart(const QuorFieldCell* cell) const;
    void collectRun(QuorFieldCell* start, uint8_t count, bool vertical);
    void moveElement(QuorFieldCell* from, QuorFieldCell* to);
    bool slidePossible(QuorFieldCell* cell, int side) const;
};
