// QuorGame: construction, the update order, reveal and hide, the end check,
// the score step and destruction.
#include "game/game.h"

#include <cstdio>
#include <string>

#include "content/play_options.h"
#include "content/registry.h"
#include "content/settings.h"
#include "content/weather.h"
#include "foundation/log.h"
#include "game/game_local.h"
#include "platform/clock.h"

namespace {

const char* const kElementsScript = "data/scripts/game/elements.ini";
const char* const kAdventureDir = "data/scripts/game/adventure/";
const char* const kSpritesScript = "data/scripts/sprites.ini";

}  // namespace

// Each storm object keeps its own generator while it is reused; the game
// seeds it when the storm first starts (startStorm).
QuorSnowStorm::QuorSnowStorm() { rng.state = 125423; }

QuorGame::QuorGame(int32_t type, uint16_t levelNumber, const uint32_t* seed)
{
    rng.state = 125423;
    rng.state = seed ? *seed : uint32_t(int64_t(timerNow()));
    this->seed = rng.state;
    profile = g_profile;
    gameType = type == PUZZLE ? PUZZLE : ARCADE;
    scriptPath = settingsLevelScript(gameType);
    levelName.assign(int(levelNumber));

    result = 0;
    isAdventure = 0;
    piecesOnBoard = 0;
    CStr adventure(iniGetString(scriptPath.c_str(), levelName.c_str(), "adventure"));
    if (adventure.length()) {
        isAdventure = 1;
        CStr path(kAdventureDir);
        path.append(adventure);
        adventureMap = new QuorAdventureMap(path.c_str());
    }
    level = new QuorLevel(scriptPath.c_str(), levelNumber);
    readLevelSettings();

    fade = 0;
    started = 0;
    hidden = 0;
    placeRect();
    for (uint16_t r = 0; r < level->visibleBottom(); ++r)
        for (uint16_t c = 0; c < level->width; ++c)
            level->cellAt(c, r)->alpha = 0;
    buildHeroItems();

    hoverCell = selectedCell = nullptr;
    hoverMark.sprite = spr_field_cursor;
    selectMark.sprite = spr_field_selected_cursor;
    hoverMark.visible = selectMark.visible = 0;

    destroyedCount = levelScore = shownScore = 0;
    multiplierTicks = 0;
    pointsPerElement = g_settings.game.score;
    scoreText.assign(int(profile.mode().score));
    generatorTicks = generatorPoints = pendingBonuses = 0;
    winterTicks = 0;
    glovesSwaps = 0;
    hold = 1;
    swordMode = bootsRunning = glovesMode = helmetRunning = 0;
    quakeMs = 0;
    quakeRunning = 0;
    hoverReset = 0;
    effects.pieceFlights.setArrival(&QuorGame::pieceArrived, this);

    if (!level->hasCells() || palette.count() == 0) {
        // A level that cannot be played ends as lost once it has faded in.
        // A map at fault has its line already (QuorLevel).
        if (level->hasCells()) {
            const std::string why = "level " + std::string(levelName.c_str()) + " names no element kinds";
            logContentFault(scriptPath.c_str(), why.c_str());
        }
        result = 2;
        timeBar.running = 0;
        return;
    }
    placeObstacles();
}

QuorGame::~QuorGame()
{
    sprRelease(background.sprite);
    background = SpriteRef();
    // Only this game's elements go back: a game built before this one was
    // destroyed (Try again) keeps its own. The pools' objects are freed
    // once no game holds any.
    g_elementPools.releaseOwnedBy(this);
    if (g_elementPools.activeCount() == 0)
        g_elementPools.destroyAll();
    delete level;
    level = nullptr;
    delete adventureMap;
    adventureMap = nullptr;
    effects.scoreTexts.clear();
    effects.cellBreaks.clear();
    effects.trashRemovals.clear();
    effects.lightnings.clear();
    effects.explosions.clear();
    effects.pieceFlights.clear();
}

// The kind number is the name's position in kindNames, compared without regard to case, and the
// first match wins. 255 means not found and differs from kObstacleKind.
uint8_t QuorGame::kindOf(const char* name) const
{
    for (uint16_t i = 0; i < kindNames.count; ++i)
        if (strCmpNoCase(kindNames.name(i), name) == 0)
            return uint8_t(i);
    return 255;
}

