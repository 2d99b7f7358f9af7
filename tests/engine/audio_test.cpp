// The audio engine: every call is recorded whether or not there is a device; with SDL's dummy
// device files really load and play; a failing device or a missing file is not an error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
    void start(bool audio) {
        RuntimeOptions o;
        o.audio = audio;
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

TEST_F(AudioTest, EnginesComeAndGoOneAfterAnother) {
    for (int i = 0; i < 3; ++i) {
        start(true);
        rt_->audio().playEffect("beep.wav");
        rt_->audio().playBackgroundMusic("music.wav");
        rt_.reset();
    }
}

}  // namespace
