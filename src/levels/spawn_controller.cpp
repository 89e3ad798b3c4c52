// SpawnController: level set-up, the opening cutscene, counters, pause purchases, music, overlays,
// stars, and the ordinary and scripted level ends with their rewards.
#include "levels/spawn_controller.h"

#include "ads/admob_ads.h"
#include "levels/enemy_check.h"
#include "levels/level_complete_b_ui.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "progress/my_audio_manager.h"
#include "progress/stored_keys.h"

#include <string>

namespace {

using Engine::GameObject;

constexpr const char* HostileArea = "Get Inside Hostile Area";
constexpr const char* EliminateAll = "Eliminate All Hostile";
constexpr const char* LevelCompleted = "Level Completed";
constexpr const char* OpenDoor = "Find Computer | Open Door";
constexpr const char* DestroyTruck = "Find Computer | Destroy Truck";
constexpr const char* PickupLaptop = "Pickup Laptop";

// The objective texts of the scripted endings, [k] for levels 5, 10, 15, 20: when the last soldier
// died, and once the enter button was pressed.
struct ScriptedTexts {
  const char* doneAtDoor;
  const char* nextAtDoor;
  const char* doneAtEnter;
  const char* nextAtEnter;
};
constexpr ScriptedTexts Scripted[4] = {
    {EliminateAll, OpenDoor, OpenDoor, LevelCompleted},
    {EliminateAll, DestroyTruck, DestroyTruck, LevelCompleted},
    {PickupLaptop, LevelCompleted, PickupLaptop, LevelCompleted},
    {PickupLaptop, LevelCompleted, PickupLaptop, LevelCompleted},
};

// An empty reference is skipped, so a scene may leave out panels, stars or props without each
// caller having to test for them. SetText below follows the same rule.
void SetActive(const SpawnController::ObjectRef& ref, bool active) {
  if (GameObject* obj = ref.Get()) obj->SetActive(active);
}

void SetText(const SpawnController::TextRef& ref, const std::string& text) {
  if (Engine::Text* t = ref.Get()) t->SetText(text);
}

// The sound service, or null (logged once per sound) in a scene without one.
MyAudioManager* Audio(std::string_view sound) {
  return MyAudioManager::For(sound);
}

// Only a stored 1 counts as on; with a different value the volume methods below return early.
bool MusicOn() {
  return StoredKeys::MUSIC.Get() == 1;
}

void SetVolume(const Engine::Handle<Engine::AudioSource>& source, float volume) {
  if (Engine::AudioSource* s = source.Get()) s->SetVolume(volume);
}

void SetMute(const Engine::Handle<Engine::AudioSource>& source, bool mute) {
  if (Engine::AudioSource* s = source.Get()) s->SetMute(mute);
}

// Turns a level number into the index k shared by the per-ending arrays. Level 10 gives 1; an
// ordinary level such as 7 gives -1, which EndLevel uses to tell the two kinds apart.
int ScriptedIndex(int level) {
  for (int k = 0; k < 4; ++k)
    if (SpawnController::ScriptedLevels[static_cast<size_t>(k)] == level) return k;
  return -1;
}

}  // namespace

// Indexed by spawn number, not by level: rows 0 and 1 both set up level 1, and from row 1 on the
// row equals the level. Each row holds level, spawn position, yaw in degrees, enemy group index
// and map index. Row 6, for example, is level 6 at (0, 0, -302), turned 180 degrees, with group 5
// and map 1.
const std::array<SpawnController::LevelSetup, 21> SpawnController::LevelSetups = {{
    {1, {0, 0, 180}, 180, 0, 0},         {1, {0, 0, 26}, 180, 0, 0},
    {2, {1, 0.2f, -17}, 180, 1, 0},      {3, {-34, 0.2f, -193}, 0, 2, 0},
    {4, {23, 0.2f, -219}, 90, 3, 0},     {5, {-26, 0.2f, -219}, 90, 4, 0},
    {6, {0, 0, -302}, 180, 5, 1},        {7, {-34, 0.2f, -312}, 0, 6, 1},
    {8, {33, 0.2f, -312}, 0, 7, 1},      {9, {-26, 0.2f, -339}, 90, 8, 1},
    {10, {24, 0.2f, -339}, 90, 9, 1},    {11, {-6, 0.2f, -496}, 90, 10, 2},
    {12, {33, 0.2f, -737}, 0, 11, 2},    {13, {24, 0.2f, -763}, 90, 12, 2},
    {14, {-34, 0.2f, -736}, 90, 13, 2},  {15, {-25, 0.2f, -764}, 90, 14, 2},
    {16, {0, 0, -847}, 180, 15, 3},      {17, {33, 0.2f, -856}, 0, 16, 3},
    {18, {-34, 0.2f, -857}, 0, 17, 3},   {19, {24, 0.2f, -883}, 90, 18, 3},
    {20, {-35, 0.2f, -913}, 180, 19, 3},
}};

