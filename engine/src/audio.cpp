// engine/src/audio.cpp — music and sound effects, played by the platform's mixer (mixer.h).
//
// Every call the game makes is recorded in the event log first, device or not:
//   {"kind":"music","file","loop"}  {"kind":"music_stop"}
//   {"kind":"effect","file","loop","pitch","pan","gain"}  {"kind":"effects_stop"}
//   {"kind":"volume","channel":"music"|"effects","value"}  {"kind":"audio_focus","focus"}
// Without a device (none asked for, or opening one failed) nothing is played and the game goes
// on; where messages are notices over the game (a window, a web page), the player is told so once. Effects are decoded once and kept; each plays on a free channel of 32 at gain x effects
// volume. The mixer has no pitch shift: the pitch is recorded only.
// The system's audio focus scales both volumes (ducked) or pauses the mixer (lost) on top of
// what the game set, and gives it back on a gain.
#include "engine/audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/log.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "mixer.h"

namespace engine {
namespace {

constexpr int kChannels = mixer::kChannels;

float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void record(nlohmann::json event) {
    if (Runtime::exists()) events().record(std::move(event));
}

// A device was wanted and none opened: a line for the terminal (why), and for the player a notice
// where messages are notices (a phone keeps its box for what the player must answer).
void reportNoDevice(const char* what, const char* why) {
    engine::warn("audio: %s (%s); running silent", what, why);
    if (Runtime::exists() && Runtime::current().options().notices) messageBox("", "No sound device: playing without sound");
}

void reportLoadFailure(const std::string& file, bool found, const std::string& path, const std::string& error) {
    if (!found) engine::warn("audio: cannot find \"%s\"", file.c_str());
    else engine::warn("audio: cannot load \"%s\": %s", path.c_str(), error.c_str());
}

}  // namespace

struct AudioEngine::Impl {
    bool device = false;
    mixer::Music* music = nullptr;
    std::string musicFile;
    bool musicRequested = false;  // what the game asked for, for runs without a device
    bool musicLoop = true;
    bool searchPending = false;   // a device is wanted and not looked for yet
    std::unordered_map<std::string, mixer::Sound*> chunks;
    std::unordered_set<std::string> reported;  // missing or unreadable files already logged
    std::array<float, kChannels> gains{};

    mixer::Sound* chunk(const std::string& file) {
        if (auto it = chunks.find(file); it != chunks.end()) return it->second;
        std::string path, error;
        bool found = false;
        mixer::Sound* c = mixer::loadSound(file, found, path, error);
        if (!c && reported.insert(file).second) reportLoadFailure(file, found, path, error);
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
    std::string what, why;
    if (!mixer::open(what, why)) {
        reportNoDevice(what.c_str(), why.c_str());
        return;
    }
    impl_->device = true;
    mixer::setMusicVolume(musicVolume_ * focusShare());
    // Music asked for before the device was there starts now (effects of that time are past).
    if (impl_->musicRequested) startMusic();
}

AudioEngine::~AudioEngine() {
    if (!impl_->device) return;
    mixer::haltMusic();
    mixer::haltAll();
    mixer::release(impl_->music);
    for (auto& [file, c] : impl_->chunks) mixer::release(c);
    mixer::close();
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
    mixer::haltMusic();
    mixer::release(impl_->music);
    impl_->music = nullptr;
    // The file stays open while the music plays: the mixer decodes it as it goes.
    std::string path, error;
    bool found = false;
    impl_->music = mixer::loadMusic(file, found, path, error);
    if (!impl_->music) {
        if (impl_->reported.insert(file).second) reportLoadFailure(file, found, path, error);
        return;
    }
    if (!mixer::playMusic(*impl_->music, impl_->musicLoop, error))
        engine::warn("audio: cannot play \"%s\": %s", file.c_str(), error.c_str());
    else if (focus_ == AudioFocus::Lost) mixer::pauseMusic();  // it starts when the focus comes back
}

void AudioEngine::stopBackgroundMusic() {
    record({{"kind", "music_stop"}});
    impl_->musicRequested = false;
    if (impl_->device) mixer::haltMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    // Without a device: whether the game has asked for music and not stopped it.
    return impl_->device ? mixer::musicPlaying() : impl_->musicRequested;
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clamp01(v);
    record({{"kind", "volume"}, {"channel", "music"}, {"value", musicVolume_}});
    if (impl_->device) mixer::setMusicVolume(musicVolume_ * focusShare());
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    record({{"kind", "effect"}, {"file", file}, {"loop", loop}, {"pitch", pitch}, {"pan", pan}, {"gain", gain}});
    if (!impl_->device || focus_ == AudioFocus::Lost) return 0;  // no sound over a call
    mixer::Sound* c = impl_->chunk(file);
    if (!c) return 0;
    const int channel = mixer::play(*c, loop);
    if (channel < 0 || channel >= kChannels) return 0;  // every channel busy
    impl_->gains[std::size_t(channel)] = clamp01(gain);
    mixer::setVolume(channel, impl_->gains[std::size_t(channel)] * effectsVolume_ * focusShare());
    mixer::setPan(channel, pan);
    return unsigned(channel) + 1;
}

void AudioEngine::stopAllEffects() {
    record({{"kind", "effects_stop"}});
    if (impl_->device) mixer::haltAll();
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clamp01(v);
    record({{"kind", "volume"}, {"channel", "effects"}, {"value", effectsVolume_}});
    if (impl_->device) applyEffectVolumes();
}

void AudioEngine::applyEffectVolumes() {
    for (int ch = 0; ch < kChannels; ++ch)
        mixer::setVolume(ch, impl_->gains[std::size_t(ch)] * effectsVolume_ * focusShare());
}

void AudioEngine::setFocus(AudioFocus focus) {
    static constexpr const char* kNames[] = {"full", "ducked", "lost"};
    record({{"kind", "audio_focus"}, {"focus", kNames[int(focus)]}});
    const AudioFocus before = focus_;
    focus_ = focus;
    if (!impl_->device || before == focus) return;
    if (focus == AudioFocus::Lost) {
        mixer::pauseMusic();
        mixer::pauseAll();
    } else if (before == AudioFocus::Lost) {
        mixer::resumeMusic();
        mixer::resumeAll();
    }
    mixer::setMusicVolume(musicVolume_ * focusShare());
    applyEffectVolumes();
}

void AudioEngine::preloadEffect(const std::string& file) {
    if (impl_->device) impl_->chunk(file);
}

bool AudioEngine::hasDevice() const { return impl_->device; }

}  // namespace engine
