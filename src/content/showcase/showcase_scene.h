// The showcase scene, the game's look in one yard: the player, soldiers and a zombie up close and
// far off, the nine weapons on a stand, the level materials, cover in the noon sun, a fire and a
// grenade blast, under a camera that cuts between fixed shots every four seconds.
#pragma once

namespace Engine {
class SceneBuild;
}

namespace Content {

// Adds the steps that build the showcase scene.
void BuildShowcaseScene(Engine::SceneBuild& build);

}  // namespace Content
