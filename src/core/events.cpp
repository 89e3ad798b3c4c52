// The duplicate-subscription report, the call journal and the registry's list of events.
#include "core/events.h"

#include "platform/core/log.h"

#include <array>
#include <string>

namespace Norvik {

void IEvent::ThrowSubscribeException() const {
  // The message of an exception object that is reported, never thrown: game code throws nothing,
  // and the subscription goes ahead after the report.
  Engine::Log::Exception(std::string("Event duplicate subscription detected: ") + name_);
}

namespace {

// A ring of the most recent names; a fixed array, so recording a call never allocates.
struct Journal {
  std::array<const char*, EventJournal::Capacity> names{};
  std::size_t head = 0;   // index of the oldest name
  std::size_t count = 0;  // names held
  std::size_t dropped = 0;
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

}  // namespace

void EventJournal::Record(const char* name) {
  Journal& j = TheJournal();
  if (j.count == Capacity) {
    j.names[j.head] = name;
    j.head = (j.head + 1) % Capacity;
    ++j.dropped;
    return;
  }
  j.names[(j.head + j.count) % Capacity] = name;
  ++j.count;
}

std::size_t EventJournal::Drain(std::vector<std::string_view>& out) {
  Journal& j = TheJournal();
  for (std::size_t i = 0; i < j.count; ++i) out.emplace_back(j.names[(j.head + i) % Capacity]);
  std::size_t dropped = j.dropped;
  j.head = 0;
  j.count = 0;
  j.dropped = 0;
  return dropped;
}

std::size_t EventJournal::Size() {
  return TheJournal().count;
}

void EventJournal::Clear() {
  Journal& j = TheJournal();
  j.head = 0;
  j.count = 0;
  j.dropped = 0;
}

const std::vector<IEvent*>& Events::All() {
  static const std::vector<IEvent*> all = {
      &ApplicationPaused,
      &ApplicationResumed,
      &SceneLoaded,
      &SceneUnload,
      &GamePauseRequested,
      &GameResumeRequested,
      &GameReplayRequested,
      &GameLoadHomeSceneRequested,
      &GameCompletdRequested,
      &GamePaused,
      &GameResumed,
      &GameFinished,
      &GameCompletd,
      &GameReplay,
      &GameLoadHomeScene,
      &JumpRequested,
      &CrouchRequested,
      &FireRequested,
      &ReloadRequested,
      &AimActivateRequested,
      &WeaponChooseStartRequest,
      &WeaponChooseFinishRequest,
      &SwapWeaponRequested,
      &DropWeaponRequested,
      &UseVehicleRequested,
      &GrenadeStartThrowRequest,
      &GrenadeFinishThrowRequest,
      &RequestMenu,
      &RequestMenuSettings,
      &RequestMenuWeapon,
      &RequestMenuLocation,
      &RequestMenuDownloading,
      &MenuClickSound,
      &PlayerAimActivated,
      &PlayerAimDeactivated,
      &PlayerStartGrenadeThrow,
      &PlayerFinishGreandeThrow,
      &PlayerPickedUpWeapon,
      &PlayerDropWeapon,
      &PlayerHideWeapon,
      &PlayerShowWeapon,
      &PlayerChangedWeapon,
      &PlayerReloaded,
      &PlayerStand,
      &PlayerCrouch,
      &PlayerFire,
      &PlayerDied,
      &PlayerDetectVehicle,
      &PlayerUndetectVehicle,
      &PlayerGetInVehicle,
      &PlayerGetOutVehicle,
      &PlayerChangedHP,
      &PlayerBuyHP,
      &PlayerBulletHit,
      &PlayerZombieHit,
      &EnemyCreated,
      &EnemyKilled,
      &EnemyHeadshot,
      &ZombieCreated,
      &ZobmieKilled,
      &ZombieHeadshot,
  };
  return all;
}

}  // namespace Norvik
