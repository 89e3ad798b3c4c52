// The showcase scene: a small training yard that shows what the engine draws (textured ground,
// crates and walls with shadows, smoke and fire, decals, a grenade arc, a health bar) under a
// slowly circling camera.
#pragma once

namespace Engine {
class SceneBuild;
}

namespace Content {

// Adds the steps that build the showcase scene.
void BuildShowcaseScene(Engine::SceneBuild& build);

}  // namespace Content
