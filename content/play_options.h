#pragma once
// The player's play options of section play of game.ini: additions to the
// board's rules that can be switched off to play by the rules alone.
#include <cstdint>

struct PlayOptions {
    uint8_t hint = 1;       // Hint: a glowing pair after a while without input
    uint8_t reshuffle = 1;  // Reshuffle: a board without a move is shuffled
    uint8_t keys = 1;       // Keys: arrows, Return and Tab play the board
    uint8_t gamepad = 1;    // Gamepad: a game controller sends those keys
    uint8_t cleanDeal = 1;  // CleanDeal: the first board of a level holds no ready line
};

// The options in use; the defaults until playOptionsLoad.
extern PlayOptions g_playOptions;

// Reads section play of iniPath; a missing key keeps its default (on).
void playOptionsLoad(const char* iniPath);
// Writes the keys to section play of iniPath in one write; false when it
// did not reach the disk.
bool playOptionsSave(const char* iniPath);
