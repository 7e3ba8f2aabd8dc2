// The adventure map.
#include "screens/map_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/profile.h"
#include "content/registry.h"
#include "content/replay_scores.h"
#include "graphics/font.h"
#include "platform/clock.h"
#include "screens/game_screen.h"
#include "screens/main_menu.h"
#include "screens/root.h"
#include "screens/score_screen.h"
#include "screens/screens_local.h"
#include "ui/button.h"

// The way all clouds drift: 1 to the right, 0 to the left, and 255 while no cloud has drawn it
// yet.
uint8_t cloudDirection = 255;

namespace {

const char* const kMapScript = "data/scripts/menu/map.ini";
const char* const kPointsScript = "data/scripts/menu/map_points.ini";
const float kShipStartX = 1450.0f, kShipStartY = 250.0f;
// A stuck generator must not hang the map; the rules are met long before.
const int kMaxDraws = 100000;

// A missing picture measures 0, so the layout code below needs no null checks of its own.
int spriteW(const SpriteRef& r) { return r.sprite ? r.sprite->width : 0; }
int spriteH(const SpriteRef& r) { return r.sprite ? r.sprite->height : 0; }

// A linear congruential generator with its state in the cloud itself, so the clouds' sequences do
// not disturb one another. Results run from 0 to 32767.
uint32_t cloudRandom(MapCloud& c)
{
    c.seed = c.seed * 214013u + 2531011u;
    return (c.seed >> 16) & 0x7FFF;
}

// Scales a draw to 0 up to n - 1: for n = 10 the highest draw gives 32767 * 10 / 32768 = 9.
uint32_t cloudBelow(MapCloud& c, uint32_t n) { return cloudRandom(c) * n / 32768; }

}  // namespace

// Returns the share of the way covered in one step, so that movement is 1.25 pixels a step at any
// distance: 125 pixels give 0.01, about 100 steps. Two equal points give 1, which avoids a
// division by zero.
float mapSpeed(const float a[2], const float b[2])
{
    float d = std::hypot(b[0] - a[0], b[1] - a[1]);
    return d > 0.0f ? 50.0f * 0.025f / d : 1.0f;
}

// The horizontal shift from a point's left edge to the marker's. With a point 40 wide and a marker
// 30 wide it is 10 - 15 + 1 = -4.
int UIMap::markerOffsetX() const { return spriteW(spr_map_point) / 2 / 2 - spriteW(spr_map_point_on) / 2 + 1; }

// Subtracted from a point's y, this lifts the marker above it: heights of 60 and 40 give 60 - 20 -
// 5 = 35.
int UIMap::markerOffsetY() const { return spriteH(spr_map_point_on) - spriteH(spr_map_point) / 2 - 5; }

