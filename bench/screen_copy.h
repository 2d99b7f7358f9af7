// The pixel floor of a software frame: one opaque, unscaled 1024 x 768 copy into a 1024 x 768
// frame, as SDL's software renderer makes it (the game's own background, no blending). A scene's
// frame is then measured in these "screens": the calendar, with three full-screen layers, cannot
// cost less than about three.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

class ScreenCopy {
public:
    ScreenCopy() {
        frame_ = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = frame_ ? SDL_CreateSoftwareRenderer(frame_) : nullptr;
        SDL_Surface* raw = IMG_Load((std::string(GRILLVANE_RESOURCES_DIR) + "/default_bg.png").c_str());
        SDL_Surface* picture = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (renderer_ && picture) picture_ = SDL_CreateTextureFromSurface(renderer_, picture);
        if (picture_) SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(raw);
    }
    ~ScreenCopy() {
        if (picture_) SDL_DestroyTexture(picture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (frame_) SDL_FreeSurface(frame_);
    }
    ScreenCopy(const ScreenCopy&) = delete;
    ScreenCopy& operator=(const ScreenCopy&) = delete;

    bool ok() const { return picture_ != nullptr; }
    // One copy, finished.
    void copy() {
        const SDL_Rect whole{0, 0, 1024, 768};
        SDL_RenderCopy(renderer_, picture_, &whole, &whole);
        SDL_RenderFlush(renderer_);
    }
    // The median of `n` copies, in milliseconds.
    double medianMs(int n = 101) {
        if (!ok()) return 0;
        std::vector<double> times;
        for (int i = 0; i < n; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            copy();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::nth_element(times.begin(), times.begin() + n / 2, times.end());
        return times[std::size_t(n / 2)];
    }

private:
    SDL_Surface* frame_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
};

}  // namespace bench
