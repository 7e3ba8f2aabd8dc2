// The four season weathers: spawning, stepping and drawing their particles,
// all drawing from the one weather generator.
#include "content/weather.h"

#include "content/effects_local.h"
#include "content/registry.h"
#include "platform/clock.h"

QuorWeather g_weather;

namespace {

// y above the screen: -1199..0, moved up by 600 when within 100 of the top.
int32_t spawnHeight(QuorRandom& rng)
{
    int32_t y = rng.below(-1200);
    if (y > -100)
        y -= 600;
    return y;
}

// A new wait of 250..499 ms, and a coin for turning round.
bool redrawTimer(QuorRandom& rng, uint16_t& timer)
{
    int32_t t = rng.below(500);
    if (t < 250)
        t += 250;
    timer = static_cast<uint16_t>(t);
    return rng.below(2) == 0;
}

uint16_t countDown(uint16_t timer, int32_t ms)
{
    return static_cast<uint16_t>(timer > ms ? timer - ms : 0);
}

// The animation clock of a flyer over its sprite's period.
void stepAnimation(WeatherFlyer& f, const SpriteRef& sprite, int32_t ms)
{
    int32_t period = sprGetPeriod(sprite.sprite);
    if (f.animTime < period - 1)
        f.animTime = static_cast<uint16_t>(f.animTime + ms);
    else
        f.animTime = 0;
}

// --- winter ---

void spawnFlake(QuorRandom& rng, Snowflake& f)
{
    f.y = spawnHeight(rng);
    f.x = rng.below(800);
    f.dx = f.dy = 1;
    f.timer = 0;
    f.kind = static_cast<uint8_t>(rng.below(4));
    f.hidden = 0;
}

// The drift of snowflakes, leaves and petals: respawned once off the screen,
// falling all the time and sideways early in each wait; at the end of a wait
// a new one is drawn and the sideways direction may turn.
template <typename Particle, typename Spawn>
void drift(QuorRandom& rng, Particle& f, int32_t ms, Spawn spawn)
{
    if (f.y > 600 || f.x < -10 || f.x > 800) {
        spawn(rng, f);
    } else if (f.timer != 0) {
        if (f.timer > 150)
            f.x += f.dx;
        f.y += f.dy;
        f.timer = countDown(f.timer, ms);
    } else if (redrawTimer(rng, f.timer)) {
        f.dx = -f.dx;
    }
}

void stepFlake(QuorRandom& rng, Snowflake& f, int32_t ms)
{
    if (!f.hidden)
        drift(rng, f, ms, spawnFlake);
}

// --- summer ---

// A butterfly starts off the screen on its side, away from the top and bottom.
void spawnButterfly(QuorRandom& rng, WeatherFlyer& f)
{
    f.kind = static_cast<uint8_t>(rng.below(2));
    f.x = f.kind == 0 ? static_cast<float>(-50 - rng.below(800)) : static_cast<float>(rng.below(800) + 50);
    int32_t y = rng.below(600);
    if (y < 50)
        y += 50;
    else if (y > 550)
        y -= 50;
    f.y = static_cast<float>(y);
    f.dx = 1.0f;
    f.dy = 0.4f;
    f.timer = static_cast<uint16_t>(rng.below(2));
}

const SpriteRef& butterflySprite(const WeatherFlyer& f)
{
    return f.kind ? spr_fx_butterfly1 : spr_fx_butterfly2;
}

// Flutters sideways all the time and up or down twice as fast early in each wait.
void stepButterfly(QuorRandom& rng, WeatherFlyer& f, int32_t ms)
{
    if (f.x < -10 || f.x > 800 || f.y > 600 || f.y < -10) {
        spawnButterfly(rng, f);
    } else if (f.timer != 0) {
        f.y += f.dy;
        if (f.timer > 80)
            f.y += f.dy;
        f.x += f.kind == 0 ? f.dx : -f.dx;
        f.timer = countDown(f.timer, ms);
    } else if (redrawTimer(rng, f.timer)) {
        f.dy = -f.dy;
    }
    stepAnimation(f, butterflySprite(f), ms);
}

// --- autumn and spring ---

// Leaves and petals start above the screen like snowflakes.
void spawnLeaf(QuorRandom& rng, WeatherFlyer& f)
{
    f.y = static_cast<float>(spawnHeight(rng));
    f.x = static_cast<float>(rng.below(800));
    f.dx = 1.0f;
    f.dy = 0.5f;
    f.timer = 0;
    f.animTime = 0;
    f.kind = static_cast<uint8_t>(rng.below(2));
}

const SpriteRef& leafSprite(int32_t season, const WeatherFlyer& f)
{
    if (season == SEASON_SPRING)
        return spr_fx_leaf_sakura;
    return f.kind ? spr_fx_leaf1 : spr_fx_leaf2;
}

void stepLeaf(QuorRandom& rng, int32_t season, WeatherFlyer& f, int32_t ms)
{
    drift(rng, f, ms, spawnLeaf);
    stepAnimation(f, leafSprite(season, f), ms);
}

void drawFlyers(const WeatherFlyer* flyers, int n, int32_t season)
{
    for (int i = 0; i < n; ++i) {
        const WeatherFlyer& f = flyers[i];
        const SpriteRef& sprite = season == SEASON_SUMMER ? butterflySprite(f) : leafSprite(season, f);
        fxDraw(static_cast<int>(f.x), static_cast<int>(f.y), sprite, 0xFFFFFFFF, f.animTime);
    }
}

}  // namespace

