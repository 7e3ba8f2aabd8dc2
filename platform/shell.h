#pragma once
// The shell's state that every layer may read or change: the full-screen mode
// in use and the request to end the program. The frame driver of app/ acts on
// them; screens and the render device below it reach them here.

// The full-screen mode in use (the options screen shows and toggles it).
bool shellIsFullScreen();
// Asks the frame driver to end the program: the next frame reports the end.
// Called when the player confirms the exit dialog.
void gameQuit();
// True once gameQuit was called; never cleared.
bool gameQuitRequested();
// Clears the request (tests that run several sessions in one process).
void gameQuitReset();
