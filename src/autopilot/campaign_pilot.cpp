// The campaign pilot: the story from the main menu through taps and keys, checked at the end.
//
// Sections: what it sees on the interface, the pilot's frame, the menu's round (popups, name and
// gift, daily reward, weapon shop, level list, energy), the level, the end of the run, primitives.
#include "autopilot/campaign_pilot.h"

#include "content/controls/player_controls.h"
#include "core/ui/base_button.h"
#include "menu/shop_catalogue.h"
#include "platform/core/game_object.h"
#include "platform/core/object_path.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "player/player_behaviour.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace Gunward::Autopilot {

using Engine::GameObject;
using NextFrame = Script::NextFrame;

namespace {

constexpr const char* MenuSceneName = "MainMenu_UI";
constexpr const char* GameplaySceneName = "Gameplay";
constexpr int Second = 60;                // frames at the headless frame time; waits count frames
constexpr double LoadLimitSeconds = 300;  // real seconds a scene load may take (it runs on workers)

constexpr const char* Completed = "LevelPanels/Completed";
constexpr const char* EnemiesLeft = "LevelInterface/Objective/Enemies/Value";
constexpr const char* KitsShown = "LevelInterface/PlayerHP/Kit/KitButton/Look/Count";
constexpr const char* GrenadesShown = "LevelInterface/Grenades/Value";
// Kits are bought when fewer than this are left and the cash keeps this much over the pack's price.
constexpr int KitsWanted = 2;
constexpr int CashKeptAfterKits = 1000;

// ---- What it sees on the interface ----------------------------------------------------------------

double WallNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool SceneIs(const char* name) {
  const Engine::Scene* s = Engine::SceneManager::GetActiveScene();
  return s && s->Name() == name && !Engine::SceneManager::IsLoading();
}

bool Shown(const GameObject* object) {
  return object && !object->IsDestroyed() && object->ActiveInHierarchy();
}

bool Shown(std::string_view path) {
  return Shown(Engine::FindObjectByPath(path));
}

std::string TextOf(std::string_view path) {
  const GameObject* go = Engine::FindObjectByPath(path);
  if (!go) return {};
  if (auto* t = go->GetComponent<Engine::Text>()) return t->GetText();
  if (auto* f = go->GetComponent<Engine::InputField>()) return f->GetText();
  if (auto* t = go->GetComponentInChildren<Engine::Text>(true)) return t->GetText();
  return {};
}

// The first whole number a text shows ("1500", "BUY 5000"); fallback when it shows none.
int NumberOf(std::string_view path, int fallback) {
  const std::string text = TextOf(path);
  size_t i = 0;
  while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size()) return fallback;
  long long v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > 2147483647LL) return fallback;
  }
  return static_cast<int>(v);
}

// A locked button looks locked: a player sees it and does not press it.
bool Interactable(const GameObject& object) {
  if (auto* s = object.GetComponent<Engine::Selectable>(); s && !s->IsInteractable()) return false;
  if (auto* b = object.GetComponent<Norvik::UI::BaseButton>(); b && !b->IsInteractable()) return false;
  return true;
}

std::string LevelButton(int n) {
  return fmt::format("Canvas/LevelsPanel/Frame/Level{:02d}", n);
}

std::string Tile(int index) {
  return std::string("Canvas/WeaponChoose/") + Shop::Weapons[static_cast<size_t>(index)].tag;
}

}  // namespace

// ---- The pilot's frame -------------------------------------------------------------------------

bool CampaignPilot::Wants(const Engine::Scene& scene) const {
  return scene.Name() == MenuSceneName || scene.Name() == GameplaySceneName;
}

