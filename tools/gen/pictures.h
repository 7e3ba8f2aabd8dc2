#pragma once
// Helpers shared by the picture modules.
#include "gen.h"

namespace gen {

enum Fmt { TGA32, TGA24A, JPG, JPGA };

// Draws one picture with fn and saves it in the given format.
void picture(const std::string& path, int w, int h, Fmt fmt, const std::function<void(Canvas&)>& fn);
// A vertical strip of n frames, each w x h, frame i drawn by fn(c, i).
void strip(const std::string& path, int w, int h, int n, Fmt fmt, const std::function<void(Canvas&, int)>& fn);
// Adds a picture job to the task list.
void job(const std::string& path, int w, int h, Fmt fmt, std::function<void(Canvas&)> fn);
void jobStrip(const std::string& path, int w, int h, int n, Fmt fmt, std::function<void(Canvas&, int)> fn);

// The twelve element kinds: shape and colour.
extern const char* const elementNames[12];
RGB elementColour(int kind);
// Builds the path of element kind k centred on (cx, cy) with radius r.
void elementPath(cairo_t* cr, int kind, double cx, double cy, double r);
// Draws the whole glossy element (shadow, body, details, highlight).
void drawElement(Canvas& c, int kind, double cx, double cy, double r, double bright);

// Paths used in several places.
void starPath(cairo_t* cr, double cx, double cy, double r1, double r2, int points, double rot);
void heartPath(cairo_t* cr, double cx, double cy, double r);
void cloudPath(cairo_t* cr, double x, double y, double w, double h, uint32_t seed);
void petalFlower(cairo_t* cr, double cx, double cy, double r, int petals, double rot);
// The four armour pieces drawn as icons (0 helmet, 1 gloves, 2 sword, 3 boots) at a level 1-3.
void drawArmour(Canvas& c, int piece, int level, double cx, double cy, double size, double alpha);
// The hero's body (young knight) in a box.
void drawHero(Canvas& c, double x, double y, double w, double h, bool withFace);
// Bonus icon (0 x2, 1 blackhole, 2 quake, 3 ice, 4 flash, 5 power, 6 random, 7 bomb) at a level.
void drawBonusIcon(Canvas& c, int bonus, int level, double cx, double cy, double r);

void softCloud(Canvas& c, double x, double y, double w, double h, uint32_t seed, double alpha);
void blossomTree(Canvas& c, double x, double y, double scale, uint32_t seed, RGB bloom);
// The storybook castle of the menus, 420 x 380 units from (ox, oy - 30) at scale s.
void castle(Canvas& c, double ox, double oy, double s);
void addHeroPictures();
void addUiPictures();
}  // namespace gen
