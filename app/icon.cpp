#include "app/icon.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t argb(float a, float r, float g, float b)
{
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

}  // namespace

void shellDrawIcon(uint32_t* pixels)
{
    const float c = (SHELL_ICON_SIZE - 1) / 2.0f;
    const float radius = SHELL_ICON_SIZE * 0.46f;
    for (int y = 0; y < SHELL_ICON_SIZE; ++y) {
        for (int x = 0; x < SHELL_ICON_SIZE; ++x) {
            float dx = (x - c) / radius, dy = (y - c) / radius;
            // A diamond: |dx| + |dy| <= 1, its edge softened over one pixel.
            float d = std::fabs(dx) + std::fabs(dy);
            float alpha = std::clamp((1.0f - d) * radius, 0.0f, 1.0f);
            // Warm dark rim, pink body, a highlight towards the top left.
            float rim = std::clamp((d - 0.78f) / 0.22f, 0.0f, 1.0f);
            float light = std::clamp(1.0f - std::hypot(dx + 0.35f, dy + 0.35f) / 0.45f, 0.0f, 1.0f);
            float r = 0.96f - 0.45f * rim + 0.04f * light;
            float g = 0.55f - 0.30f * rim + 0.45f * light;
            float b = 0.72f - 0.35f * rim + 0.28f * light;
            pixels[y * SHELL_ICON_SIZE + x] = argb(alpha, r, g, b);
        }
    }
}
