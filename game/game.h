#pragma once
// QuorGame: plays one level. The game screen builds it for the profile's game
// type and level, sets `cursor`, then calls update (every 25 ms step),
// mouseMove, mouseButton and draw, and after each update reads `result`
// (1 won, 2 lost) and `hidden` (the hide animation has finished).
#include <cstdint>
#include "content/effects.h"
#include "content/effects_random.h"
#include "content/profile.h"
#include "content/settings.h"
#include "content/time_bar.h"
#include "foundation/arr.h"
#include "foundation/ini.h"
#include "foundation/pool.h"
#include "foundation/str.h"
#include "game/adventure.h"
#include "game/element.h"
#include "game/level.h"
#include "sound/sound.h"

// The mouse cursor the screens share; the board reads its position and
// changes its picture for the sword and the gloves.
struct QuorCursor {
    uint8_t visible = 1;
    int16_t x = 0, y = 0;
    const SpriteRef* sprite = nullptr;
};

// A frame drawn over the hovered or the selected cell.
struct QuorCursorMark {
    uint8_t movable = 1;
    uint8_t visible = 0;
    int16_t x = 0, y = 0;
    SpriteRef sprite;

    void moveTo(int16_t nx, int16_t ny)
    {
        if (movable) {
            x = nx;
            y = ny;
        }
    }
};

// One owned armour piece: its button under the board and its charge.
struct QuorHeroItem {
    uint16_t barFill = 0, barOffset = 0;
    uint16_t charge = 0;  // points still needed
    uint16_t chargeMax = 0;
    uint16_t chargeShown = 0;
    uint8_t alpha = 255;
    int32_t x = 0, y = 0;
    int32_t piece = 0;  // 0 helmet, 1 gloves, 2 sword, 3 boots

    bool charged() const { return charge == 0 && chargeShown == 0; }
    bool operator==(const QuorHeroItem& o) const { return this == &o; }
};

// The hero figure beside the board.
struct QuorHeroPanel {
    int32_t charged[4] = {};
    SpriteRef pictures[4];
    uint8_t alpha = 0;
};

struct QuorGoal {
    uint8_t kind = 0;
    uint16_t count = 0;
    bool operator==(const QuorGoal&) const = default;
};

struct QuorStormPlan {
    uint16_t start = 0, play = 0;  // in update steps
    bool operator==(const QuorStormPlan&) const = default;
};

// An element being shaken by the boots before it is struck.
struct QuorShakeEntry {
    QuorFieldCell* cell = nullptr;
    uint16_t ms = 0;
    uint16_t magnitude = 0;
};

// An element spinning around the board's centre during the helmet shuffle.
struct QuorSpinEntry {
    QuorFieldCell* cell = nullptr;
    uint8_t newKind = 0;
    uint8_t oldKind = 0;  // the kind before a trial pairing of the reshuffle
    uint8_t laps = 0;
    float offsetX = 0, offsetY = 0;
    float angle = 0, maxSpeed = 0, speed = 0, accel = 0;
};

// A winter snow storm: flies from cell to cell freezing elements, then leaves.
struct QuorSnowStorm {
    QuorSnowStorm();
    float x = 0, y = 0;
    float startX = 0, startY = 0, endX = 0, endY = 0;
    float rotation = 0, progress = 0, speed = 0;
    uint8_t alpha = 0;
    int32_t lived = 0, lifetime = 0;
    int32_t stay = 0;
    int32_t targetColumn = 0, targetRow = 0;
    uint8_t waiting = 0, searching = 0;
    int32_t phase = 1;  // 1 active, 2 leaving
    uint8_t done = 0;
    QuorRandom rng;  // seeded once, when the object is first used
    uint8_t seeded = 0;
};

// Where a level's journal learns what the game took from outside its rules:
// the player's input and the draws of the music and the clock. A replay
// gives the same back and the level plays the same.
class QuorGameJournal {
public:
    virtual ~QuorGameJournal() = default;
    // An input from outside reached the game (QuorInputScope): LJ_MOVE
    // (a = x, b = y), LJ_PRESS, LJ_RELEASE or LJ_KEY (a = the code).
    virtual void onInput(uint8_t kind, int32_t a, int32_t b) = 0;
    // The music chose a track with the game's generator, leaving it at state.
    virtual void onMusicDraw(uint32_t state) = 0;
    // The clock seeded the snow storms' generators.
    virtual void onStormSeed(uint32_t seed) = 0;
};

class QuorGame {
public:
    // Builds the level `level` of game type 0 (ARCADE) or 1 (PUZZLE). A seed,
    // when given, replaces the millisecond clock as the generator's start
    // (replays and the reference player).
    QuorGame(int32_t gameType, uint16_t level, const uint32_t* seed = nullptr);
    ~QuorGame();
    QuorGame(const QuorGame&) = delete;
    QuorGame& operator=(const QuorGame&) = delete;

