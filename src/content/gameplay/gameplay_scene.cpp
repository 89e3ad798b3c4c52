// Builds the gameplay scene from the story data: maps, the played map's navigation surface, the
// player, the enemy groups and the managers, one piece of work per loading step.
#include "content/gameplay/gameplay_scene.h"

#include "content/camera/camera_rig.h"
#include "content/controls/player_controls.h"
#include "content/hud/level_interface.h"
#include "content/levels/level_builder.h"
#include "content/levels/map_builder.h"
#include "content/levels/story_loader.h"
#include "content/player/player_template.h"
#include "content/rig/humanoid_rig.h"
#include "content/weapons/grenade_template.h"
#include "core/game_manager.h"
#include "input/input_mode.h"
#include "levels/enemy_check.h"
#include "levels/spawn_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_physics.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render.h"
#include "platform/store/store.h"
#include "player/layers.h"
#include "progress/stored_keys.h"

#include <array>
#include <memory>

namespace Content {

using Engine::GameObject;
using Engine::Vec3;

int StoryLevelInfo::Current() {
  Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  if (!scene) return 0;
  for (GameObject* root : scene->Roots())
    if (root && !root->IsDestroyed())
      if (auto* info = root->GetComponent<StoryLevelInfo>()) return info->level;
  return 0;
}

namespace Gameplay {

int LevelToSetUp() {
  const int spawn = StoredKeys::spanwer.Get();
  if (spawn < 0 || spawn > Story::LevelCount) {
    Engine::Log::Errorf("Gameplay: the stored spawn number {} is outside 0..20; level 1 is set up", spawn);
    return 1;
  }
  return spawn == 0 ? 1 : spawn;
}

namespace {
std::filesystem::path& CacheOverride() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

std::filesystem::path NavigationCacheFolder() {
  if (!CacheOverride().empty()) return CacheOverride();
  if (Engine::KeyValueStore* store = Engine::Store::Instance()) return store->Directory() / "navigation";
  return {};
}

void SetNavigationCacheFolder(std::filesystem::path folder) {
  CacheOverride() = std::move(folder);
}

// The surface the soldiers and zombies walk: their capsule with some room, stairs up to 28
// degrees and steps of a kerb.
Engine::NavMeshBuildSettings SurfaceSettings() {
  Engine::NavMeshBuildSettings s;
  s.agentRadius = 0.4f;
  s.agentHeight = 1.8f;
  s.agentMaxClimb = 0.45f;
  s.agentMaxSlope = 40;
  s.cellSize = 0.25f;
  s.cellHeight = 0.1f;
  s.tileSize = 128;
  return s;
}

}  // namespace Gameplay

namespace {

// What the build steps share.
struct Build {
  int level = 1;
  const Story::LevelData* data = nullptr;
  const Story::MapData* map = nullptr;
  std::array<Story::BuiltMap, Story::MapCount> maps{};
  Engine::Handle<GameObject> player;
  LevelInterface ui;
  Engine::Handle<Gunward::EnemyCheck> checker;  // the played level's objective counter
};

// Goes back to the menu on the first frame: the level asked for cannot be played.
class LevelUnavailable : public Engine::Component {
 public:
  void Start() override { Engine::SceneManager::LoadSceneAsync(0); }
};

void Sky(const Story::MapData& map) {
  Engine::RenderSettings::Reset();
  Engine::RenderSettings& rs = Engine::RenderSettings::Current();
  rs.skyTop = map.sky.top;
  rs.skyHorizon = map.sky.horizon;
  rs.fogColor = map.sky.horizon;
  rs.fogDensity = map.sky.fog;
  rs.shadowDistance = 60.0f;
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({map.sky.sun.x, map.sky.sun.y, 0});
  auto* light = sun->AddComponent<Engine::Light>();
  light->color = map.sky.sunColor;
  light->intensity = 1.1f;
}

void Player(Build& b) {
  const Story::LevelData& l = *b.data;
  GameObject* player = BuildPlayerCharacter({0, 1, 2, 3, 4, 5, 6, 7, 8}, l.spawn, l.spawnYaw);
  b.player = player;
  GameObject* rig = AddCameraRig(player);
  if (auto* camera = rig->GetComponentInChildren<Engine::Camera>(true)) camera->farClipPlane = 450;
  AddPlayerControls(Gunward::InputMode::IsTouch());
  b.ui = BuildLevelInterface(Gunward::InputMode::IsTouch());
  BuildGrenadeArc();
}

void Groups(Build& b, const Story::StoryContent& story) {
  GameObject* player = b.player.Get();
  Engine::Transform* hand = player ? player->GetTransform().FindDeep(RigNodes::WeaponHolder) : nullptr;
  for (int n = 1; n <= Story::LevelCount; ++n) {
    const Story::LevelData* level = story.Level(n);
    if (!level) {
      // The group stays, empty, so the groups keep their indexes.
      GameObject* g = GameObject::Create(fmt::format("EnemyBundle{}", n - 1));
      g->SetActive(false);
      continue;
    }
    GameObject* group = Story::BuildEnemyGroup(*level, n == b.level, hand);
    if (n == b.level) {
      group->SetActive(true);
      b.checker = group->GetComponentInChildren<Gunward::EnemyCheck>(true);
    }
  }
}

void Managers(Build& b) {
  GameObject* story = GameObject::Create("Story");
  story->AddComponent<StoryLevelInfo>()->level = b.level;
  GameObject::Create("GameManager")->AddComponent<Gunward::GameManager>();
  auto* spawn = GameObject::Create("SpawnController")->AddComponent<SpawnController>();
  ConnectLevelInterface(b.ui, spawn, b.checker.Get(), true);
}

}  // namespace

void BuildGameplayScene(Engine::SceneBuild& build) {
  auto b = std::make_shared<Build>();
  build.Do([] {
    Gunward::Layers::Install();
    Story::RegisterStoryTemplates();
    Story::Story();
  });
  b->level = Gameplay::LevelToSetUp();
  const Story::StoryContent& story = Story::Story();
  b->data = story.Level(b->level);
  b->map = b->data ? story.MapOf(*b->data) : nullptr;
  if (!b->data || !b->map) {
    build.Do([b] {
      Engine::Log::Errorf("Gameplay: level {} is not available (its data was rejected); back to the menu",
                          b->level);
      GameObject::Create("Story")->AddComponent<LevelUnavailable>();
    });
    return;
  }
  build.Do([b] { Sky(*b->map); });
  for (int c = 0; c < Story::MapCount; ++c) {
    build.Do([b, c] {
      const auto& map = Story::Story().maps[static_cast<size_t>(c)];
      if (!map) {
        GameObject::Create(fmt::format("Map{} (not available)", c))->SetActive(false);
        return;
      }
      b->maps[static_cast<size_t>(c)] = Story::BuildMap(*map);
      b->maps[static_cast<size_t>(c)].root->SetActive(map->chapter == b->map->chapter);
    });
  }
  // Only the played map's surface: its static colliders on the level's layer, door closed and
  // fences standing. The cache key is a hash of exactly this geometry.
  Engine::AddNavMeshBuildSteps(
      build,
      [b] {
        Engine::NavMeshGeometry geometry;
        if (GameObject* root = b->maps[static_cast<size_t>(b->map->chapter)].root)
          Engine::Physics::CollectStaticGeometry(*root, geometry.vertices, geometry.indices,
                                                 1u << Engine::LayerMask::Default);
        return geometry;
      },
      Gameplay::SurfaceSettings(), Gameplay::NavigationCacheFolder());
  build.Do([b] { Player(*b); });
  build.Do([b] { Groups(*b, Story::Story()); });
  build.Do([b] { Managers(*b); });
}

}  // namespace Content
