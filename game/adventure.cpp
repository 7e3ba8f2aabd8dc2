// QuorAdventureMap: reading the adventure file and drawing the picture.
#include "game/adventure.h"

#include <cstdio>

#include "content/registry.h"
#include "content/settings.h"
#include "foundation/ini.h"

// Absent keys read as 0, so a file without "parts" gives no pieces and nothing to collect.
QuorAdventureMap::QuorAdventureMap(const char* path)
{
    screenX = int16_t(g_settings.iface.adventure_map.x);
    screenY = int16_t(g_settings.iface.adventure_map.y);
    pictureX = int16_t(iniGetInt(path, "map", "x"));
    pictureY = int16_t(iniGetInt(path, "map", "y"));
    picture = sprLoadRef(path, "map");
    uint16_t parts = uint16_t(iniGetInt(path, "map", "parts"));
    toCollect = parts;
    // The test against 0 ends the loop when parts is 65535, where the 16-bit counter would wrap
    // and never exceed it.
    for (uint16_t i = 1; i <= parts && i != 0; ++i) {
        char section[8];
        snprintf(section, sizeof(section), "%u", unsigned(i));
        QuorAdventurePiece piece;
        piece.x = int16_t(iniGetInt(path, section, "x"));
        piece.y = int16_t(iniGetInt(path, section, "y"));
        piece.sprite = sprLoadRef(path, section);
        if (pieces.add(piece) == kNoIndex)
            break;
    }
}

// Gives back the sprites the constructor loaded; copying is deleted, so no second map releases
// them again.
QuorAdventureMap::~QuorAdventureMap()
{
    sprRelease(picture.sprite);
    for (QuorAdventurePiece& p : pieces)
        sprRelease(p.sprite.sprite);
}

// Pieces come last so that they cover the picture, at their own screen positions, not relative to
// it.
void QuorAdventureMap::draw() const
{
    // Alpha fills the top byte over white: 128 gives 0x80FFFFFF.
    uint32_t colour = (uint32_t(alpha) << 24) | 0x00FFFFFF;
    grDrawSprite(screenX, screenY, spr_if_adventure_map, 0, 0, 0, 0, 0, 0, 0.0f, 0, colour, colour, colour, colour);
    grDrawSprite(pictureX, pictureY, picture, 0, 0, 0, 0, 0, 0, 0.0f, 0, colour, colour, colour, colour);
    for (const QuorAdventurePiece& p : pieces)
        if (p.state == 2 || showAll)
            grDrawSprite(p.x, p.y, p.sprite);
}