// Indexed by level - 1: the cash paid and whether the player level rises by one. Levels 16 to 19
// pay cash and energy without a player level; level 20 grants one again.
const std::array<SpawnController::LevelReward, 20> SpawnController::LevelRewards = {{
    {250, true},   {500, true},   {1000, true},  {1500, true},  {2000, true},  // map 1
    {350, true},   {750, true},   {1350, true},  {1800, true},  {2500, true},  // map 2
    {1000, true},  {1500, true},  {1800, true},  {2500, true},  {3000, true},  // map 3
    {1200, false}, {1500, false}, {1800, false}, {2600, false}, {3200, true},  // map 4
}};

// ---------------------------------------------------------------------------------------------
// Lifecycle

void SpawnController::Awake() {
  // The first controller to wake keeps the registration. A second one destroys its own object and
  // leaves instance1 untouched.
  if (SpawnController* live = instance1.Get(); live && live != this) {
    Engine::Destroy(&GetGameObject());
    return;
  }
  instance1 = this;
}

void SpawnController::OnDestroy() {
  // The comparison matters for a rejected duplicate: its destruction must not clear the
  // registration of the live controller.
  if (instance1.Get() == this) instance1.Reset();
  for (int k = 0; k < 4; ++k) {
    // Zero marks a slot where Start stored no listener, either because the button was missing or
    // because this controller never got that far.
    if (enterListeners_[static_cast<size_t>(k)] == 0) continue;
    if (GameObject* obj = EnterButton[static_cast<size_t>(k)].Get())
      if (Engine::Button* b = obj->GetComponent<Engine::Button>())
        b->onClick.RemoveListener(enterListeners_[static_cast<size_t>(k)]);
  }
}

void SpawnController::Start() {
  // A rejected duplicate must not switch banners, write texts or add a second set of button
  // listeners.
  if (instance1.Get() != this) return;
  // 1. Banners for play.
  if (AdmobAds* ads = AdmobAds::instance.Get()) {
    ads->RequestingBanners();
    ads->ShowBannerTop_B();
    ads->HideBannerBottomLeft_B();
    ads->HideBannerMedium_B();
  }
  // 2. The music plays from the controller's own object.
  BackgroundMusic = GetComponent<Engine::AudioSource>();
  // 3. Counters.
  SetText(GameplayPlyerName, StoredKeys::name.Get());
  // Forced, so every counter text is written once even if a stored value equals the remembered
  // one.
  RefreshCounters(true);
  // 4. The level chosen.
  StoryStart1 = StoredKeys::startstory1.GetOr(StoryStart1);
  // The field's own value serves as the fallback when no spawn number is stored. SetUpLevel checks
  // the range later, so an odd value may pass through here.
  Spawnerlocation = StoredKeys::spanwer.GetOr(Spawnerlocation);
  // 5. Completion panel, end props and stars start hidden.
  SetActive(LevelCompletePanel, false);
  for (const ObjectRef& o : Story1EndScene) SetActive(o, false);
  for (const ObjectRef& o : Stars) SetActive(o, false);
  for (const ObjectRef& o : StarsReward) SetActive(o, false);
  // 6. Music on or off.
  const bool music = MusicOn();
  // Music that is off is muted rather than stopped, which is why the volume methods can simply
  // return when it is off.
  SetMute(BackgroundMusic, !music);
  SetMute(DamageVolume, !music);
  // The enter buttons start the endings.
  for (size_t k = 0; k < 4; ++k) {
    GameObject* obj = EnterButton[k].Get();
    Engine::Button* b = obj ? obj->GetComponent<Engine::Button>() : nullptr;
    // A missing button only loses its own ending; the loop goes on with the others.
    if (!b) continue;
    Engine::Handle<SpawnController> self(this);
    const int index = static_cast<int>(k);
    // The listener captures its own copy of the index, so each button keeps its ending after the
    // loop has moved on. The returned id is kept because OnDestroy needs it to remove exactly this
    // listener.
    enterListeners_[k] = b->onClick.AddListener([self, index] {
      if (SpawnController* c = self.Get()) c->OnScriptedEnter(index);
    });
  }
  // 7 and 8: the cutscene and the level.
  SetUpLevel();
}

