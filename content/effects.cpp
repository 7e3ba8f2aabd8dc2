// The six effect pools: starting, stepping and drawing their records.
#include "content/effects.h"

#include "content/effects_local.h"
#include "content/registry.h"
#include "content/settings.h"
#include "platform/clock.h"

// --- flying score texts ---

// The record starts invisible; the text is written into the record's own
// string, which keeps its storage from one use to the next.
void FxScoreTexts::start(int16_t x, int16_t y, uint16_t points)
{
    FxScoreText* fx = acquire();
    fx->x = x;
    fx->y = y;
    fx->alpha = 0;
    fx->fadeStep = 8;
    fx->text.assign('+');
    fx->text.append(static_cast<int>(points));
    fx->done = 0;
    fx->fadingOut = 0;
}

// One pixel up per step; fades in by fadeStep to 255, turns for one step,
// fades out to 0, and is done one step after reaching 0.
void FxScoreTexts::step(int32_t)
{
    for (uint16_t i = 0; i < count(); ++i) {
        FxScoreText& fx = at(i);
        if (fx.done)
            continue;
        fx.y = static_cast<int16_t>(fx.y - 1);
        if (fx.fadingOut) {
            if (fx.alpha == 0)
                fx.done = 1;
            else
                fx.alpha = fx.alpha > fx.fadeStep ? static_cast<uint8_t>(fx.alpha - fx.fadeStep) : 0;
        } else if (fx.alpha == 255) {
            fx.fadingOut = 1;
        } else {
            int a = fx.alpha + fx.fadeStep;
            fx.alpha = static_cast<uint8_t>(a > 255 ? 255 : a);
        }
    }
    releaseDone();
}

// The text in the digits font, white at the record's opacity.
void FxScoreTexts::draw() const
{
    for (uint16_t i = 0; i < count(); ++i) {
        const FxScoreText& fx = at(i);
        drawText(fx.x, fx.y, fx.text.c_str(), font_digits, fxWhite(fx.alpha));
    }
}

// --- cell breaks ---

FxCellBreaks::FxCellBreaks()
{
    // The clock runs past 32 bits of milliseconds; the seed keeps the low ones.
    rng.state = static_cast<uint32_t>(static_cast<int64_t>(timerNow()));
}

// The four quarters start where they lie in the cell picture; the random
// values are drawn in the record's field order.
void FxCellBreaks::start(int32_t x, int32_t y, uint8_t isDouble)
{
    FxCellBreak* fx = acquire();
    int32_t halfW = g_settings.field.cell_xs / 2;
    int32_t halfH = g_settings.field.cell_ys / 2;
    fx->done = 0;
    fx->a = {x, y};
    fx->b = {x + halfW, y};
    fx->c = {x, y + halfH};
    fx->d = {x + halfW, y + halfH};
    fx->flip = static_cast<uint8_t>(rng.below(2));
    fx->alpha = 255;
    int32_t spread = rng.below(5);
    fx->spread = static_cast<int8_t>(spread < 3 ? 3 : spread);
    int32_t riseA = rng.below(10);
    fx->riseA = static_cast<int8_t>(-(riseA < 7 ? 7 : riseA));
    int32_t riseB = rng.below(8);
    fx->riseB = static_cast<int8_t>(-(riseB < 5 ? 5 : riseB));
    fx->time = static_cast<int16_t>(rng.below(-50));
    fx->isDouble = isDouble;
}

// The quarters spread sideways ever slower and fall ever faster (the rises
// start negative: they fly up first), fading over one animation period.
void FxCellBreaks::step(int32_t ms)
{
    int32_t period = sprGetPeriod(spr_fx_cell_single_pt1.sprite);
    for (uint16_t i = 0; i < count(); ++i) {
        FxCellBreak& fx = at(i);
        if (fx.done)
            continue;
        if (fx.spread > 1)
            --fx.spread;
        if (fx.riseA < 10)
            ++fx.riseA;
        if (fx.riseB < 10)
            ++fx.riseB;
        int32_t s = fx.spread;
        fx.a.x -= s;
        fx.b.x += s;
        fx.c.x += fx.flip ? -s : s;
        fx.d.x += fx.flip ? s : -s;
        fx.a.y += fx.flip ? fx.riseA : fx.riseB;
        fx.b.y += fx.flip ? fx.riseB : fx.riseA;
        fx.c.y += fx.flip ? fx.riseB : fx.riseA;
        fx.d.y += fx.flip ? fx.riseA : fx.riseB;
        // The time is 16 bits: a period it cannot reach ends the break.
        int32_t time = fx.time + ms;
        fx.time = static_cast<int16_t>(time > 32767 ? 32767 : time);
        if (fx.alpha != 0) {
            // Before the time reaches 0 the pieces stay fully opaque.
            int32_t a = period > 0 ? 255 - time * 255 / period : 0;
            fx.alpha = static_cast<uint8_t>(a <= 0 ? 0 : a > 255 ? 255 : a);
        }
        if (time >= period || time > 32767)
            fx.done = 1;
    }
    releaseDone();
}

