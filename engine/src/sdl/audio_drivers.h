// engine/src/sdl/audio_drivers.h — which of SDL's sound drivers a desktop asks for, and in what
// order, before SDL's audio subsystem starts.
#pragma once

namespace engine::sdl {

// On a Linux desktop: PipeWire, then PulseAudio, then ALSA, as a desktop of today has its sound
// servers (SDL_AUDIODRIVER, when set, still decides), with ALSA's own error printing turned into
// lines of the debug log, so that a machine without a sound card keeps the terminal quiet.
// Elsewhere (a phone, a browser) SDL's own choice stands. Call before SDL_INIT_AUDIO.
void chooseAudioDrivers();

}  // namespace engine::sdl
