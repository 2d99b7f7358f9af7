/*
 * Picks the scene factory for a mode number; the pause overlay's retry passes WhichGames and
 * changes no scene on null.
 */
#include "menus/ModeScenes.h"

#include "creator/BurgerCreatorModeScene.h"
#include "kitchen/CareerModeScene.h"
#include "kitchen/TimerModeScene.h"

engine::Scene* NewSceneOfMode(int whichGames) {
    switch (whichGames) {
        case 1: return CareerModeScene::createScene();
        case 2: return TimerModeScene::createScene();
        case 3: return BurgerCreatorModeScene::createScene();
        default: return nullptr;
    }
}