void FxCellBreaks::draw() const
{
    const SpriteRef* single[4] = {&spr_fx_cell_single_pt1, &spr_fx_cell_single_pt2,
                                  &spr_fx_cell_single_pt3, &spr_fx_cell_single_pt4};
    const SpriteRef* dbl[4] = {&spr_fx_cell_double_pt1, &spr_fx_cell_double_pt2,
                               &spr_fx_cell_double_pt3, &spr_fx_cell_double_pt4};
    for (uint16_t i = 0; i < count(); ++i) {
        const FxCellBreak& fx = at(i);
        const SpriteRef* const* pieces = fx.isDouble ? dbl : single;
        const FxPoint* at4[4] = {&fx.a, &fx.b, &fx.c, &fx.d};
        for (int p = 0; p < 4; ++p)
            fxDraw(at4[p]->x, at4[p]->y, *pieces[p], fxWhite(fx.alpha), fx.time);
    }
}

// --- trash removals ---

void FxTrashRemovals::start(int16_t x, int16_t y)
{
    FxTrash* fx = acquire();
    fx->x = x;
    fx->y = y;
    fx->done = 0;
}

// 15 pixels down per step until the whole trail has left the screen.
void FxTrashRemovals::step(int32_t)
{
    int32_t bottom = fxHeight(spr_trash) / 2 * 5 + 600;
    for (uint16_t i = 0; i < count(); ++i) {
        FxTrash& fx = at(i);
        if (fx.done)
            continue;
        fx.y = static_cast<int16_t>(fx.y + 15);
        if (fx.y > bottom)
            fx.done = 1;
    }
    releaseDone();
}

// Five copies half a picture apart, each 50 less opaque than the one below.
void FxTrashRemovals::draw() const
{
    int32_t half = fxHeight(spr_trash) / 2;
    const SettingsPos& off = g_settings.obstacles.trash;
    for (uint16_t i = 0; i < count(); ++i) {
        const FxTrash& fx = at(i);
        for (int k = 0; k < 5; ++k)
            fxDraw(fx.x + off.x, fx.y + off.y - k * half, spr_trash, fxWhite(255 - 50 * k));
    }
}

// --- lightnings ---

void FxLightnings::start(int32_t x, int32_t y, uint8_t reachX, uint8_t reachY)
{
    FxLightning* fx = acquire();
    fx->reachX = static_cast<uint8_t>(reachX + 1);
    fx->reachY = static_cast<uint8_t>(reachY + 1);
    fx->alpha = 0;
    fx->phase = 2;
    fx->time = 0;
    fx->x = x;
    fx->y = y;
    fx->done = 0;
}

// Flash on by 35 per step, hold for 100 ms, fade off by 35 per step.
void FxLightnings::step(int32_t ms)
{
    for (uint16_t i = 0; i < count(); ++i) {
        FxLightning& fx = at(i);
        if (fx.done)
            continue;
        if (fx.phase == 2) {
            if (fx.alpha >= 220) {
                fx.alpha = 255;
                fx.phase = 1;
            } else {
                fx.alpha = static_cast<uint8_t>(fx.alpha + 35);
            }
        } else if (fx.phase == 1) {
            if (fx.time >= 100)
                fx.phase = 0;
            else
                fx.time = static_cast<uint16_t>(fx.time + ms);
        } else if (fx.alpha < 36) {
            fx.alpha = 0;
            fx.done = 1;
        } else {
            fx.alpha = static_cast<uint8_t>(fx.alpha - 35);
        }
    }
    releaseDone();
}

// Two vertical and two horizontal beams through the point, each stretched
// over the reach in cells and overlapping the point by 21 pixels.
void FxLightnings::draw() const
{
    int32_t w = fxWidth(spr_fx_flash_vt);
    int32_t h = fxHeight(spr_fx_flash_hr);
    for (uint16_t i = 0; i < count(); ++i) {
        const FxLightning& fx = at(i);
        uint32_t a = fx.alpha;
        uint32_t c = a << 24 | a << 16 | a << 8 | a;
        int32_t lv = fx.reachY * g_settings.field.cell_ys;
        int32_t lh = fx.reachX * g_settings.field.cell_xs;
        // A length of 0 would mean "the sprite's own size" to the drawing.
        if (lv > 0 && w > 0) {
            grDrawSprite(fx.x - w / 2, fx.y - 21, spr_fx_flash_vt, w, lv, 0, 0, 0, 0, 0.0f, 0, c, c, c, c);
            grDrawSprite(fx.x - w / 2, fx.y - lv + 21, spr_fx_flash_vt, w, lv, 0, 0, 0, 0, 0.0f, 0, c, c, c,
                         c);
        }
        if (lh > 0 && h > 0) {
            grDrawSprite(fx.x - lh + 21, fx.y - h / 2, spr_fx_flash_hr, lh, h, 0, 0, 0, 0, 0.0f, 0, c, c, c,
                         c);
            grDrawSprite(fx.x - 21, fx.y - h / 2, spr_fx_flash_hr, lh, h, 0, 0, 0, 0, 0.0f, 0, c, c, c, c);
        }
    }
}