    // One fixed update step (25 ms).
    void update(uint16_t stepMs);
    // Draws the whole game picture (with the board drawing).
    void draw();
    // The mouse moved to screen position (x, y).
    void mouseMove(int16_t x, int16_t y);
    // A button was pressed: 1 left, 2 right.
    void mouseButton(int button);
    // A button was let go (ends a drag).
    void mouseRelease(int button);
    // A key for the board: arrows move the keyboard highlight (or swap the
    // picked element with that neighbour), Return or Space act as a click
    // under the highlight, Tab steps over the armour buttons. False when the
    // key is not one of these.
    bool keyPress(int key);
    // The keyboard highlight is up (a real pointer move puts it away).
    bool keyHighlightShown() const { return keyShown != 0; }

    // A value below n from the game's generator (advances it one step).
    int32_t rand(int32_t n) { return rng.below(n); }

    // --- board rules (public for the drawing, the tests and the bot) ---
    // A new element from the palette; a bonus or an adventure piece when allowed.
    QuorFieldElement* dealElement(bool allowBonus);
    // Deals into every empty spawn cell.
    void refillSpawnRow();
    // While the first board is dealt: gives each element of a ready line
    // another kind of the palette, drawn from the generator, so that no line
    // strikes before the player's first move. Empties level->lines.
    void clearReadyLines();
    // Fills locked cells in place and turns map contents into trash and boxes.
    void placeObstacles();
    // No element in view is moving or out of play and no cell shakes.
    bool isBoardQuiet() const;
    // Bonuses, neighbouring boxes and hits of the found lines.
    void resolveLines(QuorCellList& list);
    // The same for the cells struck by bonuses, powers and obstacles.
    void resolveDestroyList();
    // Scores the struck cells, damages them and charges the hero items.
    void scoreList(QuorCellList& list);
    // Earns a bonus for `score` points scored within one window.
    void stepGenerator();
    // Trash and pieces leaving at the bottom, random kinds, spreading ice.
    void scanElements();
    // Queues a cell for the destroy list.
    void strike(QuorFieldCell* cell);
    // Weight of a bonus character when dealing, lowered by the player's level.
    uint16_t bonusWeight(char bonus) const;

    // --- bonuses, obstacles, hero powers ---
    // Sets off the bonuses of the listed cells; the list may grow and shrink.
    void applyBonuses(QuorCellList& list);
    // Shakes the earthquake's pairs and strikes them after 1.5 seconds.
    void stepQuake(uint16_t stepMs);
    // Changes a random element's kind at its interval.
    void changeRandomKind(QuorFieldCell* cell);
    // Drops a fully frozen cell from the selection and passes its ice on once.
    void spreadIce(QuorFieldCell* cell);
    // One step of every snow storm.
    void stepStorms();
    // A snow storm from screen point (x, y) living `play` steps.
    void startStorm(int32_t x, int32_t y, uint16_t play);
    // A storm is near the mouse: the selection is dropped; true then.
    bool stormNearCursor();
    // One item per owned armour piece, in a row under the board.
    void buildHeroItems();
    // The shown charges follow the charges.
    void stepHeroItems();
    // Charged flags, their ready sounds and the hero pictures.
    void stepHeroPicture();
    // Helmet: exchanges the kinds of random pairs and spins them round the board.
    void helmetShuffle();
    void stepHelmetSpin();
    // The helmet's steps: collects the free matchable elements in view (none
    // when collect is false) and gives their number; pairs them at random
    // exchanging kinds; sets them spinning.
    int collectShuffleCells(bool collect = true);
    void pairShuffleKinds();
    void startShuffleSpin();
    // Boots: shakes a share of the free elements, then strikes them.
    void bootsStrike();
    void stepBootsShake(uint16_t stepMs);
    // Arms or disarms the sword or the gloves, with their cursor pictures.
    void armSword();
    void armGloves();
    // Gives a used power's item its full charge again.
    void rechargeItem(int32_t piece);
    // The item of an armour piece, or null when the player lacks it.
    QuorHeroItem* heroItem(int32_t piece);