// Works in three stages: leave if the scene has no enemy groups, bring the spawn number into 0 to
// 20, then apply that row of LevelSetups. The level flag goes up before the enemy group is
// activated, so it already stands when the group's EnemyCheck starts counting.
void SpawnController::SetUpLevel() {
  // A playing scene without the story's enemy groups (the fight yard) uses the controller for its
  // overlays and counters only: no level is set up there, so no count ends one.
  bool groups = false;
  for (const ObjectRef& g : EnemyBundle) groups = groups || g;
  if (!groups) {
    Engine::Log::Info("SpawnController: the scene has no enemy groups; no story level is set up.");
    return;
  }
  if (Spawnerlocation < 0 || Spawnerlocation > 20) {
    Engine::Log::Errorf("SpawnController: stored spawn number {} is outside 0-20; level 1 is set up.",
                        Spawnerlocation);
    // The fallback is level 1 in the form that suits the player: row 1 when the cutscene has been
    // seen, row 0 when it has not.
    Spawnerlocation = StoryStart1 == 1 ? 1 : 0;
  }
  // The opening cutscene belongs to the first play of level 1 only: a player who has not seen it
  // but chose another level goes straight to that level.
  if (Spawnerlocation == 0 && StoryStart1 == 1) Spawnerlocation = 1;
  const bool cutscene = Spawnerlocation == 0;
  if (cutscene) {
    // The set-up below does not wait for the cutscene. Row 0 describes level 1 as well, so flag,
    // enemy group and map are prepared while it plays.
    StartCoroutine(OpeningCutscene());
  } else if (!StartCutscene.empty()) {
    SetActive(StartCutscene[0], false);
  }

  // The index is within 0 to 20 here, since the range check and the cutscene rule above have
  // already corrected it.
  const LevelSetup& setup = LevelSetups[static_cast<size_t>(Spawnerlocation)];
  // This flag is what EnemyCheck looks for when its count reaches zero: it calls EndLevel for the
  // raised flag and then lowers it. With no flag raised, the last death would end nothing.
  if (bool* flag = LevelFlag(setup.level)) *flag = true;
  currentLevel_ = setup.level;
  SetText(DoneText, HostileArea);
  SetText(NextText, EliminateAll);
  // During the cutscene the spawn point already stands where the cutscene ends it.
  if (GameObject* spawn = PlayerSpawnPosition.Get())
    spawn->GetTransform().SetPositionAndRotation(setup.position, Engine::Math::Euler(0, setup.yaw, 0));
  // Only the chosen group is switched on; the other groups are not touched, so they must already
  // be inactive in the scene.
  SetActive(EnemyBundle[static_cast<size_t>(setup.enemyBundle)], true);
  // Maps are written one by one, so exactly the one with the row's index is left active.
  for (size_t m = 0; m < Story1Mapes.size(); ++m) SetActive(Story1Mapes[m], static_cast<int>(m) == setup.map);
}

// Hides the play UI, shows the cutscene object for CutsceneSeconds, then undoes both and marks the
// story as seen. The marks are written after the wait, so a cutscene still running does not yet
// count as seen.
Engine::Routine SpawnController::OpeningCutscene() {
  cutscenePlaying_ = true;
  if (MyAudioManager* a = Audio("Helicopter")) a->HelicopterSound();
  UI_Hide();
  if (!StartCutscene.empty()) SetActive(StartCutscene[0], true);
  co_await Engine::WaitForSeconds{CutsceneSeconds};
  UI_Active();
  // Only the position changes; the yaw set by SetUpLevel stays.
  if (GameObject* spawn = PlayerSpawnPosition.Get()) spawn->GetTransform().SetPosition(CutsceneEndPosition);
  if (!StartCutscene.empty()) SetActive(StartCutscene[0], false);
  StoryStart1 = 1;
  StoredKeys::startstory1.Set(1);
  // Spawn number 1 is the same level without the cutscene. Writing it to the field and to the
  // store makes a replay skip straight to play.
  Spawnerlocation = 1;
  StoredKeys::spanwer.Set(1);
  cutscenePlaying_ = false;
}

