// Builds the gameplay scene from the story data: maps, the played map's navigation surface, the
// player, the enemy groups and the managers, one piece of work per loading step.
#include "content/gameplay/gameplay_scene.h"

#include "content/camera/camera_rig.h"
#include "content/controls/control_widgets.h"
#include "content/controls/player_controls.h"
#include "content/hud/level_interface.h"
#include "content/interface/interface_kit.h"
#include "content/levels/level_builder.h"
#include "content/levels/map_builder.h"
#include "content/levels/story_loader.h"
#include "content/loadout/level_loadout.h"
#include "content/play/play_services.h"
#include "content/player/player_template.h"
#include "content/rig/humanoid_rig.h"
#include "content/sounds/sounds.h"
#include "content/vehicles/vehicle_panel.h"
#include "content/weapons/grenade_template.h"
#include "input/input_mode.h"
#include "levels/enemy_check.h"
#include "levels/helicopter.h"
#include "levels/level_complete_b_ui.h"
#include "levels/level_props.h"
#include "levels/spawn_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/navigation/nav_mesh_physics.h"
#include "platform/navigation/nav_mesh_surface.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render.h"
#include "platform/render/static_batching.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "player/layers.h"
#include "progress/stored_keys.h"

#include <array>
#include <memory>

namespace Content {

using Engine::GameObject;
using Engine::Vec3;

namespace Gameplay {

int LevelToSetUp() {
  // The controller logs a damaged value when it sets the level up.
  const int spawn = StoredKeys::spanwer.GetOr(SpawnController::Spawnerlocation);
  if (spawn < 0 || spawn > Story::LevelCount) return 1;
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
  return Content::NavigationCacheFolder();
}

void SetNavigationCacheFolder(std::filesystem::path folder) {
  CacheOverride() = std::move(folder);
}

// The surface the soldiers and zombies walk: their capsule's radius (a fence's 1.2 m gap stays open
// on the surface), ramps up to 38 degrees, kerb-high steps, and cells 5 cm high so that feet stand
// on the ground rather than a cell above it.
Engine::NavMeshBuildSettings SurfaceSettings() {
  Engine::NavMeshBuildSettings s;
  s.agentRadius = 0.35f;
  s.agentHeight = 1.8f;
  s.agentMaxClimb = 0.45f;
  s.agentMaxSlope = 40;
  s.cellSize = 0.2f;
  s.cellHeight = 0.05f;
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
  std::array<Engine::Handle<GameObject>, Story::LevelCount> groups{};
  LevelInterface ui;
  Engine::Handle<GameObject> controls;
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
  AddLevelLoadout(*player);  // the shop's scopes and skins on the player's weapons
  GameObject* rig = AddCameraRig(player);
  // The rig's heading is the view's and the player turns with it: it starts facing the spawn's way.
  rig->GetTransform().SetEulerAngles({0, l.spawnYaw, 0});
  if (auto* camera = rig->GetComponentInChildren<Engine::Camera>(true)) camera->farClipPlane = 450;
  b.controls = AddPlayerControls(Gunward::InputMode::IsTouch());
  AddVehicleDetectionPanel(Gunward::InputMode::IsTouch() ? 0 : Engine::KeyCode::F);
  b.ui = BuildLevelInterface(Gunward::InputMode::IsTouch());
  BuildGrenadeArc();
}

void Groups(Build& b, const Story::StoryContent& story) {
  GameObject* player = b.player.Get();
  Engine::Transform* hand = player ? player->GetTransform().FindDeep(RigNodes::WeaponHolder) : nullptr;
  for (int n = 1; n <= Story::LevelCount; ++n) {
    const Story::LevelData* level = story.Level(n);
    GameObject* group = nullptr;
    if (level) {
      group = Story::BuildEnemyGroup(*level, n == b.level, hand);
      // Every group's checker holds its own level's count: soldiers placed plus every wave's.
      if (Engine::Transform* c = group->GetTransform().Find(Story::CheckerName))
        if (auto* checker = c->GetGameObject().GetComponent<Gunward::EnemyCheck>())
          checker->opponentsLeft = level->OpponentsLeftSetting();
      if (n == b.level) b.checker = group->GetComponentInChildren<Gunward::EnemyCheck>(true);
    } else {
      // The group stays, empty, so the groups keep their indexes.
      group = GameObject::Create(fmt::format("EnemyBundle{}", n - 1));
      group->SetActive(false);
    }
    b.groups[static_cast<size_t>(n - 1)] = group;
  }
}

// A helicopter flying its closed route, its checkpoints under holder.
void Fly(GameObject* model, const Story::FlightRoute& route, GameObject& holder) {
  if (!model) return;
  model->SetActive(false);
  auto* heli = model->AddComponent<Gunward::Helicopter>();
  if (Engine::Transform* rotor = model->GetTransform().Find("Rotor")) heli->rotor = &rotor->GetGameObject();
  auto* sound = model->AddComponent<Engine::AudioSource>();
  sound->SetClip(Engine::Sounds::Get("Helicopter_Rotor"));
  sound->SetLoop(true);
  sound->SetSpatialBlend(1);
  sound->SetMinDistance(15);
  sound->SetMaxDistance(250);
  sound->SetPlayOnEnable(true);
  sound->SetPausesWithTimeScale(true);
  heli->motorSound = sound;
  for (size_t i = 0; i < route.points.size(); ++i) {
    GameObject* p = GameObject::Create(fmt::format("{}Point{}", model->Name(), i));
    p->GetTransform().SetParent(&holder.GetTransform(), false);
    p->GetTransform().SetPosition(route.points[i]);
    heli->points.push_back({p, route.moveTimes[i]});
  }
  model->SetActive(true);
}

// The props of every map: helicopters, fences, screens, the end prop's trigger.
void Props(Build& b, const Story::StoryContent& story) {
  Story::RegisterMapTemplates();
  for (size_t c = 0; c < b.maps.size(); ++c) {
    Story::BuiltMap& m = b.maps[c];
    const auto& data = story.maps[c];
    if (!m.root || !data) continue;
    Fly(m.helicopter, data->helicopter, *m.root);
    if (m.cutsceneHelicopter && data->cutscene) Fly(m.cutsceneHelicopter, data->cutscene->route, *m.cutscene);
    for (GameObject* f : m.fences)
      f->AddComponent<FenceDestroy>()->DestructableObject = Story::BrokenFenceTemplate;
    for (size_t i = 0; i < m.screens.size(); ++i) {
      auto* screen = m.screens[i]->AddComponent<PC_Programing>();
      const Story::Screen* s = i < data->screens.size() ? &data->screens[i] : nullptr;
      screen->speedX = s ? s->speed.x : 0;
      screen->speedY = s ? s->speed.y : 0.25f;
    }
    if (m.endTrigger) m.endTrigger->AddComponent<PCTrigger>();
  }
}

// The enter buttons of the four end props, each hidden until the player stands at its prop.
std::array<Engine::Handle<GameObject>, 4> BuildEnterButtons() {
  namespace UI = Interface;
  std::array<Engine::Handle<GameObject>, 4> out{};
  GameObject* canvas = UI::CreateCanvas("EnterButtons", 6);
  static const char* names[4] = {"EnterButton5", "EnterButton10", "EnterButton15", "EnterButton20"};
  for (size_t k = 0; k < 4; ++k) {
    GameObject* button = Controls::Rect(names[k], *canvas, {0.5f, 0}, {0, 300}, {360, UI::MinTouch});
    Controls::AddImage(*button, nullptr, UI::Palette::Accent, true);
    button->AddComponent<Engine::Button>();
    UI::Label(*button, "Label", {0.5f, 0.5f}, {0, 0}, {340, UI::MinTouch}, UI::FontSize::Button,
              Engine::TextAnchor::MiddleCenter, UI::Palette::AccentDark)
        ->SetText("ENTER");
    button->SetActive(false);
    out[k] = button;
  }
  canvas->SetActive(true);
  return out;
}

void Managers(Build& b) {
  const std::array<Engine::Handle<GameObject>, 4> enter = BuildEnterButtons();
  GameObject* controllerObject = GameObject::Create("SpawnController");
  controllerObject->SetActive(false);
  auto* music = controllerObject->AddComponent<Engine::AudioSource>();
  music->SetClip(Engine::Sounds::Get("Music_Level"));
  music->SetLoop(true);
  music->SetVolume(SpawnController::NormalBackgroundVolume);
  music->SetPlayOnEnable(true);
  auto* controller = controllerObject->AddComponent<SpawnController>();
  controller->BackgroundMusic = music;
  controller->PlayerSpawnPosition = b.player;
  for (size_t c = 0; c < b.maps.size(); ++c) {
    const Story::BuiltMap& m = b.maps[c];
    controller->Story1Mapes[c] = m.root;
    controller->Story1EndScene[c] = m.endScene;
    controller->Level5EndDoors[c] = m.endDoor;
    controller->HideObjects[c] = m.hideObject;
  }
  for (size_t i = 0; i < b.groups.size(); ++i) controller->EnemyBundle[i] = b.groups[i];
  controller->StartCutscene.push_back(b.maps[0].cutscene);
  controller->Cameras = {b.maps[0].endCamera, b.maps[1].endCamera};
  ConnectLevelInterface(b.ui, controller, b.checker.Get(), b.controls.Get());
  for (size_t k = 0; k < 4; ++k) {
    controller->EnterButton[k] = enter[k];
    if (GameObject* trigger = b.maps[k].endTrigger)
      if (auto* t = trigger->GetComponent<PCTrigger>()) t->Level5Button = enter[k];
  }
  controllerObject->SetActive(true);
  GameObject::Create("LevelCompleteB_UI")->AddComponent<LevelCompleteB_UI>();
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
      Story::BuiltMap& built = b->maps[static_cast<size_t>(c)];
      built = Story::BuildMap(*map);
      // What never moves draws merged; what the level moves, opens, breaks or switches stays apart.
      std::vector<GameObject*> moving = {built.endDoor,    built.endScene,          built.endTrigger,
                                         built.hideObject, built.endCamera,         built.helicopter,
                                         built.cutscene,   built.cutsceneHelicopter};
      moving.insert(moving.end(), built.fences.begin(), built.fences.end());
      moving.insert(moving.end(), built.screens.begin(), built.screens.end());
      Engine::StaticBatching::Combine(*built.root, moving);
      built.root->SetActive(map->chapter == b->map->chapter);
    });
  }
  // Only the played map's surface: its static colliders on the level's layer, door closed and
  // fences standing. The cache key is a hash of exactly this geometry.
  Engine::AddNavMeshBuildSteps(
      build,
      [b] {
        return Engine::CollectNavMeshGeometry(b->maps[static_cast<size_t>(b->map->chapter)].root,
                                              1u << Engine::LayerMask::Default);
      },
      Gameplay::SurfaceSettings(), Gameplay::NavigationCacheFolder());
  build.Do([b] {
    AddPlayServices();
    Player(*b);
  });
  build.Do([b] { Groups(*b, Story::Story()); });
  build.Do([b] {
    Props(*b, Story::Story());
    Managers(*b);
  });
}

}  // namespace Content
