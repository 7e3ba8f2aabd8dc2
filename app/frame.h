#pragma once
// The frame driver: fixed update steps of 25 ms on the millisecond clock, one
// drawing per frame, and the routing of input to the root window. gameQuit,
// which any screen may call, is in platform/shell.h.
#include <cstdint>

#include "platform/shell.h"

class UIWnd;

// Runs one frame: the updates owed, then the drawing. 1 when the program is
// to end (quit requested, or no root), else 0. Nothing moves between update
// steps, so a frame without an update (and without gameRedraw) is not drawn
// or presented, unless skipping is turned off.
int gameFrame();
// True when the last gameFrame drew and presented its picture.
bool gameFrameDrew();
// The next frame is drawn even without an update (window exposed or resized).
void gameRedraw();
// On (the default): frames that cannot differ are skipped; off: every frame draws.
void gameSetSkipUnchangedFrames(bool on);
// Whole milliseconds until the next frame would run an update (0: it would
// now), or -1 when the next frame draws whatever the time (a redraw asked
// for, or skipping turned off).
int gameMsToNextStep();
// Routes one input event to the root: 256 keyDown, 257 keyUp, 258 onChar,
// 512 mouseMove; other codes and calls without a root are ignored.
void gameMessage(uint32_t code, uint32_t p1, uint32_t p2);
// The input part of the main window procedure: character messages go through
// the typed-word check first, everything then to gameMessage.
void gameWindowMessage(uint32_t code, uint32_t p1, uint32_t p2);

// The root window all input, updates and drawing go to (not owned here).
void gameSetRoot(UIWnd* root);
UIWnd* gameRoot();

// The update step in milliseconds, and the game time still owed minus one step.
enum : uint16_t { GAME_STEP_MS = 25 };
int16_t gameAccumulator();

// The two dumps the typed words start; tests replace them to observe which ran.
using GameDump = void (*)();
void gameSetDumps(GameDump graphicsDump, GameDump soundDump);
// Forgets the accumulator, the typed words and the dumps set (tests).
void gameFrameReset();
