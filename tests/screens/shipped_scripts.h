#pragma once
// The game's own scripts and translations copied into a test's folder, for
// tests that check what the shipped content and the screens agree on.
#include <filesystem>
#include <string>

#include "foundation/ini.h"

namespace screentest {

// Replaces data/ of the working folder by the source tree's data/scripts and
// data/translation.ini (no pictures: missing ones are only reported).
inline void copyGameScripts()
{
    namespace fs = std::filesystem;
    const std::string from = std::string(QUOR_BINARY_DIR) + "/data/";
    fs::remove_all("data");
    fs::create_directory("data");
    fs::copy(from + "scripts", "data/scripts", fs::copy_options::recursive);
    fs::copy_file(from + "translation.ini", "data/translation.ini");
    iniCloseAll();
}

}  // namespace screentest
