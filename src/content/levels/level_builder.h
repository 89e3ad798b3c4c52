// Builds a story level's enemy group from its data: the soldiers of every kind with their weapon
// presets and routes, the wave generator, the zombies, the lying weapons and the cars, with the
// group's own objective checker holding the level's count.
#pragma once

#include "content/levels/story_data.h"
#include "platform/core/game_object.h"

namespace Content::Story {

// Soldier templates of the waves ("guard rifleman", "assault rifleman") and the bullets of the
// weapon presets ("EnemyBullet_r1" ...); registered once.
void RegisterStoryTemplates();
std::string PresetBulletTemplate(const WeaponPreset& preset);

// A soldier of the level's data, built active at its place (the caller parents it).
Engine::GameObject* BuildStorySoldier(const Soldier& soldier);

// The level's group "EnemyBundle<n>", built inactive: its checker always, and its soldiers,
// waves, zombies, pick-ups and cars when withContents (the level being played). Lying weapons hang
// on hand once picked up.
Engine::GameObject* BuildEnemyGroup(const LevelData& level, bool withContents, Engine::Transform* hand);

// The checker object of a group built by BuildEnemyGroup.
inline constexpr const char* CheckerName = "EnemyCheck";

}  // namespace Content::Story
