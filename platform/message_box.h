#pragma once
// Message boxes, kept for failures the game cannot go on from (a render
// device or a window that cannot start). On standard error when there is no
// display. Headless runs record the boxes instead of blocking, so tests can
// read them.
//
// In a window the box is shown by a fresh process of this program, so it
// holds none of the game's locks or sockets, and it goes away with the game
// however the game ends. The game waits for the box, but SIGTERM or SIGINT
// (or a quit SDL has pending) takes the box down at once; the signal then
// goes on to the handler that was there before the box.
#include <string>
#include <vector>

void platformMessageBox(const char* title, const char* text);
// Every box shown since the last clear, as "title: text".
const std::vector<std::string>& platformMessageBoxLog();
void platformMessageBoxClear();
// SDL's boxes do not wrap: text broken at spaces into lines of at most width
// characters (a UTF-8 sequence counts once; a longer word keeps its line).
std::string platformWrapText(const char* text, int width);
