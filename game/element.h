#pragma once
// Board elements: everything that sits in a cell. Every element comes from
// one of six program-wide pools and goes back to the pool of its own class
// when it leaves the board. Each dealt element names the game that took it:
// a game that ends gives back its own elements only, since the next level's
// game may already hold others (Try again builds it first), and the pools
// free their objects once no element is out.
#include <cstdint>
#include "foundation/arr.h"
#include "foundation/pool.h"
#include "graphics/sprite.h"

struct QuorFieldCell;
class QuorLevel;
class QuorGame;

// Which pool an element belongs to.
enum QuorElementClass : uint8_t {
    ELEM_STD,
    ELEM_RANDOM,
    ELEM_BOMB,
    ELEM_BLACKHOLE,
    ELEM_TRASH,
    ELEM_BOX,
};

class QuorFieldElement {
public:
    explicit QuorFieldElement(QuorElementClass c) : cls(c) {}
    virtual ~QuorFieldElement() = default;

    // Struck while belonging to cell; true when the strike destroys it.
    virtual bool hit(QuorFieldCell* cell) = 0;
    // Back to the fresh state before the element is dealt.
    virtual void reset();
    // One update step of stepMs milliseconds.
    virtual void tick(QuorFieldCell* cell, uint16_t stepMs) = 0;
    // Draws the element with its kind picture (defined with the board drawing).
    virtual void draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level, QuorFieldCell* cell) = 0;

    // Gives the element back to the pool of its class.
    void release();

    int16_t x = 0, y = 0;
    uint8_t kind = 0;
    char state = 'i';    // 'i' in play, 'f' out of play
    char bonus = '0';    // '0' '2' 'f' 'i' 'q' 'p' 'r' 'h'
    char special = '0';  // '0' 'i' frozen, 'a' piece, 't' trash, 'w' 'm' boxes
    uint8_t visible = 1;
    const QuorElementClass cls;
    const QuorGame* owner = nullptr;  // the game that dealt it
};

// An ordinary element; also the base of the bonus classes and adventure pieces.
class QuorFieldElementStd : public QuorFieldElement {
public:
    QuorFieldElementStd() : QuorFieldElement(ELEM_STD) {}
    bool hit(QuorFieldCell* cell) override;
    void reset() override;
    void tick(QuorFieldCell* cell, uint16_t stepMs) override;
    void draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level, QuorFieldCell* cell) override;

    // Starts the ice forming on an element in play with no animation.
    void freeze();
    // Whether the element has been idle for the whole freeze time.
    bool freezeDue() const;

    uint8_t crack = 0;
    uint16_t animTime = 0;
    uint32_t idleTicks = 0;
    uint8_t iceAlpha = 0;
    uint8_t spreadCount = 0;
    char anim = '0';  // '0' none, 'f' ice forming, 'c' breaking up
    SpriteRef lockSprite;
    uint16_t pieceIndex = 0;
    SpriteRef pieceSprite;

protected:
    explicit QuorFieldElementStd(QuorElementClass c) : QuorFieldElement(c) {}
    // The break-up animation; true when the element has left the board.
    bool stepBreakUp(QuorFieldCell* cell, uint16_t stepMs);
};

// Carries the random bonus: QuorGame changes its kind at intervals.
class QuorFieldElementStdRandom : public QuorFieldElementStd {
public:
    QuorFieldElementStdRandom() : QuorFieldElementStd(ELEM_RANDOM) {}
    void reset() override;
    void tick(QuorFieldCell* cell, uint16_t stepMs) override;
    void draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level, QuorFieldCell* cell) override;

    uint32_t changeTicks = 0;
    uint8_t changing = 1;
};

// The black-hole bonus of the ARCADE game type.
class QuorFieldElementBomb : public QuorFieldElementStd {
public:
    QuorFieldElementBomb() : QuorFieldElementStd(ELEM_BOMB) {}
    void draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level, QuorFieldCell* cell) override;
};

// One element being pulled into a black hole.
struct QuorBlackHoleVictim {
    float progress = 0.0f;
    float speed = 0.0f;
    int32_t startX = 0, startY = 0;
    QuorFieldCell* cell = nullptr;
    bool operator==(const QuorBlackHoleVictim&) const = default;
};

// The black-hole bonus of the PUZZLE game type: swallows the elements around it.
class QuorFieldElementBlackHole : public QuorFieldElementStd {
public:
    QuorFieldElementBlackHole() : QuorFieldElementStd(ELEM_BLACKHOLE) {}
    bool hit(QuorFieldCell* cell) override;
    void reset() override;
    void tick(QuorFieldCell* cell, uint16_t stepMs) override;
    void draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level, QuorFieldCell* cell) override;
    // Catches the element of cell; it flies to the hole once set off.
    void swallow(QuorFieldCell* cell);

    uint8_t active = 0;
    CArr<QuorBlackHoleVictim> victims;
};

// Trash: never matches, leaves the board at its first strike.
class QuorFieldElementTrash : public QuorFieldElement {
public:
    QuorFieldElementTrash() : QuorFieldElement(ELEM_TRASH) {}
    bool hit(QuorFieldCell* cell) override;
    void tick(QuorFieldCell* cell, uint16_t stepMs) override;
    void draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level, QuorFieldCell* cell) override;
};

// A wooden or metal box around an ordinary element.
class QuorFieldElementBox : public QuorFieldElement {
public:
    QuorFieldElementBox() : QuorFieldElement(ELEM_BOX) {}
    bool hit(QuorFieldCell* cell) override;
    void reset() override;
    void tick(QuorFieldCell* cell, uint16_t stepMs) override;
    void draw(const SpriteRef& sprite, bool clipToBoard, QuorLevel* level, QuorFieldCell* cell) override;

    char pending = '0';  // '0', 'm', 'w' or 'c': what the last strike met
    QuorFieldElementStd* inner = nullptr;
};

// The six program-wide pools.
struct QuorElementPools {
    CPool<QuorFieldElementStd> stdPool;
    CPool<QuorFieldElementStdRandom> randomPool;
    CPool<QuorFieldElementBomb> bombPool;
    CPool<QuorFieldElementBlackHole> blackHolePool;
    CPool<QuorFieldElementTrash> trashPool;
    CPool<QuorFieldElementBox> boxPool;

    // Destroys every object of all six pools, active and free alike.
    void destroyAll();
    // Gives back every active element dealt by `game`.
    void releaseOwnedBy(const QuorGame* game);
    // Objects currently handed out, over all six pools.
    uint32_t activeCount() const;
};
extern QuorElementPools g_elementPools;
