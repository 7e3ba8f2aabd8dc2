#pragma once
// TimeBar: the level's time, counted in 25 ms update steps, shown as a bar
// beside the board; an ice bonus freezes it. Owned by the game object.
#include <cstdint>

class TimeBar {
public:
    // Adds s seconds (s x 40 steps); the bar's full length grows to match.
    void addTime(uint16_t seconds);
    // Freezes the bar; each freeze lasts as long as all freezes together.
    void freeze(uint16_t seconds);
    // One update step: runs the freeze, else counts one step down.
    void step();
    // Frame, empty bar, the filled rows and the frozen veil at alpha opacity.
    void draw() const;

    uint16_t emptyHeight = 0;  // rows of the empty picture shown
    uint16_t fillHeight = 0;   // rows of the full picture shown
    uint16_t frozenAlpha = 0;  // opacity of the frozen veil
    uint32_t stepsLeft = 0;
    uint32_t maxSteps = 0;
    uint32_t freezeLeft = 0;
    uint32_t freezeTotal = 0;
    uint8_t alpha = 0;  // the panel's opacity, copied in before drawing
    uint8_t frozenFadeIn = 0;
    uint8_t running = 1;  // cleared by the game object when the level ends
};