void CampaignPilot::Enter(PilotContext& c) {
  c_ = &c;
  const Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  inLevel_ = scene && scene->Name() == GameplaySceneName;
  leaving_ = false;
  TakeResults(c);
  if (inLevel_) {
    if (loaded_ < requested_) loaded_ = WallNow();
    counterStart_ = counterLast_ = -1;
    diedThisAttempt_ = false;
    kitsShown_ = grenadesShown_ = -1;
    attemptFrames_ = 0;
    if (c.config.lastLevel > 0) {
      plan_ = Script();
      inner_ = c.config;
      inner_.leaveCompletedBy = "Home";
      // Each level gets a level pilot of its own (its timers count from the level's start); the
      // replays after a death keep the one that counts them.
      if (!level_ || c.record.levels.size() > resultsAtLevelStart_) {
        const bool again = !c.record.levels.empty() && c.record.levels.size() > resultsAtLevelStart_ &&
                           !c.record.levels.back().won && c.record.levels.back().level == nextLevel_;
        if (!again) giveUps_ = 0;
        level_ = std::make_unique<LevelPilot>();
        resultsAtLevelStart_ = c.record.levels.size();
      }
      ForLevel(c, [&](PilotContext& ic) { level_->Enter(ic); });
    } else {
      plan_ = VisitLevel();
    }
    return;
  }
  plan_ = MenuRound();
}

void CampaignPilot::Think(PilotContext& c) {
  c_ = &c;
  // The level is watched while the level pilot plays it and while the campaign leaves it.
  if (inLevel_ && c.config.lastLevel > 0) WatchLevel();
  if (inLevel_ && c.config.lastLevel > 0 && !leaving_) {
    ForLevel(c, [&](PilotContext& ic) { level_->Think(ic); });
    if (!levelRecord_.finished) return;
    // The level pilot gave the level up: a player would leave it and try it again from the menu,
    // with a fresh mind; the third give-up ends the campaign.
    const std::string why = levelRecord_.reason;
    levelRecord_.finished = false;
    if (++giveUps_ > MaxGiveUpsPerLevel) {
      c.record.Finish(false, why);
      return;
    }
    c.Say("leaves the level to try it again from the menu: " + why);
    leaving_ = true;
    plan_ = LeaveLevel();
    return;
  }
  plan_.Resume();
}

void CampaignPilot::ForLevel(PilotContext& c, const std::function<void(PilotContext&)>& call) {
  // The level pilot gets the run's hands, random source and record, with the campaign's choice of
  // the completion panel's button in its settings.
  // The level pilot keeps a record of its own, whose levels and hash go on into the run's, so that
  // its giving a level up does not end the run before the campaign has decided.
  PilotContext ic{c.hands, c.rng, levelRecord_, inner_, c.dt, c.unscaledDt, c.frame, c.goal, c.target};
  call(ic);
  for (; levelsForwarded_ < levelRecord_.levels.size(); ++levelsForwarded_)
    c.record.levels.push_back(levelRecord_.levels[levelsForwarded_]);
  c.record.hash.Add(levelRecord_.hash.Value());
  c.goal = std::move(ic.goal);
  c.target = std::move(ic.target);
}

void CampaignPilot::Leave(PilotContext& c) {
  if (inLevel_) {
    // The attempt ends (won, lost or left): its soldiers' deaths are counted.
    if (counterStart_ >= 0) kills_ += counterStart_ - counterLast_;
    counterStart_ = counterLast_ = -1;
    if (level_ && c.config.lastLevel > 0) ForLevel(c, [&](PilotContext& ic) { level_->Leave(ic); });
  }
  // The run ended while a level was played (the level pilot gave it up): the checks still report.
  if (c.record.finished && !finished_) {
    TakeResults(c);
    Finish(c, false, c.record.reason);
  }
}

void CampaignPilot::GiveUp(PilotContext& c, std::string_view why) {
  if (inLevel_ && level_ && c.config.lastLevel > 0)
    ForLevel(c, [&](PilotContext& ic) { level_->GiveUp(ic, why); });
  TakeResults(c);
  Finish(c, false, std::string(why));
}

