// The audio engine: every call is recorded whether or not there is a device; with SDL's dummy
// device files really load and play; a failing device or a missing file is not an error.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using nlohmann::json;

// A short 16-bit mono PCM WAV tone.
void writeWav(const std::string& path, int samples = 4410) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + std::uint32_t(samples) * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(std::uint32_t(samples) * 2);
    for (int i = 0; i < samples; ++i) u16(std::uint16_t(std::int16_t(8000 * std::sin(i * 0.06))));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // a silent device on machines without a sound card
        dir_ = fs::temp_directory_path() /
               ("audio-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeWav((dir_ / "beep.wav").string());
        writeWav((dir_ / "music.wav").string(), 44100);
    }
    void TearDown() override {
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void start(bool audio, bool window = false) {
        rt_.reset();  // one runtime at a time
        RuntimeOptions o;
        o.audio = audio;
        o.window = window;
        o.resourceDir = dir_.string();
        o.writableDir = "";
        o.echoLogToStderr = false;
        rt_ = std::make_unique<Runtime>(o);
    }
    std::vector<json> audioEvents() {
        std::vector<json> out;
        for (json e : rt_->events().pending()) {
            const std::string kind = e.value("kind", "");
            if (kind == "music" || kind == "effect" || kind == "volume" || kind == "music_stop" || kind == "effects_stop") {
                e.erase("t");
                out.push_back(e);
            }
        }
        return out;
    }
    std::size_t logLinesMentioning(const std::string& text) {
        std::size_t n = 0;
        for (const auto& e : rt_->events().pending())
            if (e.value("kind", "") == "log" && e.value("text", "").find(text) != std::string::npos) ++n;
        return n;
    }
    // The calls a game makes, and what the event log must say about them.
    void playTheUsualCalls(AudioEngine& a) {
        a.playBackgroundMusic("music.wav", true);
        a.setBackgroundMusicVolume(0.5f);
        a.setEffectsVolume(2.0f);  // clamped
        a.playEffect("beep.wav");
        a.playEffect("beep.wav", false, 1.5f, -0.5f, 0.25f);
        a.playEffect("missing.mp3");
        a.stopAllEffects();
        a.stopBackgroundMusic();
    }
    const std::vector<json> usualEvents = {
        {{"kind", "music"}, {"file", "music.wav"}, {"loop", true}},
        {{"kind", "volume"}, {"channel", "music"}, {"value", 0.5}},
        {{"kind", "volume"}, {"channel", "effects"}, {"value", 1.0}},
        {{"kind", "effect"}, {"file", "beep.wav"}, {"loop", false}, {"pitch", 1.0}, {"pan", 0.0}, {"gain", 1.0}},
        {{"kind", "effect"}, {"file", "beep.wav"}, {"loop", false}, {"pitch", 1.5}, {"pan", -0.5}, {"gain", 0.25}},
        {{"kind", "effect"}, {"file", "missing.mp3"}, {"loop", false}, {"pitch", 1.0}, {"pan", 0.0}, {"gain", 1.0}},
        {{"kind", "effects_stop"}},
        {{"kind", "music_stop"}},
    };

    fs::path dir_;
    std::unique_ptr<Runtime> rt_;
};

TEST_F(AudioTest, WithoutADeviceEveryCallIsRecordedAndNothingBreaks) {
    start(false);
    AudioEngine& a = rt_->audio();
    EXPECT_FALSE(a.hasDevice());
    rt_->events().clear();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic("music.wav", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying()) << "as the game asked";
    EXPECT_EQ(a.playEffect("beep.wav"), 0u) << "nothing was played";
    rt_->events().clear();
    playTheUsualCalls(a);
    EXPECT_EQ(audioEvents(), usualEvents);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(a.getEffectsVolume(), 1.0f);
}

