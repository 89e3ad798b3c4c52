// MenuSoundManager: the menu click on the event bus.
#include "progress/menu_sound_manager.h"

#include "content/sounds/sounds.h"
#include "core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace Gunward {

// The subscribed_ flag keeps a repeated Awake from subscribing twice and lets OnDestroy undo only
// what was done. Between the two, each click event finds a source, gives it a clip if it has none,
// and plays it.
void MenuSoundManager::Awake() {
  if (subscribed_) return;
  Norvik::Events::MenuClickSound.Subscribe(this, &MenuSoundManager::OnMenuClickSound);
  subscribed_ = true;
}

void MenuSoundManager::OnDestroy() {
  if (!subscribed_) return;
  Norvik::Events::MenuClickSound.Unsubscribe(this, &MenuSoundManager::OnMenuClickSound);
  subscribed_ = false;
}

void MenuSoundManager::OnMenuClickSound() {
  if (!clickSource) clickSource = GetComponent<Engine::AudioSource>();
  if (!clickSource) {
    Engine::Log::Error("MenuSoundManager: no click source.");
    return;
  }
  // A clip already set on the source wins over the library's.
  if (!clickSource->Clip()) clickSource->SetClip(Engine::Sounds::Get("Menu_Click"));
  clickSource->Play();
}

}  // namespace Gunward
