// Winter snow storms: each flies from cell to cell freezing elements, drawing
// its choices from a generator of its own, then leaves the screen.
#include <cmath>

#include "game/game.h"
#include "game/game_local.h"
#include "platform/clock.h"

namespace {

// The random search in stepStorms passes on whatever cellAt returns, so cellFree must cope with a
// null cell.
bool stormEligible(const QuorLevel* level, const QuorFieldCell* cell)
{
    return cellFree(level, cell, "aimtw");
}

// Flight speed as a progress increment: 2.5 pixels per step.
float flightSpeed(float fromX, float fromY, float toX, float toY)
{
    float len = std::sqrt((toX - fromX) * (toX - fromX) + (toY - fromY) * (toY - fromY));
    // A flight of 100 pixels gets 0.025 per step and takes 40 steps. A length of 0 would divide by
    // zero, so it counts as done in one step.
    return len > 0.0f ? 2.5f / len : 1.0f;
}

}  // namespace

void QuorGame::startStorm(int32_t x, int32_t y, uint16_t play)
{
    if (!stormSeeded) {
        stormSeed = uint32_t(int64_t(timerNow()));
        stormSeeded = 1;
        if (journal)
            journal->onStormSeed(stormSeed);
    }
    QuorSnowStorm* s = storms.acquire();
    // The generator is seeded once per storm object; one that comes back from the pool with seeded
    // still set carries its sequence on.
    if (!s->seeded) {
        s->rng.state = stormSeed;
        s->seeded = 1;
    }
    // With start, end and position equal, the storm stays where it is until stepStorms finds it a
    // target.
    s->x = s->startX = s->endX = float(x);
    s->y = s->startY = s->endY = float(y);
    s->progress = 0.0f;
    s->speed = 0.0f;
    s->alpha = 0;
    s->phase = 1;
    s->searching = 1;
    s->waiting = 0;
    s->stay = 0;
    s->rotation = 0.0f;
    s->lived = 0;
    s->lifetime = play;
    s->done = 0;
}

