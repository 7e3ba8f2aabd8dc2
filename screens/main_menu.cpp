// The main menu, the player selection and the options screen.
#include "screens/main_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/play_options.h"
#include "content/profile.h"
#include "content/registry.h"
#include "foundation/log.h"
#include "graphics/gr.h"
#include "platform/shell.h"
#include "screens/dialog.h"
#include "screens/game_screen.h"
#include "screens/map_screen.h"
#include "screens/resume.h"
#include "screens/root.h"
#include "screens/score_screen.h"
#include "screens/upgrade_screen.h"
#include "screens/screens_local.h"
#include "sound/sound.h"
#include "ui/text.h"

namespace {

// The makers of the registry: each a new screen as its menu or game flow opens it.
UIWnd* makeMainMenu() { return new UIMainMenu; }
UIWnd* makePlayer() { return new UIPlayer(UIPlayer::CURSOR_UP); }
UIWnd* makeOptions() { return new UIOptions(0); }
// The game type is read each time the score screen is opened, so the table follows the type chosen
// last.
UIWnd* makeScore() { return new UIScore(0, g_profile.gameType, 0); }
UIWnd* makeMap() { return new UIMap; }
UIWnd* makeComics() { return new UIComics(1, 0); }
UIWnd* makeFinalComics() { return new UIComics(1, 1); }
UIWnd* makeGame() { return new UIGame; }
UIWnd* makeGameMenu() { return new UIGameMenu; }
UIWnd* makeShop() { return new UIUpgradeMenu; }

const char* const kPlayerScript = "data/scripts/menu/player.ini";
const int kRowMargin = 16;  // pixels kept free inside a list row

}  // namespace

// The calls pass maker functions, not windows, so no screen is constructed here.
void screensRegister()
{
    screenRegister(SCREEN_MAIN_MENU, makeMainMenu);
    screenRegister("player", makePlayer);
    screenRegister("options", makeOptions);
    screenRegister("score", makeScore);
    screenRegister("map", makeMap);
    screenRegister("comics", makeComics);
    screenRegister("finalcomics", makeFinalComics);
    screenRegister("game", makeGame);
    screenRegister("gamemenu", makeGameMenu);
    screenRegister("upgrade", makeShop);
}

// While no render device exists the shell's own answer stands in, so the options screen can be
// built before one runs.
bool screenIsFullScreen() { return grDevice() ? grFullScreen() : shellIsFullScreen(); }

// --- UIMainMenu ---

UIMainMenu::UIMainMenu()
{
    // Zero means that no replay is chosen; the map sets it to a level number just before it starts
    // a replay.
    g_replayLevel = 0;
    load("data/scripts/menu/main.ini", nullptr);
    selectChild(indexOfChild("arcade"), 0);
    // The count takes in entry 0, which the player list does not show, so a count of 1 still means
    // nobody to play as and a count of 2 means one player.
    askName = profileCount() < 2 ? 1 : 0;
    showPlayer();
}

// "Playing: <name>" under the buttons; empty while nobody plays.
void UIMainMenu::showPlayer()
{
    UIWnd* who = findChild("who");
    const char* name = profileCurrentName();
    if (!who)
        return;
    // An empty caption is also the sign by which update() knows that the text has to be filled in
    // once a name exists.
    if (!name[0]) {
        who->setCaptionText("");
        return;
    }
    // The translated label goes in first, because the name is then appended in place at the
    // label's end.
    wndSetCaptionW(who, iniText("#menu_player"));
    int n = wstrLen(who->caption);
    // The first pass writes two characters, the space and a letter, and the terminator follows;
    // stopping two short of the end leaves room for all three.
    for (int i = 0; name[i] && n < WND_CAPTION_LEN - 2; ++i) {
        if (i == 0)
            who->caption[n++] = ' ';
        // The cast to an unsigned byte keeps letters above 127 from being sign-extended: 0xE9
        // stays 0x00E9 instead of becoming 0xFFE9.
        who->caption[n++] = wchar16(uint8_t(name[i]));
    }
    who->caption[n] = 0;
}

