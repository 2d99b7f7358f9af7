// The desktop window as the player left it; see window_memory.h.
#include "window_memory.h"

#include "app/StoredKeys.h"
#include "engine/store.h"

namespace desktop {

std::optional<engine::WindowPlace> StoredWindowPlace(const engine::SettingsStore& store) {
    for (const char* key : {kWindowX, kWindowY, kWindowWidth, kWindowHeight})
        if (!store.contains(key)) return std::nullopt;
    return engine::WindowPlace{store.getIntegerForKey(kWindowX), store.getIntegerForKey(kWindowY),
                               store.getIntegerForKey(kWindowWidth), store.getIntegerForKey(kWindowHeight),
                               store.getBoolForKey(kWindowFullScreen)};
}

void StoreWindowPlace(engine::SettingsStore& store, const engine::WindowPlace& place) {
    // Only what changed: a window closed where it opened writes nothing.
    if (StoredWindowPlace(store) == place) return;
    store.setIntegerForKey(kWindowX, place.x);
    store.setIntegerForKey(kWindowY, place.y);
    store.setIntegerForKey(kWindowWidth, place.width);
    store.setIntegerForKey(kWindowHeight, place.height);
    store.setBoolForKey(kWindowFullScreen, place.fullscreen);
}

}  // namespace desktop
