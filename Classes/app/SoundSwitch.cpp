// The sound switch; see SoundSwitch.h.
#include "app/SoundSwitch.h"

#include "app/Globals.h"
#include "app/StoredKeys.h"
#include "engine/audio.h"
#include "engine/runtime.h"
#include "engine/store.h"

namespace {

// Takes the volume from the global, so LoadSoundSwitch and SwitchSound both set isSoundOn before
// calling it.
void ApplyVolumes() {
    const float volume = isSoundOn ? 1.0f : 0.0f;
    engine::audio().setBackgroundMusicVolume(volume);
    engine::audio().setEffectsVolume(volume);
}

}  // namespace

void LoadSoundSwitch() {
    isSoundOn = engine::store().getBoolForKey(kIsSoundOn, true);
    if (!isSoundOn) ApplyVolumes();  // on is how the engine starts
}

void SwitchSound() {
    // The flip comes first because the volumes and the stored value are both read from the new
    // state.
    isSoundOn = !isSoundOn;
    ApplyVolumes();
    engine::store().setBoolForKey(kIsSoundOn, isSoundOn);
    engine::store().flush();
}

const char* SoundSwitchPicture() { return isSoundOn ? "btn_music_on.png" : "btn_music_off.png"; }
