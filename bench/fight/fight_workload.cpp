// The headless fight: facilities, the scene with its extra fighters, the player's hand on the mouse
// and the medic that keeps the player standing.
#include "fight/fight_workload.h"

#include "content/fight/fight_scene.h"
#include "content/play/shot_pools.h"
#include "content/soldier/soldier_template.h"
#include "content/zombie/zombie_template.h"
#include "core/auto_loader.h"
#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "player/player_behaviour.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace FightWorkload {

using Engine::GameObject;
using Engine::Vec3;
using Gunward::EnemyBehaviour;
using Gunward::PlayerBehaviour;
using Gunward::ZombieBehaviour;
using Norvik::Events;

namespace {

// Every T under the active scene's roots, depth first in scene order, so that hashing and counting
// visit the characters in the same order on every run.
template <class T>
void Collect(GameObject& object, std::vector<T*>& out) {
  if (object.IsDestroyed()) return;
  if (T* t = object.GetComponent<T>()) out.push_back(t);
  Engine::Transform& tr = object.GetTransform();
  for (int i = 0; i < tr.ChildCount(); ++i) Collect(tr.Child(i)->GetGameObject(), out);
}

template <class T>
std::vector<T*> InScene() {
  std::vector<T*> out;
  if (Engine::Scene* scene = Engine::SceneManager::GetActiveScene())
    for (GameObject* root : scene->Roots())
      if (root) Collect(*root, out);
  return out;
}

// Keeps the player on its feet and keeps the score. Every change of the player's hit points is
// answered with the health kit's full heal before the player looks at what is left, so a volley of
// thirty soldiers' first shots in one frame cannot kill; the player's own code is untouched. Also
// counts the player's shots, the kills and the damage the player took.
class FightRecorder : public Engine::Component {
 public:
  bool heal = true;
  int shots = 0;
  int kills = 0;
  float damage = 0;
  float lastHP = PlayerBehaviour::MaxHP;
  // Every fighter, found once at the start and then as each is created (a wave's soldiers); read
  // by the player's aim each frame without walking the scene.
  std::vector<Engine::Handle<EnemyBehaviour>> soldiers;
  std::vector<Engine::Handle<ZombieBehaviour>> zombies;

  void Awake() override {
    Events::PlayerChangedHP.Subscribe(this, &FightRecorder::OnPlayerChangedHP);
    Events::PlayerFire.Subscribe(this, &FightRecorder::OnPlayerFire);
    Events::EnemyCreated.Subscribe(this, &FightRecorder::OnEnemyCreated);
    Events::ZombieCreated.Subscribe(this, &FightRecorder::OnZombieCreated);
    Events::EnemyKilled.Subscribe(this, &FightRecorder::OnEnemyKilled);
    Events::ZobmieKilled.Subscribe(this, &FightRecorder::OnZombieKilled);
  }
  void OnDestroy() override {
    Events::PlayerChangedHP.Unsubscribe(this, &FightRecorder::OnPlayerChangedHP);
    Events::PlayerFire.Unsubscribe(this, &FightRecorder::OnPlayerFire);
    Events::EnemyCreated.Unsubscribe(this, &FightRecorder::OnEnemyCreated);
    Events::ZombieCreated.Unsubscribe(this, &FightRecorder::OnZombieCreated);
    Events::EnemyKilled.Unsubscribe(this, &FightRecorder::OnEnemyKilled);
    Events::ZobmieKilled.Unsubscribe(this, &FightRecorder::OnZombieKilled);
  }

