#pragma once
// The adventure map between levels: 45 level points, the marker travelling
// to the player's level, the ship that carries it to point 13, drifting
// clouds, and scrolling at the screen's edges or by dragging.
#include <cstdint>
#include "screens/window.h"

class UIWndButtonIE;

enum : int { MAP_POINTS = 45, MAP_CLOUDS = 15 };

struct MapPoint {
    uint8_t state = 0;  // 2 played, 0 the current and later levels
    int16_t x = 0, y = 0;
};

struct MapCloud {
    int16_t x = 0, y = 0;
    uint16_t yMin = 0, yMax = 0;
    uint16_t speed = 0, counter = 0;
    const SpriteRef* sprite = nullptr;
    uint32_t seed = 0;
    int32_t band = 0;  // 0 top, 1 middle, 2 bottom
    uint8_t firstUse = 1, firstPlacement = 1;
};

// The direction all map clouds drift: 255 undecided, 0 left, 1 right.
extern uint8_t cloudDirection;

class UIMap : public UIMenu {
public:
    // With every level done all points are played and start shows the
    // final comics again.
    UIMap();
    ~UIMap() override;
    // Edge scrolling, clouds, the replay prompt, then (once faded in) the
    // marker and the ship.
    int update(int dt) override;
    // Map, ship, points, marker, clouds, the replay prompt, then buttons,
    // cursor and veil.
    int draw() override;
    // The left button starts and ends a drag; let go on the played point it
    // went down on, it plays that level again for score only.
    int keyDown(int key, uint32_t param) override;
    int keyUp(int key, uint32_t param) override;
    int mouseMove(uint32_t buttons, uint32_t pos) override;
    // Any button closes the map with its name.
    int command(UIWnd* sender) override;
    // start: the level's comics (the final ones once all are done); replay:
    // the chosen level; menu, escape: the main menu.
    void onClosed(const CStr& pendingCommand) override;

    // Places a cloud (anew once it has left the map).
    void placeCloud(MapCloud& cloud);

    int16_t mapX = 0, mapY = 0;
    uint16_t mapW = 0, mapH = 0;
    uint8_t dragging = 0;
    uint8_t allDone = 0;
    int16_t pressedPoint = -1;  // the played point the left button went down on
    MapPoint points[MAP_POINTS];
    float shipStart[2] = {}, shipTarget[2] = {};
    float shipX = 0, shipY = 0;
    float shipSpeed = 0, shipT = 0;
    int16_t markerX = 0, markerY = 0;
    float markerFrom[2] = {}, markerTo[2] = {};
    float markerSpeed = 0, markerT = 0;
    uint8_t markerHidden = 0;
    MapCloud clouds[MAP_CLOUDS];
    // "Play again" over the played point under the cursor (-1: none), from
    // the map script's replayprompt section; owned, not a child, no input.
    int16_t hoverPoint = -1;
    UIWndButtonIE* replayPrompt = nullptr;
    // The played point Left and Right walk to (-1: none); it shows the
    // prompt as the pointer would, and Return plays it again.
    int16_t keyPoint = -1;

    // The played point (0-based) under the screen position; -1 for none.
    int playedPointAt(int x, int y) const;

private:
    // Left and Right over the played points, the map scrolled to show it.
    void stepKeyPoint(int direction);
    // True when the marker has arrived (this step or before).
    bool advanceMarker();
    bool advanceShip();
    void placeReplayPrompt();
    void fitReplayPrompt();
    void showReplayBest(int level);
    int16_t promptMinWidth = 0;
    int16_t promptLevel = -1;                 // the level the prompt's caption was made for
    wchar16 promptCaption[WND_CAPTION_LEN] = {};  // the script's caption
    void moveClouds();
    int markerOffsetX() const;
    int markerOffsetY() const;
};

// speed(a, b): the share of the way from a to b covered per step (1.25 px).
float mapSpeed(const float a[2], const float b[2]);