// ---- The menu's round --------------------------------------------------------------------------

Script CampaignPilot::MenuRound() {
  ok_ = false;
  // A load's frames follow its worker threads, so the wait for the menu is in real time.
  for (const double until = WallNow() + LoadLimitSeconds; !SceneIs(MenuSceneName) || !Shown("Canvas");) {
    if (WallNow() > until) {
      Finish(*c_, false, "the menu never showed");
      co_return;
    }
    co_await NextFrame{};
  }
  co_await Frames(3);  // the menu's first frames set its panels from the store
  if (!begun_) {
    ledger_.Begin();
    headsAtStart_ = StoredKeys::totalheads.Get();
    begun_ = true;
  }
  if (stop_) {
    co_await ClearPopups();
    co_await Profile();
    Finish(*c_, true, stopReason_);
    co_return;
  }
  co_await ClearPopups();
  co_await Welcome();
  // Back from a level the menu opens on the mission list: back to the main panel first, where the
  // daily reward is.
  if (ok_ && Shown("Canvas/LevelsPanel")) co_await PressWhenReady("Canvas/LevelsPanel/Frame/Back");
  if (ok_) co_await Daily();
  if (ok_ && kitsAtEnd_ >= 0 && kitsAtEnd_ < KitsWanted) co_await BuyKits();
  if (ok_) co_await Shop();
  if (ok_) co_await ChooseLevel();
  if (!ok_ || stop_)
    Finish(*c_, false, stopReason_.empty() ? "a step of the menu could not be done" : stopReason_);
}

Script CampaignPilot::ClearPopups() {
  // Whatever a player would close before going on: the rate prompt, a shortfall, the exit
  // question, and any page left open.
  struct Popup {
    const char* shown;
    const char* close;
  };
  static constexpr Popup popups[] = {
      {"Canvas/RateUs", "Canvas/RateUs/Frame/Later"},
      {"Canvas/ErrorPoints", "Canvas/ErrorPoints/Frame/Ok"},
      {"Canvas/ExitPanel", "Canvas/ExitPanel/Frame/No"},
      {"Canvas/Store", "Canvas/Store/Frame/Close"},
      {"Canvas/Daily", "Canvas/Daily/Frame/Close"},
      {"Canvas/Spin", "Canvas/Spin/Frame/Close"},
      {"Canvas/ProfilePanel", "Canvas/ProfilePanel/Frame/Close"},
  };
  for (const Popup& p : popups)
    if (Shown(p.shown)) {
      c_->Say(std::string("closes ") + p.shown);
      co_await PressWhenReady(p.close, 5 * Second);
    }
  ok_ = true;
}

Script CampaignPilot::Welcome() {
  ok_ = true;
  if (!Shown("Canvas/WelcomePanel")) co_return;
  c_->SetStatus("welcome", "the name and the gift");
  if (Shown("Canvas/WelcomePanel/Frame/NamePanel")) {
    c_->Say("types the name " + c_->config.playerName);
    co_await PressWhenReady("Canvas/WelcomePanel/Frame/NamePanel/InputField");
    if (!ok_) co_return;
    c_->hands.Type(c_->config.playerName);
    co_await Frames(3);
    co_await PressWhenReady("Canvas/WelcomePanel/Frame/NamePanel/Done");
    if (!ok_) co_return;
  }
  co_await WaitShown("Canvas/WelcomePanel/Frame/StartPanel", 2 * Second);
  if (!ok_) co_return;
  const std::string name = TextOf("Canvas/TopBar/Profile/Name");
  c_->Say("collects the welcome gift");
  co_await PressWhenReady("Canvas/WelcomePanel/Frame/StartPanel/Collect");
  if (!ok_) co_return;
  // The gift lands when its effect ends, three seconds on.
  for (int f = 0; f < 6 * Second && Shown("Canvas/WelcomePanel"); ++f) co_await NextFrame{};
  ok_ = !Shown("Canvas/WelcomePanel");
  if (!ok_) {
    stopReason_ = "the welcome panel did not close";
    co_return;
  }
  ledger_.WelcomeGiftCollected(name);
}

