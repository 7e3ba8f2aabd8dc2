#pragma once
// What the reference player's sessions with every power share: a hero
// button that can be clicked, every bonus and armour piece owned, and the
// "person" beside the bot who sets off each charged power first.
#include "board_fixture.h"
#include "content/registry.h"
#include "game/bot.h"

// Hero buttons need a size to be clicked; the registry is not loaded in
// these tests. Held by a fixture for its whole test.
class HeroButton {
public:
    HeroButton()
    {
        m_sprite.width = 60;
        m_sprite.height = 40;
        spr_if_bonus_btn[0].sprite = &m_sprite;
    }
    ~HeroButton() { spr_if_bonus_btn[0].sprite = nullptr; }
    HeroButton(const HeroButton&) = delete;
    HeroButton& operator=(const HeroButton&) = delete;

private:
    CSprite m_sprite;
};

// Every bonus and armour piece owned at one level. Bonus upgrade values are
// 1, 2, 3 by level and the gloves charge by two swaps at level 3; bonus b
// comes with probability + probabilityStep x b, piece a at level l charges
// with armour + armourPerLevel x l + armourPerPiece x a.
struct Upgrades {
    uint8_t level;
    uint8_t probability, probabilityStep;
    uint16_t armour, armourPerLevel, armourPerPiece;
    uint8_t generatorTime;
    uint8_t x2EffectTime;
};

inline void ownEverything(const Upgrades& u)
{
    for (auto& m : g_profile.modes) {
        for (auto& b : m.bonusLevels)
            b = u.level;
        for (auto& a : m.armour)
            a = u.level;
    }
    for (int b = 0; b < BONUS_COUNT; ++b) {
        g_settings.bonuses.probability[b] = uint8_t(u.probability + u.probabilityStep * b);
        for (int l = 0; l < 3; ++l)
            g_settings.upgrade.bonusUpgrade[b][l] = uint8_t(l + 1);
    }
    for (int a = 0; a < ARMOUR_COUNT; ++a)
        for (int l = 0; l < 3; ++l)
            g_settings.upgrade.armourUpgrade[a][l] = uint16_t(u.armour + u.armourPerLevel * l + u.armourPerPiece * a);
    g_settings.upgrade.armourUpgrade[ARMOUR_GLOVES][2] = 2;
    g_settings.bonuses.generatorScore = 30;
    g_settings.bonuses.generatorTime = u.generatorTime;
    g_settings.bonuses.x2EffectTime = u.x2EffectTime;
    g_settings.bonuses.randomEffectTime = 1;
    g_settings.obstacles.radius = 1;
}

// One step's input: on a calm board the person clicks the button of every
// charged power (reported to `record` as the bot reports its own inputs);
// otherwise, or while a sword or gloves wait for their cell, the bot acts.
inline void personThenBot(QuorGame& g, QuorCursor& cursor, QuorBot& bot, uint32_t step, BotInputHook record,
                          void* context)
{
    bool calm = g.inputOpen() && g.isBoardQuiet() && !g.level->swapPairs.count() && !g.swordMode && !g.glovesMode &&
                !g.helmetRunning && !g.bootsRunning;
    for (const QuorHeroItem& item : g.heroItems)
        if (calm && item.charged()) {
            int16_t x = int16_t(item.x + 30), y = int16_t(item.y + 20);
            cursor.x = x;
            cursor.y = y;
            g.mouseMove(x, y);
            g.mouseButton(1);
            record(context, BotInput{step, 0, x, y});
            record(context, BotInput{step, 1, 1, 0});
            calm = false;
        }
    if (calm || g.swordMode || g.glovesMode)
        bot.act(step);
}
