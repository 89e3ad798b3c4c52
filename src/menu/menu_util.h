// Small helpers the menu's components share: switching optional scene objects, writing optional
// texts, and one-way calls to the sound service.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"
#include "progress/my_audio_manager.h"

#include <string>

namespace MenuUtil {

inline void SetActive(const Engine::Handle<Engine::GameObject>& object, bool active) {
  if (Engine::GameObject* g = object.Get()) g->SetActive(active);
}

inline bool IsActive(const Engine::Handle<Engine::GameObject>& object) {
  Engine::GameObject* g = object.Get();
  return g && g->ActiveSelf();
}

// Writes only a changed text, so an unchanged label is not laid out again.
inline void SetText(const Engine::Handle<Engine::Text>& text, const std::string& value) {
  if (Engine::Text* t = text.Get(); t && t->GetText() != value) t->SetText(value);
}

inline std::string TextOf(const Engine::Handle<Engine::Text>& text) {
  Engine::Text* t = text.Get();
  return t ? t->GetText() : std::string();
}

// Plays a sound of the sound service when one lives (a one-way call).
template <class M>
void Sound(M method) {
  if (MyAudioManager* a = MyAudioManager::Instance.Get()) (a->*method)();
}

}  // namespace MenuUtil
