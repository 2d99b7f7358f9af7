// The scenes by mode; see SceneLinks.h (each scene defines its own entry point beside it).
#include "app/SceneLinks.h"

engine::Scene* links::OfMode(int whichGames) {
    switch (whichGames) {
        case 1: return CareerKitchen();
        case 2: return TimeAttack();
        case 3: return Creator();
        default: return nullptr;
    }
}