// The levels past the last one are done: level 45 of 45 is still played.
UIMap::UIMap()
{
    mapW = uint16_t(spriteW(spr_map_map));
    mapH = uint16_t(spriteH(spr_map_map));
    g_replayLevel = 0;
    int level = g_profile.mode().level;
    allDone = level > screenLevelCount() ? 1 : 0;
    load(kMapScript, nullptr);
    if (iniGetString(kMapScript, "replayprompt", "name")[0]) {
        // The prompt is not added to the children, so this class has to draw, place and delete it
        // itself.
        replayPrompt = new UIWndButtonIE;
        replayPrompt->load(kMapScript, "replayprompt");
        replayPrompt->state = WND_IGNORE;
        replayPrompt->hidden = 1;
        // The script's width and caption are saved before anything changes them; fitReplayPrompt()
        // overwrites the width and showReplayBest() the caption.
        promptMinWidth = int16_t(std::abs(replayPrompt->xs));
        std::copy(std::begin(replayPrompt->caption), std::end(replayPrompt->caption), promptCaption);
        fitReplayPrompt();
    }
    int ox = markerOffsetX(), oy = markerOffsetY();
    for (int i = 1; i <= MAP_POINTS; ++i) {
        char section[8];
        std::snprintf(section, sizeof section, "%d", i);
        MapPoint& p = points[i - 1];
        p.x = int16_t(iniGetInt(kPointsScript, section, "x"));
        p.y = int16_t(iniGetInt(kPointsScript, section, "y"));
        // State 2 marks a played level, the only kind that can be replayed; the level to play next
        // stays 0.
        p.state = i < level ? 2 : 0;
    }
    // Once all are done the marker stands on the last level.
    int at = allDone ? std::clamp(screenLevelCount(), 1, int(MAP_POINTS)) : level;
    // A level outside the table leaves the marker and the scroll position at their initial values
    // instead of reading past the points.
    if (at >= 1 && at <= MAP_POINTS) {
        const MapPoint& p = points[at - 1];
        markerTo[0] = float(p.x + ox);
        markerTo[1] = float(p.y - oy);
        // On the first level, or once all are done, there is no earlier point to walk from, so the
        // marker starts at its goal.
        if (at == 1 || allDone) {
            markerFrom[0] = markerTo[0];
            markerFrom[1] = markerTo[1];
        } else {
            // Level n stands at index n - 1, so the level before it is at n - 2: for level 5 the
            // marker walks from points[3] to points[4].
            const MapPoint& prev = points[level - 2];
            markerFrom[0] = float(prev.x + ox);
            markerFrom[1] = float(prev.y - oy);
            markerSpeed = mapSpeed(markerFrom, markerTo);
        }
        markerX = int16_t(markerFrom[0]);
        markerY = int16_t(markerFrom[1]);
        // Centres the point on the 800-pixel screen, then keeps the map's edges outside it. On a
        // map 1600 wide, x = 1000 gives -600, while x = 1400 would give -1000 and is held at -800.
        mapX = int16_t(400 - p.x);
        if (mapX + mapW < 800)
            mapX = int16_t(800 - mapW);
        else if (mapX > 0)
            mapX = 0;
    }
    // The point of level 13 is where the ship lands: up to that level it lies at its start,
    // afterwards here.
    const MapPoint& mooring = points[12];
    if (level <= 13) {
        shipStart[0] = kShipStartX;
        shipStart[1] = kShipStartY;
        shipTarget[0] = mooring.x;
        shipTarget[1] = mooring.y;
        shipX = shipStart[0];
        shipY = shipStart[1];
    } else {
        shipX = mooring.x;
        shipY = mooring.y;
    }
    // On this level the marker first walks to the ship, so its goal is replaced and its speed
    // worked out again. A nonzero shipSpeed is what makes update() run the voyage.
    if (level == 13) {
        markerTo[0] = shipStart[0] + float(spriteW(spr_map_ship) / 2 - spriteW(spr_map_point_on) / 2);
        markerTo[1] = shipStart[1] + float(spriteH(spr_map_ship) - spriteH(spr_map_point_on) - 70);
        shipSpeed = mapSpeed(shipStart, shipTarget);
        markerSpeed = mapSpeed(markerFrom, markerTo);
    }
    // Reset before the clouds are placed, so that each new map draws its direction afresh.
    cloudDirection = 255;
    static const uint16_t kBands[3][2] = {{0, 100}, {150, 300}, {400, 600}};
    for (int i = 0; i < MAP_CLOUDS; ++i) {
        MapCloud& c = clouds[i];
        // Five clouds to a band. There are three bands, so more than 15 clouds would read past
        // kBands.
        c.band = i / 5;
        c.yMin = kBands[c.band][0];
        c.yMax = kBands[c.band][1];
        placeCloud(c);
    }
    int start = -1;
    for (int i = 0; children[i]; ++i)
        if (strCmpNoCase(children[i]->name, "start") == 0) {
            start = i;
            break;
        }
    selectChild(start, 0);
}

UIMap::~UIMap() { delete replayPrompt; }

// As wide as its caption needs in the player's language, caps included.
void UIMap::fitReplayPrompt()
{
    // The end caps are taken for the ignore state, since that is the state the prompt is given.
    const CSprite* left = replayPrompt->sprites[4 + WND_IGNORE];
    const CSprite* right = replayPrompt->sprites[8 + WND_IGNORE];
    int need = fontTextWidthW(replayPrompt->font, replayPrompt->caption) + (left ? left->width : 0) +
               (right ? right->width : 0);
    // The script's width is a lower limit: a need of 140 widens a prompt of 100, and a shorter
    // caption later brings it back.
    replayPrompt->xs = int16_t(std::max<int>(promptMinWidth, need));
}