void QuorGame::readLevelSettings()
{
    const char* file = scriptPath.c_str();
    const char* sec = levelName.c_str();
    char key[32];
    // Has to be loaded before the first kindOf call, since both the palette and the puzzle goals
    // turn names into kinds through it.
    kindNames.load(kElementsScript);
    // Keys count up from e1 without gaps: with e1, e2 and e4 present, reading stops after e2. It
    // also stops when the palette takes no more.
    for (int i = 1;; ++i) {
        snprintf(key, sizeof(key), "e%d", i);
        CStr name(iniGetString(file, sec, key));
        if (!name.length() || palette.add(kindOf(name.c_str())) == kNoIndex)
            break;
    }
    // Owned bonuses in dealing order: black hole, lightning, ice, power, quake, random, x2.
    static const struct {
        char letter;
        QuorBonusIndex index;
    } kOrder[] = {{'h', BONUS_BLACKHOLE}, {'f', BONUS_FLASH}, {'i', BONUS_ICE},  {'p', BONUS_POWER},
                  {'q', BONUS_QUAKE},     {'r', BONUS_RANDOM}, {'2', BONUS_X2}};
    // bonusLevel reads the profile copied in the constructor, so that copy has to be made before
    // this runs.
    for (const auto& b : kOrder)
        if (bonusLevel(b.index) != 0)
            bonusKinds.add(b.letter);

    // The position in this array is the season number that weatherStart and weatherStep receive. A
    // missing or unknown name leaves -1, which means no weather.
    static const char* const kSeasons[] = {"spring", "summer", "autumn", "winter"};
    CStr seasonName(iniGetString(file, sec, "season"));
    season = -1;
    for (int s = 0; s < 4; ++s)
        if (seasonName.length() && strCmpNoCase(seasonName.c_str(), kSeasons[s]) == 0)
            season = s;
    if (season >= 0)
        weatherStart(season);

    for (int i = 1;; ++i) {
        snprintf(key, sizeof(key), "snowStormStart%d", i);
        int start = iniGetInt(file, sec, key);
        snprintf(key, sizeof(key), "snowStormPlay%d", i);
        int play = iniGetInt(file, sec, key);
        // A zero in either value ends the list, so a storm cannot start at 0, and entries after a
        // gap are not read.
        if (start == 0 || play == 0)
            break;
        // Script values are multiplied by 40 because 40 steps of 25 ms make one second: a start of
        // 5 becomes step 200. The largest value that fits is 1638, giving 65520.
        QuorStormPlan plan;
        // Unsigned arithmetic: the steps wrap in 16 bits, the product never overflows.
        plan.start = uint16_t(uint32_t(start) * 40u);
        plan.play = uint16_t(uint32_t(play) * 40u);
        if (stormSchedule.add(plan) == kNoIndex)
            break;
    }

    if (gameType == PUZZLE) {
        CStr end(iniGetString(file, sec, "end"));
        uint16_t pos = 0;
        // Splits goals at '+' and each goal at ':'. For "a:5+b:3" the first '+' is at 3, giving
        // "a:5" and pos 4; no further '+' makes stop 7, giving "b:3" and pos 8, which ends the
        // loop.
        while (pos < end.length()) {
            int16_t plus = end.find('+', pos);
            uint16_t stop = plus < 0 ? end.length() : uint16_t(plus);
            CStr piece = end.substr(pos, uint16_t(stop - pos));
            int16_t colon = piece.find(':');
            if (colon >= 0) {
                CStr name = piece.substr(0, uint16_t(colon));
                CStr count = piece.substr(uint16_t(colon + 1), uint16_t(piece.length() - colon - 1));
                QuorGoal goal;
                goal.kind = kindOf(name.c_str());
                // A count that is absent or not all digits becomes 0, which checkEnd treats as
                // already met.
                goal.count = count.length() && count.isDigits() ? uint16_t(count.toInt()) : 0;
                goals.add(goal);
            }
            pos = uint16_t(stop + 1);
        }
    }
    timeBar.addTime(uint16_t(iniGetInt(file, sec, "time")));
    darkness = iniGetInt(file, sec, "darkness") == 1 ? 1 : 0;
    CStr back(iniGetString(file, sec, "back"));
    if (back.length())
        background = sprLoadRef(kSpritesScript, back.c_str());
}

// The reveal and hide rectangle starts at one random cell in view.
void QuorGame::placeRect()
{
    // Takes two values from the game's generator, column first. Changing the order or number of
    // draws changes everything drawn later from the same seed.
    uint16_t c = uint16_t(rand(level->width));
    uint16_t r = uint16_t(level->top + rand(level->visibleBottom() - level->top));
    rectLeft = rectRight = c;
    rectTop = rectBottom = r;
}