void SpawnController::Update() {
  RefreshCounters(false);
}

// Each shown value remembers what was last written to the HUD, which saves building strings on
// every frame. Since the values are read from the store, purchases and rewards reach the texts
// without anyone calling this class; cash and energy each go to the pause, failed and completed
// panels.
void SpawnController::RefreshCounters(bool force) {
  // The store's reads come from memory; texts are rebuilt only when a value changed.
  const int heads = StoredKeys::totalheads.Get();
  if (force || heads != shownHeads_) {
    shownHeads_ = heads;
    SetText(HeadShotCounter, std::to_string(heads));
  }
  const int cash = StoredKeys::cash.Get();
  if (force || cash != shownCash_) {
    shownCash_ = cash;
    const std::string text = std::to_string(cash);
    SetText(CashPause, text);
    SetText(CashFailed, text);
    SetText(CashCompleted, text);
  }
  const int energy = StoredKeys::energy.Get();
  if (force || energy != shownEnergy_) {
    shownEnergy_ = energy;
    const std::string text = std::to_string(energy);
    SetText(EnergyPause, text);
    SetText(EnergyFailed, text);
    SetText(EnergyCompleted, text);
  }
  const int grenades = StoredKeys::grenades.Get();
  if (force || grenades != shownGrenades_) {
    shownGrenades_ = grenades;
    SetText(GrenadeCounter, std::to_string(grenades));
  }
  const int kits = StoredKeys::healthkits.Get();
  if (force || kits != shownKits_) {
    shownKits_ = kits;
    SetText(HealthKit, std::to_string(kits));
  }
}

// ---------------------------------------------------------------------------------------------
// Level ends

bool* SpawnController::LevelFlag(int level) {
  // Pointers to the flags are returned so that callers can both read and write them: SetUpLevel
  // raises a flag and EnemyCheck lowers it. Level 1 maps to index 0 and level 20 to index 19,
  // while other numbers give null and must be tested for.
  bool* flags[20] = {&level1,  &level2,  &level3,  &level4,  &level5,  &level6,  &level7,
                     &level8,  &level9,  &level10, &level11, &level12, &level13, &level14,
                     &level15, &level16, &level17, &level18, &level19, &level20};
  if (level < 1 || level > 20) return nullptr;
  return flags[level - 1];
}

// Reached from EnemyCheck when the last soldier dies. An ordinary level is paid at once; a
// scripted one only opens its end scene, and its payment waits for the enter button.
void SpawnController::EndLevel(int level) {
  if (level < 1 || level > 20) {
    Engine::Log::Errorf("SpawnController: there is no level {} to end.", level);
    return;
  }
  // Level 15, for example, gives k = 2 and leaves through EndScripted; level 14 gives -1 and goes
  // on to the payment.
  if (const int k = ScriptedIndex(level); k >= 0) {
    EndScripted(k);
    return;
  }
  if (levelWon_) return;  // a level pays once
  SetText(DoneText, EliminateAll);
  SetText(NextText, LevelCompleted);
  Pay(level);
}

// Does no checking of its own: the level must be 1 to 20, and the caller must make sure it runs
// once. It cannot test levelWon_ itself, because OnScriptedEnter has already set that flag by the
// time Ending calls here.
void SpawnController::Pay(int level) {
  const LevelReward& reward = LevelRewards[static_cast<size_t>(level - 1)];
  levelWon_ = true;
  SetText(LevelCompleteCash, std::to_string(reward.cash));
  // LevelCompleteB_UI picks this flag up in its Update and stores the unlock of the next level. It
  // is raised before the commit, so the unlock does not depend on the reward being stored.
  LevelCompleteB_UI::levelComplete = true;
  // The reward lands whole or not at all.
  Engine::Store::Transaction t;
  // Energy, cash and player level join one transaction. Level 3 adds RewardEnergy, 1000 cash and
  // one player level; level 16 adds RewardEnergy and 1200 cash only.
  StoredKeys::energy.Add(t, RewardEnergy);
  StoredKeys::cash.Add(t, reward.cash);
  if (reward.playerLevel) StoredKeys::playerlevels.Add(t, 1);
  if (!t.Commit()) Engine::Log::Errorf("SpawnController: the reward of level {} could not be stored.", level);
}

