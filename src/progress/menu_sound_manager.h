// MenuSoundManager: plays the menu's click whenever a menu button raises MenuClickSound. It lives
// and dies with the menu scene.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace Gunward {

class MenuSoundManager final : public Engine::Component {
 public:
  // The source with the click clip; when empty, the source on this object (its clip set to the
  // library's "Menu_Click" if it has none).
  Engine::Handle<Engine::AudioSource> clickSource;

  // Plays clickSource from the start.
  void OnMenuClickSound();

  void Awake() override;      // listens to MenuClickSound
  void OnDestroy() override;  // stops listening

 private:
  bool subscribed_ = false;
};

}  // namespace Gunward
