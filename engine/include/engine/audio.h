// engine/audio.h — looping music, one-shot effects and their two volumes. Every call is also
// recorded in the event log. Without an audio device the engine stays silent and goes on.
#pragma once

#include <memory>
#include <string>

namespace engine {

// The system's audio focus, as a phone hands it between apps (a call, a voice note, another
// app's music): Lost pauses the music and every playing effect and starts no new effect;
// Ducked plays everything quieter; Full plays as the game set it. The game's volumes stay
// what it set: getBackgroundMusicVolume() and getEffectsVolume() do not change with it.
enum class AudioFocus { Full, Ducked, Lost };

class AudioEngine {
public:
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float v);          // 0..1
    float getBackgroundMusicVolume() const { return musicVolume_; }
    // Plays once (or loops); returns an id, 0 when nothing could be played.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopAllEffects();
    void setEffectsVolume(float v);                  // 0..1
    float getEffectsVolume() const { return effectsVolume_; }
    void preloadEffect(const std::string& file);
    bool hasDevice() const;                          // false: silent run
    void setFocus(AudioFocus focus);                 // recorded as {"kind":"audio_focus","focus":"full"|"ducked"|"lost"}
    AudioFocus getFocus() const { return focus_; }
    static constexpr float kDuckedShare = 0.25f;     // of the game's volumes while Ducked

    struct Impl;
    // wantDevice: look for an audio device. openNow false leaves the search to openDevice(),
    // which a window calls once its first frame is up: SDL can take a tenth of a second to give
    // up on a sound card that is not there. What the game asked for meanwhile (the music, both
    // volumes) is recorded as usual and heard once the device opens.
    explicit AudioEngine(bool wantDevice, bool openNow = true);
    ~AudioEngine();
    void openDevice();                               // the search put off; once, later calls do nothing
private:
    void startMusic();                               // plays the music asked for on the device
    std::unique_ptr<Impl> impl_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    AudioFocus focus_ = AudioFocus::Full;
    float focusShare() const { return focus_ == AudioFocus::Ducked ? kDuckedShare : 1.0f; }
    void applyEffectVolumes();                       // every channel: gain x effects volume x focus share
};

}  // namespace engine
