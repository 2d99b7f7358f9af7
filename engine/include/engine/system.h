// engine/system.h — what the engine and the system it runs on tell each other: which renderer a
// window is drawn with, where a window stands, and what the system tells a running game. The
// runtime (engine/runtime.h) and the platform below it (engine/src/platform.h) both speak these.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Which renderer draws a desktop window: by its cost (OpenGL where a GPU draws it, software where
// the CPU would), or the one the player asked for.
enum class RendererChoice { Auto, OpenGL, Software };
const char* rendererChoiceName(RendererChoice choice);  // "auto", "opengl", "software"
std::optional<RendererChoice> rendererChoiceFromName(std::string_view name);

// A desktop window as the player left it: where the top-left corner of its frame stood on the
// screen (the window manager's title bar and borders included; a window without them: its
// inside's corner), the size of its inside in pixels, and whether it was full screen (x, y, width
// and height are then the window it goes back to).
struct WindowPlace {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
    bool operator==(const WindowPlace&) const = default;
};

// What the system tells a running game, on whichever platform it runs: heard by the SDL layer
// from a phone, a desktop window or a browser page, or sent by a script or a test.
//   Background          the app is going away (a call, the home button): nothing is drawn until
//                       Foreground, the frame loop stops (the app's handler), and a kitchen or
//                       the creator hears a focus loss, so the player comes back to it paused
//   Foreground          it is back: the frame loop starts again
//   FocusLost           another window or a dialog took the focus (a desktop window, a phone's
//                       notification shade or a system dialog): heard as engine/keys.h says
//   FocusGained         the focus is back (nothing resumes by itself)
//   RenderDeviceReset   the GPU lost its context: every texture is made again, the frame redrawn
//   RenderTargetsReset  the render targets lost their pixels: the frame is redrawn
//   LowMemory           the system is short of memory: the pictures and texts no node shows go
enum class SystemEvent { Background, Foreground, FocusLost, FocusGained, RenderDeviceReset, RenderTargetsReset, LowMemory };
const char* systemEventName(SystemEvent event);      // "background", "foreground", "focus-lost", "focus-gained",
                                                     // "render-device-reset", "render-targets-reset", "low-memory"
std::optional<SystemEvent> systemEventFromName(std::string_view name);

}  // namespace engine
