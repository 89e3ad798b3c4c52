// ZombieVoice: the zombie's sounds. It growls now and then while it is up and about, swipes with a
// strike sound on each strike frame of its attack, and gives a last groan when it dies.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace Gunward {

class ZombieBehaviour;

class ZombieVoice : public Engine::Component {
 public:
  Engine::Handle<Engine::AudioSource> source;  // positional source on the zombie
  std::vector<Engine::AudioClipRef> growls;    // one is picked at random for each growl
  Engine::AudioClipRef strike;                 // the swipe of a strike
  Engine::Vec2 growlInterval{3, 8};            // seconds of game time between growls (min, max)

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The strike frame of the attack clip.
  void OnStrike();
  // The zombie died: one last growl, then silence.
  void OnZombieDied();

 private:
  void Growl();
  void ScheduleGrowl();
  bool IsActive() const;

  Engine::Handle<ZombieBehaviour> zombie;
  float untilGrowl_ = 0;
  bool subscribed_ = false;
};

}  // namespace Gunward
