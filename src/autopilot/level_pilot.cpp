// The level pilot: a person's way through a story level, from the cutscene to the completion panel.
//
// Sections: the phases (panels, cutscene, endings), play (target choice, healing, enter buttons),
// the fight (aim, fire, dodge, cover), travel along the navigation surface, and the hands' mapping
// onto keys and mouse or the touch controls.
#include "autopilot/level_pilot.h"

#include "autopilot/hands.h"
#include "content/controls/player_controls.h"
#include "content/weapons/weapon_catalogue.h"
#include "enemies/enemy_behaviour.h"
#include "levels/level_props.h"
#include "levels/spawn_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/ui/canvas.h"
#include "player/player_behaviour.h"
#include "player/player_weapon.h"
#include "player/weapon_pick_up.h"
#include "progress/stored_keys.h"
#include "zombies/zombie_behaviour.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Gunward::Autopilot {

using Engine::GameObject;
using Engine::Vec2;
using Engine::Vec3;
namespace KeyCode = Engine::KeyCode;

namespace {

// Fingers of the touch controls (the look pad's thumb is finger 1, in aim.cpp).
constexpr int StickFinger = 0;
constexpr int FireFinger = 2;

constexpr const char* CompletedPanel = "LevelPanels/Completed";
constexpr const char* FinishPanel = "LevelPanels/Finish";
constexpr const char* PausePanel = "LevelPanels/Pause";
constexpr const char* EnemyCrosshair = "LevelInterface/PlayerCrosshair/Enemy";
constexpr const char* KitButton = "LevelInterface/PlayerHP/Kit/KitButton";
constexpr const char* ChoicePanel = "LevelInterface/WeaponChoose/Frame";

constexpr float TurnSpeed = 260;  // degrees a second at most, a quick hand
constexpr float WalkTurnSpeed = 160;

float Flat(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

std::string ControlPath(const char* panel, const char* button) {
  return fmt::format("{}/{}/{}", Content::ControlNames::Canvas, panel, button);
}

// The objects carrying a T in the active scene (active ones only).
template <class T>
void Collect(GameObject& object, std::vector<T*>& out) {
  if (!object.ActiveInHierarchy()) return;
  if (T* t = object.GetComponent<T>()) out.push_back(t);
  Engine::Transform& tr = object.GetTransform();
  for (int i = 0; i < tr.ChildCount(); ++i) Collect(tr.Child(i)->GetGameObject(), out);
}

}  // namespace

LevelPilot::LevelPilot() = default;

bool LevelPilot::Wants(const Engine::Scene& scene) const {
  return scene.Name() == "Gameplay";
}

void LevelPilot::Enter(PilotContext& c) {
  view_.Reset();
  aim_.Reset();
  phase_ = Phase::Starting;
  phaseSeconds_ = 0;
  targetId_ = -1;
  pathAt_ = -100;
  seenWeapon_ = seenMag_ = -1;
  lastHp_ = 0;
  grenadeHeldSince_ = -1;
  lastGoal_.clear();
  deathCounted_ = false;
  ignoredUntil_.clear();
  pickUpWalked_ = 0;
  replayAsked_ = false;
  leftBehind_.clear();
  wasSpent_ = false;
  swapping_ = false;
  huntId_ = -1;
  doors_.clear();
  exposure_ = 0;
  exposureAt_ = spotAt_ = holdUntil_ = -100;
  recentDamage_ = 0;
  hasSpot_ = hiding_ = retreating_ = false;
  seenBy_.clear();
  trail_.clear();
  unshootableUntil_.clear();
  cautionSince_ = -1;
  cautionFreeUntil_ = -100;
  walkedFrom_ = Vec3(0, 0, 0);
  flanks_ = 0;
  flankUntil_ = -100;
  c.SetStatus("wait", "the level to start");
}

void LevelPilot::Leave(PilotContext&) {}

void LevelPilot::GiveUp(PilotContext& c, std::string_view why) {
  if (levelStarted_ && phase_ != Phase::Done) EndLevel(c, false, std::string(why));
  phase_ = Phase::Done;
}

void LevelPilot::StartLevel(PilotContext& c, int level) {
  level_ = level;
  levelStarted_ = true;
  levelSeconds_ = 0;
  lastWeaponSwap_ = -100;
  replays_ = 0;
  deaths_ = shots_ = hits_ = 0;
  c.Say(fmt::format("level {} begins", level));
}

void LevelPilot::EndLevel(PilotContext& c, bool won, std::string reason) {
  LevelResult r;
  r.level = level_;
  r.won = won;
  r.seconds = levelSeconds_;
  const PlayerBehaviour* p = view_.Player();
  r.hpLeft = p ? p->GetCurrentHP() : 0;
  r.shots = shots_;
  r.hits = hits_;
  r.deaths = deaths_;
  r.reason = reason;
  c.record.levels.push_back(r);
  c.Say(won ? fmt::format("level {} won in {:.1f} s with {} deaths", level_, levelSeconds_, deaths_)
            : fmt::format("level {} given up: {}", level_, reason));
  levelStarted_ = false;
  c.hands.ReleaseAll();
  // A level played on its own ends the run; a campaign goes on through the menu.
  if (c.config.level > 0 || !won) c.record.Finish(won, won ? "level won" : reason);
}

void LevelPilot::Think(PilotContext& c) {
  SpawnController* sc = SpawnController::instance1.Get();
  PlayerBehaviour* player = view_.Player();
  if (!sc || !player || sc->CurrentLevel() <= 0) {
    c.SetStatus("wait", "the level to start");
    return;
  }
  if (!levelStarted_ || sc->CurrentLevel() != level_) StartLevel(c, sc->CurrentLevel());
  levelSeconds_ += c.dt;
  phaseSeconds_ += c.dt;
  realSeconds_ += c.unscaledDt;
  view_.Update(levelSeconds_);
  CountShotsAndHits(c);
  HashState(c);
  if (phase_ == Phase::Done) return;

  auto enter = [&](Phase p, const char* goal, std::string_view why) {
    if (phase_ == p) return;
    phase_ = p;
    phaseSeconds_ = 0;
    c.hands.ReleaseAll();
    aim_.Rest(c);
    c.Say(fmt::format("{} ({})", goal, why));
  };

  if (!player->IsAlive() && !deathCounted_) {
    deathCounted_ = true;
    ++deaths_;
    const Vec3 at = player->GetTransform().Position();
    const Foe* near = view_.Nearest();
    c.Say(fmt::format("killed at {:.1f} {:.1f} {:.1f}, {} foes left{}", at.x, at.y, at.z, view_.Alive(),
                      near ? fmt::format(", the nearest at {:.0f} m", near->distance) : std::string()));
  }
  if (levelSeconds_ > c.config.maxLevelSeconds) {
    EndLevel(c, false, fmt::format("no win after {:.0f} s of play", c.config.maxLevelSeconds));
    phase_ = Phase::Done;
    return;
  }
  if (Showing(CompletedPanel)) {
    enter(Phase::Completed, "the mission is complete", "the completion panel shows");
    c.SetStatus("leave", "the completion panel");
    // A person reads the panel for a moment, then goes home (the menu leads on to the next level), or
    // on with Next where the campaign says so.
    if (phaseSeconds_ > 1.5) {
      EndLevel(c, true, "");
      std::string error;
      if (!c.hands.Press("LevelPanels/Completed/Frame/" + c.config.leaveCompletedBy, error))
        c.Say("the " + c.config.leaveCompletedBy + " button: " + error);
      phase_ = Phase::Done;
    }
    return;
  }
  if (Showing(FinishPanel)) {
    enter(Phase::Dead, "killed", "the failure panel shows");
    c.SetStatus("play again", fmt::format("deaths {}", deaths_));
    if (deaths_ > c.config.maxDeaths) {
      EndLevel(c, false, fmt::format("killed {} times", deaths_));
      phase_ = Phase::Done;
      return;
    }
    if (phaseSeconds_ > 1.5 && realSeconds_ - lastPressAt_ > 1.0) {
      lastPressAt_ = realSeconds_;
      std::string error;
      if (!c.hands.Press("LevelPanels/Finish/Frame/Replay", error)) c.Say("the Replay button: " + error);
    }
    return;
  }
  if (Showing(PausePanel)) {
    c.SetStatus(replayAsked_ ? "replay" : "resume", "the pause panel");
    if (realSeconds_ - lastPressAt_ > 1.0) {
      lastPressAt_ = realSeconds_;
      std::string error;
      const char* button = replayAsked_ ? "LevelPanels/Pause/Frame/Replay" : "LevelPanels/Pause/Frame/Resume";
      if (!c.hands.Press(button, error)) c.Say(std::string("the ") + button + " button: " + error);
    }
    return;
  }
  if (sc->IsCutscenePlaying()) {
    enter(Phase::Cutscene, "watching the cutscene", "the level opens with it");
    c.SetStatus("watch", "the cutscene");
    return;
  }
  if (sc->IsLevelWon()) {
    enter(Phase::Ending, "the level is won", "waiting for the ending");
    c.SetStatus("watch", "the ending");
    return;
  }
  if (!player->IsAlive()) {
    enter(Phase::Dead, "down", "the player died");
    c.SetStatus("down", "");
    return;
  }
  if (phase_ != Phase::Playing) enter(Phase::Playing, "playing", fmt::format("{} foes known", view_.Alive()));
  Play(c);
}

void LevelPilot::CountShotsAndHits(PilotContext& c) {
  const PlayerBehaviour* p = view_.Player();
  const PlayerWeapon* w = p ? p->CurrentWeaponBehaviour() : nullptr;
  const int index = p ? p->CurrentWeaponIndex() : -1;
  const int mag = w ? w->BulletsInMag : -1;
  // Rounds leaving the magazine of the same weapon are shots; a reload or a swap only refills.
  if (w && index == seenWeapon_ && mag < seenMag_) shots_ += seenMag_ - mag;
  seenWeapon_ = index;
  seenMag_ = mag;
  hits_ += view_.HitsThisFrame();
  if (view_.DeathsThisFrame() > 0)
    c.Say(fmt::format("{} down, {} left", view_.DeathsThisFrame() == 1 ? "a foe" : "foes", view_.Alive()));
  (void)c;
}

void LevelPilot::HashState(PilotContext& c) {
  const PlayerBehaviour* p = view_.Player();
  if (!p) return;
  const Vec3 at = p->GetTransform().Position();
  c.record.hash.AddFloat(at.x, 0.01f);
  c.record.hash.AddFloat(at.y, 0.01f);
  c.record.hash.AddFloat(at.z, 0.01f);
  c.record.hash.AddFloat(p->GetCurrentHP(), 0.1f);
  c.record.hash.Add(static_cast<uint64_t>(view_.Alive()));
}

// ---- Play ----

void LevelPilot::Play(PilotContext& c) {
  PlayerBehaviour& p = *view_.Player();
  SpawnController& sc = *SpawnController::instance1.Get();
  const Vec3 me = p.GetTransform().Position();
  const float hp = p.GetCurrentHP();
  if (hp < lastHp_ - 0.01f) {
    underFireAt_ = levelSeconds_;
    recentDamage_ += lastHp_ - hp;
  }
  lastHp_ = hp;
  // The end rooms' doors, seen while they stand.
  if (doors_.empty())
    for (const auto& ref : sc.Level5EndDoors)
      if (const GameObject* door = ref.Get()) doors_.push_back({door->GetTransform().Position()});
  // The enter button of a scripted level's end prop: pressed as soon as it shows.
  for (const auto& ref : sc.EnterButton) {
    GameObject* button = ref.Get();
    if (!button || !button->ActiveInHierarchy()) continue;
    c.SetStatus("enter", button->Name());
    Move(c, 0, 0, false);
    Trigger(c, false);
    if (realSeconds_ - lastPressAt_ > 0.6) {
      lastPressAt_ = realSeconds_;
      std::string error;
      if (c.hands.Press(*button, error))
        c.Say("pressed " + button->Name());
      else
        c.Say("the enter button: " + error);
    }
    return;
  }

  // A kit when badly hurt, once the last one has had time to work.
  const int kits = StoredKeys::healthkits.Get();
  if (hp < p.GetMaxHP() * 0.45f && kits > 0 && levelSeconds_ - lastKitAt_ > 3) {
    lastKitAt_ = levelSeconds_;
    std::string error;
    if (c.hands.Press(KitButton, error))
      c.Say(fmt::format("healing with a kit at {:.0f} hit points", hp));
    else
      c.Say("the kit button: " + error);
  }

  // The way walked: a point every three metres, the last forty kept.
  if (trail_.empty() || Flat(trail_.back(), me) > 3) {
    if (trail_.size() >= 40) trail_.erase(trail_.begin());
    trail_.push_back(me);
  }
  // Who could shoot from where: the soldiers near enough, and how many of them see the player now.
  cover_.Gather(view_, me);
  if (levelSeconds_ - exposureAt_ > 0.2) {
    exposureAt_ = levelSeconds_;
    exposure_ = 0;
    seenBy_.clear();
    for (const Threat& t : cover_.Threats())
      if (t.distance <= CoverSense::ThreatRange && CoverSense::Sees(t, me)) {
        ++exposure_;
        seenBy_.push_back(t.foeId);
      }
  }
  // A soldier who sees the player is seen by him too (and his shots point the hit marker at him).
  auto seesMe = [&](const Foe& f) {
    return std::find(seenBy_.begin(), seenBy_.end(), f.id) != seenBy_.end();
  };
  recentDamage_ *= std::exp(-c.dt / 2.0f);

  // The target: the most pressing foe in sight (a zombie within reach, a soldier that sees the
  // player, the nearest); the one fought stays the target unless another is clearly more pressing.
  auto pressing = [&](const Foe& f) {
    float score = f.distance;
    if (f.zombie && f.distance < 9) score -= 40;
    if (seesMe(f)) score -= 20;
    return score;
  };
  // The target stays the target through a moment out of sight (a post, a step behind a crate).
  const Foe* foe = view_.ById(targetId_);
  if (foe && foe->alive && (foe->inSight || seesMe(*foe))) targetInSightAt_ = levelSeconds_;
  if (foe && (!foe->alive || levelSeconds_ - targetInSightAt_ > TargetHoldSeconds)) foe = nullptr;
  const Foe* first = nullptr;
  float firstScore = 1e9f;
  auto unshootable = [&](const Foe& f) { return Unshootable(f.id); };
  if (foe && unshootable(*foe)) foe = nullptr;
  for (const Foe& f : view_.Foes()) {
    if (!f.alive || !(f.inSight || seesMe(f)) || unshootable(f)) continue;
    // Zombies do not count toward the win: one far off is left alone (no rounds spent on it) until
    // it comes near.
    if (f.zombie && f.distance > 14) continue;
    const float score = pressing(f);
    if (!first || score < firstScore) first = &f, firstScore = score;
  }
  if (first && (!foe || firstScore < pressing(*foe) - 10)) {
    if (first->id != targetId_) {
      targetSeenAt_ = levelSeconds_;
      reaction_ = c.rng.Range(0.22f, 0.45f);
      c.Say(fmt::format("{} {} in sight at {:.0f} m", first->zombie ? "zombie" : "soldier", first->id,
                        first->distance));
    }
    targetId_ = first->id;
    targetInSightAt_ = levelSeconds_;
    foe = first;
  }

  // With every round spent a fight cannot be won (only a zombie at arm's length is still backed away
  // from): the way to a weapon lying near comes first, else the level is played again from the
  // pause panel, as a player out of rounds would.
  const int rounds = RoundsLeft(p);
  if (foe && (rounds > 0 || (foe->zombie && foe->distance < 6))) {
    Fight(c, *foe);
    return;
  }
  Trigger(c, false);

  // Out of sight after falling back, or just after a kill with more foes near: wait for them to
  // come round the corner one at a time, the view on the way the nearest will come, reloading.
  if (levelSeconds_ < holdUntil_ && exposure_ == 0) {
    c.SetStatus("hold", "cover");
    Announce(c, "hold", "in cover");
    Move(c, 0, 0, false);
    const PlayerWeapon* held = p.CurrentWeaponBehaviour();
    if (held && !p.IsReloading() && held->BulletsInMag < held->MagCapacity && held->BulletsAmount > 0)
      Tap(c, KeyCode::R, Content::ControlNames::Reload);
    if (!cover_.Threats().empty()) {
      const Foe* near = view_.ById(cover_.Threats().front().foeId);
      if (near) aim_.Toward(c, WatchPoint(*near), WalkTurnSpeed);
    } else {
      aim_.Rest(c);
    }
    return;
  }

  // Caution: unseen, and the next steps lead where two soldiers or more would see the player. Wait
  // at the corner, the view toward the nearest, for them to come one at a time or walk on (their
  // patrols); after a while go on regardless.
  {
    const Vec3 step = me - walkedFrom_;
    walkedFrom_ = me;
    const float moved = Engine::Math::Magnitude(Vec3(step.x, 0, step.z));
    if (cautionSince_ < 0 && moved > 0.02f && c.dt > 0)
      cautionAhead_ = me + Vec3(step.x, 0, step.z) / moved * 2.5f;
    // Low on hit points even one soldier's sight is not walked into.
    const bool lowOnHp = hp < 40 && view_.Alive() > 1;
    const bool wary = exposure_ == 0 && levelSeconds_ > cautionFreeUntil_ && !cover_.Threats().empty() &&
                      (cautionSince_ >= 0 || moved > 0.02f) &&
                      cover_.Exposure(cautionAhead_, -1, 2) >= (lowOnHp ? 1 : 2);
    if (!wary) {
      cautionSince_ = -1;
    } else {
      if (cautionSince_ < 0) {
        cautionSince_ = levelSeconds_;
        c.Say(fmt::format("two soldiers or more would see the way ahead; waiting at {:.1f} {:.1f}", me.x,
                          me.z));
      }
      if (levelSeconds_ - cautionSince_ > 6) {
        cautionFreeUntil_ = levelSeconds_ + 6;
        cautionSince_ = -1;
      } else {
        c.SetStatus("wait", "the way ahead is watched");
        Move(c, 0, 0, false);
        const Foe* near = view_.ById(cover_.Threats().front().foeId);
        if (near) aim_.Toward(c, WatchPoint(*near), WalkTurnSpeed);
        const PlayerWeapon* held = p.CurrentWeaponBehaviour();
        if (held && !p.IsReloading() && held->BulletsInMag < held->MagCapacity && held->BulletsAmount > 0)
          Tap(c, KeyCode::R, Content::ControlNames::Reload);
        return;
      }
    }
  }

  // Quiet: fill the magazine before moving on.
  const PlayerWeapon* w = p.CurrentWeaponBehaviour();
  if (w && !p.IsReloading() && w->BulletsInMag < w->MagCapacity * 0.6f && w->BulletsAmount > 0 &&
      levelSeconds_ - lastSightAt_ > 1.0) {
    Tap(c, KeyCode::R, Content::ControlNames::Reload);
  }

  // A weapon lying near is worth the walk before the hunt, for a minute of walking; and when the
  // rounds of the drawn weapon run out, lying weapons are looked for again (the one dropped to make
  // room included).
  const PlayerWeapon* drawn = p.CurrentWeaponBehaviour();
  const bool spent = drawn && drawn->BulletsInMag + drawn->BulletsAmount <= 0;
  if (spent && !wasSpent_) {
    leftBehind_.clear();
    pickUpWalked_ = 0;
    c.Say("out of rounds; looking for a weapon lying near");
  }
  wasSpent_ = spent;
  if (const WeaponPickUp* best = pickUpWalked_ < PickUpWalkSeconds ? NearestPickUp(me) : nullptr) {
    pickUpWalked_ += c.dt;
    const Vec3 at = best->GetTransform().Position();
    c.SetStatus("pick up", fmt::format("a weapon at {:.0f} m", Flat(at, me)));
    Announce(c, "pick up", fmt::format("the weapon at {:.1f} {:.1f} {:.1f}", at.x, at.y, at.z));
    // Every slot full (the weapons not bought fill them): drop the drawn one to make room, facing
    // away so it lands clear of the way in. There is no drop on the touch controls.
    if (!p.CanPickUpWeapon() && Flat(at, me) < 3.5f && !c.config.touch && drawn) {
      Move(c, 0, 0, false);
      const Vec3 away = me + Engine::Math::Normalized(Vec3(me.x - at.x, 0, me.z - at.z)) * 10.0f;
      if (aim_.Toward(c, away + Vec3(0, 1.5f, 0), WalkTurnSpeed) < 15 && !p.IsReloading() &&
          !p.IsSwapingWeapon()) {
        if (auto* mine = drawn->GetGameObject().GetComponent<WeaponPickUp>()) leftBehind_.push_back(mine);
        c.Say("dropping the drawn weapon to make room");
        Tap(c, KeyCode::K, nullptr);
      }
      return;
    }
    Travel(c, at, 0.2f, false);
    return;
  }
  if (rounds <= 0 && view_.Alive() > 0) {
    ReplayOutOfRounds(c);
    return;
  }

  // The nearest living foe not given up on: a foe whose place cannot be reached or seen from the
  // end of the way there is left for a while and another is hunted first.
  ignoredUntil_.resize(view_.Foes().size(), -1);
  const Foe* next = nullptr;
  for (const Foe& f : view_.Foes())
    if (f.alive && ignoredUntil_[static_cast<size_t>(f.id)] < levelSeconds_ &&
        (!next || f.distance < next->distance))
      next = &f;
  // The foe already hunted stays the goal unless another is clearly nearer (no dithering between
  // two at about the same distance).
  const Foe* hunted = view_.ById(huntId_);
  if (next && hunted && hunted != next && hunted->alive &&
      ignoredUntil_[static_cast<size_t>(hunted->id)] < levelSeconds_ && hunted->distance < next->distance + 8)
    next = hunted;
  if (!next) next = view_.Nearest();
  if (next) {
    c.SetStatus("hunt", fmt::format("{} {} at {:.0f} m", next->zombie ? "zombie" : "soldier", next->id,
                                    next->distance));
    Announce(c, "hunt", fmt::format("{} {}", next->zombie ? "zombie" : "soldier", next->id));
    const auto corners = path_.Corners();
    const bool atWayEnd = !corners.empty() && Flat(p.GetTransform().Position(), corners.back()) < 1.5f;
    if (!atWayEnd || next->id != huntId_) huntStuckSince_ = levelSeconds_;
    if (next->id != huntId_) huntSince_ = levelSeconds_;
    huntId_ = next->id;
    if (levelSeconds_ - huntStuckSince_ > 4 ||
        (levelSeconds_ - huntSince_ > 60 && levelSeconds_ - lastSightAt_ > 20)) {
      huntSince_ = levelSeconds_;
      ignoredUntil_[static_cast<size_t>(next->id)] = levelSeconds_ + 30;
      c.Say(fmt::format("{} {} cannot be reached from here; another first",
                        next->zombie ? "zombie" : "soldier", next->id));
      huntStuckSince_ = levelSeconds_;
    }
    Travel(c, next->position, 1.2f, levelSeconds_ - lastSightAt_ > 4);
    return;
  }
  // Nobody left in sight or on the radar: the end prop of a scripted level, else wait for the end.
  std::vector<PCTrigger*> props;
  if (Engine::Scene* scene = Engine::SceneManager::GetActiveScene())
    for (GameObject* root : scene->Roots())
      if (root && !root->IsDestroyed()) Collect(*root, props);
  if (!props.empty()) {
    ReachEndProp(c, props.front()->GetTransform().Position());
    return;
  }
  c.SetStatus("wait", "the level to end");
  Move(c, 0, 0, false);
  aim_.Rest(c);
}

int LevelPilot::RoundsLeft(const PlayerBehaviour& p) const {
  int rounds = 0;
  for (int i = 0; i < 9; ++i)
    if (const PlayerWeapon* w = p.WeaponAt(i); w && !w->IsLocked())
      rounds += w->BulletsInMag + w->BulletsAmount;
  return rounds;
}

const WeaponPickUp* LevelPilot::NearestPickUp(Vec3 me) const {
  std::vector<const WeaponPickUp*> lying;
  view_.LyingWeapons(lying);
  const WeaponPickUp* best = nullptr;
  for (const WeaponPickUp* w : lying) {
    if (std::find(leftBehind_.begin(), leftBehind_.end(),
                  Engine::Handle<WeaponPickUp>(const_cast<WeaponPickUp*>(w))) != leftBehind_.end())
      continue;
    // A weapon with no rounds in it is not worth the walk.
    const PlayerWeapon* gun = w->GetGameObject().GetComponent<PlayerWeapon>();
    if (gun && gun->BulletsInMag + gun->BulletsAmount <= 0) continue;
    const float d = Flat(w->GetTransform().Position(), me);
    if (d < 70 && (!best || d < Flat(best->GetTransform().Position(), me))) best = w;
  }
  return best;
}

void LevelPilot::ReplayOutOfRounds(PilotContext& c) {
  c.SetStatus("replay", "out of rounds");
  Move(c, 0, 0, false);
  aim_.Rest(c);
  if (replayAsked_) {
    if (realSeconds_ - lastPressAt_ > 2) PressPause(c);  // the pause panel did not show: again
    return;
  }
  if (replays_ >= MaxReplays) {
    EndLevel(c, false, fmt::format("out of rounds with {} foes left, {} times", view_.Alive(), replays_));
    phase_ = Phase::Done;
    return;
  }
  replayAsked_ = true;
  ++replays_;
  c.Say(fmt::format("out of rounds with {} foes left and no weapon lying near; plays the level again",
                    view_.Alive()));
  PressPause(c);
}

void LevelPilot::PressPause(PilotContext& c) {
  lastPressAt_ = realSeconds_;
  if (!c.config.touch) {
    c.hands.Tap(KeyCode::Escape);
    return;
  }
  std::string error;
  if (!c.hands.Press(ControlPath(Content::ControlNames::Permanent, Content::ControlNames::Pause), error))
    c.Say("the pause button: " + error);
}

void LevelPilot::ReachEndProp(PilotContext& c, Vec3 trigger) {
  const Vec3 me = view_.Player()->GetTransform().Position();
  c.SetStatus("reach", fmt::format("the end prop at {:.0f} m", Flat(trigger, me)));
  Announce(c, "reach", fmt::format("the end prop at {:.1f} {:.1f} {:.1f}", trigger.x, trigger.y, trigger.z));
  // The end room was closed when the navigation surface was made: walk to just outside its door
  // (the side farther from the prop), then straight in.
  const Door* door = nullptr;
  for (const Door& d : doors_)
    if (!door || Flat(d.position, trigger) < Flat(door->position, trigger)) door = &d;
  if (!door || Flat(door->position, trigger) > 20) {
    Travel(c, trigger, 0.3f, false);
    return;
  }
  // Out of the room is on from the prop through the door.
  Vec3 out = door->position - trigger;
  out.y = 0;
  out = Engine::Math::Normalized(out);
  const Vec3 outside = door->position + out * 1.8f, inside = door->position - out * 1.2f;
  const bool pastDoor = Flat(me, trigger) < Flat(door->position, trigger) - 0.3f;
  if (!pastDoor && Flat(me, outside) > 0.9f && !(Flat(me, door->position) < 1.0f)) {
    Travel(c, outside, 0.6f, false);
    return;
  }
  WalkStraight(c, pastDoor || Flat(me, inside) < 0.6f ? trigger : inside);
}

void LevelPilot::Announce(PilotContext& c, std::string_view goal, const std::string& target) {
  std::string line = fmt::format("{} {}", goal, target);
  if (line == lastGoal_) return;
  lastGoal_ = std::move(line);
  const PlayerBehaviour* p = view_.Player();
  const Vec3 at = p ? p->GetTransform().Position() : Vec3(0, 0, 0);
  c.Say(fmt::format("goal: {} (from {:.1f} {:.1f} {:.1f})", lastGoal_, at.x, at.y, at.z));
}

// ---- Fight ----

void LevelPilot::Fight(PilotContext& c, const Foe& foe) {
  PlayerBehaviour& p = *view_.Player();
  const Vec3 me = p.GetTransform().Position();
  lastSightAt_ = levelSeconds_;
  c.SetStatus("fight", fmt::format("{} {} at {:.0f} m, {:.0f} hp", foe.zombie ? "zombie" : "soldier", foe.id,
                                   foe.distance, foe.hp));
  ChooseWeapon(c, foe.distance);
  const PlayerWeapon* w = p.CurrentWeaponBehaviour();
  const Content::WeaponStats* stats = nullptr;
  if (w) {
    const int index = Content::WeaponIndex(w->GetGameObject().Tag());
    if (index >= 0) stats = &Content::WeaponCatalogue()[static_cast<size_t>(index)];
  }
  const float speed = stats ? stats->bulletSpeed : 120;
  const float damage = stats ? stats->damage : 18;
  const float reach = stats && stats->kind == Content::WeaponClass::Sniper ? 140.0f : 38.0f;
  const bool empty = w && w->BulletsInMag <= 0;
  if (empty && w->BulletsAmount > 0 && !p.IsReloading()) Tap(c, KeyCode::R, Content::ControlNames::Reload);

  // Where to stand. A zombie within reach is backed away from. A foe beyond the weapon's reach is
  // walked in on while nobody else sees the player. Seen by two soldiers or more, hit hard,
  // reloading or low in the open: fall back to the nearest point that fewer of them see, still
  // aiming and firing on the way; with nothing near, run back the way walked. Otherwise step from
  // side to side (a soldier fixes his aim a moment before each shot, so a player moving across his
  // line is missed), close to where the fight began; unseen, stand for a steady aim.
  const float hp = p.GetCurrentHP();
  // (Hit points do not come back without a kit, so being low alone is no reason to hide.)
  // Nor is standing where a soldier sees the player who cannot be shot back from here.
  bool seenByUnshootable = false;
  for (int id : seenBy_) seenByUnshootable = seenByUnshootable || Unshootable(id);
  const bool hide =
      exposure_ >= 2 || seenByUnshootable ||
      (exposure_ >= 1 && (recentDamage_ > 15 || p.IsReloading()) && !(hp < 35 && view_.Alive() <= 1));
  // The point chosen is kept while it still hides better than here (no dithering between two).
  if (hide && hasSpot_ && levelSeconds_ - spotAt_ > 0.5 && !retreating_ &&
      cover_.Exposure(spot_.at, -1, exposure_) < exposure_)
    spotAt_ = levelSeconds_;
  if (hide && levelSeconds_ - spotAt_ > 0.5) {
    spotAt_ = levelSeconds_;
    hasSpot_ = cover_.FindHide(me, 13, spot_) && spot_.exposure < exposure_;
    retreating_ = false;
    // Running back turns the back on the foes: only while none is close.
    const bool close = !cover_.Threats().empty() && cover_.Threats().front().distance < 16;
    if ((!hasSpot_ || spot_.exposure > 0) && !close) {
      for (size_t i = trail_.size(); i-- > 0;) {
        if (Flat(trail_[i], me) < 4) continue;
        if (cover_.Exposure(trail_[i], -1, 1) == 0) {
          spot_ = {trail_[i], 0, false, Flat(trail_[i], me)};
          hasSpot_ = retreating_ = true;
          break;
        }
      }
    }
    if (hasSpot_)
      c.Say(fmt::format("falling back to {:.1f} {:.1f} ({} see it, {} see here)", spot_.at.x, spot_.at.z,
                        spot_.exposure, exposure_));
  }
  // No round has told on the target for a while (cover between, a ledge in the way): a point
  // near from which it can be shot and nobody else sees, else closer along the surface.
  // (Any foe hit counts: the target may change back and forth between two that cannot be hit.)
  if (view_.HitsThisFrame() > 0 || levelSeconds_ - fightingSince_ > 0.5) {
    if (view_.HitsThisFrame() > 0) flanks_ = 0;
    progressAt_ = levelSeconds_;
  }
  fightingSince_ = levelSeconds_;
  // (Not at once from one just taken as the target, unless the targets change back and forth with
  // no hit for long; and later from a foe close by.)
  const double patience = foe.distance > 10 ? 6 : 12;
  if (levelSeconds_ - progressAt_ > patience && levelSeconds_ > flankUntil_ && !hide &&
      foe.distance <= reach && (levelSeconds_ - targetSeenAt_ > 3 || levelSeconds_ - progressAt_ > 20)) {
    progressAt_ = levelSeconds_;
    flankUntil_ = levelSeconds_ + 3;
    // Twice without a hit: that one is left alone for a while and another fought first.
    if (++flanks_ > 2) {
      flanks_ = 0;
      if (unshootableUntil_.size() < view_.Foes().size()) unshootableUntil_.resize(view_.Foes().size(), -1);
      unshootableUntil_[static_cast<size_t>(foe.id)] = levelSeconds_ + 12;
      c.Say(fmt::format("no shot at {} {} from anywhere near; another first",
                        foe.zombie ? "zombie" : "soldier", foe.id));
      flankUntil_ = levelSeconds_;
      return;
    }
    // First a point near with a clear line (farther than a step), then up to the foe himself.
    Spot peek;
    const bool near = flanks_ == 1 && cover_.FindPeek(me, 14, foe, peek) && peek.walk > 2.5f;
    flankTo_ = near ? peek.at : foe.position;
    if (!near) flankUntil_ = levelSeconds_ + 6;
    c.Say(fmt::format("no clear shot at {} {}; moving to {:.1f} {:.1f}", foe.zombie ? "zombie" : "soldier",
                      foe.id, flankTo_.x, flankTo_.z));
  }
  // (A soldier at arm's length is backed away from as well: the barrel would be past him.)
  const bool zombieNear = foe.distance < (foe.zombie ? 6.0f : 3.0f);
  if (!zombieNear && !hide && levelSeconds_ < flankUntil_ && Flat(me, flankTo_) > 0.6f) {
    Trigger(c, false);
    Travel(c, flankTo_, 0.5f, false);
    return;
  }
  if (!zombieNear && hide && hasSpot_ && Flat(me, spot_.at) > 0.4f) {
    hiding_ = true;
    if (retreating_) {
      Trigger(c, false);
      Travel(c, spot_.at, 0.4f, true);
      return;
    }
    MoveToward(c, spot_.at);
  } else if (!zombieNear && foe.distance > reach && exposure_ <= 1) {
    Trigger(c, false);
    Travel(c, foe.position, 1.2f, false);
    return;
  } else if (zombieNear) {
    StepOnSurface(c, -1, 0);
  } else {
    if (hiding_) {
      hiding_ = false;
      hasSpot_ = false;
      if (exposure_ == 0) holdUntil_ = levelSeconds_ + c.rng.Range(2.5f, 4.5f);
    }
    if (exposure_ == 0) {
      Move(c, 0, 0, false);
      anchor_ = me;
    } else {
      if (levelSeconds_ > dodgeUntil_ || Flat(me, anchor_) > 2.0f) {
        dodge_ = dodge_ > 0 ? -1.0f : 1.0f;
        dodgeUntil_ = levelSeconds_ + c.rng.Range(0.5f, 1.2f);
        if (Flat(me, anchor_) > 2.0f) anchor_ = me + (anchor_ - me) * 0.5f;
      }
      // Across the line of the nearest soldier who sees the player (the one fought or another),
      // kept to the surface: the edge of a roof or a stair on this side, the other way next time.
      Vec3 across(0, 0, 0);
      for (const Threat& t : cover_.Threats()) {
        if (t.distance > CoverSense::ThreatRange) break;
        if (!CoverSense::Sees(t, me)) continue;
        const Vec3 to = Engine::Math::Normalized(Vec3(t.eye.x - me.x, 0, t.eye.z - me.z));
        across = Vec3(to.z, 0, -to.x) * dodge_;
        break;
      }
      Engine::NavMeshHit on, edge;
      if (Engine::Math::SqrMagnitude(across) < 0.5f || !Engine::Navigation::SamplePosition(me, on, 1.0f)) {
        if (!StepOnSurface(c, 0, dodge_)) dodge_ = -dodge_;
      } else if (Engine::Navigation::Raycast(on.position, on.position + across * 1.5f, edge)) {
        dodge_ = -dodge_;
        Move(c, 0, 0, false);
      } else {
        MoveToward(c, me + across * 3.0f);
      }
    }
  }

  // The head (four times the damage) while it is big enough to hit and a body hit would not kill,
  // else the chest; led by the foe's motion over the bullet's flight.
  const bool head = damage < foe.hp && foe.distance < (foe.zombie ? 16 : 26);
  // (The press reaches the gun a frame or two after the hand moves.)
  const float flight = foe.distance / speed + 2 * c.dt;
  const Vec3 lead(foe.velocity.x * flight, 0, foe.velocity.z * flight);
  // A small, slowly wandering error.
  const float wobble =
      std::sin(static_cast<float>(levelSeconds_) * 1.7f + static_cast<float>(foe.id)) * 0.015f;
  const Vec3 point = (head ? foe.headAt : foe.chestAt) + lead + Vec3(wobble, wobble * 0.5f, 0);
  const float err = aim_.Toward(c, point, TurnSpeed);
  const bool reacted = levelSeconds_ - targetSeenAt_ >= reaction_;
  // On target: the crosshair turns red over a foe (the aim ray is on a body, not on the wall in
  // front of it) and the view is within the part aimed at; a round is not spent on a likely miss,
  // so the shots come in short bursts that let the kick settle.
  const float radius = head ? 0.07f : 0.15f;
  const float tolerance =
      std::max(0.2f, std::atan2(radius, std::max(foe.distance, 0.1f)) * Engine::Math::Rad2Deg);
  // The muzzle hangs below and beside the eye: a head seen over a parapet may be out of the
  // barrel's line, and the rounds would only chip the wall (a player sees them strike it).
  bool clearBarrel = true;
  if (w && levelSeconds_ - barrelAt_ > 0.1) {
    barrelAt_ = levelSeconds_;
    if (const GameObject* muzzle = w->BulletPosition.Get()) {
      const GameObject* body = foe.zombie ? (foe.walker.Get() ? &foe.walker->GetGameObject() : nullptr)
                                          : (foe.soldier.Get() ? &foe.soldier->GetGameObject() : nullptr);
      const Vec3 from = muzzle->GetTransform().Position();
      barrelClear_ = view_.ClearLine(from, point, body) || view_.ClearLine(from, foe.chestAt, body);
    }
  }
  clearBarrel = barrelClear_;
  const bool onTarget = Showing(EnemyCrosshair) && err < tolerance && clearBarrel;
  Trigger(c, reacted && onTarget && !empty && !swapping_ && foe.distance <= reach);
}

Vec3 LevelPilot::WatchPoint(const Foe& foe) {
  // The corner of the way from here to him nearest to the player, at head height: where he shows
  // first if he comes (a player holds the aim on the corner, not on the wall in between).
  if (foe.id != watchId_ || levelSeconds_ - watchAt_ > 0.5) {
    watchId_ = foe.id;
    watchAt_ = levelSeconds_;
    watch_ = foe.headAt;
    const Vec3 me = view_.Player()->GetTransform().Position();
    Engine::NavMeshHit from, to;
    if (Engine::Navigation::SamplePosition(me, from, 2) &&
        Engine::Navigation::SamplePosition(foe.position, to, 3) &&
        Engine::Navigation::CalculatePath(from.position, to.position, watchPath_)) {
      for (const Vec3& corner : watchPath_.Corners())
        if (Flat(corner, me) > 2.5f) {
          watch_ = corner + Vec3(0, 1.6f, 0);
          break;
        }
    }
  }
  return watch_;
}

bool LevelPilot::Unshootable(int foeId) const {
  return foeId >= 0 && static_cast<size_t>(foeId) < unshootableUntil_.size() &&
         unshootableUntil_[static_cast<size_t>(foeId)] > levelSeconds_;
}

void LevelPilot::MoveToward(PilotContext& c, Vec3 to) {
  const Vec3 me = view_.Player()->GetTransform().Position();
  Vec3 eye;
  float yaw = 0, pitch = 0;
  if (!AimControl::View(eye, yaw, pitch)) return;
  float wantYaw = 0, wantPitch = 0;
  YawPitch(to - me, wantYaw, wantPitch);
  const float off = Engine::Math::DeltaAngle(yaw, wantYaw) * Engine::Math::Deg2Rad;
  Move(c, std::cos(off), std::sin(off), false);
}

void LevelPilot::ChooseWeapon(PilotContext& c, float range) {
  PlayerBehaviour& p = *view_.Player();
  // Touch: the choice panel was opened for a slot; press it once it shows.
  if (swapping_) {
    const std::string slot = fmt::format("{}/Slot{}", ChoicePanel, swapSlot_ + 1);
    if (Showing(slot.c_str())) {
      std::string error;
      if (!c.hands.Press(slot, error)) c.Say("the weapon slot: " + error);
      swapping_ = false;
    } else if (levelSeconds_ - lastWeaponSwap_ > 1.5) {
      swapping_ = false;
    }
    return;
  }
  if (levelSeconds_ - lastWeaponSwap_ < 3 || p.IsReloading() || p.IsSwapingWeapon() ||
      p.IsWeaponChangePending())
    return;
  // Far: the slowest-firing weapon (a rifle that hits hard); near: the quickest. Only weapons with
  // rounds left count (not one the weapon choice shows locked, not bought), and the drawn one when it
  // is empty does not.
  int quick = -1, slow = -1;
  float quickest = 1e9f, slowest = -1;
  for (int i = 0; i < 9; ++i) {
    const PlayerWeapon* w = p.WeaponAt(i);
    if (!w || w->IsLocked() || w->BulletsInMag + w->BulletsAmount <= 0) continue;  // a lock shows on it
    if (w->ShootFrequency < quickest) quickest = w->ShootFrequency, quick = i;
    if (w->ShootFrequency > slowest) slowest = w->ShootFrequency, slow = i;
  }
  const int want = range > 18 ? slow : quick;
  if (want < 0 || want == p.CurrentWeaponIndex()) return;
  lastWeaponSwap_ = levelSeconds_;
  c.Say(fmt::format("weapon in slot {} for {:.0f} m", want + 1, range));
  if (!c.config.touch) {
    c.hands.Tap(KeyCode::Alpha1 + want);
    return;
  }
  std::string error;
  if (c.hands.Press(ControlPath(Content::ControlNames::OnFoot, Content::ControlNames::WeaponChoose), error)) {
    swapping_ = true;
    swapSlot_ = want;
  } else {
    c.Say("the weapon choice: " + error);
  }
}

// ---- Travel ----

void LevelPilot::Travel(PilotContext& c, Vec3 destination, float arriveWithin, bool run) {
  PlayerBehaviour& p = *view_.Player();
  const Vec3 me = p.GetTransform().Position();
  if (Flat(me, destination) <= arriveWithin) {
    Move(c, 0, 0, false);
    aim_.Rest(c);
    return;
  }
  if (levelSeconds_ - pathAt_ > 1.0 || Flat(destination, pathGoal_) > 2) {
    Engine::NavMeshHit from, to;
    const bool ok = Engine::Navigation::SamplePosition(me, from, 3) &&
                    Engine::Navigation::SamplePosition(destination, to, 4) &&
                    Engine::Navigation::CalculatePath(from.position, to.position, path_);
    if (!ok) path_.Clear();
    pathGoal_ = destination;
    pathAt_ = levelSeconds_;
    corner_ = 1;
  }
  Vec3 next = destination;
  bool sharpTurn = false;
  const auto corners = path_.Corners();
  if (path_.Status() != Engine::NavMeshPathStatus::PathInvalid && corners.size() >= 2) {
    // A sharp turn at a corner (a stair landing, a doorway) is taken close and slowly, so the
    // step does not carry on past it and over an edge.
    auto sharpAt = [&](size_t i) {
      if (i + 1 >= corners.size()) return false;
      float inYaw = 0, outYaw = 0, unused = 0;
      YawPitch(corners[i] - me, inYaw, unused);
      YawPitch(corners[i + 1] - corners[i], outYaw, unused);
      return std::fabs(Engine::Math::DeltaAngle(inYaw, outYaw)) > 40;
    };
    while (corner_ < static_cast<int>(corners.size()) - 1) {
      const size_t i = static_cast<size_t>(corner_);
      if (Flat(me, corners[i]) >= (sharpAt(i) ? 0.3f : 0.6f)) break;
      ++corner_;
    }
    const size_t at = static_cast<size_t>(std::min(corner_, static_cast<int>(corners.size()) - 1));
    next = corners[at];
    sharpTurn = Flat(me, next) < 1.6f && sharpAt(at);
  }
  // Stuck against something: step aside and jump for a moment, then try the path again.
  if (Flat(me, stuckFrom_) > 0.8f) {
    stuckFrom_ = me;
    stuckSince_ = levelSeconds_;
  } else if (levelSeconds_ - stuckSince_ > 2.5 && unstickUntil_ < levelSeconds_) {
    unstickUntil_ = levelSeconds_ + 0.8;
    unstickStrafe_ = c.rng.Value() < 0.5f ? -1.0f : 1.0f;
    stuckSince_ = levelSeconds_;
    pathAt_ = -100;
    c.Say("stuck; stepping aside");
    Tap(c, KeyCode::Space, Content::ControlNames::Jump);
  }
  Vec3 eye;
  float yaw = 0, pitch = 0;
  if (!AimControl::View(eye, yaw, pitch)) return;
  // Look where the feet go, level with the eyes.
  const Vec3 lookAt(next.x, eye.y - 0.15f * std::max(1.0f, Flat(eye, next)), next.z);
  aim_.Toward(c, lookAt, WalkTurnSpeed);
  float wantYaw = 0, wantPitch = 0;
  YawPitch(next - me, wantYaw, wantPitch);
  const float off = Engine::Math::DeltaAngle(yaw, wantYaw);
  if (unstickUntil_ > levelSeconds_) {
    Move(c, 0.3f, unstickStrafe_, false);
    return;
  }
  const float rad = off * Engine::Math::Deg2Rad;
  if (sharpTurn && std::fabs(off) < 50 && (c.frame % 3 != 0 || p.SmoothedForward() > 0.4f))
    Move(c, 0, 0, false);  // short steps into the corner
  else if (std::fabs(off) < 50)
    Move(c, std::cos(rad), std::fabs(off) > 20 ? std::sin(rad) : 0.0f, run && std::fabs(off) < 15);
  else
    Move(c, 0, 0, false);  // turn on the spot first
}

bool LevelPilot::StepOnSurface(PilotContext& c, float forward, float strafe) {
  Vec3 eye;
  float yaw = 0, pitch = 0;
  const Vec3 me = view_.Player()->GetTransform().Position();
  Engine::NavMeshHit on;
  if (!AimControl::View(eye, yaw, pitch) || !Engine::Navigation::SamplePosition(me, on, 1.0f)) {
    Move(c, forward, strafe, false);
    return true;
  }
  const float r = yaw * Engine::Math::Deg2Rad;
  const Vec3 ahead(std::sin(r), 0, std::cos(r)), right(std::cos(r), 0, -std::sin(r));
  // Clear when the surface goes on for a good stride that way (a step off a stair or a roof's edge
  // is a fall the fight cannot afford).
  auto clear = [&](float f, float s) {
    if (std::fabs(f) < 0.05f && std::fabs(s) < 0.05f) return true;
    Vec3 d = ahead * f + right * s;
    d = Engine::Math::Normalized(d) * 1.5f;
    Engine::NavMeshHit edge;
    return !Engine::Navigation::Raycast(on.position, on.position + d, edge);
  };
  if (clear(forward, strafe)) {
    Move(c, forward, strafe, false);
    return true;
  }
  if (clear(forward, 0)) {
    Move(c, forward, 0, false);
  } else if (clear(0, strafe)) {
    Move(c, 0, strafe, false);
  } else {
    Move(c, 0, 0, false);
  }
  return false;
}

void LevelPilot::WalkStraight(PilotContext& c, Vec3 to) {
  const Vec3 me = view_.Player()->GetTransform().Position();
  Vec3 eye;
  float yaw = 0, pitch = 0;
  if (!AimControl::View(eye, yaw, pitch)) return;
  aim_.Toward(c, Vec3(to.x, eye.y - 0.15f * std::max(1.0f, Flat(eye, to)), to.z), WalkTurnSpeed);
  float wantYaw = 0, wantPitch = 0;
  YawPitch(to - me, wantYaw, wantPitch);
  const float off = Engine::Math::DeltaAngle(yaw, wantYaw) * Engine::Math::Deg2Rad;
  Move(c, std::cos(off), std::sin(off), false);
}

// ---- Hands ----

void LevelPilot::Move(PilotContext& c, float forward, float strafe, bool run) {
  if (!c.config.touch) {
    c.hands.Hold(KeyCode::W, forward > 0.3f);
    c.hands.Hold(KeyCode::S, forward < -0.3f);
    c.hands.Hold(KeyCode::D, strafe > 0.3f);
    c.hands.Hold(KeyCode::A, strafe < -0.3f);
    c.hands.Hold(KeyCode::LeftShift, run);
    return;
  }
  const GameObject* stick =
      FindObjectByPath(ControlPath(Content::ControlNames::OnFoot, Content::ControlNames::Joystick));
  Vec2 centre;
  if (std::fabs(forward) < 0.05f && std::fabs(strafe) < 0.05f) {
    c.hands.Lift(StickFinger);
    return;
  }
  if (!stick || !ScreenCentre(*stick, centre)) return;
  const Engine::RectTransform* rect = const_cast<GameObject*>(stick)->GetRectTransform();
  Vec2 corners[4];
  float radius = 100;
  if (rect && Engine::GetScreenCorners(*rect, corners))
    radius = std::fabs(corners[2].x - corners[0].x) * 0.5f;
  const float len = std::max(1.0f, std::sqrt(forward * forward + strafe * strafe));
  Vec2 at(centre.x + strafe / len * radius * 0.85f, centre.y - forward / len * radius * 0.85f);
  if (run && forward > 0.5f) at = Vec2(centre.x, centre.y - radius * 1.35f);  // up into the run lane
  if (!c.hands.IsTouching(StickFinger)) {
    c.hands.Touch(StickFinger, centre);  // the thumb lands on the stick, then pushes
    return;
  }
  c.hands.Touch(StickFinger, at);
}

void LevelPilot::Trigger(PilotContext& c, bool held) {
  if (!c.config.touch) {
    c.hands.Hold(KeyCode::Mouse0, held);
    return;
  }
  if (!held) {
    c.hands.Lift(FireFinger);
    return;
  }
  if (c.hands.IsTouching(FireFinger)) return;
  const GameObject* fire =
      FindObjectByPath(ControlPath(Content::ControlNames::Weapon, Content::ControlNames::Fire));
  Vec2 centre;
  if (fire && fire->ActiveInHierarchy() && ScreenCentre(*fire, centre)) c.hands.Touch(FireFinger, centre);
}

void LevelPilot::Tap(PilotContext& c, int keyCode, const char* touchButton) {
  if (levelSeconds_ - lastSwapAt_ < 0.3) return;  // one button at a time
  lastSwapAt_ = levelSeconds_;
  if (!c.config.touch) {
    c.hands.Tap(keyCode);
    return;
  }
  if (!touchButton) return;
  const char* panel = touchButton == Content::ControlNames::Reload ? Content::ControlNames::Weapon
                                                                   : Content::ControlNames::OnFoot;
  std::string error;
  if (!c.hands.Press(ControlPath(panel, touchButton), error)) c.Say(std::string(touchButton) + ": " + error);
}

}  // namespace Gunward::Autopilot