// The reveal and hide rectangle grows by a cell on every side, staying
// within the columns and the rows from firstRow to one before bottom.
void QuorGame::growRect(uint16_t firstRow, uint8_t bottom)
{
    // Each side stops on its own, so the unsigned edges cannot wrap below 0. With 8 columns and a
    // start in column 2, the left edge is at 0 after two calls and the right edge at 7 after five.
    if (rectLeft > 0)
        --rectLeft;
    if (rectTop > firstRow)
        --rectTop;
    if (rectRight + 1 < level->width)
        ++rectRight;
    if (rectBottom + 1 < bottom)
        ++rectBottom;
}

// Brightens the cells in the rectangle by 4 a step and widens it once none is below 30. A new cell
// reads 32 after eight steps, so the rings follow each other eight steps apart.
void QuorGame::stepReveal()
{
    if (!level->hasCells()) {
        started = 1;
        return;
    }
    bool anyBelowFull = false, anyFaint = false;
    for (uint16_t r = rectTop; r <= rectBottom; ++r)
        for (uint16_t c = rectLeft; c <= rectRight; ++c) {
            QuorFieldCell* cell = level->cellAt(c, r);
            if (!cell)
                continue;
            // Tested before the alpha is raised, so the step that brings the last cell to 255
            // still counts as unfinished and started is set one step later.
            if (cell->alpha < 255) {
                anyBelowFull = true;
                cell->alpha = uint8_t(cell->alpha > 251 ? 255 : cell->alpha + 4);
            }
            if (cell->alpha < 30)
                anyFaint = true;
        }
    if (anyFaint)
        return;
    uint8_t bottom = level->visibleBottom();
    if (!anyBelowFull && rectLeft == 0 && rectRight + 1 >= level->width && rectTop == 0 && rectBottom + 1 >= bottom) {
        started = 1;
        return;
    }
    growRect(0, bottom);
}

void QuorGame::stepHide()
{
    if (!level->hasCells()) {
        hidden = 1;
        return;
    }
    bool anyVisible = false, anyBright = false;
    for (uint16_t r = rectTop; r <= rectBottom; ++r)
        for (uint16_t c = rectLeft; c <= rectRight; ++c) {
            QuorFieldCell* cell = level->cellAt(c, r);
            if (!cell)
                continue;
            if (cell->alpha > 0) {
                anyVisible = true;
                cell->alpha = uint8_t(cell->alpha < 6 ? 0 : cell->alpha - 5);
            }
            if (cell->alpha > 225)
                anyBright = true;
        }
    if (anyBright)
        return;
    uint8_t bottom = level->visibleBottom();
    // A piece still flying lands in its picture before the level is gone.
    if (!anyVisible && rectLeft == 0 && rectRight + 1 >= level->width && rectTop <= level->top &&
        rectBottom + 1 >= bottom && effects.pieceFlights.flying() == 0) {
        hidden = 1;
        return;
    }
    growRect(level->top, bottom);
}

void QuorGame::checkEnd()
{
    // A board that never calms down (endless cascades) still ends some
    // seconds after the time has run out.
    if (result == 0 && timeBar.stepsLeft == 0 && overtime < kOvertimeSteps)
        ++overtime;
    if (result != 0 || level->scrollState != 0 || (!isBoardQuiet() && overtime < kOvertimeSteps))
        return;
    uint32_t t = timeBar.stepsLeft;
    // The end is decided on the first quiet board, also after the time has
    // run out: lines that the last move set off while the board settles
    // (falls, cascades, a running earthquake) still count, and a goal they
    // meet wins; a board still short of its goal once quiet, or when the
    // overtime is over, loses. A picture piece that has left the board is
    // brought down, though it is still flying to its place.
    bool goalMet;
    if (isAdventure) {
        goalMet = !adventureMap || adventureMap->toCollect <= effects.pieceFlights.flying();
    } else if (gameType == ARCADE) {
        goalMet = true;
        uint32_t total = uint32_t(level->width) * level->rows;
        for (uint32_t i = 0; i < total && goalMet; ++i)
            if (level->cells[i].type == '1' || level->cells[i].type == '2')
                goalMet = false;
    } else {
        goalMet = true;
        for (const QuorGoal& g : goals)
            if (g.count != 0)
                goalMet = false;
    }
    if (goalMet)
        result = 1;
    else if (t == 0)
        result = 2;
    if (result == 0)
        return;
    timeBar.running = 0;
    hoverMark.visible = 0;
    selectMark.visible = 0;
    placeRect();
}

void QuorGame::stepScore()
{
    if (multiplierTicks != 0) {
        --multiplierTicks;
        if (multiplierTicks == 1)
            pointsPerElement = g_settings.game.score;
    }
    if (shownScore < levelScore)
        shownScore = shownScore + 10 < levelScore ? shownScore + 10 : levelScore;
    scoreText.assign(int((levelScoreOnly ? 0u : uint32_t(profile.mode().score)) + shownScore));
}