// The spawn draws come from the generator as it stands; only then is it
// reseeded, so that the season's run differs from level to level.
void weatherStart(int32_t season)
{
    QuorWeather& w = g_weather;
    switch (season) {
    case SEASON_WINTER:
        for (Snowflake& f : w.snow)
            spawnFlake(w.rng, f);
        break;
    case SEASON_SUMMER:
        for (WeatherFlyer& f : w.butterflies) {
            f.animTime = 0;
            spawnButterfly(w.rng, f);
        }
        break;
    case SEASON_AUTUMN:
        for (WeatherFlyer& f : w.leaves)
            spawnLeaf(w.rng, f);
        break;
    case SEASON_SPRING:
        for (WeatherFlyer& f : w.petals)
            spawnLeaf(w.rng, f);
        break;
    default:
        return;
    }
    w.rng.state = static_cast<uint32_t>(static_cast<int64_t>(timerNow()));
}

void weatherStep(int32_t season, int32_t ms)
{
    QuorWeather& w = g_weather;
    switch (season) {
    case SEASON_WINTER:
        for (Snowflake& f : w.snow)
            stepFlake(w.rng, f, ms);
        break;
    case SEASON_SUMMER:
        for (WeatherFlyer& f : w.butterflies)
            stepButterfly(w.rng, f, ms);
        break;
    case SEASON_AUTUMN:
        for (WeatherFlyer& f : w.leaves)
            stepLeaf(w.rng, season, f, ms);
        break;
    case SEASON_SPRING:
        for (WeatherFlyer& f : w.petals)
            stepLeaf(w.rng, season, f, ms);
        break;
    default:
        break;
    }
}

void weatherDraw(int32_t season)
{
    const QuorWeather& w = g_weather;
    switch (season) {
    case SEASON_WINTER:
        for (const Snowflake& f : w.snow)
            if (!f.hidden)
                fxDraw(f.x, f.y, spr_fx_snowflake[f.kind & 3], 0xFFFFFFFF);
        break;
    case SEASON_SUMMER:
        drawFlyers(w.butterflies, kButterflies, season);
        break;
    case SEASON_AUTUMN:
        drawFlyers(w.leaves, kLeaves, season);
        break;
    case SEASON_SPRING:
        drawFlyers(w.petals, kPetals, season);
        break;
    default:
        break;
    }
}
