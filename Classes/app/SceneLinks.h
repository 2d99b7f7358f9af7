// SceneLinks — the scenes a scene leads to, by name. A scene builds the next one through these and
// includes no other scene's header, so the folders above app/ do not tie one another in loops.
// Each entry point is defined beside its scene and returns a new scene, fully built, or null when
// building fails. Depends on the engine only.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Layer;
class Node;
class Scene;
}  // namespace engine

namespace links {

engine::Scene* Splash();                 // SplashScreen, the first scene
const std::vector<std::string>& SplashPictures();  // its pictures, decoded while the window is made
engine::Scene* MainMenu();               // MainScene
engine::Scene* ModeSelection();          // LavelScreen
engine::Scene* Calendar();               // CalendarScene
engine::Scene* CareerKitchen();          // CareerModeScene
engine::Scene* TimeAttack();             // TimerModeScene
engine::Scene* Creator();                // BurgerCreatorModeScene
engine::Scene* Results();                // GameOverScene
// A new scene of the mode in play, by WhichGames: 1 the career kitchen, 2 the time-attack kitchen,
// 3 the burger creator; null for any other value.
engine::Scene* OfMode(int whichGames);

// The pause overlay's opener, shared by the two kitchens and the creator and called from their
// touch handler when the pause button is hit: plays "btn.mp3", pulses the pause button, pauses
// `gameLayer` (its schedules, actions and touch listener; children keep running), sets
// IsPauseScene, and adds a new PauseScene to `gameLayer` at z 1000. `alongside` are children of
// the game layer whose actions must stop too (the patience bar); they are paused now and resumed
// with the layer. `howToPlay`: the overlay offers the how-to-play card (over a kitchen).
void OpenPauseOverlay(engine::Layer* gameLayer, engine::Node* pauseButton, std::vector<engine::Node*> alongside = {},
                      bool howToPlay = false);

}  // namespace links
