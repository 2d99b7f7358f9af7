// ModeScenes — a new scene of a mode in play, by WhichGames: 1 the career kitchen, 2 the
// time-attack kitchen, 3 the burger creator. Used to start the running mode afresh.
#pragma once

namespace engine {
class Scene;
}

// A newly built scene of `whichGames`; null for any other value, or when building fails.
engine::Scene* NewSceneOfMode(int whichGames);