int UIMainMenu::update(int dt)
{
    UICursorMenu::update(dt);
    if (askName) {
        // Cleared before the dialog opens, so that later steps do not open a second one.
        askName = 0;
        openScreen(new UIDialogEnterYourName);
    }
    // The first-start dialog names the player while the menu stands.
    if (UIWnd* who = findChild("who"); who && !who->caption[0] && profileCurrentName()[0])
        showPlayer();
    return 1;
}

int UIMainMenu::draw()
{
    UICursorMenu::draw();
    return 0;
}

int UIMainMenu::command(UIWnd* sender)
{
    SenderName from(sender);
    UIWnd::command(sender);
    if (from.is("arcade") || from.is("puzzle")) {
        // The type has to be set before the map is made, since UIMap takes its level from
        // g_profile in its constructor.
        g_profile.gameType = from.is("arcade") ? ARCADE : PUZZLE;
        saveProfile(true);
        // A level left in the middle is offered first.
        if (!screenOfferResume(parent))
            resetScreens(new UIMap);
    } else if (from.is("options")) {
        // The 0 says that the options were not opened from a game, so leaving them leads back to
        // this menu.
        screenSwitch(this, new UIOptions(0));
    } else if (from.is("score")) {
        screenSwitch(this, new UIScore(0, g_profile.gameType, 0));
    } else if (from.is("player")) {
        screenSwitch(this, new UIPlayer(UIPlayer::CURSOR_UP));
    } else if (from.is("exit") || from.is("escape")) {
        // The dialog is added to the parent instead of replacing this menu, which therefore stays
        // open behind the question.
        screenAddTo(parent, new UIDialogExitGame);
    }
    return 1;
}

// --- UIPlayer ---

int16_t listTop = -1;

UIPlayer::UIPlayer(int cursorButton)
{
    g_replayLevel = 0;
    // The panel is decoration behind the list; the others in cursor order.
    static const char* const kSections[] = {"panel", "logo", "imgname", "name", "playerlist",
                                            "new",   "delete", "ok",    "up",   "down"};
    // The panel is optional and loaded only when the script gives it a type; the other sections
    // are loaded without a check.
    for (const char* section : kSections)
        if (std::strcmp(section, "panel") != 0 || iniGetString(kPlayerScript, "panel", "type")[0])
            load(kPlayerScript, section);
    if (auto* edit = dynamic_cast<UIEditIE*>(findChild("name"))) {
        edit->maxLen = 12;
        edit->setColor(0, 0, 0xFFFF0000u);
    }
    playerCount = uint16_t(profileCount());
    // After a scroll listTop already holds the wanted position; only the reset value -1 has it
    // worked out from the current player.
    if (listTop == -1)
        placeListTop();
    if (UIWnd* up = findChild("up"); up && listTop <= 0)
        up->setState(WND_IGNORE);
    // Four rows are shown from entry playerCount - listTop - 1 downwards. With 6 entries and
    // listTop 0 these are 5 to 2, entry 1 is still hidden and the button works; at listTop 1 the
    // rows are 4 to 1 and it is disabled.
    if (UIWnd* down = findChild("down"); down && playerCount - 1 < listTop + 5)
        down->setState(WND_IGNORE);
    // The rows need the final listTop, so they are built only after it has been placed.
    buildList();
    if (UIWnd* del = findChild("delete"))
        del->setState(WND_NORMAL);
    // The caller passes the button that caused the rebuild, so repeated presses of up or down keep
    // working from the keyboard.
    const char* cursorName = cursorButton == CURSOR_UP       ? "up"
                             : cursorButton == CURSOR_DOWN   ? "down"
                             : cursorButton == CURSOR_DELETE ? "delete"
                             : cursorButton == CURSOR_NAME   ? "name"
                                                             : nullptr;
    if (cursorName)
        selectChild(indexOfChild(cursorName), 0);
}

// Shows the current player: the last five sections when it is among the
// first four, else the rows from it upwards.
void UIPlayer::placeListTop()
{
    int found = -1;
    const char* current = profileCurrentName();
    for (int i = 0; i < playerCount; ++i)
        if (std::strcmp(profileNameAt(i), current) == 0) {
            found = i;
            break;
        }
    // With 8 entries, a player at 6 gives listTop 1 and stands in the top row, while one at 2
    // gives listTop 3 and rows 4 to 1, which include it. Short lists would give negative values,
    // hence the limit at 0.
    if (found < 0)
        listTop = 0;
    else if (found <= 3)
        listTop = int16_t(std::max(playerCount - 5, 0));
    else
        listTop = int16_t(std::max(playerCount - found - 1, 0));
}

