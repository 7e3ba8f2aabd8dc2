#pragma once
// The season's weather over the game background: winter snowflakes, summer
// butterflies, autumn leaves, spring petals. The particle arrays and their
// generator are program-wide; a season is (re)started when a level names it
// and stepped and drawn only while the game's season is that one.
#include <cstdint>
#include "content/effects_random.h"

enum QuorSeason : int32_t { SEASON_SPRING = 0, SEASON_SUMMER = 1, SEASON_AUTUMN = 2, SEASON_WINTER = 3 };

constexpr int kSnowflakes = 200;
constexpr int kButterflies = 5;
constexpr int kLeaves = 30;
constexpr int kPetals = 30;

struct Snowflake {
    int32_t x, y;
    int32_t dx, dy;
    uint16_t timer;
    uint8_t kind;    // spr_fx_snowflake1 + kind
    uint8_t hidden;  // 1: neither drawn nor moved
};

// A butterfly, leaf or petal.
struct WeatherFlyer {
    float x, y;
    float dx, dy;
    uint16_t timer;
    uint16_t animTime;
    uint8_t kind;  // leaves: leaf1 when set; butterflies: the side they came from
};

struct QuorWeather {
    QuorRandom rng{125423};
    Snowflake snow[kSnowflakes];
    WeatherFlyer butterflies[kButterflies];
    WeatherFlyer leaves[kLeaves];
    WeatherFlyer petals[kPetals];
};

extern QuorWeather g_weather;

// Spawns every particle of the season, then reseeds the generator from the clock.
void weatherStart(int32_t season);
// One update step of the season's particles; other values do nothing.
void weatherStep(int32_t season, int32_t ms);
// Draws the season's particles.
void weatherDraw(int32_t season);