  void OnPlayerChangedHP() {
    PlayerBehaviour* p = PlayerBehaviour::GetInstance();
    if (!p || !p->IsAlive()) return;
    damage += std::max(0.0f, lastHP - p->GetCurrentHP());
    if (heal) p->FullHP();
    lastHP = p->GetCurrentHP();
  }
  void OnPlayerFire() { ++shots; }
  void OnEnemyCreated(EnemyBehaviour* e) { soldiers.emplace_back(e); }
  void OnZombieCreated(ZombieBehaviour* z) { zombies.emplace_back(z); }
  void OnEnemyKilled(EnemyBehaviour*) { ++kills; }
  void OnZombieKilled(ZombieBehaviour*) { ++kills; }
};

// Yaw and pitch of a direction in the game's convention (positive pitch looks down).
void YawPitch(Vec3 d, float& yaw, float& pitch) {
  yaw = std::atan2(d.x, d.z) * 57.29578f;
  pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
}

// Points on a ring around centre, moved onto the walkable ground (not onto roofs or the ledge);
// a point with no ground near it is tried again a little further round.
std::vector<Vec3> Ring(Vec3 centre, float radius, int count, float startDegrees) {
  std::vector<Vec3> points;
  for (int i = 0; i < count; ++i) {
    for (int attempt = 0; attempt < 12; ++attempt) {
      const float a = (startDegrees + 360.0f * static_cast<float>(i) / static_cast<float>(count) +
                       7.0f * static_cast<float>(attempt)) *
                      0.01745329f;
      const Vec3 wanted = centre + Vec3(std::sin(a) * radius, 0, std::cos(a) * radius);
      Engine::NavMeshHit hit;
      if (Engine::Navigation::SamplePosition(wanted, hit, 1.5f) && std::fabs(hit.position.y) < 0.3f) {
        points.push_back(hit.position);
        break;
      }
    }
  }
  return points;
}

float YawTowards(Vec3 from, Vec3 to) {
  return std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
}

}  // namespace

struct Fight::Impl {
  Setup setup;
  std::unique_ptr<Engine::Runtime> runtime;
  Engine::Handle<FightRecorder> recorder;
  // The mouse's degrees of turn per pixel, learnt from how far the view turned (the camera scales
  // and smooths the mouse); starts at a guess.
  float degreesPerPixel = 0.1f;
  float lastYaw = 0, lastPitch = 0, askedTurn = 0;
  bool haveLast = false;
  bool triggerHeld = false;

  void AddFighters();
  void Aim();
};

Fight::Fight(const Setup& setup, const std::filesystem::path& storeDir) : impl_(std::make_unique<Impl>()) {
  impl_->setup = setup;
  Engine::RuntimeConfig config;
  config.fixedDeltaTime = PhysicsStep;
  config.seed = setup.seed;
  impl_->runtime = std::make_unique<Engine::Runtime>(config);
  Engine::Runtime& runtime = *impl_->runtime;
  Gunward::InputController::Reset();
  Engine::Store::Open(storeDir);
  // The program's order, which is the order of work inside each frame stage.
  Engine::Input::Install(runtime);
  Engine::Physics::Install(runtime);
  Engine::Tweens::Install(runtime);
  Engine::Navigation::Install(runtime);
  Engine::Animation::Install(runtime);
  Engine::EventSystem::Install(runtime);
  Engine::Audio::Install(runtime, true);
  Engine::Render::Install(runtime);
  Norvik::Core::AutoLoader::Register();
  runtime.RunStartupHooks();
}

Fight::~Fight() {
  if (impl_->triggerHeld) Engine::Input::InjectMouseButton(0, false);
  impl_->runtime.reset();
  Gunward::InputController::Reset();
  Engine::Store::Close();
}

bool Fight::Load(int maxFrames) {
  Engine::SceneManager::SetBuildList({{"Fight", Content::BuildFightScene}});
  Engine::SceneManager::LoadSceneAsync(0);
  // The surface bakes on a worker thread, which takes real time however fast the frames run: the
  // loading frames wait a little for it rather than spin.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (Engine::SceneManager::IsLoading() && std::chrono::steady_clock::now() < giveUp) {
    impl_->runtime->Step(FrameTime);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int i = 0; i < maxFrames && !PlayerBehaviour::GetInstance(); ++i) impl_->runtime->Step(FrameTime);
  if (Engine::SceneManager::IsLoading() || !PlayerBehaviour::GetInstance()) {
    Engine::Log::Errorf("The fight did not start: {}", Engine::SceneManager::IsLoading()
                                                           ? "the scene is still loading after two minutes"
                                                           : "the scene has no player");
    return false;
  }
  // The wave generator sends its first wave on its first frames: count the fighters after it.
  for (int i = 0; i < 3; ++i) impl_->runtime->Step(FrameTime);
  GameObject* recorder = GameObject::Create("FightRecorder");
  impl_->recorder = recorder->AddComponent<FightRecorder>();
  FightRecorder* r = impl_->recorder.Get();
  r->heal = impl_->setup.keepPlayerAlive;
  for (EnemyBehaviour* e : InScene<EnemyBehaviour>()) r->soldiers.emplace_back(e);
  for (ZombieBehaviour* z : InScene<ZombieBehaviour>()) r->zombies.emplace_back(z);
  impl_->AddFighters();
  // The fighters added here are part of the level the bench plays: its pools and the engine's
  // room for play are sized again with them.
  Content::ShotPools::ReserveForPlay();
  return true;
}

