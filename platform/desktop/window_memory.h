// The desktop window as the player left it, kept in the settings store between launches beside
// the sound switch: where its frame stood, the size of its inside and whether it was full screen.
#pragma once

#include <optional>

#include "engine/runtime.h"

namespace engine {
class SettingsStore;
}

namespace desktop {

// The window kept by the last launch; none when it kept none (a first launch, a headless one).
std::optional<engine::WindowPlace> StoredWindowPlace(const engine::SettingsStore& store);
// Keeps `place` for the next launch (written with the store's next flush).
void StoreWindowPlace(engine::SettingsStore& store, const engine::WindowPlace& place);

}  // namespace desktop