TEST_F(AudioTest, WithTheDummyDeviceFilesLoadAndPlay) {
    start(true);
    AudioEngine& a = rt_->audio();
    ASSERT_TRUE(a.hasDevice()) << "SDL_AUDIODRIVER=" << std::string(std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "");
    rt_->events().clear();
    a.playBackgroundMusic("music.wav", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    const unsigned first = a.playEffect("beep.wav");
    const unsigned second = a.playEffect("beep.wav", true, 1.0f, 0.8f, 0.5f);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second) << "two channels";
    EXPECT_EQ(a.playEffect("missing.mp3"), 0u);
    EXPECT_EQ(a.playEffect("missing.mp3"), 0u);
    EXPECT_EQ(logLinesMentioning("missing.mp3"), 1u) << "one line per missing file";
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic("missing-music.mp3");
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(logLinesMentioning("missing-music.mp3"), 1u);

    rt_->events().clear();
    playTheUsualCalls(a);
    EXPECT_EQ(audioEvents(), usualEvents) << "the same record as a silent run";
}

TEST_F(AudioTest, Mp3EffectsAndMusicDecode) {
    const std::string mp3 = (dir_ / "btn.mp3").string();
    const std::string cmd = "lame --quiet '" + (dir_ / "music.wav").string() + "' '" + mp3 + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(mp3)) GTEST_SKIP() << "needs lame to make an MP3";
    start(true);
    AudioEngine& a = rt_->audio();
    ASSERT_TRUE(a.hasDevice());
    EXPECT_NE(a.playEffect("btn.mp3"), 0u);
    a.playBackgroundMusic("btn.mp3", false);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(logLinesMentioning("btn.mp3"), 0u);
}

TEST_F(AudioTest, ADeviceThatCannotOpenMeansASilentRun) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    start(true);
    if (previous) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
    AudioEngine& a = rt_->audio();
    EXPECT_FALSE(a.hasDevice());
    EXPECT_EQ(logLinesMentioning("audio"), 1u) << "one line says why";
    rt_->events().clear();
    playTheUsualCalls(a);
    EXPECT_EQ(audioEvents(), usualEvents);
}

// What the mixer plays now: music paused or not, its volume, one effect's channel volume.
struct Mixer {
    bool musicPaused;
    int musicVolume;
    bool effectPaused;
    int effectVolume;
    bool operator==(const Mixer&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Mixer& m) {
    return o << "{music " << (m.musicPaused ? "paused" : "playing") << " at " << m.musicVolume << ", effect "
             << (m.effectPaused ? "paused" : "playing") << " at " << m.effectVolume << "}";
}
int mixVolume(float v) { return int(std::lround(v * MIX_MAX_VOLUME)); }
Mixer mixerNow(int channel) {
    return {Mix_PausedMusic() != 0, Mix_VolumeMusic(-1), Mix_Paused(channel) != 0, Mix_Volume(channel, -1)};
}

TEST_F(AudioTest, TheSystemsAudioFocusPausesDucksAndGivesBackWhatTheGameSet) {
    start(true);
    // SDL_mixer marks a paused channel with SDL's tick count, which is still 0 in the first
    // millisecond after SDL starts: a game is never paused that early, so neither is the test.
    SDL_Delay(2);
    AudioEngine& a = rt_->audio();
    ASSERT_TRUE(a.hasDevice());
    a.playBackgroundMusic("music.wav", true);
    a.setBackgroundMusicVolume(0.8f);
    a.setEffectsVolume(0.5f);
    const unsigned effect = a.playEffect("beep.wav", true);  // a looping one, still playing at every step
    ASSERT_NE(effect, 0u);
    const int channel = int(effect) - 1;
    const int music = mixVolume(0.8f), effects = mixVolume(0.5f);
    const int duckedMusic = mixVolume(0.8f * AudioEngine::kDuckedShare), duckedEffects = mixVolume(0.5f * AudioEngine::kDuckedShare);

    struct Step {
        AudioFocus focus;
        Mixer expected;
    };
    // A call (lost), a navigation prompt over the game (ducked), the way back, and the changes
    // straight from one to another.
    const Step steps[] = {
        {AudioFocus::Lost, {true, music, true, effects}},
        {AudioFocus::Full, {false, music, false, effects}},
        {AudioFocus::Ducked, {false, duckedMusic, false, duckedEffects}},
        {AudioFocus::Lost, {true, music, true, effects}},
        {AudioFocus::Ducked, {false, duckedMusic, false, duckedEffects}},
        {AudioFocus::Ducked, {false, duckedMusic, false, duckedEffects}},
        {AudioFocus::Full, {false, music, false, effects}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.focus));
        a.setFocus(s.focus);
        EXPECT_EQ(a.getFocus(), s.focus);
        EXPECT_EQ(mixerNow(channel), s.expected);
        EXPECT_EQ(a.getBackgroundMusicVolume(), 0.8f) << "the game's own volume stays";
        EXPECT_EQ(a.getEffectsVolume(), 0.5f);
    }