Script CampaignPilot::Daily() {
  ok_ = true;
  c_->SetStatus("daily reward", "the calendar");
  co_await PressWhenReady("Canvas/Menu/Daily", 2 * Second);
  if (!ok_) co_return;
  co_await WaitShown("Canvas/Daily", Second);
  if (!ok_) co_return;
  int claimable = 0;
  if (const GameObject* frame = Engine::FindObjectByPath("Canvas/Daily/Frame")) {
    int day = 0;
    const Engine::Transform& t = frame->GetTransform();
    for (int i = 0; i < t.ChildCount() && !claimable; ++i) {
      const GameObject& card = t.Child(i)->GetGameObject();
      if (card.Name() != "Day") continue;
      ++day;
      const Engine::Transform* look = card.GetTransform().Find("Claimable");
      if (look && Shown(&look->GetGameObject())) claimable = day;
    }
  }
  if (claimable) {
    c_->Say(fmt::format("claims day {} of the daily reward", claimable));
    co_await PressWhenReady("Canvas/Daily/Frame/Claim");
    if (ok_) ledger_.DailyClaimed(claimable);
    // The calendar closes itself three seconds after a claim.
    for (int f = 0; f < 4 * Second && Shown("Canvas/Daily"); ++f) co_await NextFrame{};
  }
  if (Shown("Canvas/Daily")) co_await PressWhenReady("Canvas/Daily/Frame/Close");
  co_await Frames(2);
  ok_ = !Shown("Canvas/Daily");
}

int CampaignPilot::NextWeaponToBuy() const {
  for (int i = 1; i < Shop::WeaponCount; ++i)
    if (!owned_[static_cast<size_t>(i)]) return i;
  return -1;
}

Script CampaignPilot::Shop() {
  ok_ = false;
  c_->SetStatus("shop", "the weapon shop");
  co_await PressWhenReady("Canvas/Menu/Play");
  if (!ok_) co_return;
  co_await WaitShown("Canvas/WeaponChoose", 2 * Second);
  if (!ok_) co_return;
  co_await Frames(2);  // the shop's counters and tiles follow the store a frame late
  for (int i = 0; i < Shop::WeaponCount; ++i)
    owned_[static_cast<size_t>(i)] = i == 0 || TextOf(Tile(i) + "/Price") == "OWNED";
  if (const int next = NextWeaponToBuy(); next > 0) {
    const int cash = NumberOf("Canvas/WeaponChoose/Cash/Value", 0);
    const int price = NumberOf(Tile(next) + "/Price", 1 << 30);
    if (cash >= price) {
      const char* tag = Shop::Weapons[static_cast<size_t>(next)].tag;
      c_->Say(fmt::format("buys the {} for {} of its {} cash", tag, price, cash));
      co_await PressWhenReady(Tile(next));
      if (ok_) co_await PressWhenReady(std::string("Canvas/WeaponChoose/Info_") + tag + "/Buy");
      co_await Frames(2);
      if (TextOf(Tile(next) + "/Price") == "OWNED") {
        owned_[static_cast<size_t>(next)] = true;
        ledger_.WeaponBought(next);
      } else {
        c_->Say(std::string("the purchase of the ") + tag + " did not go through");
      }
    }
  }
  // The newest weapon is the one carried into the level.
  int carry = 0;
  for (int i = 0; i < Shop::WeaponCount; ++i)
    if (owned_[static_cast<size_t>(i)]) carry = i;
  const char* tag = Shop::Weapons[static_cast<size_t>(carry)].tag;
  if (TextOf("Canvas/WeaponChoose/Shown") != tag) co_await PressWhenReady(Tile(carry));
  co_await Frames(1);
  if (TextOf("Canvas/WeaponChoose/Shown") == tag) ledger_.Carried(tag);
  co_await PressWhenReady("Canvas/WeaponChoose/Play");
  if (!ok_) co_return;
  co_await WaitShown("Canvas/LocationChoose", 2 * Second);
  if (!ok_) co_return;
  co_await PressWhenReady("Canvas/LocationChoose/Frame/Missions");
  if (!ok_) co_return;
  co_await WaitShown("Canvas/LevelsPanel", 2 * Second);
}

