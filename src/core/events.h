// The event bus: named global events with ordered handler lists, called synchronously, and the one
// static registry (Events) through which every part of the game announces and listens.
//
//   Events::PlayerDied = Events::PlayerDied + Handler<>(this, &GameManager::OnPlayerDied);
//   Events::PlayerDied.Subscribe(this, &GameManager::OnPlayerDied);      // the same
//   Events::PlayerDied.Call();
//
// Handlers run from the most recently subscribed to the first. A handler may subscribe or
// unsubscribe anything during a call: one subscribed during the call waits for the next call, one
// removed during the call is not run by it, and every other handler runs exactly once.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

// Argument types of the game's one-argument events; defined by the gameplay folders.
namespace Gunward {
class PlayerWeapon;
class EnemyBullet;
class ZombieBehaviour;
class EnemyBehaviour;
}  // namespace Gunward

namespace Norvik {

// A handler: a target object and a method of it (or a free / static function). Two handlers are
// equal when they name the same target and the same method, even when made separately, so the
// handler built to unsubscribe finds the one built to subscribe.
template <class... Args>
class Handler {
 public:
  Handler() = default;

  // The target may be of a class derived from the method's class (a panel subscribing a method of
  // its base); it is kept as a pointer to the method's class.
  template <class T, class C>
  requires std::is_base_of_v<C, T> Handler(T* target, void (C::*method)(Args...))
      : target_(static_cast<C*>(target)) {
    static_assert(sizeof(method) <= MethodBytes);
    std::memcpy(method_, &method, sizeof(method));
    invoke_ = &InvokeMember<C, decltype(method)>;
  }
  template <class T, class C>
  requires std::is_base_of_v<C, T> Handler(const T* target, void (C::*method)(Args...) const)
      : target_(const_cast<C*>(static_cast<const C*>(target))) {
    static_assert(sizeof(method) <= MethodBytes);
    std::memcpy(method_, &method, sizeof(method));
    invoke_ = &InvokeMember<const C, decltype(method)>;
  }
  // A free or static function.
  Handler(void (*function)(Args...)) {  // NOLINT: implicit on purpose
    std::memcpy(method_, &function, sizeof(function));
    invoke_ = &InvokeFunction;
  }

  void operator()(Args... args) const { invoke_(*this, args...); }
  explicit operator bool() const { return invoke_ != nullptr; }
  // Same target and same method (the invoker tells methods of different classes apart).
  bool operator==(const Handler& o) const {
    return target_ == o.target_ && invoke_ == o.invoke_ && std::memcmp(method_, o.method_, MethodBytes) == 0;
  }
  const void* Target() const { return target_; }

 private:
  static constexpr std::size_t MethodBytes = 2 * sizeof(void*);

  template <class C, class M>
  static void InvokeMember(const Handler& h, Args... args) {
    M method;
    std::memcpy(&method, h.method_, sizeof(method));
    (static_cast<C*>(h.target_)->*method)(args...);
  }
  static void InvokeFunction(const Handler& h, Args... args) {
    void (*function)(Args...);
    std::memcpy(&function, h.method_, sizeof(function));
    function(args...);
  }

  void* target_ = nullptr;
  alignas(void*) unsigned char method_[MethodBytes] = {};
  void (*invoke_)(const Handler&, Args...) = nullptr;
};

// The process-wide record of called events, read by the automated-play protocol. Bounded: it keeps
// the most recent Capacity names; recording never allocates.
class EventJournal {
 public:
  static constexpr std::size_t Capacity = 4096;
  // Appends a name (static storage: the registry's names are literals).
  static void Record(const char* name);
  // Moves the names recorded since the previous Drain into out, oldest first; returns how many older
  // names were dropped because the journal was full.
  static std::size_t Drain(std::vector<std::string_view>& out);
  // Names recorded and not yet drained.
  static std::size_t Size();
  static void Clear();
};

// Base of every event object.
class IEvent {
 public:
  // name must have static storage duration (a literal): it is the registry field's name.
  constexpr explicit IEvent(const char* name) : name_(name) {}
  virtual ~IEvent() = default;
  IEvent(const IEvent&) = delete;
  IEvent& operator=(const IEvent&) = delete;

  // The name of the registry field that holds this event ("PlayerDied").
  std::string_view Name() const { return name_; }

  // Reports "Event duplicate subscription detected: <name>" to the engine log as an exception
  // entry. Nothing is thrown: control returns to the caller.
  void ThrowSubscribeException() const;

 protected:
  void Journal() const { EventJournal::Record(name_); }

 private:
  const char* name_;
};

// An event whose handlers take the given arguments: Event<> (none), Event<T>, Event<T1, T2>,
// Event<T1, T2, T3>.
template <class... Args>
class Event final : public IEvent {
  static_assert(sizeof...(Args) <= 3, "events take at most three arguments");

 public:
  using HandlerType = Handler<Args...>;