    // While ducked the game's volume changes land ducked; while lost nothing new is heard, and
    // music the game starts then waits for the focus.
    a.setFocus(AudioFocus::Ducked);
    a.setBackgroundMusicVolume(0.4f);
    EXPECT_EQ(Mix_VolumeMusic(-1), mixVolume(0.4f * AudioEngine::kDuckedShare));
    a.setFocus(AudioFocus::Lost);
    EXPECT_EQ(a.playEffect("beep.wav"), 0u) << "no new effect over a call";
    a.playBackgroundMusic("music.wav", true);
    EXPECT_TRUE(Mix_PausedMusic());
    a.setFocus(AudioFocus::Full);
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_EQ(Mix_VolumeMusic(-1), mixVolume(0.4f));
    EXPECT_NE(a.playEffect("beep.wav"), 0u);

    std::vector<std::string> recorded;
    for (const auto& e : rt_->events().pending())
        if (e.value("kind", "") == "audio_focus") recorded.push_back(e.value("focus", ""));
    EXPECT_EQ(recorded, (std::vector<std::string>{"lost", "full", "ducked", "lost", "ducked", "ducked", "full", "ducked", "lost", "full"}));
}

// A window looks for its sound card only once its first frame is up; what the game asked for
// before (the launch's music and volumes) is heard from then on.
TEST_F(AudioTest, AWindowOpensTheDeviceAfterItsFirstFrame) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    start(true, true);
    AudioEngine& a = rt_->audio();
    EXPECT_FALSE(a.hasDevice()) << "no search before the first frame";
    a.setBackgroundMusicVolume(0.5f);
    a.playBackgroundMusic("music.wav", true);
    EXPECT_EQ(a.playEffect("beep.wav"), 0u) << "before the device, effects are silent";
    EXPECT_TRUE(a.isBackgroundMusicPlaying()) << "as the game asked";
    rt_->step(1.0 / 60);
    rt_->render();
    EXPECT_FALSE(a.hasDevice()) << "the first frame is shown before the search";
    rt_->step(1.0 / 60);
    ASSERT_TRUE(a.hasDevice());
    EXPECT_TRUE(Mix_PlayingMusic()) << "the music asked for at launch plays";
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_NE(a.playEffect("beep.wav"), 0u);
    EXPECT_EQ(logLinesMentioning("audio"), 0u);

    // Music stopped before the device opened stays stopped.
    start(true, true);
    rt_->audio().playBackgroundMusic("music.wav", true);
    rt_->audio().stopBackgroundMusic();
    rt_->render();
    rt_->step(1.0 / 60);
    ASSERT_TRUE(rt_->audio().hasDevice());
    EXPECT_FALSE(Mix_PlayingMusic());

    // The system took the audio focus before the device opened: the music waits for it.
    start(true, true);
    SDL_Delay(2);  // see the focus test above: no pause is marked in SDL's first millisecond
    rt_->audio().setFocus(AudioFocus::Lost);
    rt_->audio().playBackgroundMusic("music.wav", true);
    rt_->render();
    rt_->step(1.0 / 60);
    ASSERT_TRUE(rt_->audio().hasDevice());
    EXPECT_TRUE(Mix_PausedMusic());
    rt_->audio().setFocus(AudioFocus::Full);
    EXPECT_FALSE(Mix_PausedMusic());
}

TEST_F(AudioTest, EnginesComeAndGoOneAfterAnother) {
    for (int i = 0; i < 3; ++i) {
        start(true);
        rt_->audio().playEffect("beep.wav");
        rt_->audio().playBackgroundMusic("music.wav");
        rt_.reset();
    }
}

}  // namespace
