// engine/src/sdl/mixer.cpp — the sound mixer over SDL2_mixer (engine/src/mixer.h).
#include "mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "sdl/audio_drivers.h"
#include "sdl/memory_reserve.h"
#include "sdl/content_stream.h"

namespace engine::mixer {

// Plays sounds and music through SDL2_mixer, with shares and pans given as floats and turned into
// its integer ranges. open() comes first and close() undoes it. A loader finds the file's stream
// and hands it to SDL_mixer, and the small owning struct it returns goes back through release().
// Sounds play on numbered channels, which play() picks and the volume and pan calls address, while
// music has controls of its own.
struct Sound {
    Mix_Chunk* chunk;
};

struct Music {
    Mix_Music* music;
};

namespace {

// With MIX_MAX_VOLUME at 128, a share of 0.5 gives 64; shares outside 0 to 1 are clamped.
int mixVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// The file's stream; null (with `path` saying what was tried) when it cannot be opened.
SDL_RWops* openFile(const std::string& file, std::string& path) {
    // Without a runtime there are no content paths to search, so the name is opened as a plain
    // path.
    if (Runtime::exists()) return openContent(file, &path);
    path = file;
    return SDL_RWFromFile(file.c_str(), "rb");
}

}  // namespace

bool open(std::string& what, std::string& why) {
    sdl::chooseAudioDrivers();
    // Must come before SDL_InitSubSystem, as SDL takes its allocator before it starts.
    sdl::keepAMemoryReserve();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        what = "no audio device";
        why = SDL_GetError();
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // formats that fail to load show up when a file is played
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        what = "cannot open the audio device";
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    return true;
}

void close() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Sound* loadSound(const std::string& file, bool& found, std::string& path, std::string& error) {
    SDL_RWops* rw = openFile(file, path);
    found = rw != nullptr;
    // The 1 makes SDL_mixer close the stream, on failure too. A null result with found true means
    // the file opened but could not be decoded, and only then is error set.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        if (rw) error = Mix_GetError();
        return nullptr;
    }
    return new Sound{chunk};
}

Music* loadMusic(const std::string& file, bool& found, std::string& path, std::string& error) {
    // The stream stays open while the music plays: SDL_mixer decodes it as it goes.
    SDL_RWops* rw = openFile(file, path);
    found = rw != nullptr;
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
        if (rw) error = Mix_GetError();
        return nullptr;
    }
    return new Music{music};
}

void release(Sound* sound) {
    if (!sound) return;
    Mix_FreeChunk(sound->chunk);
    delete sound;
}

void release(Music* music) {
    if (!music) return;
    Mix_FreeMusic(music->music);
    delete music;
}

bool playMusic(Music& music, bool loop, std::string& error) {
    // Music counts plays, so 1 is once; play() passes 0 for once because channels count repeats.
    if (Mix_PlayMusic(music.music, loop ? -1 : 1) == 0) return true;
    error = Mix_GetError();
    return false;
}

void haltMusic() { Mix_HaltMusic(); }
void pauseMusic() { Mix_PauseMusic(); }
void resumeMusic() { Mix_ResumeMusic(); }
// Paused music still counts as playing here.
bool musicPlaying() { return Mix_PlayingMusic() != 0; }
void setMusicVolume(float share) { Mix_VolumeMusic(mixVolume(share)); }

int play(Sound& sound, bool loop) {
    const int channel = Mix_PlayChannel(-1, sound.chunk, loop ? -1 : 0);
    // Gives -1 when no channel is free. SDL_mixer reads -1 as all channels in Mix_Volume, so
    // callers must check before passing it on.
    return channel >= 0 && channel < kChannels ? channel : -1;
}

void setVolume(int channel, float share) { Mix_Volume(channel, mixVolume(share)); }

void setPan(int channel, float pan) {
    // NaN would pass through clamp, so it is made centre first. A pan of 0.5 gives left 128 and
    // right 255: only the far side is turned down.
    const float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    const auto left = Uint8(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = Uint8(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);  // (255, 255) removes the panning effect
}

void haltAll() { Mix_HaltChannel(-1); }
void pauseAll() { Mix_Pause(-1); }
void resumeAll() { Mix_Resume(-1); }

}  // namespace engine::mixer