// The prompt names the level's best replay score once there is one.
void UIMap::showReplayBest(int level)
{
    uint32_t best = replayBest(profileCurrentName(), g_profile.gameType, uint16_t(level));
    const wchar16* format = iniText("#map_replay_best");
    // Without a score or a translated format the script's own caption returns, which also clears
    // the score of the point shown before.
    if (best == 0 || !format[0]) {
        std::copy(std::begin(promptCaption), std::end(promptCaption), replayPrompt->caption);
    } else {
        wchar16 text[WND_CAPTION_LEN];
        screenFormatText(text, WND_CAPTION_LEN, format, nullptr, best);
        wndSetCaptionW(replayPrompt, text);
    }
    fitReplayPrompt();
}

// Centred over the point, below it when there is no room above, and kept
// on the screen; hidden while no played point is under the cursor.
void UIMap::placeReplayPrompt()
{
    if (!replayPrompt)
        return;
    // Hiding also forgets the level, so the best score is looked up again when the cursor comes
    // back.
    replayPrompt->hidden = hoverPoint < 0;
    if (hoverPoint < 0) {
        promptLevel = -1;
        return;
    }
    // The score is looked up only when the prompt moves to another level, not on every step.
    if (promptLevel != hoverPoint + 1) {
        promptLevel = hoverPoint + 1;
        showReplayBest(promptLevel);
    }
    const MapPoint& p = points[hoverPoint];
    int w = std::abs(replayPrompt->xs), h = std::abs(replayPrompt->ys);
    int pw = spriteW(spr_map_point_off), ph = spriteH(spr_map_point_off);
    int x = p.x + mapX + pw / 2 - w / 2, y = p.y - h - 2;
    if (y < 0)
        y = p.y + ph + 2;
    // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
    // requires, when the prompt is wider than the screen.
    replayPrompt->x = int16_t(std::clamp(x, 0, std::max(0, 800 - w)));
    replayPrompt->y = int16_t(y);
}

void UIMap::placeCloud(MapCloud& c)
{
    if (c.firstUse) {
        c.firstUse = 0;
        // Clouds seeded at the same clock reading still differ, because the cloud's index is mixed
        // in. For this c must be an element of clouds.
        c.seed = uint32_t(int64_t(timerNow())) + uint32_t(&c - clouds) * 7919u;
        // The first cloud placed decides for all: the scaled draw is 0 or 1.
        if (cloudDirection == 255)
            cloudDirection = uint8_t(cloudRandom(c) * 2 / 32768);
    }
    static const SpriteRef* const kTop[3] = {&spr_map_cloud_top1, &spr_map_cloud_top2, &spr_map_cloud_top3};
    static const SpriteRef* const kCentre[2] = {&spr_map_cloud_center1, &spr_map_cloud_center2};
    static const SpriteRef* const kBottom[2] = {&spr_map_cloud_bottom1, &spr_map_cloud_bottom2};
    if (c.band == 0)
        c.sprite = kTop[cloudBelow(c, 3)];
    else if (c.band == 1)
        c.sprite = kCentre[cloudBelow(c, 2)];
    else
        c.sprite = kBottom[cloudBelow(c, 2)];
    int w = spriteW(*c.sprite), h = spriteH(*c.sprite);
    // A height already inside the band is kept, so a returning cloud may come back at the same
    // one.
    for (int draws = 0; (c.y < c.yMin || c.y > c.yMax) && draws < kMaxDraws; ++draws)
        c.y = int16_t(cloudBelow(c, c.yMax));
    // Top clouds may stick out above the screen, but at least 31 rows stay below its edge: a
    // height of 100 is raised by 69 at most. The test also keeps h - 30 from wrapping around as an
    // unsigned number.
    if (c.band == 0 && h > 30)
        c.y = int16_t(c.y - int(cloudBelow(c, uint32_t(h - 30))));
    // At first the clouds are spread over the whole map; later they start beyond the edge they
    // drift in from, up to 799 pixels further out so that they do not return in step.
    if (c.firstPlacement)
        c.x = int16_t(cloudBelow(c, mapW ? mapW : 1));
    else if (cloudDirection == 1)
        c.x = int16_t(-w - int(cloudBelow(c, 800)));
    else
        c.x = int16_t(mapW + int(cloudBelow(c, 800)));
    c.firstPlacement = 0;
    // The speed is the number of steps per pixel, so a larger one is slower. It is drawn once,
    // between 3 and 9, and kept on later placements; 5 serves if the draws run out.
    for (int draws = 0; c.speed < 3 && draws < kMaxDraws; ++draws)
        c.speed = uint16_t(cloudBelow(c, 10));
    if (c.speed < 3)
        c.speed = 5;
}