    // --- moves: hint and reshuffle ---
    // A cell the player may swap (in view, at rest, free, not fully frozen).
    bool canSwap(const QuorFieldCell* cell) const;
    // The first swap that makes a line: rows top to bottom, columns left to
    // right, the right neighbour before the one below. False when none.
    bool findMove(QuorFieldCell** a, QuorFieldCell** b);
    // At most kFinishLeft tiles (arcade), wanted stones (puzzle) or pieces
    // (adventure) are left.
    bool finishInSight() const;
    // A struck cell that brings the end closer: a tile to break, a wanted
    // stone, a cell below an adventure piece.
    bool helpsFinish(const QuorFieldCell* cell) const;
    // The first swap in reading order whose lines strike such a cell.
    bool findFinishingMove(QuorFieldCell** a, QuorFieldCell** b);
    // A charged hero power or an armed sword or gloves.
    bool powerWaiting() const;
    // The piece of that power (the armed one first, else the first charged
    // item's), or -1.
    int32_t waitingPiece() const;
    // Quiet, nothing pending, no power running, not held, not scrolling.
    bool boardSettled() const;
    // Once a step: the hint pair of a settled board, "No moves left" and the
    // reshuffle of a board without a move.
    void watchMoves();
    // Shuffles a board without a move as the helmet does; false when no
    // pairing of its elements leaves a move.
    bool reshuffleBoard();
    // The hint pair glows: the option is on, a pair is known and no input
    // came for kHintSteps.
    bool hintShown() const;
    // On a board without a move, the button of the power the board names,
    // shown after the same wait as the hint pair; null otherwise.
    const QuorHeroItem* hintItem() const;
    // The text key of the no-moves message: "#msg_nomoves", or with a power
    // waiting the one that names it ("#msg_nomoves_sword" ...).
    const char* noMovesKey() const;
    // The goal card is up: the board is revealed but play has not started.
    bool goalCardShown() const;
    // The card's sentence into out (max characters with the end):
    // "Break every tile", "Bring the N pieces down", or "Collect:" followed
    // on the card by the goals' stones and counts.
    void goalCardText(wchar16* out, int max) const;

    // --- drawing helpers ---
    // The board's middle column on the screen.
    int boardCentreX() const;
    // Left edge of puzzle goal i in the row over the board; item gets the
    // width each goal takes.
    int goalX(int i, int* item = nullptr) const;
    static constexpr int kGoalsY = 50;  // top of the goals' row above the board

    // --- level flow ---
    // Decides won or lost on a quiet board and starts the hide.
    void checkEnd();
    // Multiplier countdown and the score shown.
    void stepScore();
    // A level played again for score only: the panel shows this level's
    // points alone, not added to the player's total.
    void showLevelScoreOnly();
    // The input gate: playing, time left, revealed and not held.
    bool inputOpen() const;
    // Upgrade level the player owns of a bonus or an armour piece (0 to 3).
    int bonusLevel(QuorBonusIndex bonus) const { return profile.mode().bonusLevels[bonus]; }
    int armourLevel(QuorArmourIndex piece) const { return profile.mode().armour[piece]; }

    // A checksum of everything the level's play depends on: the generator,
    // the cells and their elements, score, time, goals, charges and powers.
    uint32_t stateChecksum() const;

