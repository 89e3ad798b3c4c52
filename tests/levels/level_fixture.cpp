// The story tests' level scene.
#include "level_fixture.h"

#include "ads/admob_ads.h"
#include "core/events.h"
#include "core/game_manager.h"
#include "levels/level_complete_b_ui.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "progress/my_audio_manager.h"

namespace LevelTests {

using Engine::GameObject;
using Norvik::Events;

namespace {
// Plain functions rather than lambdas, so that the destructor can unsubscribe with the very
// pointer used to subscribe.
void OnCompletd() {
  ++LevelFixture::gameCompletd;
}
void OnFinished() {
  ++LevelFixture::gameFinished;
}

GameObject* Object(const std::string& name, bool active = true) {
  GameObject* g = GameObject::Create(name);
  g->SetActive(active);
  return g;
}

SpawnController::TextRef Label(const std::string& name) {
  return GameObject::Create(name, true)->AddComponent<Engine::Text>();
}
}  // namespace

// The statics outlive a test, so they are reset here; otherwise a spawn number, a completed flag
// or an event count from the previous test would leak into this one.
LevelFixture::LevelFixture() {
  Engine::Store::Open(dir.Path());
  Engine::Tweens::Install(world.Runtime());
  Engine::Audio::Install(world.Runtime(), true);
  SpawnController::Spawnerlocation = 0;
  SpawnController::StoryStart1 = 0;
  LevelCompleteB_UI::levelComplete = false;
  gameCompletd = gameFinished = 0;
  Events::GameCompletd.Subscribe(&OnCompletd);
  Events::GameFinished.Subscribe(&OnFinished);
}

// The events are static too: a handler left subscribed would be added again by the next fixture,
// and each event would then count more than once.
LevelFixture::~LevelFixture() {
  Events::GameCompletd.Unsubscribe(&OnCompletd);
  Events::GameFinished.Unsubscribe(&OnFinished);
  Engine::Store::Close();
}

// Builds the scene but runs no frame, so tests set the stored keys first and call Step afterwards.
// `opponentsLeft` is the setting of every checker, and a level needs one death more than that.
SpawnController* LevelFixture::BuildLevel(int opponentsLeft) {
  GameObject::Create("Ads")->AddComponent<AdmobAds>();
  GameObject* sounds = GameObject::Create("Sounds");
  sounds->AddComponent<Engine::AudioSource>();
  sounds->AddComponent<MyAudioManager>();
  GameObject::Create("GameManager")->AddComponent<Gunward::GameManager>();
  GameObject::Create("LevelComplete")->AddComponent<LevelCompleteB_UI>();

  GameObject* root = GameObject::Create("SpawnController");
  root->AddComponent<Engine::AudioSource>();
  SpawnController* c = root->AddComponent<SpawnController>();
  for (size_t i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    c->Story1Mapes[i] = Object("Map" + n, false);
    // Props, doors, hidden objects, stars and the complete panel start active although some must
    // be off in play, so the tests can see the controller switch them off itself.
    c->Story1EndScene[i] = Object("EndProp" + n);
    c->Level5EndDoors[i] = Object("Door" + n);
    c->HideObjects[i] = Object("Hide" + n);
    // Enter buttons start inactive; a test shows one by hand, as the prop's trigger would.
    GameObject* enter = Object("Enter" + n, false);
    enter->AddComponent<Engine::Button>();
    c->EnterButton[i] = enter;
  }
  c->Cameras = {Object("Camera0", false), Object("Camera1", false)};
  for (size_t i = 0; i < 3; ++i) {
    c->Stars[i] = Object("Star" + std::to_string(i));
    c->StarsReward[i] = Object("StarReward" + std::to_string(i));
  }
  for (size_t i = 0; i < 9; ++i) c->UI_Component[i] = Object("UI" + std::to_string(i));
  c->StartCutscene = {Object("Cutscene")};
  c->LevelCompletePanel = Object("CompletePanel");
  c->Damage = Object("Damage", false);
  c->PlayerSpawnPosition = Object("Spawn");
  c->DoneText = Label("DoneText");
  c->NextText = Label("NextText");
  c->LevelCompleteCash = Label("LevelCompleteCash");
  c->CashPause = Label("CashPause");
  c->EnergyPause = Label("EnergyPause");
  c->CashFailed = Label("CashFailed");
  c->EnergyFailed = Label("EnergyFailed");
  c->CashCompleted = Label("CashCompleted");
  c->EnergyCompleted = Label("EnergyCompleted");
  c->GrenadeCounter = Label("GrenadeCounter");
  c->HealthKit = Label("HealthKit");
  c->GameplayPlyerName = Label("PlayerName");
  c->HeadShotCounter = Label("HeadShots");
  c->DamageVolume = GameObject::Create("DamageMusic")->AddComponent<Engine::AudioSource>();
  for (size_t i = 0; i < 20; ++i) {
    GameObject* group = Object("Group" + std::to_string(i + 1), false);
    // The checker wakes with its group.
    GameObject* check = Object("Check", false);
    check->GetTransform().SetParent(&group->GetTransform());
    Gunward::EnemyCheck* checker = check->AddComponent<Gunward::EnemyCheck>();
    // Switching the checker on here does not wake it, because its group is still inactive. The two
    // fields assigned next are therefore in place before it starts counting.
    check->SetActive(true);
    checker->opponentsLeft = opponentsLeft;
    checker->TotalEnemyLeft = Label("EnemiesLeft" + std::to_string(i + 1));
    c->EnemyBundle[i] = group;
  }
  return c;
}

void LevelFixture::KillSoldiers(int n) {
  // The checker is looked up again for every death, and a death with none registered is dropped.
  for (int i = 0; i < n; ++i)
    if (Gunward::EnemyCheck* check = Checker()) check->opponentHasDied();
}

std::string LevelFixture::TextOf(const SpawnController::TextRef& text) {
  // A missing label gives a text that no test expects, so the comparison fails instead of
  // dereferencing null.
  return text ? text->GetText() : "<none>";
}

bool LevelFixture::Active(const SpawnController::ObjectRef& obj) {
  // A missing object counts as inactive, so a false result alone does not prove that the reference
  // was assigned.
  return obj && obj->ActiveSelf();
}

int LevelFixture::SoundsStarted(const std::string& clip) {
  int n = 0;
  // Taking the records consumes those of other clips as well, so a second call counts only what
  // started in between. Tests also call this just to discard earlier starts.
  for (const Engine::Audio::StartRecord& r : Engine::Audio::TakeStarts()) n += r.clip == clip;
  return n;
}

}  // namespace LevelTests
