#pragma once
// Stand-in sprites of a given size and animation period, put into registry
// entries for one test and taken out again afterwards (no device needed).
#include <memory>
#include <vector>

#include "graphics/sprite.h"

class TestSprites {
public:
    ~TestSprites()
    {
        for (auto& [ref, old] : m_saved)
            *ref = old;
    }
    // Gives the entry a sprite of w x h pixels with an animation period.
    CSpriteExt* set(SpriteRef& ref, int w, int h, int32_t period = 1, char material = 't')
    {
        auto sprite = std::make_unique<CSpriteExt>();
        sprite->width = static_cast<int16_t>(w);
        sprite->height = static_cast<int16_t>(h);
        sprite->period = period;
        m_saved.emplace_back(&ref, ref);
        ref.sprite = sprite.get();
        ref.material = material;
        m_sprites.push_back(std::move(sprite));
        return m_sprites.back().get();
    }

private:
    std::vector<std::unique_ptr<CSpriteExt>> m_sprites;
    std::vector<std::pair<SpriteRef*, SpriteRef>> m_saved;
};
