// The software device's frames in an SDL window: copied (or scaled) into the
// window surface, black bars around, then the surface is updated. Unscaled,
// only the rectangles that changed are copied and sent to the display.
#include "platform/sdl_present.h"

#include <SDL.h>

#include <atomic>
#include <vector>

#include "platform/window.h"

namespace {

constexpr int W = 800;
constexpr int H = 600;

class SdlPresenter : public SoftPresenter {
public:
    explicit SdlPresenter(SDL_Window* window) : m_window(window), m_id(SDL_GetWindowID(window))
    {
        SDL_AddEventWatch(&SdlPresenter::watch, this);
    }
    ~SdlPresenter() override { SDL_DelEventWatch(&SdlPresenter::watch, this); }

    bool show(const uint32_t* pixels, const SoftRect* changed, int count) override
    {
        // The surface is remade by SDL after a resize; ask for it every frame.
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        if (!target)
            return false;
        // What the window shows is only known to be the last frame while the
        // surface stayed and nothing covered the window.
        const bool kept = !m_lost.exchange(false) && target == m_target && target->w == m_w && target->h == m_h;
        if (kept && count == 0)
            return true;
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(pixels), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!picture)
            return false;
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_Rect view;
        windowViewRect(target->w, target->h, &view.x, &view.y, &view.w, &view.h);
        int ok = 0;
        if (view.w == W && view.h == H && target->w == W && target->h == H) {
            if (kept && count > 0) {
                m_rects.resize(size_t(count));
                for (int i = 0; i < count && ok == 0; ++i) {
                    SDL_Rect r = {changed[i].x, changed[i].y, changed[i].w, changed[i].h};
                    m_rects[size_t(i)] = r;
                    ok = SDL_BlitSurface(picture, &r, target, &m_rects[size_t(i)]);
                }
                SDL_FreeSurface(picture);
                ok = ok == 0 ? SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), count) : ok;
                return remember(target, ok);
            }
            ok = SDL_BlitSurface(picture, nullptr, target, &view);
        } else {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            ok = SDL_BlitScaled(picture, nullptr, target, &view);
        }
        SDL_FreeSurface(picture);
        return remember(target, ok == 0 ? SDL_UpdateWindowSurface(m_window) : ok);
    }

    int desktopBits() const override { return windowDesktopBits(m_window); }

private:
    bool remember(SDL_Surface* target, int result)
    {
        m_target = result == 0 ? target : nullptr;
        m_w = target->w;
        m_h = target->h;
        return result == 0;
    }

    // An exposed or resized window shows the whole picture again.
    static int watch(void* self, SDL_Event* e)
    {
        auto* presenter = static_cast<SdlPresenter*>(self);
        if (e->type == SDL_WINDOWEVENT && e->window.windowID == presenter->m_id &&
            (e->window.event == SDL_WINDOWEVENT_EXPOSED || e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e->window.event == SDL_WINDOWEVENT_RESTORED || e->window.event == SDL_WINDOWEVENT_SHOWN))
            presenter->m_lost = true;
        return 0;
    }

    SDL_Window* m_window;
    Uint32 m_id;
    SDL_Surface* m_target = nullptr;
    int m_w = 0, m_h = 0;
    std::atomic<bool> m_lost{true};
    std::vector<SDL_Rect> m_rects;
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
