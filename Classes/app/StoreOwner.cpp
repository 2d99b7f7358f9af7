#include "app/StoreOwner.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "app/Progress.h"
#include "app/SceneLinks.h"
#include "app/SoundSwitch.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "engine/store.h"

namespace {

std::string folderOf(const engine::SettingsStore& store) {
    const std::string folder = std::filesystem::path(store.path()).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

bool ShowsTheSplash() {
    const engine::Node* scene = engine::director().getRunningScene();
    if (!scene) return true;
    for (const engine::Node* child : scene->getChildren())
        if (std::string_view(child->typeName()) == "SplashScreen") return true;
    return false;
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
            // The progress as the other game left it: the switch and the career come from it now,
            // and the game goes on from its main menu, whose screens show what was read (the
            // screen up was built from the values this game read before). The splash leads there
            // by itself.
            LoadSoundSwitch();
            LoadCareerPosition();
            if (!ShowsTheSplash())
                if (engine::Scene* menu = links::MainMenu()) engine::director().replaceScene(menu);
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
