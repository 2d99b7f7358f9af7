// engine/src/audio.cpp — music and sound effects over SDL2_mixer.
//
// Every call the game makes is recorded in the event log first, device or not:
//   {"kind":"music","file","loop"}  {"kind":"music_stop"}
//   {"kind":"effect","file","loop","pitch","pan","gain"}  {"kind":"effects_stop"}
//   {"kind":"volume","channel":"music"|"effects","value"}  {"kind":"audio_focus","focus"}
// Without a device (none asked for, or opening one failed) nothing is played and the game goes
// on; where messages are notices over the game (a window, a web page), the player is told so once. Effects are decoded once (MP3 through SDL_mixer) and kept; each plays on a free channel
// of 32 at gain x effects volume. SDL_mixer has no pitch shift: the pitch is recorded only.
// The system's audio focus scales both volumes (ducked) or pauses the mixer (lost) on top of
// what the game set, and gives it back on a gain.
#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/log.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "sdl/content_stream.h"
#include "sdl/audio_drivers.h"

namespace engine {
namespace {

constexpr int kChannels = 32;

int mixVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void record(nlohmann::json event) {
    if (Runtime::exists()) events().record(std::move(event));
}

// The sound or music file's stream; null (with `path` saying what was tried) when it cannot
// be opened. An audio engine without a runtime (its own tests) opens the name as it is.
SDL_RWops* open(const std::string& file, std::string& path) {
    if (Runtime::exists()) return openContent(file, &path);
    path = file;
    return SDL_RWFromFile(file.c_str(), "rb");
}

// A device was wanted and none opened: a line for the terminal (why), and for the player a notice
// where messages are notices (a phone keeps its box for what the player must answer).
void reportNoDevice(const char* what, const char* why) {
    engine::warn("audio: %s (%s); running silent", what, why);
    if (Runtime::exists() && Runtime::current().options().notices) messageBox("", "No sound device: playing without sound");
}

void reportLoadFailure(const std::string& file, SDL_RWops* opened, const std::string& path) {
    if (!opened) engine::warn("audio: cannot find \"%s\"", file.c_str());
    else engine::warn("audio: cannot load \"%s\": %s", path.c_str(), Mix_GetError());
}

}  // namespace

struct AudioEngine::Impl {
    bool device = false;
    Mix_Music* music = nullptr;
    std::string musicFile;
    bool musicRequested = false;  // what the game asked for, for runs without a device
    bool musicLoop = true;
    bool searchPending = false;   // a device is wanted and not looked for yet
    std::unordered_map<std::string, Mix_Chunk*> chunks;
    std::unordered_set<std::string> reported;  // missing or unreadable files already logged
    std::array<float, kChannels> gains{};

    Mix_Chunk* chunk(const std::string& file) {
        if (auto it = chunks.find(file); it != chunks.end()) return it->second;
        std::string path;
        SDL_RWops* rw = open(file, path);
        Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!c && reported.insert(file).second) reportLoadFailure(file, rw, path);
        chunks.emplace(file, c);  // a failure is remembered: one log line per file
        return c;
    }
};

AudioEngine::AudioEngine(bool wantDevice, bool openNow) : impl_(std::make_unique<Impl>()) {
    impl_->searchPending = wantDevice;
    if (openNow) openDevice();
}