  constexpr explicit Event(const char* name) : IEvent(name) {}

  // Subscribes (after the duplicate check) and yields this same event.
  Event& operator+(const HandlerType& handler) {
    DoubleSubscriptionCheck(handler);
    subscribers_.push_back(handler);
    return *this;
  }
  // Removes the first equal subscriber, if any, and yields this same event.
  Event& operator-(const HandlerType& handler) {
    for (std::size_t i = 0; i < subscribers_.size(); ++i) {
      if (!(subscribers_[i] == handler)) continue;
      if (callDepth_ > 0) {
        // Keep indices stable for the running walk: blank the slot now, drop it when the call ends.
        subscribers_[i] = HandlerType{};
        hasBlanks_ = true;
      } else {
        subscribers_.erase(subscribers_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      break;
    }
    return *this;
  }
  Event& operator+=(const HandlerType& handler) { return *this + handler; }
  Event& operator-=(const HandlerType& handler) { return *this - handler; }
  // Storing the result of + or - back into the registry field (Events::X = Events::X + h) assigns an
  // event to itself, which keeps it as it is.
  Event& operator=(const Event& other) {
    if (this != &other) subscribers_ = other.subscribers_;
    return *this;
  }

  void Subscribe(const HandlerType& handler) { *this + handler; }
  void Unsubscribe(const HandlerType& handler) { *this - handler; }
  template <class C, class M>
  void Subscribe(C* target, M method) {
    Subscribe(HandlerType(target, method));
  }
  template <class C, class M>
  void Unsubscribe(C* target, M method) {
    Unsubscribe(HandlerType(target, method));
  }

  // Reports a duplicate when an equal handler is already subscribed (the subscription still goes on).
  void DoubleSubscriptionCheck(const HandlerType& handler) const {
    if (Contains(handler)) ThrowSubscribeException();
  }

  // Runs the subscribers from the last subscribed to the first. The count is read once, so handlers
  // added during the call wait for the next one.
  void Call(Args... args) {
    Journal();
    std::size_t count = subscribers_.size();
    if (count == 0) return;
    CallScope scope(*this);
    for (std::size_t i = count; i-- > 0;) {
      // Copy: a handler that subscribes may grow (and move) the list while it runs.
      HandlerType handler = subscribers_[i];
      if (handler) handler(args...);
    }
  }

  bool Contains(const HandlerType& handler) const {
    for (const HandlerType& h : subscribers_)
      if (h && h == handler) return true;
    return false;
  }
  // Subscribed handlers (a duplicate counts twice).
  std::size_t SubscriberCount() const {
    std::size_t n = 0;
    for (const HandlerType& h : subscribers_) n += h ? 1 : 0;
    return n;
  }
  // Drops every subscriber (tests; the game removes its handlers one by one).
  void Clear() {
    if (callDepth_ > 0) {
      for (HandlerType& h : subscribers_) h = HandlerType{};
      hasBlanks_ = true;
    } else {
      subscribers_.clear();
    }
  }
  // Reserves room so that subscribing never allocates up to this many handlers.
  void Reserve(std::size_t n) { subscribers_.reserve(n); }

 private:
  // Marks a call in progress (calls may nest) and compacts the list once the outermost ends, also
  // when a handler throws.
  struct CallScope {
    Event& event;
    explicit CallScope(Event& e) : event(e) { ++event.callDepth_; }
    ~CallScope() {
      if (--event.callDepth_ == 0 && event.hasBlanks_) event.Compact();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
  };
  void Compact() {
    std::erase_if(subscribers_, [](const HandlerType& h) { return !h; });
    hasBlanks_ = false;
  }

  std::vector<HandlerType> subscribers_;
  int callDepth_ = 0;
  bool hasBlanks_ = false;
};

// The registry: one event per field, named after its field, living until the process ends (scene
// changes do not reset it, so listeners that die with a scene unsubscribe themselves).
class Events {
 public:
  // Application and scene.
  static constinit inline Event<> ApplicationPaused{"ApplicationPaused"};
  static constinit inline Event<> ApplicationResumed{"ApplicationResumed"};
  static constinit inline Event<> SceneLoaded{"SceneLoaded"};
  static constinit inline Event<> SceneUnload{"SceneUnload"};

  // Game state: requests, then notifications.
  static constinit inline Event<> GamePauseRequested{"GamePauseRequested"};
  static constinit inline Event<> GameResumeRequested{"GameResumeRequested"};
  static constinit inline Event<> GameReplayRequested{"GameReplayRequested"};
  static constinit inline Event<> GameLoadHomeSceneRequested{"GameLoadHomeSceneRequested"};
  static constinit inline Event<> GameCompletdRequested{"GameCompletdRequested"};
  static constinit inline Event<> GamePaused{"GamePaused"};
  static constinit inline Event<> GameResumed{"GameResumed"};
  static constinit inline Event<> GameFinished{"GameFinished"};
  static constinit inline Event<> GameCompletd{"GameCompletd"};
  static constinit inline Event<> GameReplay{"GameReplay"};
  static constinit inline Event<> GameLoadHomeScene{"GameLoadHomeScene"};

  // Player input requests.
  static constinit inline Event<> JumpRequested{"JumpRequested"};
  static constinit inline Event<> CrouchRequested{"CrouchRequested"};
  static constinit inline Event<> FireRequested{"FireRequested"};
  static constinit inline Event<> ReloadRequested{"ReloadRequested"};
  static constinit inline Event<> AimActivateRequested{"AimActivateRequested"};
  static constinit inline Event<> WeaponChooseStartRequest{"WeaponChooseStartRequest"};
  static constinit inline Event<> WeaponChooseFinishRequest{"WeaponChooseFinishRequest"};
  static constinit inline Event<int> SwapWeaponRequested{"SwapWeaponRequested"};  // weapon slot index
  static constinit inline Event<int> DropWeaponRequested{"DropWeaponRequested"};  // weapon slot index
  static constinit inline Event<> UseVehicleRequested{"UseVehicleRequested"};
  static constinit inline Event<> GrenadeStartThrowRequest{"GrenadeStartThrowRequest"};
  static constinit inline Event<> GrenadeFinishThrowRequest{"GrenadeFinishThrowRequest"};

  // Menu.
  static constinit inline Event<> RequestMenu{"RequestMenu"};
  static constinit inline Event<> RequestMenuSettings{"RequestMenuSettings"};
  static constinit inline Event<> RequestMenuWeapon{"RequestMenuWeapon"};
  static constinit inline Event<> RequestMenuLocation{"RequestMenuLocation"};
  // Build index of the scene to load.
  static constinit inline Event<int> RequestMenuDownloading{"RequestMenuDownloading"};
  static constinit inline Event<> MenuClickSound{"MenuClickSound"};

  // Player notifications. Pointer arguments are valid during the call only.
  static constinit inline Event<> PlayerAimActivated{"PlayerAimActivated"};
  static constinit inline Event<> PlayerAimDeactivated{"PlayerAimDeactivated"};
  static constinit inline Event<> PlayerStartGrenadeThrow{"PlayerStartGrenadeThrow"};
  static constinit inline Event<> PlayerFinishGreandeThrow{"PlayerFinishGreandeThrow"};
  static constinit inline Event<Gunward::PlayerWeapon*> PlayerPickedUpWeapon{"PlayerPickedUpWeapon"};
  static constinit inline Event<Gunward::PlayerWeapon*> PlayerDropWeapon{"PlayerDropWeapon"};
  static constinit inline Event<> PlayerHideWeapon{"PlayerHideWeapon"};
  static constinit inline Event<> PlayerShowWeapon{"PlayerShowWeapon"};
  static constinit inline Event<> PlayerChangedWeapon{"PlayerChangedWeapon"};
  static constinit inline Event<> PlayerReloaded{"PlayerReloaded"};
  static constinit inline Event<> PlayerStand{"PlayerStand"};
  static constinit inline Event<> PlayerCrouch{"PlayerCrouch"};
  static constinit inline Event<> PlayerFire{"PlayerFire"};
  static constinit inline Event<> PlayerDied{"PlayerDied"};
  static constinit inline Event<> PlayerDetectVehicle{"PlayerDetectVehicle"};
  static constinit inline Event<> PlayerUndetectVehicle{"PlayerUndetectVehicle"};
  static constinit inline Event<> PlayerGetInVehicle{"PlayerGetInVehicle"};
  static constinit inline Event<> PlayerGetOutVehicle{"PlayerGetOutVehicle"};
  static constinit inline Event<> PlayerChangedHP{"PlayerChangedHP"};
  static constinit inline Event<> PlayerBuyHP{"PlayerBuyHP"};
  static constinit inline Event<Gunward::EnemyBullet*> PlayerBulletHit{"PlayerBulletHit"};
  static constinit inline Event<Gunward::ZombieBehaviour*> PlayerZombieHit{"PlayerZombieHit"};

  // Enemies and zombies.
  static constinit inline Event<Gunward::EnemyBehaviour*> EnemyCreated{"EnemyCreated"};
  static constinit inline Event<Gunward::EnemyBehaviour*> EnemyKilled{"EnemyKilled"};
  static constinit inline Event<> EnemyHeadshot{"EnemyHeadshot"};
  static constinit inline Event<Gunward::ZombieBehaviour*> ZombieCreated{"ZombieCreated"};
  static constinit inline Event<Gunward::ZombieBehaviour*> ZobmieKilled{"ZobmieKilled"};
  static constinit inline Event<> ZombieHeadshot{"ZombieHeadshot"};

  // Every event of the registry in declaration order (61).
  static const std::vector<IEvent*>& All();
};

}  // namespace Norvik