// Up to four entries from position playerCount - listTop - 1 upwards, later
// sections at the top.
void UIPlayer::buildList()
{
    int first = uint16_t(playerCount - listTop - 1);
    // The loop stops above this index, so entry 0 is not reached. With 8 entries and listTop 1,
    // first is 6 and last is 2, which gives the rows 6, 5, 4 and 3.
    int last = std::max(first - 4, 0);
    int built = 0;
    char current[kProfileNameMax + 1];
    strCopyN(current, profileCurrentName(), sizeof current);
    for (int i = first; i > last; --i) {
        char playerName[kProfileNameMax + 1];
        strCopyN(playerName, profileNameAt(i), sizeof playerName);
        // MAIN is no player, and command() refuses it as a new name in any letter case for the
        // same reason. Skipping it leaves built unchanged, so no gap appears in the list.
        if (strCmpNoCase(playerName, "MAIN") == 0)
            continue;
        // The current player's row takes its look from a section of its own.
        const char* section = std::strcmp(playerName, current) == 0 ? "selected" : "first";
        UIWnd* entry = loadChild(kPlayerScript, section, 1, 0);
        if (!entry)
            continue;
        entry->setName(playerName);
        entry->setCaptionText(playerName);
        // The widest names the field takes still fit their row.
        wndFitCaption(entry, std::abs(entry->xs) - kRowMargin);
        // The rows share one script position, so each is moved down by 32 pixels for every row
        // already placed.
        entry->moveBy(0, 32 * built);
        if (rowCount < 4) {
            rows[rowCount].entry = entry;
            // The whole name is kept here because command() must find the profile even when the
            // caption was cut.
            strCopyN(rows[rowCount].name, playerName, sizeof rows[rowCount].name);
            ++rowCount;
        }
        ++built;
    }
}

// Finds a row by the window's address, not its name, and returns null for windows that are no list
// entry, such as the buttons.
const UIPlayer::Row* UIPlayer::rowOf(const UIWnd* entry) const
{
    for (int i = 0; i < rowCount; ++i)
        if (rows[i].entry == entry)
            return &rows[i];
    return nullptr;
}

void UIPlayer::deleteCurrent()
{
    // The old position belonged to the deleted player; -1 makes the next UIPlayer place the list
    // around the new current one.
    listTop = -1;
    // The player's kept levels go with the player.
    for (int32_t type : {ARCADE, PUZZLE})
        std::remove(levelJournalPath(profileCurrentName(), type).c_str());
    // The profile goes last, since the journal paths above are made from the current player's
    // name.
    profileDeleteCurrent();
    // With no player left there is nothing to list, and the main menu asks for a new name by
    // itself.
    if (profileCount() < 2)
        screenSwitch(this, new UIMainMenu);
    else
        rebuild(CURSOR_DELETE);
}

// The new screen reads the players and listTop afresh, so callers have to change both before they
// call this.
void UIPlayer::rebuild(int cursorButton) { screenSwitch(this, new UIPlayer(cursorButton)); }

