// Builds a story map's objects from its data: ground and streets, buildings, rooms with their
// doors, walls, stairs and ramps, canopies, fences, screens, the perimeter wall, the ambient
// helicopter, the end prop with its door, trigger, hidden object and ending camera, and the
// opening cutscene.
#pragma once

#include "content/levels/story_data.h"
#include "platform/core/game_object.h"

#include <vector>

namespace Content::Story {

// What the level controller switches: handles into the built map (empty when the map has none).
struct BuiltMap {
  Engine::GameObject* root = nullptr;        // Story1Mapes[chapter]: everything below is static
  Engine::GameObject* endDoor = nullptr;     // Level5EndDoors[chapter]
  Engine::GameObject* endScene = nullptr;    // Story1EndScene[chapter]: prop, screen, trigger
  Engine::GameObject* endTrigger = nullptr;  // the trigger volume round the prop (ray-ignored layer)
  Engine::GameObject* hideObject = nullptr;  // HideObjects[chapter]
  Engine::GameObject* endCamera = nullptr;   // Cameras[chapter] (levels 5 and 10)
  Engine::GameObject* helicopter = nullptr;  // the ambient helicopter (no colliders)
  Engine::GameObject* cutscene = nullptr;    // StartCutscene[0]: the intro helicopter and its camera
  Engine::GameObject* cutsceneHelicopter = nullptr;
  std::vector<Engine::GameObject*> fences;   // the standing fences (solid board inside a trigger)
  std::vector<Engine::GameObject*> screens;  // the scrolling screens
};

// Builds the map under a new root named after it; the root is returned active (the caller switches
// it). The end door, fences and walls are static colliders under the root, so a surface baked from
// the root has the door closed and the fences standing.
BuiltMap BuildMap(const MapData& map);

// The broken fence template ("Fence_Broken": flat planks, no blocking collider); registered once.
inline constexpr const char* BrokenFenceTemplate = "Fence_Broken";
void RegisterMapTemplates();

}  // namespace Content::Story
