#pragma once
// The board's short-lived effects, each kind in a pool of its records: flying
// score texts, cell breaks, trash removals, lightnings, explosions and
// adventure piece flights. The game object starts them, steps every pool once
// per update and draws them once per frame. A record whose done flag is set
// after its step goes back to its pool; once the pools hold enough records,
// starting, stepping and drawing allocate nothing.
#include <cstdint>
#include "content/effects_random.h"
#include "foundation/pool.h"
#include "foundation/str.h"
#include "graphics/sprite.h"

// A CPool of effect records, stepped and drawn in order of acquisition.
template <typename T>
class FxPool {
public:
    // Number of running effects.
    uint16_t count() const { return m_pool.active().count(); }
    // The running effect at position i, in order of acquisition.
    T& at(uint16_t i) { return *m_pool.active().at(i); }
    const T& at(uint16_t i) const { return *m_pool.active().at(i); }
    // Returns every running effect to the pool.
    void clear()
    {
        while (m_pool.active().count())
            m_pool.release(m_pool.active().at(0));
    }

protected:
    T* acquire() { return m_pool.acquire(); }
    // Gives back every record whose done flag is set, keeping the order.
    void releaseDone()
    {
        for (uint16_t i = 0; i < m_pool.active().count();) {
            T* fx = m_pool.active().at(i);
            if (fx->done)
                m_pool.release(fx);
            else
                ++i;
        }
    }

    CPool<T> m_pool;
};

// --- records ---

struct FxScoreText {
    int16_t x, y;
    uint8_t alpha;
    uint8_t fadeStep;
    CStr text;  // "+" and the points
    uint8_t done;
    uint8_t fadingOut;
};

struct FxPoint {
    int32_t x, y;
};

struct FxCellBreak {
    uint8_t done;
    FxPoint a, b, c, d;  // the four quarters of the cell picture
    uint8_t flip;
    uint8_t alpha;
    int8_t spread;
    int8_t riseA;
    int8_t riseB;
    int16_t time;
    uint8_t isDouble;  // the record's double
};

struct FxTrash {
    int16_t x, y;
    uint8_t done;
};

struct FxLightning {
    uint8_t reachX, reachY;  // reaches in cells, plus 1
    uint8_t alpha;
    uint8_t phase;  // 2 flash on, 1 hold, 0 fade
    uint16_t time;
    int32_t x, y;
    uint8_t done;
};

struct FxExplosion {
    uint16_t fireTime, smokeTime;
    FxPoint fire, smoke;  // top-left corners of the two pictures
    uint8_t fireDone, smokeDone, done;
};

struct FxPieceFlight {
    FxPoint start, end, control;
    FxPoint current;
    SpriteRef sprite;
    int32_t piece;
    float t;
    float speed;
    uint8_t done;
};

// --- pools ---

class FxScoreTexts : public FxPool<FxScoreText> {
public:
    // "+points" rising from (x, y), fading in and out over 64 steps.
    void start(int16_t x, int16_t y, uint16_t points);
    void step(int32_t ms);
    void draw() const;
};

class FxCellBreaks : public FxPool<FxCellBreak> {
public:
    // The generator is seeded with the millisecond clock.
    FxCellBreaks();
    // Four quarters of the cell picture at (x, y) fly apart.
    void start(int32_t x, int32_t y, uint8_t isDouble);
    void step(int32_t ms);
    void draw() const;

    QuorRandom rng;
};

class FxTrashRemovals : public FxPool<FxTrash> {
public:
    // The trash at (x, y) sinks out of the screen with a trail.
    void start(int16_t x, int16_t y);
    void step(int32_t ms);
    void draw() const;
};

class FxLightnings : public FxPool<FxLightning> {
public:
    // A cross of beams through (x, y), reaching that many cells each way.
    void start(int32_t x, int32_t y, uint8_t reachX, uint8_t reachY);
    void step(int32_t ms);
    void draw() const;
};

class FxExplosions : public FxPool<FxExplosion> {
public:
    // Fire and smoke centred on (x, y).
    void start(int32_t x, int32_t y);
    void step(int32_t ms);
    void draw() const;
};

class FxPieceFlights : public FxPool<FxPieceFlight> {
public:
    // Called once per flight on arrival with the piece number; the game
    // object marks the piece collected and lowers the count still to collect.
    using Arrival = void (*)(void* context, int32_t piece);
    void setArrival(Arrival arrival, void* context);

    // A piece flies from start to end along a curve through control.
    void start(FxPoint from, FxPoint to, FxPoint control, const SpriteRef& sprite, int32_t piece);
    void step(int32_t ms);
    void draw() const;
    // Pieces still on their way (not yet arrived).
    uint16_t flying() const;

private:
    Arrival m_arrival = nullptr;
    void* m_context = nullptr;
};

// The six pools of one game object.
struct QuorEffects {
    FxScoreTexts scoreTexts;
    FxCellBreaks cellBreaks;
    FxTrashRemovals trashRemovals;
    FxLightnings lightnings;
    FxExplosions explosions;
    FxPieceFlights pieceFlights;

    // Steps the first five pools (piece flights step with the panel).
    void step(int32_t ms);
    // Draws the first five pools in board order: score texts, cell breaks,
    // trash removals, lightnings, explosions.
    void draw() const;
};