int UIPlayer::command(UIWnd* sender)
{
    SenderName from(sender);
    UIWnd::command(sender);
    if (!sender)
        return 1;
    if (from.is("ok") || from.is("escape")) {
        listTop = -1;
        screenSwitch(this, new UIMainMenu);
    } else if (from.is("up")) {
        // The same limits disable the buttons in the constructor; they are tested again here so
        // that no command can move listTop out of range.
        if (listTop >= 1) {
            --listTop;
            rebuild(CURSOR_UP);
        }
    } else if (from.is("down")) {
        if (!(profileCount() - 1 < listTop + 5)) {
            ++listTop;
            rebuild(CURSOR_DOWN);
        }
    } else if (from.is("delete")) {
        // Nothing is thrown away without asking.
        screenAddTo(parent, new UIDialogDeletePlayer);
    } else if (from.is("new") || from.is("name")) {
        // Starting out empty, a missing field counts as nothing typed and leads to the matching
        // refusal.
        char typed[kProfileNameMax + 1] = "";
        if (UIWnd* field = findChild("name"))
            field->captionText(typed, sizeof typed);
        // Trimmed before the checks, so they judge the same text that is handed to
        // profileNewPlayer.
        profileTrimName(typed);
        // A refusal says why: nothing typed, a name the file cannot hold, or one taken.
        const char* refusal = !typed[0] ? "data/scripts/menu/dialogs/noname.ini"
                              : !profileNameValid(typed) || strCmpNoCase(typed, "MAIN") == 0
                                  ? "data/scripts/menu/dialogs/badname.ini"
                              : profileExists(typed) ? "data/scripts/menu/dialogs/playerexists.ini"
                                                     : nullptr;
        // The profile is created only after every check has passed; if creation itself fails, the
        // bad-name dialog is shown.
        if (!refusal && profileNewPlayer(typed))
            rebuild(CURSOR_DELETE);
        else
            screenAddTo(parent, new UIDialogOK(refusal ? refusal : "data/scripts/menu/dialogs/badname.ini"));
    } else if (const Row* row = rowOf(sender); row && sender->state != WND_IGNORE && profileExists(row->name)) {
        // A player entry: chosen by its whole name, whatever its caption shows.
        if (profileSwitchPlayer(row->name))
            rebuild(CURSOR_NAME);
    }
    return 1;
}

// --- UIOptions ---

UIOptions::UIOptions(uint8_t openedFromGame) : fromGame(openedFromGame)
{
    load("data/scripts/menu/options.ini", nullptr);
    // The place of the preview comes from the script's window, shifted 38 pixels right; draw()
    // puts the element pictures there.
    if (UIWnd* e = findChild("elements")) {
        previewX = e->x + 38;
        previewY = e->y;
        previewW = e->xs;
        previewH = e->ys;
    }
    // These are working copies. g_profile keeps the old volumes until ok, which is what lets
    // Escape bring them back.
    soundVolume = g_profile.soundVolume;
    musicVolume = g_profile.musicVolume;
    // Taken from the mode really in use, which can differ from the one saved in the profile.
    chosenFullScreen = screenIsFullScreen() ? 1 : 0;
    if (UIWnd* mode = findChild("scrmode"))
        mode->selectChild(chosenFullScreen, 0);
    // The play options: item 0 off, item 1 on.
    chosenPlay = g_playOptions;
    if (UIWnd* hint = findChild("hint"))
        hint->selectChild(chosenPlay.hint ? 1 : 0, 0);
    if (UIWnd* reshuffle = findChild("reshuffle"))
        reshuffle->selectChild(chosenPlay.reshuffle ? 1 : 0, 0);
    if (UIWnd* bar = findChild("sound")) {
        bar->setValue(soundVolume);
        // The label shows the value read back from the bar, so the two agree even if the bar
        // adjusts what it is given.
        showVolume("varsound", bar->getValue());
    }
    if (UIWnd* bar = findChild("music")) {
        bar->setValue(musicVolume);
        showVolume("varmusic", bar->getValue());
    }
    selectChild(indexOfChild("ok"), 0);
}

void UIOptions::showVolume(const char* textName, float volume)
{
    // Volumes are shown in tenths and rounded: 0.68 reads as 7, where cutting off the fraction
    // would give 6.
    if (UIWnd* t = findChild(textName))
        t->setCaption("%d", int(std::lround(volume * 10.0f)));
}

// While M mutes the game the bars' labels say so ("Sound effects (muted)");
// the volumes stay as set.
void UIOptions::showMuted()
{
    shownMuted = sndMuted() ? 1 : 0;
    static const char* const labels[2][2] = {{"lsound", "#opt_sound"}, {"lmusic", "#opt_music"}};
    for (const auto& label : labels) {
        UIWnd* t = findChild(label[0]);
        if (!t)
            continue;
        wchar16 text[WND_CAPTION_LEN];
        int n = 0;
        for (const wchar16* p = iniText(label[1]); *p && n < WND_CAPTION_LEN - 2; ++p)
            text[n++] = *p;
        const wchar16* muted = iniText("#opt_muted");
        if (shownMuted && muted[0]) {
            // A no-break space joins the two parts. The loop above stops two short of the end,
            // which leaves room for it and the terminator.
            text[n++] = 0xA0;
            for (const wchar16* p = muted; *p && n < WND_CAPTION_LEN - 1; ++p)
                text[n++] = *p;
        }
        text[n] = 0;
        wndSetCaptionW(t, text);
    }
}