Script CampaignPilot::ChooseLevel() {
  ok_ = false;
  // The highest open level is the next one to play: the list opens them in order.
  int level = 0;
  for (int n = 20; n >= 1 && !level; --n) {
    const GameObject* b = Engine::FindObjectByPath(LevelButton(n));
    if (Shown(b) && Interactable(*b)) level = n;
  }
  if (!level) {
    stopReason_ = "no level of the list can be pressed";
    co_return;
  }
  c_->SetStatus("level list", fmt::format("level {}", level));
  for (int attempt = 0; attempt < 3; ++attempt) {
    c_->Say(fmt::format("starts level {} from the list", level));
    requested_ = WallNow();
    // Looked at straight after the press: a cached level can be loaded and playing two frames on.
    co_await PressWhenReady(LevelButton(level), 600, 0);
    if (!ok_) co_return;
    ledger_.LevelChosen(level);
    if (Shown("Canvas/Downloading") || Engine::SceneManager::IsLoading()) {
      nextLevel_ = level;
      ledger_.LevelStarted(level, false);
      ok_ = true;
      co_return;
    }
    if (!Shown("Canvas/ErrorPoints")) break;
    // Short of energy: the shortfall's store button, then a pack for gold or cash.
    co_await BuyEnergy();
    if (!ok_) co_return;
  }
  ok_ = false;
  if (stopReason_.empty()) stopReason_ = fmt::format("level {} did not start", level);
}

Script CampaignPilot::BuyEnergy() {
  ok_ = false;
  c_->Say("is short of energy: " + TextOf("Canvas/ErrorPoints/Frame/Text"));
  co_await PressWhenReady("Canvas/ErrorPoints/Frame/Store");
  if (!ok_) co_return;
  co_await WaitShown("Canvas/Store", Second);
  if (!ok_) co_return;
  co_await Frames(2);
  const int gold = NumberOf("Canvas/Store/Frame/Gold/Value", 0);
  const int cash = NumberOf("Canvas/Store/Frame/Cash/Value", 0);
  const bool withGold = gold >= Tables::EnergyPackGold;
  if (!withGold && cash < Tables::EnergyPackCash) {
    co_await PressWhenReady("Canvas/Store/Frame/Close");
    ok_ = false;
    stopReason_ = "out of energy, with too little gold and cash for more";
    co_return;
  }
  c_->Say(withGold ? "buys energy for gold" : "buys energy for cash");
  co_await PressWhenReady(withGold ? "Canvas/Store/Frame/BuyPage/EnergyForGold/Buy"
                                   : "Canvas/Store/Frame/BuyPage/EnergyForCash/Buy");
  if (ok_) withGold ? ledger_.EnergyBoughtWithGold() : ledger_.EnergyBoughtWithCash();
  co_await PressWhenReady("Canvas/Store/Frame/Close");
}

