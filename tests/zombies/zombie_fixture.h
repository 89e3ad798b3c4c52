// A small world for zombie tests: a 60 m physics ground whose middle 40 m carry a navigation
// surface, a 2 m wall along x = 0 from z = -12 to 12 (solid and cut out of the surface), the real
// player behaviour on a bare capsule (layer "Player", tag "Player"), and zombies built by the
// zombie template, all on a fixed frame time of 1/60 s.
#pragma once

#include "core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "player/player_behaviour.h"
#include "testkit/headless_world.h"
#include "zombies/zombie_behaviour.h"

#include <gtest/gtest.h>

#include <vector>

namespace ZombieTests {

// Counts the calls of an event while it lives.
template <class... Args>
class EventCounter {
 public:
  explicit EventCounter(Norvik::Event<Args...>& e) : event_(e) { event_.Subscribe(this, &EventCounter::On); }
  ~EventCounter() { event_.Unsubscribe(this, &EventCounter::On); }
  EventCounter(const EventCounter&) = delete;
  EventCounter& operator=(const EventCounter&) = delete;
  int count = 0;

 private:
  void On(Args...) { ++count; }
  Norvik::Event<Args...>& event_;
};

class ZombieTest : public ::testing::Test {
 protected:
  ZombieTest();
  ~ZombieTest() override;

  // The player standing with its feet at feet (placed a few centimetres above, landing at once).
  Gunward::PlayerBehaviour* MakePlayer(Engine::Vec3 feet);
  // Puts the player's feet at feet at once (as MakePlayer does).
  static void PlacePlayer(Gunward::PlayerBehaviour* player, Engine::Vec3 feet);
  // A zombie from the template at feet facing yaw degrees; its first frame has not run yet.
  Gunward::ZombieBehaviour* MakeZombie(Engine::Vec3 feet, float yaw = 0,
                                       std::vector<Gunward::Waypoint> route = {});
  Engine::GameObject* Box(const char* name, Engine::Vec3 centre, Engine::Vec3 size, int layer = 0);
  // A bullet that never flies (its object stays inactive), for handing to hit boxes.
  Gunward::PlayerBullet* Bullet(float damage, Engine::Vec3 position = {0, 1, 0});
  // Takes the navigation surface away: agents then stand where they are put.
  void RemoveNavigationSurface();

  void Step(int frames = 1) { world.Step(frames); }
  bool StepUntil(const std::function<bool()>& condition, int maxFrames) {
    return world.StepUntil(condition, maxFrames);
  }
  // Steps the given seconds of game time.
  void StepSeconds(float seconds) { world.Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

  static bool AnimatorBool(Gunward::ZombieBehaviour* z, int32_t id);

  Testkit::HeadlessWorld world;

 private:
  int surface_ = 0;
};

}  // namespace ZombieTests