// The first three top clouds, two middle and two bottom ones move.
void UIMap::moveClouds()
{
    // draw() uses the same list, so a cloud added to one must be added to the other.
    static const int kMoving[7] = {0, 1, 2, 5, 6, 10, 11};
    for (int i : kMoving) {
        MapCloud& c = clouds[i];
        // At speed 3 the counter lets the cloud move one pixel on every third step.
        if (++c.counter < c.speed)
            continue;
        c.counter = 0;
        if (cloudDirection == 1) {
            c.x = int16_t(c.x + 1);
            if (c.x > mapW)
                placeCloud(c);
        } else {
            c.x = int16_t(c.x - 1);
            if (c.x + spriteW(*c.sprite) < 0)
                placeCloud(c);
        }
    }
}

namespace {

// One step along a straight line: t grows by speed and (x, y) follows; true
// once t has reached 1 (the position computed in the last step stays).
bool advanceAlong(float& t, float speed, const float from[2], const float to[2], float& x, float& y)
{
    // Once finished, the position is left alone, so repeated calls are harmless and keep returning
    // true.
    if (t == 1.0f)
        return true;
    t += speed;
    x = t * to[0] + (1.0f - t) * from[0];
    y = t * to[1] + (1.0f - t) * from[1];
    // The step usually passes 1, so t is set to exactly 1 for the equality test above to hold on
    // the next call.
    if (t > 1.0f) {
        t = 1.0f;
        return true;
    }
    return false;
}

}  // namespace

bool UIMap::advanceMarker()
{
    // The position is worked out anew from markerT each time, so cutting it to whole pixels does
    // not add up along the way.
    float x = markerX, y = markerY;
    bool arrived = advanceAlong(markerT, markerSpeed, markerFrom, markerTo, x, y);
    markerX = int16_t(x);
    markerY = int16_t(y);
    return arrived;
}

bool UIMap::advanceShip() { return advanceAlong(shipT, shipSpeed, shipStart, shipTarget, shipX, shipY); }

int UIMap::update(int dt)
{
    // The base update can destroy this window, so no member may be touched until alive has been
    // tested.
    UIWndAlive alive(this);
    UIMenu::update(dt);
    if (!alive || closing)
        return 1;
    // Within 25 pixels of a side edge the map scrolls 10 pixels a step and stops at its own edge.
    // A drag moves the map itself, so this pauses meanwhile.
    if (!dragging) {
        if (MouseCursor.x < 25 && mapX < 0)
            mapX = int16_t(std::min(mapX + 10, 0));
        else if (MouseCursor.x > 775 && mapX + mapW > 800)
            mapX = int16_t(std::max(mapX - 10, 800 - mapW));
    }
    moveClouds();
    // A held button shows the prompt only over the point it went down on.
    hoverPoint = int16_t(fader.mode != ScreenFader::IDLE ? -1 : playedPointAt(MouseCursor.x, MouseCursor.y));
    // A point chosen with the arrow keys takes precedence over the one under the mouse.
    if (keyPoint >= 0 && fader.mode == ScreenFader::IDLE && !dragging)
        hoverPoint = keyPoint;
    if (dragging && hoverPoint != pressedPoint)
        hoverPoint = -1;
    // Placed before the return for fading below, so that the prompt also disappears during a fade.
    placeReplayPrompt();
    if (fader.mode != ScreenFader::IDLE)
        return 1;
    if (shipSpeed != 0.0f) {
        // The voyage has three legs: the marker walks to the ship, rides on it, then walks to the
        // landing point. The first must end before the ship moves; afterwards this call returns
        // true at once.
        if (!advanceMarker())
            return 1;
        int kw = spriteW(spr_map_point_on), kh = spriteH(spr_map_point_on);
        if (!advanceShip()) {
            // While sailing, the marker is tied to the ship by the same offsets as the goal set in
            // the constructor.
            markerX = int16_t(shipX + float(spriteW(spr_map_ship) / 2 - kw / 2));
            markerY = int16_t(shipY + float(spriteH(spr_map_ship) - kh - 70));
            markerHidden = 1;
            return 1;
        }
        // The last leg starts where the marker is now. Setting shipSpeed to 0 hands later steps to
        // the plain marker branch, and markerT must restart or the marker would count as arrived.
        markerFrom[0] = markerX;
        markerFrom[1] = markerY;
        markerTo[0] = shipX + float(markerOffsetX());
        markerTo[1] = shipY - float(markerOffsetY());
        markerSpeed = mapSpeed(markerFrom, markerTo);
        markerHidden = 0;
        shipSpeed = 0;
        markerT = 0;
    } else if (markerSpeed != 0.0f) {
        advanceMarker();
    }
    return 1;
}

