// The time bar of a level: counting down, freezing and drawing.
#include "content/time_bar.h"

#include "content/effects_local.h"
#include "content/registry.h"
#include "content/settings.h"

void TimeBar::addTime(uint16_t seconds)
{
    stepsLeft += static_cast<uint32_t>(seconds) * 40;
    if (stepsLeft > maxSteps)
        maxSteps = stepsLeft;
}

// The new total is restarted whole, so freezes add up.
void TimeBar::freeze(uint16_t seconds)
{
    freezeTotal += static_cast<uint32_t>(seconds) * 40;
    frozenFadeIn = 1;
    freezeLeft = freezeTotal;
}

// The frozen veil fades in by 25 per step, then thins with the freeze left;
// the countdown waits for the freeze and resizes the filled rows.
void TimeBar::step()
{
    if (!running)
        return;
    if (freezeLeft > 0) {
        if (frozenFadeIn) {
            frozenAlpha = static_cast<uint16_t>(frozenAlpha + 25);
            if (frozenAlpha >= 255) {
                frozenAlpha = 255;
                frozenFadeIn = 0;
            }
        } else {
            frozenAlpha = static_cast<uint16_t>(uint64_t(freezeLeft) * 255 / freezeTotal);
        }
        --freezeLeft;
    }
    if (stepsLeft > 0 && freezeLeft == 0) {
        --stepsLeft;
        uint32_t h = static_cast<uint32_t>(fxHeight(spr_if_bar_empty));
        fillHeight = maxSteps ? static_cast<uint16_t>(uint64_t(h) * stepsLeft / maxSteps) : 0;
        emptyHeight = static_cast<uint16_t>(h - fillHeight);
    }
}

// The frame and the empty bar whole, then the filled rows from the bottom.
void TimeBar::draw() const
{
    const SettingsPos& bar = g_settings.iface.bar;
    const SettingsPos& progress = g_settings.iface.progress;
    uint32_t colour = fxWhite(alpha);
    fxDraw(bar.x, bar.y, spr_if_bar, colour);
    fxDraw(progress.x, progress.y, spr_if_bar_empty, colour);
    if (fillHeight == 0)
        return;
    // The lower rows of the full (and frozen) picture, from row emptyHeight down.
    auto rows = [&](const SpriteRef& ref, uint32_t c) {
        int w = fxWidth(ref);
        if (w > 0)
            grDrawSprite(progress.x, progress.y + emptyHeight, ref, w, fillHeight, 0, emptyHeight, w,
                         fillHeight, 0.0f, 0, c, c, c, c);
    };
    rows(spr_if_bar_full, colour);
    if (frozenAlpha != 0)
        rows(spr_if_bar_frozen, fxWhite(frozenAlpha > 255 ? 255 : frozenAlpha));
}