// Opens the way to the ending: the end scene appears and the door object goes. levelWon_ stays
// false, since OnScriptedEnter would otherwise refuse the button.
void SpawnController::EndScripted(int k) {
  const ScriptedTexts& texts = Scripted[k];
  SetText(DoneText, texts.doneAtDoor);
  SetText(NextText, texts.nextAtDoor);
  SetActive(Story1EndScene[static_cast<size_t>(k)], true);
  SetActive(Level5EndDoors[static_cast<size_t>(k)], false);
}

void SpawnController::OnScriptedEnter(int k) {
  // One ending per level: the button shows again when the player steps out of the prop's trigger
  // and back in, and the level that is not being played has no ending at all.
  if (k < 0 || k > 3) return;
  const size_t i = static_cast<size_t>(k);
  // Three conditions refuse a press: this ending has already begun, the level is already won, or
  // the button belongs to a level other than the one set up. On level 10, for instance, only k = 1
  // passes.
  if (endingStarted_[i] || levelWon_ || currentLevel_ != ScriptedLevels[i]) return;
  endingStarted_[i] = true;
  // Set now rather than at payment, so a second press during the ending's wait is refused.
  levelWon_ = true;
  UI_Hide();
  if (MyAudioManager* a = Audio("Enter")) {
    a->EnterSound();
    // Only two endings have an extra sound: the gate for level 5 and the explosion for level 10.
    if (k == 0) a->GateOpenSound();
    if (k == 1) a->ExplosionSound();
  }
  SetText(DoneText, Scripted[k].doneAtEnter);
  SetText(NextText, Scripted[k].nextAtEnter);
  // Two timers run side by side from here. Ending pays after EndingWaits[k], while EnemyCheck
  // raises the completion event after 4, 6, 3 or 3 seconds for k = 0 to 3. Changing one wait does
  // not move the other.
  StartCoroutine(Ending(k));
  if (Gunward::EnemyCheck* check = Gunward::EnemyCheck::instance.Get()) {
    if (k == 0) check->Level5End();
    if (k == 1) check->Level10End();
    if (k >= 2) check->Level15End();  // level 20 shares level 15's three-second routine
  }
}

Engine::Routine SpawnController::Ending(int k) {
  const size_t i = static_cast<size_t>(k);
  SetActive(HideObjects[i], false);
  // Only the first two endings switch to a camera of their own; the size test covers a scene that
  // lists fewer.
  if (k < 2 && i < Cameras.size()) SetActive(Cameras[i], true);
  SetActive(EnterButton[i], false);
  // The reward is held back until the ending has played for its set time. The index i also picks
  // the level, so k = 3 pays level 20.
  co_await Engine::WaitForSeconds{EndingWaits[i]};
  Pay(ScriptedLevels[i]);
}

// These four take the same path as the button listeners, so a button wired to both still starts
// its ending once.
void SpawnController::OnLevel5Enter() {
  OnScriptedEnter(0);
}
void SpawnController::OnLevel10Enter() {
  OnScriptedEnter(1);
}
void SpawnController::OnLevel15Enter() {
  OnScriptedEnter(2);
}
void SpawnController::OnLevel20Enter() {
  OnScriptedEnter(3);
}

// Numbered entry points without logic of their own. Those for levels 5, 10, 15 and 20 therefore
// open the scripted ending and do not pay.
void SpawnController::EndLevel1() {
  EndLevel(1);
}
void SpawnController::EndLevel2() {
  EndLevel(2);
}
void SpawnController::EndLevel3() {
  EndLevel(3);
}
void SpawnController::EndLevel4() {
  EndLevel(4);
}
void SpawnController::EndLevel5() {
  EndLevel(5);
}
void SpawnController::EndLevel6() {
  EndLevel(6);
}
void SpawnController::EndLevel7() {
  EndLevel(7);
}
void SpawnController::EndLevel8() {
  EndLevel(8);
}
void SpawnController::EndLevel9() {
  EndLevel(9);
}
void SpawnController::EndLevel10() {
  EndLevel(10);
}
void SpawnController::EndLevel11() {
  EndLevel(11);
}
void SpawnController::EndLevel12() {
  EndLevel(12);
}
void SpawnController::EndLevel13() {
  EndLevel(13);
}
void SpawnController::EndLevel14() {
  EndLevel(14);
}
void SpawnController::EndLevel15() {
  EndLevel(15);
}
void SpawnController::EndLevel16() {
  EndLevel(16);
}
void SpawnController::EndLevel17() {
  EndLevel(17);
}
void SpawnController::EndLevel18() {
  EndLevel(18);
}
void SpawnController::EndLevel19() {
  EndLevel(19);
}
void SpawnController::EndLevel20() {
  EndLevel(20);
}

