#include "app/StoreOwner.h"

#include <filesystem>
#include <string>

#include "app/Progress.h"
#include "app/SoundSwitch.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store.h"

namespace {

std::string folderOf(const engine::SettingsStore& store) {
    const std::string folder = std::filesystem::path(store.path()).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

void TellOfTheOwner() {
    engine::SettingsStore& store = engine::store();
    switch (store.owner()) {
        case engine::StoreOwner::AnotherGame:
            engine::messageBox("Grillvane is already running",
                               ("Grillvane is already running with this folder (" + folderOf(store) +
                                "). This one plays without saving: nothing you do here is kept. Your progress is saved "
                                "by the Grillvane that was opened first.")
                                   .c_str());
            break;
        case engine::StoreOwner::ThisGame:
            // The progress as the other game left it: the switch and the career come from it now.
            LoadSoundSwitch();
            LoadCareerPosition();
            engine::messageBox("Progress saved", "This Grillvane saves your progress again, from where the other one left it.");
            break;
        case engine::StoreOwner::NoOne: break;
    }
}

}  // namespace

void WatchStoreOwner() {
    if (engine::store().owner() == engine::StoreOwner::AnotherGame) TellOfTheOwner();
    engine::store().setOwnerListener(TellOfTheOwner);
}