// In phase 1 a storm searches for a cell, flies there, freezes the element, rests and searches
// again until its lifetime is used up. In phase 2 it flies off while fading and is then released.
void QuorGame::stepStorms()
{
    int halfW = sprWidth(spr_whirlpool) / 2, halfH = sprHeight(spr_whirlpool) / 2;
    for (uint16_t i = 0; i < storms.active().count(); ++i) {
        QuorSnowStorm* s = storms.active()[i];
        if (s->done)
            continue;
        bool stop = false;
        if (s->phase == 1) {
            if (s->lived < s->lifetime) {
                ++s->lived;
                // Ten random picks come first, then a scan in row order, which either finds an
                // eligible cell or ends the storm. Without the scan a nearly frozen board could
                // keep this loop running for long.
                for (int tries = 0; s->searching && !stop; ++tries) {
                    QuorFieldCell* cell = nullptr;
                    if (tries < 10) {
                        int col = s->rng.below(level->width);
                        int row = level->top + s->rng.below(fieldNumScreenRows());
                        cell = level->cellAt(uint16_t(col), uint16_t(row));
                    } else {
                        for (int r = level->top + 1; r < level->visibleBottom() && !cell; ++r)
                            for (int c = 0; c < level->width && !cell; ++c)
                                if (stormEligible(level, level->cellAt(uint16_t(c), uint16_t(r))))
                                    cell = level->cellAt(uint16_t(c), uint16_t(r));
                        if (!cell) {
                            // Nothing left to freeze: the storm leaves now.
                            s->lived = s->lifetime;
                            s->searching = 0;
                            break;
                        }
                    }
                    // A cell not fully opaque ends the storm's stay. The rest of this step is
                    // skipped, and the next call finds the lifetime used up and starts the
                    // departure.
                    if (cell && cell->alpha < 255) {
                        s->lived = s->lifetime;
                        s->searching = 0;
                        stop = true;
                        break;
                    }
                    if (!stormEligible(level, cell))
                        continue;
                    s->targetColumn = cell->column;
                    s->targetRow = cell->row;
                    // The storm's position is its sprite's top left corner, so this puts centre on
                    // centre: cell x 100, cell width 40 and halfW 30 give 90.
                    s->endX = float(cell->x + fieldCellXs() / 2 - halfW);
                    s->endY = float(cell->y + fieldCellYs() / 2 - halfH);
                    s->startX = s->x;
                    s->startY = s->y;
                    s->progress = 0.0f;
                    s->speed = flightSpeed(s->startX, s->startY, s->endX, s->endY);
                    s->searching = 0;
                }
            }
            if (stop)
                continue;
            if (s->lived >= s->lifetime) {
                s->startX = s->x;
                s->startY = s->y;
                float x = float(s->rng.below(800));
                float y = float(s->rng.below(600));
                if (s->rng.below(2) == 0)
                    x = -x;
                if (s->rng.below(2) == 0)
                    y = -y;
                // The end point mostly sets a direction. From alpha 255 the storm fades by 5 a
                // step and is released on the 51st, after at most 50 moves of 2.5 pixels, or 125
                // pixels.
                s->endX = 5.0f * x;
                s->endY = 5.0f * y;
                s->progress = 0.0f;
                s->speed = flightSpeed(s->startX, s->startY, s->endX, s->endY);
                s->phase = 2;
            }
        }
        if (s->phase == 1) {
            s->alpha = uint8_t(s->alpha > 250 ? 255 : s->alpha + 5);
        } else if (s->alpha <= 5) {
            s->alpha = 0;
            s->done = 1;
            storms.release(s);
            // Releasing takes the storm out of the active list, so index i has to be visited
            // again. At i = 0 this wraps to 65535 and the loop's increment brings it back to 0.
            --i;
            continue;
        } else {
            s->alpha = uint8_t(s->alpha - 5);
        }
        s->rotation += 15.0f;
        if (s->rotation >= 360.0f)
            s->rotation = 0.0f;
        if (s->progress >= 1.0f) {
            // The storm rests for five steps, freezing only on the first of them while waiting is
            // still 0, and the sixth sets off a new search.
            if (s->stay > 4) {
                s->progress = 0.0f;
                s->stay = 0;
                s->waiting = 0;
                s->searching = 1;
            } else {
                ++s->stay;
                // The cell is looked up on arrival, as its element may have changed or gone during
                // the flight.
                QuorFieldCell* target = level->cellAt(uint16_t(s->targetColumn), uint16_t(s->targetRow));
                if (!s->waiting && s->phase == 1 && target && target->element) {
                    QuorFieldElement* e = target->element;
                    // Only ordinary elements take ice; a piece must stay a piece.
                    if (e->cls != ELEM_TRASH && e->cls != ELEM_BOX && e->special == '0')
                        static_cast<QuorFieldElementStd*>(e)->freeze();
                }
                s->waiting = 1;
            }
        } else if (s->x == s->endX && s->y == s->endY) {
            // Aimed at the cell it already sits on: it has arrived.
            if (!s->searching && s->phase == 1)
                s->progress = 1.0f;
        } else {
            s->progress += s->speed;
            if (s->progress > 1.0f)
                s->progress = 1.0f;
            s->x = s->progress * s->endX + (1.0f - s->progress) * s->startX;
            s->y = s->progress * s->endY + (1.0f - s->progress) * s->startY;
        }
    }
}

// More than a test: when a storm is near, the selection is dropped and both marks are hidden. The
// zone is a rectangle measured in cells around the storm's centre: radius 2 with cells 40 wide
// reaches just under 80 pixels to each side. Storms already leaving do not count.
bool QuorGame::stormNearCursor()
{
    if (!cursor)
        return false;
    int halfW = sprWidth(spr_whirlpool) / 2, halfH = sprHeight(spr_whirlpool) / 2;
    float rx = float(g_settings.obstacles.radius) * float(sprWidth(spr_cell_single));
    float ry = float(g_settings.obstacles.radius) * float(sprHeight(spr_cell_single));
    for (QuorSnowStorm* s : storms.active()) {
        if (s->done || s->phase != 1)
            continue;
        if (std::fabs(float(cursor->x) - (s->x + float(halfW))) < rx &&
            std::fabs(float(cursor->y) - (s->y + float(halfH))) < ry) {
            selectedCell = nullptr;
            hoverMark.visible = 0;
            selectMark.visible = 0;
            return true;
        }
    }
    return false;
}
