#pragma once
// Modal message boxes; on standard error when there is no display. Headless
// runs record the boxes instead of blocking, so tests can read them.
#include <string>
#include <vector>

void platformMessageBox(const char* title, const char* text);
// Every box shown since the last clear, as "title: text".
const std::vector<std::string>& platformMessageBoxLog();
void platformMessageBoxClear();
