// engine/src/sdl/device.cpp — see device.h.
#include "sdl/device.h"

#include "engine/log.h"
#include "engine/textures.h"
#include "platform.h"
#include "sdl/memory_reserve.h"
#include "sdl/texture_factory.h"

namespace engine::sdl {
namespace {

// Counts the users of SDL's video subsystem under a mutex, and keeps a Device's renderer and
// textures in step when handles are dropped, the device ends or the context is lost. The texture
// map, under its own mutex, links the two: forget() and release() take entries out, and rebuild()
// walks what is left.
std::mutex videoMutex;
int videoUsers = 0;

}  // namespace

bool acquireVideo(std::string& error) {
    keepAMemoryReserve();
    std::lock_guard lock(videoMutex);
    // The count rises only after a successful start, so a failed one leaves it at 0 and the next
    // caller tries again.
    if (videoUsers == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    ++videoUsers;
    return true;
}

void releaseVideo() {
    std::lock_guard lock(videoMutex);
    // The check above 0 makes a surplus call do nothing.
    if (videoUsers > 0 && --videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Device::~Device() {
    if (renderer) SDL_DestroyRenderer(renderer);  // destroys any texture still made on it
    if (surface && !window) SDL_FreeSurface(surface);  // a window's is the window's
    if (window) SDL_DestroyWindow(window);
    if (video) releaseVideo();
}

void Device::forget(Texture* texture) {
    std::lock_guard lock(texturesMutex);
    textures.erase(texture);
}

void Device::release(Texture& texture) {
    forget(&texture);
    if (texture.native()) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture.native()));
}

bool Device::rebuild(std::string& error) {
    // Held to the end, and not recursive: a remake callback that called forget() or release() on
    // this device would deadlock.
    std::lock_guard lock(texturesMutex);
    // The old handles first, while their renderer is still there (on a lost context SDL only
    // frees its own records of them).
    for (auto& [texture, made] : textures) {
        if (texture->native()) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture->native()));
        texture->setNative(nullptr);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = window ? makeWindowRenderer(window, choice) : surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // Every handle is null by now, so a later rebuild() can start over with the same map.
    if (!renderer) {
        error = SDL_GetError();
        return false;
    }
    for (auto& [texture, made] : textures) {
        SDL_Texture* tex = nullptr;
        if (made.target) {
            tex = nativeTarget(renderer, texture->width(), texture->height());
        } else if (SDL_Surface* pixels = made.remake ? made.remake() : nullptr) {
            tex = nativeFromReady(renderer, readyPicture(pixels, false));
        }
        if (!tex) engine::warn("renderer: \"%s\" cannot be made again after the lost context: %s", texture->file().c_str(),
                               SDL_GetError());
        texture->setNative(tex);
    }
    return true;
}

}  // namespace engine::sdl

namespace engine {

std::string platformError() { return SDL_GetError(); }

}  // namespace engine
