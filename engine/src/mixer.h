// engine/src/mixer.h — the platform's sound mixer (engine/src/sdl/mixer.cpp: SDL2_mixer), as the
// audio engine (engine/audio.h) drives it: one device, one music stream, effects on channels.
// Files are content names, read as content is read (content.h); without a runtime (the audio
// engine's own tests) the name is the path.
#pragma once

#include <string>

namespace engine::mixer {

constexpr int kChannels = 32;

// Opens the device: false, with what failed and why, when there is none (nothing else is open then).
bool open(std::string& what, std::string& why);
void close();  // everything halted and closed

struct Sound;  // an effect decoded whole
struct Music;  // a music file, decoded as it plays (its file stays open with it)

// Null when the file cannot be read or decoded: `found` says whether it could be opened at all,
// `path` what was opened (or tried), `error` why it did not decode.
Sound* loadSound(const std::string& file, bool& found, std::string& path, std::string& error);
Music* loadMusic(const std::string& file, bool& found, std::string& path, std::string& error);
void release(Sound* sound);
void release(Music* music);

bool playMusic(Music& music, bool loop, std::string& error);
void haltMusic();
void pauseMusic();
void resumeMusic();
bool musicPlaying();
void setMusicVolume(float share);  // 0..1

// The channel it plays on, or -1 when every channel is busy.
int play(Sound& sound, bool loop);
void setVolume(int channel, float share);  // 0..1
void setPan(int channel, float pan);       // -1 left .. 1 right
void haltAll();
void pauseAll();
void resumeAll();

}  // namespace engine::mixer
