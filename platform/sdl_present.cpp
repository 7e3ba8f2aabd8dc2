// The software device's frames in an SDL window: copied (or scaled) into the
// window surface, black bars around, then the surface is updated. Only the
// rectangles that changed are copied (or scaled) and sent to the display.
#include "platform/sdl_present.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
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
                // A surface that takes the picture as it is gets its rows
                // copied; SDL's blit converts pixel by pixel.
                const bool direct = scalable(target);
                for (int i = 0; i < count && ok == 0; ++i) {
                    SDL_Rect r = {changed[i].x, changed[i].y, changed[i].w, changed[i].h};
                    m_rects[size_t(i)] = r;
                    if (direct)
                        copyRect(pixels, target, r);
                    else
                        ok = SDL_BlitSurface(picture, &r, target, &m_rects[size_t(i)]);
                }
                SDL_FreeSurface(picture);
                ok = ok == 0 ? SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), count) : ok;
                return remember(target, ok);
            }
            ok = SDL_BlitSurface(picture, nullptr, target, &view);
        } else if (scalable(target)) {
            SDL_FreeSurface(picture);
            return remember(target, showScaled(pixels, target, view, kept ? changed : nullptr, kept ? count : -1));
        } else {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            ok = SDL_BlitScaled(picture, nullptr, target, &view);
        }
        SDL_FreeSurface(picture);
        return remember(target, ok == 0 ? SDL_UpdateWindowSurface(m_window) : ok);
    }

    int desktopBits() const override { return windowDesktopBits(m_window); }

private:
    // A surface of 0x00RRGGBB or 0xAARRGGBB pixels takes the picture as it is.
    static bool scalable(const SDL_Surface* target)
    {
        const Uint32 f = target->format->format;
        return (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(target);
    }

    // The picture's rectangle r into the same place of the surface.
    static void copyRect(const uint32_t* pixels, SDL_Surface* target, const SDL_Rect& r)
    {
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(static_cast<uint8_t*>(target->pixels) + size_t(y) * size_t(target->pitch) + size_t(r.x) * 4,
                        pixels + size_t(y) * W + size_t(r.x), size_t(r.w) * 4);
    }

    // Nearest-pixel scaling into the view: window pixel x shows picture pixel
    // x * 800 / view width. With changed rectangles only the window pixels
    // they reach are scaled and sent; else the whole window, bars included.
    int showScaled(const uint32_t* pixels, SDL_Surface* target, const SDL_Rect& view, const SoftRect* changed,
                   int count)
    {
        if (m_columns.size() != size_t(view.w) || m_viewW != view.w) {
            m_columns.resize(size_t(view.w));
            for (int x = 0; x < view.w; ++x)
                m_columns[size_t(x)] = int64_t(x) * W / view.w;
            m_viewW = view.w;
        }
        auto scale = [&](int dx0, int dy0, int dx1, int dy1) {
            for (int dy = dy0; dy < dy1; ++dy) {
                const uint32_t* src = pixels + size_t(int64_t(dy) * H / view.h) * W;
                auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                        size_t(view.y + dy) * size_t(target->pitch)) + view.x;
                for (int dx = dx0; dx < dx1; ++dx)
                    dst[dx] = src[m_columns[size_t(dx)]];
            }
        };
        // The first window pixel whose picture pixel is at or past p.
        auto first = [](int p, int size, int viewSize) { return int((int64_t(p) * viewSize + size - 1) / size); };
        if (count < 0) {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            scale(0, 0, view.w, view.h);
            return SDL_UpdateWindowSurface(m_window);
        }
        m_rects.clear();
        for (int i = 0; i < count; ++i) {
            const SoftRect& r = changed[i];
            const int x0 = first(r.x, W, view.w), x1 = first(r.x + r.w, W, view.w);
            const int y0 = first(r.y, H, view.h), y1 = first(r.y + r.h, H, view.h);
            if (x0 >= x1 || y0 >= y1)
                continue;
            scale(x0, y0, x1, y1);
            m_rects.push_back({view.x + x0, view.y + y0, x1 - x0, y1 - y0});
        }
        return m_rects.empty() ? 0 : SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), int(m_rects.size()));
    }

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
    std::vector<int> m_columns;
    int m_viewW = 0;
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