int UIOptions::draw()
{
    // The labels are rebuilt only when the mute state changes; the starting value 2 matches
    // neither state and so forces the first build.
    if (shownMuted != (sndMuted() ? 1 : 0))
        showMuted();
    UIWindow::draw();
    for (int i = 0; i < 6; ++i) {
        const SpriteRef& picture = spr_element[0][i];
        // Each picture is set off by its own width, so the row closes up without gaps when all are
        // equally wide; a missing sprite counts as 0.
        int w = picture.sprite ? picture.sprite->width : 0;
        grDrawSprite(previewX + i * w, previewY, picture);
    }
    // Drawn last, so that the cursor lies over the element pictures as well.
    MouseCursor.draw();
    return 1;
}

int UIOptions::keyDown(int key, uint32_t param)
{
    // Bit 29 of a Windows key message is set while Alt is held. Returning here keeps the base
    // class from also taking Enter as a press on the selected button.
    if (key == VK_RETURN_CODE && (param & (1u << 29))) {
        if (UIWnd* mode = findChild("scrmode"))
            mode->selectChild(mode->activeChild == 0 ? 1 : 0, 0);
        return 1;
    }
    UIWindow::keyDown(key, param);
    return 1;
}

namespace {

void switchScreenMode(bool fullScreen)
{
    grInit(800, 600, 32, fullScreen);
    profileNoteScreenMode(fullScreen);
}

}  // namespace

int UIOptions::command(UIWnd* sender)
{
    SenderName from(sender);
    UIWnd::command(sender);
    if (from.is("scrmode")) {
        // The new mode is the opposite of the one in use, not the item the control shows.
        chosenFullScreen = screenIsFullScreen() ? 0 : 1;
        switchScreenMode(chosenFullScreen != 0);
    } else if (from.is("sound")) {
        soundVolume = sender->getValue();
        showVolume("varsound", soundVolume);
        sndSetTypeVolume(soundVolume, SNDTYPE_SOUND);
    } else if (from.is("music")) {
        musicVolume = sender->getValue();
        showVolume("varmusic", musicVolume);
        sndSetTypeVolume(musicVolume, SNDTYPE_MUSIC);
        // Volume zero stops the music altogether, so raising the bar again has to start it,
        // provided a track is current and none is playing.
        if (musicVolume != 0.0f) {
            if (!musicIsPlaying() && musicCurrent())
                musicPlay(nullptr);
        } else {
            musicStop();
        }
    } else if (from.is("hint")) {
        chosenPlay.hint = sender->activeChild == 1 ? 1 : 0;
    } else if (from.is("reshuffle")) {
        chosenPlay.reshuffle = sender->activeChild == 1 ? 1 : 0;
    } else if (from.is("ok")) {
        // The play options live in game.ini, beside the window's settings.
        if (chosenPlay.hint != g_playOptions.hint || chosenPlay.reshuffle != g_playOptions.reshuffle) {
            g_playOptions = chosenPlay;
            // Refused by the disk, they still apply; the write waits and the root tells the player.
            if (!playOptionsSave("game.ini"))
                logPrint("options: Hint and Reshuffle apply now and wait to be written to game.ini\n");
        }
        // Only ok writes the choices into the profile; until then it holds the values to go back
        // to.
        g_profile.soundVolume = soundVolume;
        g_profile.musicVolume = musicVolume;
        g_profile.fullScreen = chosenFullScreen;
        saveProfile(true);
        leave();
    } else if (from.is("escape")) {
        // The bars have already changed the sound, so the profile's volumes are set again.
        sndSetTypeVolume(g_profile.soundVolume, SNDTYPE_SOUND);
        sndSetTypeVolume(g_profile.musicVolume, SNDTYPE_MUSIC);
        // The display is switched back only if the mode differs, which spares a needless restart
        // of the graphics.
        if (chosenFullScreen != g_profile.fullScreen)
            switchScreenMode(g_profile.fullScreen != 0);
        leave();
    }
    return 1;
}

void UIOptions::leave()
{
    if (fromGame)
        screenSwitch(this, new UIGameMenu);
    else
        screenSwitch(this, new UIMainMenu);
}