void AudioEngine::openDevice() {
    if (!impl_->searchPending) return;
    impl_->searchPending = false;
    sdl::chooseAudioDrivers();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reportNoDevice("no audio device", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // formats that fail to load show up when a file is played
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        reportNoDevice("cannot open the audio device", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    impl_->device = true;
    Mix_VolumeMusic(mixVolume(musicVolume_ * focusShare()));
    // Music asked for before the device was there starts now (effects of that time are past).
    if (impl_->musicRequested) startMusic();
}

AudioEngine::~AudioEngine() {
    if (!impl_->device) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    if (impl_->music) Mix_FreeMusic(impl_->music);
    for (auto& [file, c] : impl_->chunks) {
        if (c) Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record({{"kind", "music"}, {"file", file}, {"loop", loop}});
    impl_->musicRequested = true;
    impl_->musicFile = file;
    impl_->musicLoop = loop;
    if (impl_->device) startMusic();
}

void AudioEngine::startMusic() {
    const std::string& file = impl_->musicFile;
    Mix_HaltMusic();
    if (impl_->music) Mix_FreeMusic(impl_->music);
    impl_->music = nullptr;
    // The stream stays open while the music plays: SDL_mixer decodes it as it goes.
    std::string path;
    SDL_RWops* rw = open(file, path);
    impl_->music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!impl_->music) {
        if (impl_->reported.insert(file).second) reportLoadFailure(file, rw, path);
        return;
    }
    if (Mix_PlayMusic(impl_->music, impl_->musicLoop ? -1 : 1) != 0)
        engine::warn("audio: cannot play \"%s\": %s", file.c_str(), Mix_GetError());
    else if (focus_ == AudioFocus::Lost) Mix_PauseMusic();  // it starts when the focus comes back
}

void AudioEngine::stopBackgroundMusic() {
    record({{"kind", "music_stop"}});
    impl_->musicRequested = false;
    if (impl_->device) Mix_HaltMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    // Without a device: whether the game has asked for music and not stopped it.
    return impl_->device ? Mix_PlayingMusic() != 0 : impl_->musicRequested;
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clamp01(v);
    record({{"kind", "volume"}, {"channel", "music"}, {"value", musicVolume_}});
    if (impl_->device) Mix_VolumeMusic(mixVolume(musicVolume_ * focusShare()));
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    record({{"kind", "effect"}, {"file", file}, {"loop", loop}, {"pitch", pitch}, {"pan", pan}, {"gain", gain}});
    if (!impl_->device || focus_ == AudioFocus::Lost) return 0;  // no sound over a call
    Mix_Chunk* c = impl_->chunk(file);
    if (!c) return 0;
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;  // every channel busy
    impl_->gains[std::size_t(channel)] = clamp01(gain);
    Mix_Volume(channel, mixVolume(impl_->gains[std::size_t(channel)] * effectsVolume_ * focusShare()));
    const float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    const auto left = Uint8(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = Uint8(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);  // (255, 255) removes the panning effect
    return unsigned(channel) + 1;
}

void AudioEngine::stopAllEffects() {
    record({{"kind", "effects_stop"}});
    if (impl_->device) Mix_HaltChannel(-1);
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clamp01(v);
    record({{"kind", "volume"}, {"channel", "effects"}, {"value", effectsVolume_}});
    if (impl_->device) applyEffectVolumes();
}

void AudioEngine::applyEffectVolumes() {
    for (int ch = 0; ch < kChannels; ++ch)
        Mix_Volume(ch, mixVolume(impl_->gains[std::size_t(ch)] * effectsVolume_ * focusShare()));
}

void AudioEngine::setFocus(AudioFocus focus) {
    static constexpr const char* kNames[] = {"full", "ducked", "lost"};
    record({{"kind", "audio_focus"}, {"focus", kNames[int(focus)]}});
    const AudioFocus before = focus_;
    focus_ = focus;
    if (!impl_->device || before == focus) return;
    if (focus == AudioFocus::Lost) {
        Mix_PauseMusic();
        Mix_Pause(-1);
    } else if (before == AudioFocus::Lost) {
        Mix_ResumeMusic();
        Mix_Resume(-1);
    }
    Mix_VolumeMusic(mixVolume(musicVolume_ * focusShare()));
    applyEffectVolumes();
}

void AudioEngine::preloadEffect(const std::string& file) {
    if (impl_->device) impl_->chunk(file);
}

bool AudioEngine::hasDevice() const { return impl_->device; }

}  // namespace engine