void Fight::Impl::AddFighters() {
  const Vec3 player = PlayerBehaviour::GetInstance()->GetTransform().Position();
  const int soldiers = std::max(0, setup.soldiers - static_cast<int>(InScene<EnemyBehaviour>().size()));
  const int zombies = std::max(0, setup.zombies - static_cast<int>(InScene<ZombieBehaviour>().size()));
  // Soldiers on two rings at shooting range, facing the player: standing attackers, and every third
  // one strafing. Zombies closer in, so they reach the player within seconds. More than two rings
  // hold (a soldier every 3 m, a zombie every 2 m) spread over further rings across the whole
  // field, which the spares of a ring that runs off the ground also move on to.
  const auto capacity = [](float radius, float spacing) {
    return static_cast<int>(6.2831853f * radius / spacing);
  };
  std::vector<Vec3> soldierPoints;
  const int inner = soldiers / 2;
  if (inner <= capacity(14, 3) && soldiers - inner <= capacity(22, 3)) {
    soldierPoints = Ring(player, 14, inner, 10);
    for (const Vec3& p : Ring(player, 22, soldiers - inner, 25)) soldierPoints.push_back(p);
  } else {
    for (float radius = 14; static_cast<int>(soldierPoints.size()) < soldiers && radius < 80; radius += 8) {
      const int want = std::min(capacity(radius, 3), soldiers - static_cast<int>(soldierPoints.size()));
      for (const Vec3& p : Ring(player, radius, want, radius)) soldierPoints.push_back(p);
    }
  }
  for (size_t i = 0; i < soldierPoints.size(); ++i) {
    const Vec3 p = soldierPoints[i];
    const float yaw = YawTowards(p, player);
    if (i % 3 == 2)
      Content::BuildStrafingAttacker(p, yaw);
    else
      Content::BuildStandingAttacker(p, yaw);
  }
  std::vector<Vec3> zombiePoints;
  const float zombieRadius = 9 + static_cast<float>(zombies % 3);
  if (zombies <= capacity(zombieRadius, 2)) {
    zombiePoints = Ring(player, zombieRadius, zombies, 0);
  } else {
    for (float radius = zombieRadius; static_cast<int>(zombiePoints.size()) < zombies && radius < 80;
         radius += 4) {
      const int want = std::min(capacity(radius, 2), zombies - static_cast<int>(zombiePoints.size()));
      for (const Vec3& p : Ring(player, radius, want, radius * 3)) zombiePoints.push_back(p);
    }
  }
  for (const Vec3& p : zombiePoints) Content::BuildZombie(p, YawTowards(p, player));
}