Script CampaignPilot::BuyKits() {
  const int cash = NumberOf("Canvas/TopBar/Cash/Value", 0);
  ok_ = true;
  if (cash < Tables::KitPackCash + CashKeptAfterKits) co_return;
  c_->SetStatus("store", "health kits");
  c_->Say(fmt::format("buys two health kits for {} of its {} cash (it has {})", Tables::KitPackCash, cash,
                      kitsAtEnd_));
  co_await PressWhenReady("Canvas/Menu/Shop", 2 * Second);
  if (ok_) co_await WaitShown("Canvas/Store", Second);
  if (ok_ && !Shown("Canvas/Store/Frame/BuyPage")) co_await PressWhenReady("Canvas/Store/Frame/BuyTab");
  if (ok_) co_await PressWhenReady("Canvas/Store/Frame/BuyPage/Kits/Buy");
  if (!ok_) co_return;
  co_await Frames(2);  // the counters follow the store a frame late
  if (NumberOf("Canvas/Store/Frame/Cash/Value", cash) == cash - Tables::KitPackCash) {
    ledger_.KitsBought();
    kitsAtEnd_ += Tables::KitPack;
  } else {
    c_->Say("the kits were not paid for");
  }
  co_await PressWhenReady("Canvas/Store/Frame/Close");
}

Script CampaignPilot::Profile() {
  // What the player sees at the end: the top bar's currencies and the profile's statistics, each
  // as the store holds it.
  c_->SetStatus("profile", "the statistics");
  const auto compare = [this](const std::string& what, std::string_view path, const StoredKeys::IntKey& key) {
    const std::string shown = TextOf(path), stored = std::to_string(key.Get());
    if (shown != stored) shown_.push_back({what, stored, shown});
  };
  compare("shown cash", "Canvas/TopBar/Cash/Value", StoredKeys::cash);
  compare("shown gold", "Canvas/TopBar/Gold/Value", StoredKeys::gold);
  compare("shown energy", "Canvas/TopBar/Energy/Value", StoredKeys::energy);
  // Back from a level the menu opens on the mission list, which covers the profile's chip.
  if (Shown("Canvas/LevelsPanel")) co_await PressWhenReady("Canvas/LevelsPanel/Frame/Back");
  co_await PressWhenReady("Canvas/TopBar/Profile");
  if (ok_) co_await WaitShown("Canvas/ProfilePanel", Second);
  if (!ok_) {
    shown_.push_back({"profile panel", "shown", "not reached"});
    co_return;
  }
  const StoredKeys::IntKey rows[5] = {StoredKeys::playerlevels, StoredKeys::playerdeaths,
                                      StoredKeys::totalheads, StoredKeys::totalenemykills,
                                      StoredKeys::totalweaponsbuy};
  int row = 0;
  if (const GameObject* frame = Engine::FindObjectByPath("Canvas/ProfilePanel/Frame")) {
    const Engine::Transform& t = frame->GetTransform();
    for (int i = 0; i < t.ChildCount() && row < 5; ++i) {
      const GameObject& r = t.Child(i)->GetGameObject();
      if (r.Name() != "Stat") continue;
      const Engine::Transform* value = r.GetTransform().Find("Value");
      const Engine::Text* text = value ? value->GetGameObject().GetComponent<Engine::Text>() : nullptr;
      const std::string shown = text ? text->GetText() : std::string("(none)");
      const std::string stored = std::to_string(rows[row].Get());
      if (shown != stored) shown_.push_back({"shown " + std::string(rows[row].Name()), stored, shown});
      ++row;
    }
  }
  if (row != 5) shown_.push_back({"profile rows", "5", std::to_string(row)});
  c_->Say(fmt::format("reads the profile: level {}, {} deaths, {} headshots, {} kills, {} weapons",
                      rows[0].Get(), rows[1].Get(), rows[2].Get(), rows[3].Get(), rows[4].Get()));
  co_await PressWhenReady("Canvas/ProfilePanel/Frame/Close");
}

// ---- The level ---------------------------------------------------------------------------------