// --- explosions ---

// Fire and smoke are both centred on the point.
void FxExplosions::start(int32_t x, int32_t y)
{
    FxExplosion* fx = acquire();
    fx->fireTime = fx->smokeTime = 0;
    fx->fire = {x - fxWidth(spr_fx_expl_fire) / 2, y - fxHeight(spr_fx_expl_fire) / 2};
    fx->smoke = {x - fxWidth(spr_fx_smoke) / 2, y - fxHeight(spr_fx_smoke) / 2};
    fx->fireDone = fx->smokeDone = fx->done = 0;
}

namespace {

// Runs one animation to the last millisecond of its period.
void stepAnimation(uint16_t& time, uint8_t& done, int32_t period, int32_t ms)
{
    if (done)
        return;
    int64_t last = static_cast<int64_t>(period) - 1;
    if (last > 0xFFFF)
        last = 0xFFFF;
    if (time < last) {
        int64_t t = static_cast<int64_t>(time) + ms;
        time = static_cast<uint16_t>(t > last ? last : t);
    } else {
        done = 1;
    }
}

}  // namespace

void FxExplosions::step(int32_t ms)
{
    int32_t firePeriod = sprGetPeriod(spr_fx_expl_fire.sprite);
    int32_t smokePeriod = sprGetPeriod(spr_fx_smoke.sprite);
    for (uint16_t i = 0; i < count(); ++i) {
        FxExplosion& fx = at(i);
        stepAnimation(fx.fireTime, fx.fireDone, firePeriod, ms);
        stepAnimation(fx.smokeTime, fx.smokeDone, smokePeriod, ms);
        fx.done = fx.fireDone && fx.smokeDone;
    }
    releaseDone();
}

void FxExplosions::draw() const
{
    for (uint16_t i = 0; i < count(); ++i) {
        const FxExplosion& fx = at(i);
        if (!fx.fireDone)
            fxDraw(fx.fire.x, fx.fire.y, spr_fx_expl_fire, 0xFFFFFFFF, fx.fireTime);
        if (!fx.smokeDone)
            fxDraw(fx.smoke.x, fx.smoke.y, spr_fx_smoke, 0xFFFFFFFF, fx.smokeTime);
    }
}

// --- piece flights ---

void FxPieceFlights::setArrival(Arrival arrival, void* context)
{
    m_arrival = arrival;
    m_context = context;
}

void FxPieceFlights::start(FxPoint from, FxPoint to, FxPoint control, const SpriteRef& sprite,
                           int32_t piece)
{
    FxPieceFlight* fx = acquire();
    fx->start = from;
    fx->end = to;
    fx->control = control;
    fx->current = from;
    fx->sprite = sprite;
    fx->piece = piece;
    fx->t = 0.0f;
    fx->speed = 0.0f;
    fx->done = 0;
}

// A quadratic curve from start through the pull of control to end; the
// arrival is reported one step after the piece has reached t = 1.
void FxPieceFlights::step(int32_t)
{
    for (uint16_t i = 0; i < count(); ++i) {
        FxPieceFlight& fx = at(i);
        if (fx.done)
            continue;
        if (fx.t == 1.0f) {
            if (m_arrival)
                m_arrival(m_context, fx.piece);
            fx.done = 1;
            continue;
        }
        // Speeds up over the first third, slows down after 0.6.
        if (fx.t < 0.3f && fx.speed < 0.01f)
            fx.speed += 0.001f;
        if (fx.t > 0.6f && fx.speed > 0.01f)
            fx.speed -= 0.001f;
        fx.t += fx.speed;
        if (fx.t > 1.0f)
            fx.t = 1.0f;
        float t = fx.t;
        float u = 1.0f - t;
        float a = u * u, b = 2.0f * t * u, c = t * t;
        fx.current.x = static_cast<int32_t>(a * fx.start.x + b * fx.control.x + c * fx.end.x);
        fx.current.y = static_cast<int32_t>(a * fx.start.y + b * fx.control.y + c * fx.end.y);
    }
    releaseDone();
}

uint16_t FxPieceFlights::flying() const
{
    uint16_t n = 0;
    for (uint16_t i = 0; i < count(); ++i)
        n = uint16_t(n + !at(i).done);
    return n;
}

void FxPieceFlights::draw() const
{
    for (uint16_t i = 0; i < count(); ++i) {
        const FxPieceFlight& fx = at(i);
        fxDraw(fx.current.x, fx.current.y, fx.sprite, 0xFFFFFFFF);
    }
}

// --- all pools ---

void QuorEffects::step(int32_t ms)
{
    scoreTexts.step(ms);
    cellBreaks.step(ms);
    trashRemovals.step(ms);
    lightnings.step(ms);
    explosions.step(ms);
}

void QuorEffects::draw() const
{
    scoreTexts.draw();
    cellBreaks.draw();
    trashRemovals.draw();
    lightnings.draw();
    explosions.draw();
}
