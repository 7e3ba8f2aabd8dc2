#include "content/play_options.h"

#include "foundation/ini.h"

PlayOptions g_playOptions;

namespace {

// A switch: absent keeps the default, any other value than 0 is on.
uint8_t readSwitch(const char* iniPath, const char* key, uint8_t fallback)
{
    if (!*iniGetString(iniPath, "play", key))
        return fallback;
    return iniGetInt(iniPath, "play", key) != 0 ? 1 : 0;
}

}  // namespace

void playOptionsLoad(const char* iniPath)
{
    PlayOptions defaults;
    g_playOptions.hint = readSwitch(iniPath, "Hint", defaults.hint);
    g_playOptions.reshuffle = readSwitch(iniPath, "Reshuffle", defaults.reshuffle);
    g_playOptions.keys = readSwitch(iniPath, "Keys", defaults.keys);
    g_playOptions.gamepad = readSwitch(iniPath, "Gamepad", defaults.gamepad);
    g_playOptions.cleanDeal = readSwitch(iniPath, "CleanDeal", defaults.cleanDeal);
}

bool playOptionsSave(const char* iniPath)
{
    // One write of the file; its other sections stay as they are.
    iniBeginWrite(iniPath);
    iniSetInt(iniPath, "play", "Hint", g_playOptions.hint);
    iniSetInt(iniPath, "play", "Reshuffle", g_playOptions.reshuffle);
    iniSetInt(iniPath, "play", "CleanDeal", g_playOptions.cleanDeal);
    return iniEndWrite(iniPath);
}