void CampaignPilot::WatchLevel() {
  // The counter only falls during an attempt, so its start is the highest value it showed.
  if (const int left = NumberOf(EnemiesLeft, -1); left >= 0) {
    counterStart_ = std::max(counterStart_, left);
    counterLast_ = left;
  }
  // Kits and grenades used: each fall of their counters (a purchase on the pause panel raises them).
  if (++attemptFrames_ > 10) {
    const int kits = NumberOf(KitsShown, -1), grenades = NumberOf(GrenadesShown, -1);
    if (kits >= 0 && kitsShown_ > kits) ledger_.Used(kitsShown_ - kits, 0);
    if (grenades >= 0 && grenadesShown_ > grenades) ledger_.Used(0, grenadesShown_ - grenades);
    if (kits >= 0) kitsShown_ = kitsAtEnd_ = kits;
    if (grenades >= 0) grenadesShown_ = grenades;
  }
  // A death: the soldier falls (also once the level is won, when no failure panel follows) or the
  // failure panel shows.
  const PlayerBehaviour* player = PlayerBehaviour::instance.Get();
  if (!diedThisAttempt_ && (Shown("LevelPanels/Finish") || (player && !player->IsAlive()))) {
    diedThisAttempt_ = true;
    ++deaths_;
  }
  if (!Shown(Completed)) return;
  for (int s = 1; s <= 3; ++s)
    if (Shown(fmt::format("LevelPanels/Completed/Frame/Star{}", s))) stars_ = std::max(stars_, s);
  // Home when the shop has the next weapon within reach of the cash the panel shows (or the
  // campaign ends here), else straight on with Next.
  const int next = NextWeaponToBuy();
  const int cash = NumberOf("LevelPanels/Completed/Frame/Cash/Value", 0);
  const bool shopping = next > 0 && cash >= Tables::WeaponPrices[static_cast<size_t>(next)];
  inner_.leaveCompletedBy = shopping || nextLevel_ >= c_->config.lastLevel ? "Home" : "Next";
}

void CampaignPilot::TakeResults(PilotContext& c) {
  for (; resultsSeen_ < c.record.levels.size(); ++resultsSeen_) {
    const LevelResult& r = c.record.levels[resultsSeen_];
    const bool byNext = r.won && inner_.leaveCompletedBy == "Next";
    c.Say(fmt::format("level {} {}: {} deaths seen, {} soldiers down, {} stars", r.level,
                      r.won ? "won" : "given up", deaths_, kills_, stars_));
    ledger_.Died(deaths_);
    ledger_.Killed(kills_);
    if (r.won) ledger_.LevelWon(stars_);
    timings_.push_back({r.level, WallNow() - requested_, loaded_ - requested_});
    kills_ = stars_ = deaths_ = 0;
    if (r.won && r.level >= c.config.lastLevel) {
      stop_ = true;
      stopReason_ = "campaign won";
    }
    if (byNext) {
      ledger_.NextPressed();
      // Next starts the following level when the energy allows, else it goes home to the list.
      if (inLevel_) {
        nextLevel_ = r.level + 1;
        ledger_.LevelStarted(nextLevel_, true);
        requested_ = WallNow();
        c.Say(fmt::format("goes on to level {} with Next", nextLevel_));
      }
    }
  }
}

void CampaignPilot::PressPause() {
  if (!c_->config.touch) {
    c_->hands.Tap(Engine::KeyCode::Escape);
    return;
  }
  std::string error;
  c_->hands.Press(fmt::format("{}/{}/{}", Content::ControlNames::Canvas, Content::ControlNames::Permanent,
                              Content::ControlNames::Pause),
                  error);
}

Script CampaignPilot::LeaveLevel() {
  // The pause, then home.
  for (int f = 0; f < 15 * Second && !Shown("LevelPanels/Pause"); ++f) {
    if (Shown(Completed) || Shown("LevelPanels/Finish")) break;
    if (f % Second == 0) PressPause();
    co_await NextFrame{};
  }
  const char* home = Shown(Completed)              ? "LevelPanels/Completed/Frame/Home"
                     : Shown("LevelPanels/Finish") ? "LevelPanels/Finish/Frame/Home"
                                                   : "LevelPanels/Pause/Frame/Home";
  co_await PressWhenReady(home);
  if (!ok_) Finish(*c_, false, "could not leave the level");
}

