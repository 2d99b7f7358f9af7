// engine/src/sdl/renderer_choice.cpp — see renderer_choice.h.
#include "sdl/renderer_choice.h"

#include <algorithm>
#include <cctype>

#include "engine/log.h"

namespace engine::sdl {

namespace {

// Names in GL_RENDERER of OpenGL drawn on the CPU, in lower case.
constexpr std::string_view kCpuRenderers[] = {
    "llvmpipe",                // Mesa, its LLVM rasteriser (also under zink, as lavapipe)
    "softpipe",                // Mesa, its reference rasteriser
    "swrast",                  // Mesa's classic software rasteriser, by its driver's name
    "software rasterizer",     //   and as it names itself
    "swiftshader",             // Google's, in browsers and emulators
    "basic render driver",     // Windows' WARP
};

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// GL_RENDERER of the current OpenGL context, or "".
std::string currentGlRenderer() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// GL_RENDERER of an OpenGL renderer (its context is the current one once it is made), or "".
std::string glRendererOf(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::string_view(info.name).substr(0, 6) != "opengl") return {};
    return currentGlRenderer();
}

std::string nameOf(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return "unknown";
    return (info.flags & SDL_RENDERER_SOFTWARE) != 0 ? "software" : info.name;
}

SDL_Renderer* softwareRenderer(SDL_Window* window) {
    // Drawn straight into the window's own pixels, which SDL puts on the screen itself (not backed
    // by a GL texture, which would bring OpenGL back on the CPU).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

bool drawnByTheCpu(std::string_view glRenderer) {
    const std::string name = lower(glRenderer);
    return std::any_of(std::begin(kCpuRenderers), std::end(kCpuRenderers),
                       [&](std::string_view cpu) { return name.find(cpu) != std::string::npos; });
}

RendererPick pickRenderer(RendererChoice choice, std::string_view glRenderer, bool openGlMade) {
    switch (choice) {
        case RendererChoice::Software: return {true, "as asked"};
        case RendererChoice::OpenGL:
            if (!openGlMade) return {true, "no OpenGL renderer could be made"};
            return {false, "as asked" + (glRenderer.empty() ? std::string() : " (" + std::string(glRenderer) + ")")};
        case RendererChoice::Auto: break;
    }
    if (!openGlMade) return {true, "no OpenGL renderer could be made"};
    if (glRenderer.empty()) return {false, "the accelerated renderer SDL made"};
    if (drawnByTheCpu(glRenderer))
        return {true, "OpenGL would be drawn by the CPU here (" + std::string(glRenderer) + ")"};
    return {false, "OpenGL is drawn by the GPU here (" + std::string(glRenderer) + ")"};
}

SDL_Renderer* makeWindowRenderer(SDL_Window* window, RendererChoice choice, std::string* why) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool offscreen = driver && std::string_view(driver) == "offscreen" && !asked;
    std::string reason;
    SDL_Renderer* r = nullptr;
    if (offscreen) {
        reason = "the offscreen driver has no screen to accelerate";
    } else if (asked) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
        reason = std::string("as SDL_RENDER_DRIVER asks (") + asked + ")";
    } else if (choice == RendererChoice::Software) {
        reason = pickRenderer(choice, {}, false).why;
    } else {
        // What OpenGL would be, asked of a bare context first (far cheaper than a renderer with its
        // shaders, where it is then given up).
        std::string gl;
        bool made = true;
        // Only a desktop's window is chosen for: a phone's and a browser's keep their GPU renderer
        // (and a browser's canvas would lose its input handlers with a context given up).
        const bool desktop = !(driver && (std::string_view(driver) == "emscripten" || std::string_view(driver) == "android"));
        const bool kept = !desktop && choice == RendererChoice::Auto;
        if (kept) choice = RendererChoice::OpenGL;
        if (choice == RendererChoice::Auto && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
            SDL_GLContext context = SDL_GL_CreateContext(window);
            made = context != nullptr;
            if (context) {
                gl = currentGlRenderer();
                SDL_GL_MakeCurrent(window, nullptr);
                SDL_GL_DeleteContext(context);
            }
        }
        RendererPick pick = pickRenderer(choice, gl, made);
        if (!pick.software) {
            // Presents wait for the display where it offers that (no tearing; the engine finds out
            // when they do not, see frame_pacer.h).
            r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
            if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            if (r && gl.empty()) pick = pickRenderer(choice, glRendererOf(r), true);
            if (!r) pick = pickRenderer(choice, {}, false);
        }
        reason = kept && !pick.software ? "a phone's or a browser's window keeps it" : pick.why;
    }
    if (!r) r = offscreen ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : softwareRenderer(window);
    // A window whose own pixels cannot be had (a driver without them): OpenGL after all.
    if (!r && !offscreen) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (r) engine::log("renderer: %s: %s", nameOf(r).c_str(), reason.c_str());
    if (why) *why = reason;
    return r;
}

}  // namespace engine::sdl
