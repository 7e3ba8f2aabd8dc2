#pragma once
// The adventure picture of a level: a picture beside the board completed
// piece by piece as the pieces dealt on the board are collected. The pieces
// and the count still to collect belong to the picture, so a level built
// while another still lives (Try again) starts with its own full count.
#include <cstdint>
#include "foundation/arr.h"
#include "graphics/sprite.h"

// One piece of the picture.
struct QuorAdventurePiece {
    int16_t x = 0, y = 0;
    SpriteRef sprite;
    int32_t state = 0;  // 0 not dealt, 1 on the board, 2 collected
    bool operator==(const QuorAdventurePiece& o) const { return this == &o; }
};

class QuorAdventureMap {
public:
    // Reads the adventure file (sections map and 1..parts).
    explicit QuorAdventureMap(const char* path);
    ~QuorAdventureMap();
    QuorAdventureMap(const QuorAdventureMap&) = delete;
    QuorAdventureMap& operator=(const QuorAdventureMap&) = delete;

    // Frame, picture and the collected pieces (every piece with showAll).
    void draw() const;

    int16_t screenX = 0, screenY = 0;
    int16_t pictureX = 0, pictureY = 0;
    uint8_t alpha = 0;
    SpriteRef picture;
    uint8_t showAll = 0;
    CArr<QuorAdventurePiece> pieces;
    // Pieces still to collect; no piece is dealt once it is 0.
    uint16_t toCollect = 0;
};