Script CampaignPilot::VisitLevel() {
  // Past the opening cutscene, if any, once the controls show; then the pause and home.
  c_->SetStatus("visit", "the level, then home");
  co_await WaitShown("LevelInterface/PlayerHP", 20 * Second);
  for (int f = 0; f < 15 * Second && !Shown("LevelPanels/Pause"); ++f) {
    if (f % Second == 0) PressPause();
    co_await NextFrame{};
  }
  co_await PressWhenReady("LevelPanels/Pause/Frame/Home");
  stop_ = true;
  stopReason_ = ok_ ? "went home from the level as asked" : "could not leave the level";
  if (!ok_) Finish(*c_, false, stopReason_);
}

// ---- The end of the run ------------------------------------------------------------------------

void CampaignPilot::Finish(PilotContext& c, bool reachedEnd, std::string why) {
  if (finished_) return;
  finished_ = true;
  std::vector<Mismatch> mismatches = ledger_.Check();
  mismatches.insert(mismatches.end(), shown_.begin(), shown_.end());
  int won = 0, lastWon = 0, hits = 0;
  for (const LevelResult& r : c.record.levels) {
    if (r.won) ++won, lastWon = std::max(lastWon, r.level);
    hits += r.hits;
  }
  // Every headshot is a hit: the count cannot rise by more than the rounds that hit.
  if (const int heads = StoredKeys::totalheads.Get() - headsAtStart_; begun_ && (heads < 0 || heads > hits))
    mismatches.push_back(
        {"totalheads", fmt::format("a rise of 0 to {}", hits), fmt::format("a rise of {}", heads)});
  for (const Timing& t : timings_)
    c.record.notes.push_back(fmt::format("autopilot wall level={} wall_s={:.2f} load_wall_s={:.2f}", t.level,
                                         t.wallSeconds, t.loadWallSeconds));
  for (const Mismatch& m : mismatches)
    c.record.notes.push_back(
        fmt::format("autopilot check {} expected={} stored={}", m.key, m.expected, m.stored));
  const int checks = ledger_.CheckedCount() + 9;  // the shown values and the headshots' bound
  c.record.notes.push_back(
      fmt::format("autopilot campaign levels_won={} last_won={} checks={} mismatches={} stop=\"{}\"", won,
                  lastWon, checks, mismatches.size(), why));
  c.Say(fmt::format("the campaign ends: {} ({} values checked, {} differ)", why, checks, mismatches.size()));
  c.record.Finish(reachedEnd && mismatches.empty(), why);
}

// ---- Primitives --------------------------------------------------------------------------------

Script CampaignPilot::Frames(int n) {
  for (int i = 0; i < n; ++i) co_await NextFrame{};
}

Script CampaignPilot::PressWhenReady(std::string path, int timeoutFrames, int settleFrames) {
  ok_ = false;
  std::string error = "locked";
  for (int f = 0; f <= timeoutFrames; ++f) {
    GameObject* object = Engine::FindObjectByPath(path);
    if (object && Interactable(*object) && c_->hands.Press(*object, error)) {
      ok_ = true;
      break;
    }
    if (!object) error = "missing";
    co_await NextFrame{};
  }
  if (!ok_) {
    c_->Say("could not press " + path + " (" + error + ")");
    if (stopReason_.empty()) stopReason_ = "could not press " + path;
    co_return;
  }
  co_await Frames(settleFrames);  // what the press's handlers show
}

Script CampaignPilot::WaitShown(std::string path, int timeoutFrames) {
  ok_ = false;
  for (int f = 0; f <= timeoutFrames; ++f) {
    if (Shown(path)) {
      ok_ = true;
      co_return;
    }
    co_await NextFrame{};
  }
  c_->Say(path + " did not show");
  if (stopReason_.empty()) stopReason_ = path + " did not show";
}

}  // namespace Gunward::Autopilot
