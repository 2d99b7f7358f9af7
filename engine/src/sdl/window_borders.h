// engine/src/sdl/window_borders.h — the borders a desktop's window manager draws round the game's
// window, learnt without making the launch wait for them.
//
// On X11 a window manager that runs says so on the root window (_NET_SUPPORTING_WM_CHECK names a
// window of its own that names itself back); with none there are no borders to wait for. With one,
// the borders come as a _NET_FRAME_EXTENTS property soon after the window is mapped: the wait is for
// that property's event on the display's connection, never longer than `seconds`. Elsewhere (other
// video drivers) SDL's own answer is taken as it is, without waiting.
#pragma once

#include <SDL.h>

#include <optional>

namespace engine::sdl {

struct Borders {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left + top + right + bottom > 0; }
};

// Whether a window manager runs on the display of `window`; nullopt where it cannot be told (not X11).
std::optional<bool> windowManagerRuns(SDL_Window* window);

// The borders the window manager will give `window`, not yet mapped, asked of it before the window
// is shown (_NET_REQUEST_FRAME_EXTENTS), so that it can be sized and placed for them at once: none
// where no window manager runs; nullopt when it did not answer within `seconds`.
std::optional<Borders> bordersBeforeShowing(SDL_Window* window, double seconds);

// The borders round the mapped `window`: none at once where no window manager runs; else the
// frame extents once the window manager has set them, waiting at most `seconds` for them. Nullopt
// when they did not come in time (or cannot be had).
std::optional<Borders> bordersOf(SDL_Window* window, double seconds);

}  // namespace engine::sdl
