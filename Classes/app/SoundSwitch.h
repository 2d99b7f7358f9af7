// SoundSwitch — music and effects on or off together, the switch of the main menu and of the
// pause overlay. The choice is kept in the settings store under its own key (kIsSoundOn), so
// the game starts the next time as the player left it; a store without the key means on.
#pragma once

void LoadSoundSwitch();                // launch: isSoundOn and both volumes from the store
void SwitchSound();                    // flips isSoundOn, sets both volumes, stores the choice
const char* SoundSwitchPicture();      // "btn_music_on.png" or "btn_music_off.png"
