// The software device's frames in an SDL window: copied (or scaled) into the
// window surface, black bars around, then the surface is updated.
#include "platform/sdl_present.h"

#include <SDL.h>

#include "platform/window.h"

namespace {

constexpr int W = 800;
constexpr int H = 600;

class SdlPresenter : public SoftPresenter {
public:
    explicit SdlPresenter(SDL_Window* window) : m_window(window) {}

    bool show(const uint32_t* pixels) override
    {
        // The surface is remade by SDL after a resize; ask for it every frame.
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        if (!target)
            return false;
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(pixels), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!picture)
            return false;
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_Rect view;
        windowViewRect(target->w, target->h, &view.x, &view.y, &view.w, &view.h);
        int ok = 0;
        if (view.w == W && view.h == H && target->w == W && target->h == H) {
            ok = SDL_BlitSurface(picture, nullptr, target, &view);
        } else {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            ok = SDL_BlitScaled(picture, nullptr, target, &view);
        }
        SDL_FreeSurface(picture);
        return ok == 0 && SDL_UpdateWindowSurface(m_window) == 0;
    }

    int desktopBits() const override
    {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(m_window);
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0)
            return 32;
        return SDL_BITSPERPIXEL(mode.format) <= 16 ? 16 : 32;
    }

private:
    SDL_Window* m_window;
};

}  // namespace

std::unique_ptr<SoftPresenter> sdlPresenterCreate(SDL_Window* window)
{
    if (!window)
        return nullptr;
    // SDL would otherwise back the window surface with a GL texture, i.e.
    // with the very rasteriser this path is there to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return std::make_unique<SdlPresenter>(window);
}
