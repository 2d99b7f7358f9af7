// engine/src/sdl/renderer_choice.h — which renderer draws a desktop window, by what it costs.
//
// OpenGL where a GPU draws it. Where the CPU would draw OpenGL (Mesa's llvmpipe, softpipe or swrast,
// SwiftShader, Windows' basic render driver: told by GL_RENDERER), SDL's software renderer draws the
// window instead, drawn as a headless frame is, which costs a fraction of it. The player may choose
// either (RuntimeOptions::renderer); the log says which was chosen and why.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

#include "engine/system.h"

namespace engine::sdl {

// Whether a GL_RENDERER string names OpenGL drawn by the CPU.
bool drawnByTheCpu(std::string_view glRenderer);

struct RendererPick {
    bool software = false;
    std::string why;  // for the log
};
// The choice for a window, given the player's and, when OpenGL was tried, its GL_RENDERER (empty:
// none could be made, or it is not OpenGL).
RendererPick pickRenderer(RendererChoice choice, std::string_view glRenderer, bool openGlMade);

// A renderer for `window` as chosen (a desktop's; a phone's or a browser's window keeps OpenGL): the offscreen driver (no screen to accelerate) and the
// software choice get the software renderer without OpenGL being loaded; otherwise OpenGL is made
// and kept or given up as pickRenderer says. SDL_RENDER_DRIVER, when set, still picks the renderer.
// Software when nothing else can be had. `why` gets the reason; the choice is logged.
SDL_Renderer* makeWindowRenderer(SDL_Window* window, RendererChoice choice, std::string* why = nullptr);

}  // namespace engine::sdl