int UIMap::draw()
{
    grDrawSprite(mapX, mapY, spr_map_map);
    // Positions are kept in map pixels; adding mapX turns them into screen positions.
    grDrawSprite(int(shipX + float(mapX)), int(shipY), spr_map_ship);
    for (const MapPoint& p : points)
        grDrawSprite(p.x + mapX, p.y, p.state == 2 ? spr_map_point_off : spr_map_point);
    if (!markerHidden)
        grDrawSprite(markerX + mapX, markerY, spr_map_point_on);
    static const int kMoving[7] = {0, 1, 2, 5, 6, 10, 11};
    for (int i : kMoving)
        if (clouds[i].sprite)
            grDrawSprite(clouds[i].x + mapX, clouds[i].y, *clouds[i].sprite);
    // Drawn after the clouds, which therefore cannot cover it, and before the menu's own windows.
    if (replayPrompt)
        replayPrompt->draw();
    UIMenu::draw();
    return 1;
}

int UIMap::playedPointAt(int x, int y) const
{
    int w = spriteW(spr_map_point_off), h = spriteH(spr_map_point_off);
    for (int i = 0; i < MAP_POINTS; ++i) {
        const MapPoint& p = points[i];
        int px = p.x + mapX;
        // The right and bottom edges do not count, so points that touch do not share a pixel.
        if (p.state == 2 && i < screenLevelCount() && x >= px && x < px + w && y >= p.y && y < p.y + h)
            return i;
    }
    return -1;
}

void UIMap::stepKeyPoint(int direction)
{
    int n = std::min<int>(screenLevelCount(), MAP_POINTS);
    auto played = [&](int i) { return i >= 0 && i < n && points[i].state == 2; };
    int from = keyPoint;
    if (from < 0) {
        // The first press takes the played point nearest the ship.
        for (int i = n - 1; i >= 0 && keyPoint < 0; --i)
            if (played(i))
                keyPoint = int16_t(i);
    } else {
        // Points not played are skipped; if none follows in this direction, the choice stays where
        // it was.
        for (int i = from + direction; i >= 0 && i < n; i += direction)
            if (played(i)) {
                keyPoint = int16_t(i);
                break;
            }
    }
    if (keyPoint < 0)
        return;
    int pw = spriteW(spr_map_point_off);
    int left = points[keyPoint].x + mapX, right = left + pw;
    // The map scrolls only when the point comes within 40 pixels of a side, and then centres it: x
    // = 1000 with a width of 40 gives -620, limited to the map's ends.
    if (left < 40 || right > 760)
        mapX = int16_t(std::clamp(400 - points[keyPoint].x - pw / 2, std::min(0, 800 - int(mapW)), 0));
    // The button gives up its active look, since Enter and Space now act on the point.
    if (UIWnd* focused = activeChild >= 0 && activeChild < childCount() ? children[activeChild] : nullptr)
        if (focused->state == WND_ACTIVE)
            focused->setState(WND_NORMAL);
}

