// engine/src/sdl/audio_drivers.cpp — see audio_drivers.h.
//
// ALSA prints its errors itself, straight to the terminal (eight "ALSA lib ..." lines when there
// is no card to open), unless it is handed a function of its own for them. The library is the
// one SDL loads at run time: it is opened here the same way (its name, no link to it), the
// handler set, and the library kept open so that SDL finds it loaded with the handler in place.
#include "sdl/audio_drivers.h"

#include <SDL.h>

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "engine/log.h"
#endif

namespace engine::sdl {

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
namespace {

// ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

// May be called on SDL's audio thread: the line goes to the engine thread's log.
void alsaErrorToLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    logFromHost("audio: ALSA %s:%d (%s): %s", file ? file : "?", line, function ? function : "?", text);
}

void quietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;  // no ALSA here: SDL will not find it either
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(alsaErrorToLog);
    // Kept open for the life of the process: SDL may unload its own handle and load it again.
}

}  // namespace

void chooseAudioDrivers() {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio,alsa", SDL_HINT_DEFAULT);
    static const bool quieted = (quietAlsa(), true);
    (void)quieted;
}
#else
void chooseAudioDrivers() {}
#endif

}  // namespace engine::sdl