    QuorRandom rng;
    uint32_t seed = 0;  // the generator's start
    QuorGameJournal* journal = nullptr;  // told of every outside input; null when none
    uint8_t inputDepth = 0;  // inputs running; those the game gives itself inside one are not told
    // A replay from a journal: no sound plays, the music is not asked and its
    // draws come from musicDraw.
    uint8_t replaying = 0;
    uint8_t musicDrawPending = 0;
    uint32_t musicDraw = 0;
    // The snow storms' generators all start from one clock reading, taken
    // when the first storm starts.
    uint8_t stormSeeded = 0;
    uint32_t stormSeed = 0;
    QuorProfile profile;
    CArr<uint8_t> recentKinds;
    uint16_t glovesSwaps = 0;
    uint8_t hold = 1;
    uint8_t darkness = 0;
    uint8_t hoverReset = 0;
    QuorHeroPanel heroPanel;
    QuorAdventureMap* adventureMap = nullptr;
    int32_t season = -1;
    int32_t result = 0;  // 0 playing, 1 won, 2 lost
    int32_t gameType = 0;
    uint8_t piecesOnBoard = 0;
    uint8_t isAdventure = 0;
    CArr<QuorGoal> goals;
    uint8_t swordMode = 0, bootsRunning = 0, glovesMode = 0, helmetRunning = 0;
    SpriteRef background;
    uint32_t destroyedCount = 0;
    uint32_t levelScore = 0;
    uint32_t shownScore = 0;
    uint8_t levelScoreOnly = 0;  // showLevelScoreOnly was called
    int32_t multiplierTicks = 0;
    uint8_t pointsPerElement = 0;
    CStr scoreText;
    TimeBar timeBar;
    CStr scriptPath;
    CStr levelName;
    QuorFieldCell* hoverCell = nullptr;
    QuorFieldCell* selectedCell = nullptr;
    QuorLevel* level = nullptr;
    QuorCursor* cursor = nullptr;
    QuorCursorMark hoverMark, selectMark;
    uint8_t fade = 0;
    uint8_t started = 0, hidden = 0;
    uint16_t rectLeft = 0, rectRight = 0, rectTop = 0, rectBottom = 0;
    QuorEffects effects;
    CArr<QuorHeroItem> heroItems;
    QuorHeroItem* hoverItem = nullptr;
    uint32_t generatorTicks = 0;
    uint16_t generatorPoints = 0;
    uint16_t pendingBonuses = 0;
    uint32_t winterTicks = 0;
    CPool<QuorSnowStorm> storms;
    CArr<QuorStormPlan> stormSchedule;
    float spinCentreX = 0, spinCentreY = 0;
    CArr<QuorSpinEntry*> spinList;
    CPool<QuorSpinEntry> spinPool;
    CArr<QuorSpinEntry*> shuffleLeft;  // working list of the helmet's pairing
    CPool<QuorShakeEntry> shakeList;
    uint16_t quakeMs = 0;
    uint8_t quakeRunning = 0;
    QuorCellList quakeCells;
    QuorCellList quakePair;  // working list of the earthquake's pair search
    CIniSectionList kindNames;
    CArr<uint8_t> palette;
    CArr<char> bonusKinds;
    QuorCellList destroyList;
    uint16_t overtime = 0;  // steps checked since the time ran out
    uint32_t idleSteps = 0;    // steps since the last mouse input
    uint8_t dragging = 0;      // the left button still holds the press that picked dragFrom
    QuorFieldCell* dragFrom = nullptr;
    uint16_t quietSteps = 0;   // steps the board has been settled
    uint16_t deadSteps = 0;    // steps a settled board has had no move
    uint16_t noMovesShown = 0; // steps "No moves left" stays on the board
    int32_t noMovesPiece = -1; // the power the message names (-1 none)
    uint8_t reshuffleFailed = 0;  // no pairing gave a move: wait for a change
    uint32_t reshuffles = 0;
    int16_t keyColumn = -1, keyRow = -1;  // the keyboard highlight's cell (-1: not placed)
    int8_t keyItem = -1;     // the armour button it rests on, -1 on the board
    uint8_t keyShown = 0;
    int16_t pointerX = -1, pointerY = -1;  // where the real pointer last was
    QuorFieldCell* hintA = nullptr;  // the swap found on the settled board
    QuorFieldCell* hintB = nullptr;

    static constexpr uint32_t kHintSteps = 15 * 40;
    static constexpr uint32_t kFinishLeft = 3;  // the hint helps finish from here on
    static constexpr uint16_t kNoMovesSteps = 80;
    static constexpr uint16_t kReshuffleDelay = 40;
    static constexpr int kReshuffleAttempts = 16;

    // Steps after the time runs out after which the end no longer waits for a quiet board.
    static constexpr uint16_t kOvertimeSteps = 400;

private:
    // The pointer's work at (x, y) without putting the keyboard highlight away.
    void pointAt(int16_t x, int16_t y);
    // Keyboard: the highlight onto a cell in view, the board's middle at first.
    void placeKeyCell();
    void moveKeyCell(int dc, int dr);
    // A click where the highlight is.
    void clickAtKey();
    void drawKeyHighlight();
    void drawGoals(uint32_t colour);
    void drawTilesLeft(uint32_t colour);
    void drawGoalCard();
    void readLevelSettings();
    uint8_t kindOf(const char* name) const;
    void placeRect();
    void growRect(uint16_t firstRow, uint8_t bottom);
    void toggleCursorPower(uint8_t& mode, SndEffect armedSound, const SpriteRef* armedCursor);
    bool findSwap(QuorFieldCell** a, QuorFieldCell** b, bool (QuorGame::*test)(QuorFieldCell*, QuorFieldCell*));
    bool swapLines(QuorFieldCell* a, QuorFieldCell* b);
    bool swapHelpsFinish(QuorFieldCell* a, QuorFieldCell* b);
    void stepReveal();
    void stepHide();
    void stepPanels(uint16_t stepMs);
    void stepWinter();
    void resolveList(QuorCellList& list);
    void addNeighbouringBoxes(QuorCellList& list);
    void clickHeroButton();
    bool pickable(const QuorFieldCell* cell) const;
    void dropSelection();
    void startDrag();
    QuorFieldElement* takeElement(char bonus);
    template <typename T>
    T* take(CPool<T>& pool);
    void onPieceArrived(int32_t piece);
    static void pieceArrived(void* context, int32_t piece);
};

// Kind given to trash and boxes: matches no element kind and no goal.
constexpr uint8_t kObstacleKind = 254;