// ---------------------------------------------------------------------------------------------
// Music, overlays, stars

void SpawnController::LowMusicVolume() {
  // With music off the sources are muted and their volumes stay as they were.
  if (!MusicOn()) return;
  SetVolume(BackgroundMusic, LowVolume);
  SetVolume(DamageVolume, LowVolume);
}

void SpawnController::NormalMusicVolume() {
  if (!MusicOn()) return;
  SetVolume(BackgroundMusic, NormalBackgroundVolume);
  SetVolume(DamageVolume, NormalDamageVolume);
}

// Lowers the background music and plays the completion effect; the damage sound keeps its volume.
// The music setting governs the effect too, so neither happens when music is off. EnemyCheck calls
// this at once for ordinary levels and after the wait for scripted ones.
void SpawnController::LevelCompleteMusicVolume() {
  if (!MusicOn()) return;
  SetVolume(BackgroundMusic, LowVolume);
  if (MyAudioManager* a = Audio("LevelCompleteEffect")) a->LevelCompleteEffectSound();
}

void SpawnController::StarShowEffect() {
  if (!MusicOn()) return;
  SetVolume(BackgroundMusic, LowVolume);
  if (MyAudioManager* a = Audio("StarShow")) a->StarEffectSound();
}

// EnemyCheck calls this as a completion begins, so the damage overlay does not stay over the
// ending.
void SpawnController::CriticalDamageHide() {
  SetActive(Damage, false);
}

void SpawnController::CriticalDamageShow() {
  SetActive(Damage, true);
}

// Each of the three star methods writes all six objects, so the result does not depend on what was
// shown before. Stars add up while rewards replace each other: two stars light Stars[0] and
// Stars[1] but only StarsReward[1].
void SpawnController::Star1Show() {
  SetActive(Stars[0], true);
  SetActive(Stars[1], false);
  SetActive(Stars[2], false);
  SetActive(StarsReward[0], true);
  SetActive(StarsReward[1], false);
  SetActive(StarsReward[2], false);
}

void SpawnController::Star2Show() {
  SetActive(Stars[0], true);
  SetActive(Stars[1], true);
  SetActive(Stars[2], false);
  SetActive(StarsReward[0], false);
  SetActive(StarsReward[1], true);
  SetActive(StarsReward[2], false);
}

void SpawnController::Star3Show() {
  for (const ObjectRef& s : Stars) SetActive(s, true);
  SetActive(StarsReward[0], false);
  SetActive(StarsReward[1], false);
  SetActive(StarsReward[2], true);
}

// Used by the opening cutscene and by the scripted endings. The cutscene brings the components
// back through UI_Active; an ending leaves them hidden.
void SpawnController::UI_Hide() {
  for (const ObjectRef& o : UI_Component) SetActive(o, false);
}

void SpawnController::UI_Active() {
  for (const ObjectRef& o : UI_Component) SetActive(o, true);
}

// ---------------------------------------------------------------------------------------------
// Pause-panel purchases

void SpawnController::BuyKitPause() {
  BuyPause(true);
}

void SpawnController::BuyGrenadePause() {
  BuyPause(false);
}

// Shared by both purchase buttons; the flag picks health kits or grenades. The new totals need no
// push to the HUD, since RefreshCounters reads them from the store on the next update.
void SpawnController::BuyPause(bool kits) {
  MyAudioManager* audio = Audio("Buy");
  // Cash equal to the price is enough. Too little ends the purchase before a transaction exists,
  // so the store is not touched.
  if (StoredKeys::cash.Get() < PausePurchasePrice) {
    if (audio) audio->ErrorSound();
    return;
  }
  if (audio) audio->BuySound();
  // Cash and goods land together: a purchase is whole or did not happen.
  Engine::Store::Transaction t;
  // The price is taken as a negative addition, in the same transaction as the goods.
  StoredKeys::cash.Add(t, -PausePurchasePrice);
  (kits ? StoredKeys::healthkits : StoredKeys::grenades).Add(t, PausePurchaseCount);
  if (!t.Commit()) Engine::Log::Error("SpawnController: the pause-panel purchase could not be stored.");
}
