// RewardHandler: slot arming, the per-frame cooldowns and countdowns, and the slot payouts.
#include "menu/reward_handler.h"

#include "ads/reward_dispatch.h"
#include "menu/economy.h"
#include "menu/main_menu_manager.h"
#include "menu/menu_util.h"
#include "menu/stored_time.h"
#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "progress/my_audio_manager.h"
#include "progress/stored_keys.h"

#include <algorithm>
#include <cstdio>

namespace {

// Runs five timed reward slots whose state lives in the store: a ready key (1 ready, 0 cooling)
// and the time of the last payout. Payout checks the ready key, then adds the goods from Pays and
// starts the cooldown in one deal; the watch methods are that same payout with no owed marks to
// clear. Update polls the slots each frame, draws the countdown and sets the ready key back to 1
// once an hour has passed. instance01 holds the registered handler, with a scene search as the
// fallback.
struct SlotPay {
  int energy, cash, gold;
};
// Indexed by slot - 1, and a zero adds nothing: slot 3 reads {0, 70, 4} and pays 70 cash and 4
// gold.
constexpr SlotPay Pays[RewardHandler::SlotCount] = {
    {50, 0, 0}, {0, 50, 2}, {0, 70, 4}, {0, 100, 6}, {0, 200, 8}};

// Which lockers a slot switches while cooling (on, off) and at expiry (the reverse); -1 is none.
struct Look {
  int on, off;
};
// Slot 2 reads {0, 1}: while it cools locker 0 is on and locker 1 off, and expiry swaps the two.
constexpr Look Looks[RewardHandler::SlotCount] = {{4, -1}, {0, 1}, {1, 2}, {2, 3}, {3, -1}};

void SetLocker(RewardHandler& h, int index, bool active) {
  // The sign test has to come before the cast, because -1 as a size_t would index far past the
  // array.
  if (index >= 0) MenuUtil::SetActive(h.Locker[static_cast<size_t>(index)], active);
}

// Depth first: the object itself is tried before its children, and the first handler met ends the
// search.
RewardHandler* FindInScene(Engine::GameObject& object) {
  if (auto* h = object.GetComponent<RewardHandler>()) return h;
  const Engine::Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (RewardHandler* h = FindInScene(t.Child(i)->GetGameObject())) return h;
  return nullptr;
}

}  // namespace

RewardHandler* RewardHandler::instance1_Callme() {
  // The search below runs only while no handler is registered, and its find is stored so the next
  // call ends here.
  if (RewardHandler* h = instance01.Get()) return h;
  if (Engine::Scene* scene = Engine::SceneManager::GetActiveScene())
    for (Engine::GameObject* root : scene->Roots())
      if (root && !root->IsDestroyed())
        if (RewardHandler* h = FindInScene(*root)) return instance01 = h, h;
  return nullptr;
}

void RewardHandler::Awake() {
  instance01 = this;
}

void RewardHandler::OnDestroy() {
  // A handler destroyed after another has registered must not clear the other's registration.
  if (instance01.Get() == this) instance01.Reset();
}

void RewardHandler::Start() {
  // First start: every slot ready.
  for (int n = 1; n <= SlotCount; ++n) {
    // VT at -1 marks a slot already set up. Without this test every start would set the ready key
    // to 1 and cut a running cooldown short.
    if (StoredKeys::VT(n).Get() == -1) continue;
    Economy::Deal().Set(StoredKeys::watch(n), 1).Set(StoredKeys::VT(n), -1).Commit();
  }
}

bool RewardHandler::Payout(int slot, unsigned clearOwed) {
  if (slot < 1 || slot > SlotCount) return false;
  Economy::Deal deal;
  const unsigned owed = RewardDispatch::Owed();
  // Only the marks named in clearOwed go: owed 6 with clearOwed 2 leaves 4.
  if (clearOwed & owed) deal.Set(StoredKeys::videoRewardOwed, static_cast<int>(owed & ~clearOwed));
  // This can still return true, which lets RewardPayout::PayOwed move on to the next purpose.
  if (StoredKeys::watch(slot).Get() != 1) return deal.Commit();  // cooling: nothing paid
  const SlotPay& pay = Pays[slot - 1];
  if (pay.energy) deal.Add(StoredKeys::energy, pay.energy);
  if (pay.cash) deal.Add(StoredKeys::cash, pay.cash);
  if (pay.gold) deal.Add(StoredKeys::gold, pay.gold);
  deal.Set(StoredKeys::videoWatchTime(slot), StoredTime::Format(Engine::Clock::Now()));
  deal.Set(StoredKeys::watch(slot), 0);
  // Sound and particles come after the commit, so a refused write shows no reward.
  if (!deal.Commit()) return false;
  MenuUtil::Sound(&MyAudioManager::NextSound);
  if (MainMenuManager* m = MainMenuManager::Instance.Get()) {
    if (slot == 1)
      m->ShowOthersParticle();
    else
      m->ShowCashGoldParticle();
  }
  return true;
}

void RewardHandler::WatchEnergy() {
  Payout(1, 0);
}
void RewardHandler::watch1() {
  Payout(2, 0);
}
void RewardHandler::watch2() {
  Payout(3, 0);
}
void RewardHandler::watch3() {
  Payout(4, 0);
}
void RewardHandler::watch4() {
  Payout(5, 0);
}

std::string RewardHandler::CountdownText(int64_t elapsed) {
  // The clamp keeps both fields within 0 to 59. After 75 seconds the text is 58:44: 59 - 1 minutes
  // and 59 - 15 seconds.
  elapsed = std::clamp<int64_t>(elapsed, 0, Cooldown - 1);
  const int minutes = 59 - static_cast<int>(elapsed / 60 % 60);
  const int seconds = 59 - static_cast<int>(elapsed % 60);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
  return buf;
}

void RewardHandler::Update() {
  for (int n = 1; n <= SlotCount; ++n) UpdateSlot(n);
}

void RewardHandler::UpdateSlot(int n) {
  const size_t i = static_cast<size_t>(n - 1);
  Norvik::UI::BaseButton* button = videoButtons[i].Get();
  if (StoredKeys::watch(n).Get() != 0) {
    MenuUtil::SetText(VideoTimer[i], ReadyText);
    return;
  }
  const Look& look = Looks[i];
  // Set again on every cooling frame, so a menu opened in the middle of a cooldown gets the right
  // look as well.
  SetLocker(*this, look.on, true);
  SetLocker(*this, look.off, false);
  if (button) button->SetIsInteractable(false);
  const int64_t now = Engine::Clock::Now();
  // Starting from a full cooldown makes a slot without a readable time expire in the test below.
  int64_t elapsed = Cooldown;
  if (const std::optional<int64_t> paid = StoredTime::Read(StoredKeys::videoWatchTime(n))) {
    elapsed = now - *paid;
    if (elapsed < 0) {
      // The clock went back past the payout: the hour runs from now.
      StoredKeys::videoWatchTime(n).Set(StoredTime::Format(now));
      elapsed = 0;
    }
  }
  // At 3599 seconds the text still reads 00:00; at 3600 the slot turns ready, and later frames
  // take the early return above.
  if (elapsed >= Cooldown) {
    StoredKeys::watch(n).Set(1);
    if (button) button->SetIsInteractable(true);
    SetLocker(*this, look.on, false);
    SetLocker(*this, look.off, true);
    MenuUtil::SetText(VideoTimer[i], ReadyText);
    return;
  }
  MenuUtil::SetText(VideoTimer[i], CountdownText(elapsed));
}