// The player's hand on the mouse: turn the view a part of the way to the nearest living enemy's
// chest each frame, and hold the trigger once the aim is close.
void Fight::Impl::Aim() {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  Engine::Camera* camera = Engine::Camera::Main();
  if (!p || !p->IsAlive() || !camera) return;
  const Vec3 from = p->GetTransform().Position();
  Vec3 target{0, 0, 0};
  float best = 1e30f;
  FightRecorder* r = recorder.Get();
  if (!r) return;
  for (const auto& h : r->soldiers)
    if (EnemyBehaviour* e = h.Get(); e && e->IsAlive()) {
      const float d = Engine::Math::Distance(e->GetTransform().Position(), from);
      if (d < best) best = d, target = e->GetTransform().Position();
    }
  for (const auto& h : r->zombies)
    if (ZombieBehaviour* z = h.Get(); z && z->IsAlive()) {
      const float d = Engine::Math::Distance(z->GetTransform().Position(), from);
      if (d < best) best = d, target = z->GetTransform().Position();
    }
  bool onTarget = false;
  if (best < 1e30f) {
    const Engine::Transform& view = camera->GetTransform();
    float yaw, pitch, wantedYaw, wantedPitch;
    YawPitch(view.Forward(), yaw, pitch);
    // Learn the mouse's scale from the turn the last frame's move gave.
    if (haveLast && askedTurn > 0.05f) {
      const float turned = std::fabs(Engine::Math::DeltaAngle(lastYaw, yaw)) + std::fabs(pitch - lastPitch);
      if (turned > 1e-3f) degreesPerPixel = std::clamp(degreesPerPixel * turned / askedTurn, 1e-3f, 10.0f);
    }
    YawPitch(target + Vec3(0, 1.2f, 0) - view.Position(), wantedYaw, wantedPitch);
    const float turnYaw = std::clamp(Engine::Math::DeltaAngle(yaw, wantedYaw) * 0.5f, -15.0f, 15.0f);
    const float turnPitch = std::clamp((wantedPitch - pitch) * 0.5f, -15.0f, 15.0f);
    Engine::Input::InjectMouseMove(turnYaw / degreesPerPixel, turnPitch / degreesPerPixel);
    lastYaw = yaw;
    lastPitch = pitch;
    askedTurn = std::fabs(turnYaw) + std::fabs(turnPitch);
    haveLast = true;
    onTarget = std::fabs(turnYaw) + std::fabs(turnPitch) < 3.0f;
  }
  if (onTarget != triggerHeld) {
    Engine::Input::InjectMouseButton(0, onTarget);
    triggerHeld = onTarget;
  }
}

void Fight::GiveInput() {
  if (impl_->setup.playerShoots) impl_->Aim();
}

void Fight::Step() {
  GiveInput();
  impl_->runtime->Step(FrameTime);
}

Engine::Runtime& Fight::Runtime() {
  return *impl_->runtime;
}

int Fight::Soldiers() const {
  return static_cast<int>(InScene<EnemyBehaviour>().size());
}

int Fight::Zombies() const {
  return static_cast<int>(InScene<ZombieBehaviour>().size());
}

int Fight::LivingSoldiers() const {
  int n = 0;
  for (EnemyBehaviour* e : InScene<EnemyBehaviour>()) n += e->IsAlive();
  return n;
}

int Fight::LivingZombies() const {
  int n = 0;
  for (ZombieBehaviour* z : InScene<ZombieBehaviour>()) n += z->IsAlive();
  return n;
}

bool Fight::PlayerAlive() const {
  PlayerBehaviour* p = PlayerBehaviour::GetInstance();
  return p && p->IsAlive();
}

int Fight::PlayerShots() const {
  FightRecorder* r = impl_->recorder.Get();
  return r ? r->shots : 0;
}

int Fight::Kills() const {
  FightRecorder* r = impl_->recorder.Get();
  return r ? r->kills : 0;
}

float Fight::PlayerDamageTaken() const {
  FightRecorder* r = impl_->recorder.Get();
  return r ? r->damage : 0;
}

namespace {

struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  void Point(Vec3 v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
};

}  // namespace

uint64_t Fight::StateHash() const {
  Hasher h;
  if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) {
    h.Point(p->GetTransform().Position());
    h.Float(p->GetCurrentHP());
  }
  // The player is healed after every stage; what it lost is the record of the hits.
  h.Float(PlayerDamageTaken());
  const int counts[] = {PlayerShots(), Kills()};
  h.Bytes(counts, sizeof counts);
  for (EnemyBehaviour* e : InScene<EnemyBehaviour>()) {
    h.Point(e->GetTransform().Position());
    h.Float(e->GetHP());
  }
  for (ZombieBehaviour* z : InScene<ZombieBehaviour>()) {
    h.Point(z->GetTransform().Position());
    h.Float(z->GetHP());
  }
  return h.h;
}

}  // namespace FightWorkload