int UIMap::keyDown(int key, uint32_t param)
{
    UIWndAlive alive(this);
    if (key == VK_LEFT_CODE || key == VK_RIGHT_CODE) {
        if (time != 0 && !closing && fader.mode == ScreenFader::IDLE)
            stepKeyPoint(key == VK_LEFT_CODE ? -1 : 1);
        return 1;
    }
    // With a point chosen these keys belong to it and do not reach the menu, which would press its
    // button too.
    if ((key == VK_RETURN_CODE || key == VK_SPACE_CODE) && keyPoint >= 0) {
        if (time != 0 && !closing && fader.mode == ScreenFader::IDLE) {
            g_replayLevel = uint16_t(keyPoint + 1);
            close("replay");
        }
        return 1;
    }
    // Up and down return the keyboard to the menu's buttons.
    if (key == VK_UP_CODE || key == VK_DOWN_CODE)
        keyPoint = -1;
    UIMenu::keyDown(key, param);
    if (alive && key == VK_LBUTTON_CODE) {
        dragging = 1;
        // The point under the press is remembered so that keyUp() can require the release on the
        // same one; -1 while closing rules out a replay.
        pressedPoint = int16_t(closing ? -1 : playedPointAt(wndPosX(param), wndPosY(param)));
    }
    return 1;
}

int UIMap::keyUp(int key, uint32_t param)
{
    // Releases of the keys that keyDown() kept from the menu are kept from it here as well.
    if (key == VK_LEFT_CODE || key == VK_RIGHT_CODE || ((key == VK_RETURN_CODE || key == VK_SPACE_CODE) && keyPoint >= 0))
        return 1;
    UIWndAlive alive(this);
    UIMenu::keyUp(key, param);
    if (!alive || key != VK_LBUTTON_CODE)
        return 1;
    dragging = 0;
    int point = pressedPoint;
    // Cleared before the outcome is decided, so a press counts for one release at most.
    pressedPoint = -1;
    bool still = point >= 0 && playedPointAt(wndPosX(param), wndPosY(param)) == point;
    if (still && !closing && fader.mode == ScreenFader::IDLE) {
        g_replayLevel = uint16_t(point + 1);
        close("replay");
    }
    return 1;
}

int UIMap::mouseMove(uint32_t buttons, uint32_t pos)
{
    // The old cursor position is read before the base handler runs, because the drag is measured
    // from it.
    int cx = MouseCursor.x, cy = MouseCursor.y;
    int nx = wndPosX(pos), ny = wndPosY(pos);
    // Only real movement drops the keyboard's choice; a message with an unchanged position leaves
    // it.
    if (nx != cx || ny != cy)
        keyPoint = -1;
    UICursorMenu::mouseMove(buttons, pos);
    if (closing || !dragging)
        return 1;
    // The map follows the mouse by the distance moved and stops at its ends. Nearing the edge of
    // the screen in the same direction ends the drag.
    if (nx < cx) {
        if (cx < 15)
            dragging = 0;
        mapX = int16_t(std::max(mapX - (cx - nx), 800 - mapW));
    } else if (nx > cx) {
        if (nx > 785)
            dragging = 0;
        mapX = int16_t(std::min(mapX + (nx - cx), 0));
    }
    if ((ny < cy && cy < 15) || (ny > cy && cy > 585))
        dragging = 0;
    return 1;
}

int UIMap::command(UIWnd* sender)
{
    SenderName from(sender);
    UIWnd::command(sender);
    // The sender's name becomes the closing command, which onClosed() turns into the next screen;
    // a second command during closing is ignored.
    if (!closing)
        close(from.text);
    return 1;
}

void UIMap::onClosed(const CStr& commandName)
{
    // The replay level was stored in g_replayLevel before closing began, so the name alone is
    // enough here.
    if (commandIs(commandName, "replay"))
        resetScreens(new UIGame);
    else if (commandIs(commandName, "start"))
        resetScreens(new UIComics(1, allDone));
    else if (commandIs(commandName, "menu") || commandIs(commandName, "escape"))
        resetScreens(new UIRootMenu(new UIMainMenu));
}
