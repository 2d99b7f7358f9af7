// engine/src/sdl/window_borders.cpp — see window_borders.h. Xlib is reached through SDL's window
// information, only where SDL was built with its X11 driver.
#include "sdl/window_borders.h"

#include <SDL_syswm.h>

#include <string_view>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace engine::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

std::optional<X11Window> x11Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// The window a window property names, or 0.
Window windowProperty(Display* display, Window of, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = Window(reinterpret_cast<unsigned long*>(data)[0]);
    if (data) XFree(data);
    return named;
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom), when the window manager has set them.
std::optional<Borders> frameExtents(Display* display, Window window, Atom extents) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Borders> out;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_CARDINAL && format == 32 && count == 4 && data) {
        const auto* v = reinterpret_cast<unsigned long*>(data);
        out = Borders{int(v[0]), int(v[2]), int(v[1]), int(v[3])};
    }
    if (data) XFree(data);
    return out;
}

bool managed(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window child = windowProperty(display, DefaultRootWindow(display), check);
    // A window manager that died leaves its property on the root; its window, gone, names nothing.
    return child != 0 && windowProperty(display, child, check) == child;
}

// The frame extents once they are set, waiting for news on the display's connection at most
// `seconds`.
std::optional<Borders> awaitExtents(const X11Window& x, double seconds) {
    const Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", False);
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = double(SDL_GetPerformanceFrequency());
    for (;;) {
        if (const auto b = frameExtents(x.display, x.window, extents)) return b;
        const double left = seconds - double(SDL_GetPerformanceCounter() - start) / frequency;
        if (left <= 0) return std::nullopt;
        // Until the display's connection has something new (the property's event among it).
        XFlush(x.display);
        pollfd p{ConnectionNumber(x.display), POLLIN, 0};
        if (XPending(x.display) == 0) ::poll(&p, 1, int(left * 1000.0) + 1);
        SDL_PumpEvents();  // SDL reads what came, as it would have
    }
}

}  // namespace
#endif

std::optional<Borders> bordersBeforeShowing(SDL_Window* window, double seconds) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (const auto x = x11Of(window)) {
        if (!managed(x->display)) return Borders{};
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x->window;
        e.xclient.message_type = XInternAtom(x->display, "_NET_REQUEST_FRAME_EXTENTS", False);
        e.xclient.format = 32;
        XSendEvent(x->display, DefaultRootWindow(x->display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        return awaitExtents(*x, seconds);
    }
#else
    (void)window;
    (void)seconds;
#endif
    return std::nullopt;
}

std::optional<bool> windowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (const auto x = x11Of(window)) return managed(x->display);
#else
    (void)window;
#endif
    return std::nullopt;
}

std::optional<Borders> bordersOf(SDL_Window* window, double seconds) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (const auto x = x11Of(window)) {
        if (!managed(x->display)) return Borders{};
        return awaitExtents(*x, seconds);
    }
#endif
    // Not X11: what SDL knows now, without waiting for more.
    Borders b;
    if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) return std::nullopt;
    return b;
}

}  // namespace engine::sdl