void QuorGame::pieceArrived(void* context, int32_t piece)
{
    // The context must be the QuorGame pointer given to setArrival, as the cast does not check it.
    static_cast<QuorGame*>(context)->onPieceArrived(piece);
}

void QuorGame::onPieceArrived(int32_t piece)
{
    if (!adventureMap)
        return;
    if (piece >= 0 && piece < adventureMap->pieces.count())
        adventureMap->pieces[uint16_t(piece)].state = 2;
    if (adventureMap->toCollect > 0)
        --adventureMap->toCollect;
}

void QuorGame::stepPanels(uint16_t stepMs)
{
    // Only one power animation advances per step; boots go before the helmet.
    if (bootsRunning)
        stepBootsShake(stepMs);
    else if (helmetRunning)
        stepHelmetSpin();
    timeBar.step();
    stepHeroItems();
    stepScore();
    if (adventureMap)
        effects.pieceFlights.step(stepMs);
    else
        stepHeroPicture();
}

void QuorGame::stepWinter()
{
    ++winterTicks;
    // Runs before new storms are started, so it first reaches a storm started below in the next
    // update.
    stepStorms();
    // A removed entry's successor is looked at in the next update.
    for (uint16_t i = 0; i < stormSchedule.count(); ++i) {
        QuorStormPlan plan = stormSchedule[i];
        if (plan.start > winterTicks)
            continue;
        gameSoundRestart(SFX_OBSTACLE_SNOW);
        // y is drawn before x; exchanging the two lines would move the storms of a seeded game.
        int32_t y = rand(600);
        int32_t x = rand(800);
        startStorm(x, y, plan.play);
        stormSchedule.remove(i);
    }
    stormNearCursor();
}

void QuorGame::update(uint16_t stepMs)
{
    if (!replaying) {
        uint32_t before = rng.state;
        gameMusicStep(rng.state);
        if (journal && rng.state != before)
            journal->onMusicDraw(rng.state);
    } else if (musicDrawPending) {
        rng.state = musicDraw;
        musicDrawPending = 0;
    }
    effects.step(stepMs);
    if (season >= 0 && season <= 3)
        weatherStep(season, stepMs);
    if (fade < 255) {
        if (fade == 0)
            stepPanels(stepMs);
        fade = uint8_t(fade > 250 ? 255 : fade + 5);
        return;
    }
    if (!started) {
        stepReveal();
        return;
    }
    if (result != 0 && !hidden)
        stepHide();
    // A level without cells or kinds has ended at construction: no rule runs.
    if (!level->hasCells() || palette.count() == 0)
        return;
    checkEnd();
    if (inputOpen() && idleSteps < UINT32_MAX)
        ++idleSteps;
    stepPanels(stepMs);
    refillSpawnRow();
    uint8_t bottom = level->visibleBottom();
    for (uint16_t r = uint16_t(level->top + 1); r < bottom; ++r)
        for (uint16_t c = 0; c < level->width; ++c) {
            QuorFieldCell* cell = level->cellAt(c, r);
            level->stepShake(cell);
            if (cell->element)
                cell->element->tick(cell, stepMs);
        }
    if (level->scrollState == 1) {
        level->stepScroll();
        hoverMark.visible = 0;
        selectMark.visible = 0;
        hoverReset = 0;
    } else {
        level->stepFall();
        if (result == 0) {
            QuorCellList& lines = level->findAllLines();
            if (hold && lines.count() && g_playOptions.cleanDeal) {
                clearReadyLines();
                level->findAllLines();
            }
            scanElements();
            if (quakeRunning)
                stepQuake(stepMs);
            if (isBoardQuiet() && lines.count() == 0)
                placeObstacles();
            if (hoverReset == 0) {
                hoverMark.visible = 0;
                hoverReset = 1;
            }
            if (hold && isBoardQuiet())
                hold = 0;
            if (lines.count() && !hold) {
                resolveLines(lines);
                scoreList(lines);
                lines.clear();
            }
            if (destroyList.count() && !hold) {
                resolveDestroyList();
                scoreList(destroyList);
                destroyList.clear();
            }
            if (!bootsRunning && !helmetRunning && lines.count() == 0 && level->swapPairs.count() == 0 &&
                destroyList.count() == 0 && isBoardQuiet())
                level->checkScroll();
            stepGenerator();
            watchMoves();
        }
    }
    if (season == SEASON_WINTER)
        stepWinter();
}

void QuorGame::showLevelScoreOnly()
{
    levelScoreOnly = 1;
    scoreText.assign(int(shownScore));
}
