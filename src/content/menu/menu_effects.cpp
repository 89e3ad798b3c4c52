// The reward burst, the paired activation and the pulse.
#include "content/menu/menu_effects.h"

#include "core/ui/base_button.h"
#include "platform/core/math.h"
#include "platform/core/rect_transform.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <cmath>

namespace Content::MenuScene {

// Starts the burst over each time its object is shown; the immediate Update places the pieces at
// once instead of leaving them where the last run ended.
void RewardBurst::OnEnable() {
  age_ = 0;
  Update();
}

void RewardBurst::Update() {
  age_ += Engine::Time::UnscaledDeltaTime();
  const float t = std::min(age_ / 1.2f, 1.0f);
  // Ease-out: halfway through the 1.2 seconds (t = 0.5) the pieces have already covered 0.75 of
  // their way.
  const float ease = 1 - (1 - t) * (1 - t);
  // Opaque for 2.2 seconds, then gone at 3.0; at 2.6 the alpha is 0.5.
  const float fade = age_ < 2.2f ? 1.0f : std::max(0.0f, 1 - (age_ - 2.2f) / 0.8f);
  const size_t n = pieces.size();
  for (size_t i = 0; i < n; ++i) {
    Engine::GameObject* g = pieces[i].Get();
    if (!g) continue;
    const float angle = 6.2831853f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    // Neighbours reach 0.6, 0.8 and 1.0 of the radius in turn (252, 336 and 420 by default), which
    // breaks up the ring.
    const float r = radius * ease * (0.6f + 0.4f * static_cast<float>(i % 3) / 2.0f);
    if (Engine::RectTransform* rt = g->GetRectTransform()) {
      rt->SetAnchoredPosition({std::cos(angle) * r, std::sin(angle) * r * 0.7f});
      g->GetTransform().SetLocalEulerAngles({0, 0, age_ * 90.0f * (i % 2 ? 1.0f : -1.0f)});
      const float s = 0.4f + 0.8f * ease;
      g->GetTransform().SetLocalScale({s, s, 1});
    }
    if (auto* img = g->GetComponent<Engine::Image>()) img->color.a = fade;
  }
}

void ActiveWith::OnEnable() {
  if (Engine::GameObject* g = other.Get()) g->SetActive(true);
}

void ActiveWith::OnDisable() {
  if (Engine::GameObject* g = other.Get()) g->SetActive(false);
}

void Pulse::Update() {
  t_ += Engine::Time::UnscaledDeltaTime();
  const float s = 1 + amount * std::sin(t_ * speed);
  GetTransform().SetLocalScale({s, s, 1});
}

void DimWhenLocked::Update() {
  Norvik::UI::BaseButton* b = button.Get();
  if (!b) return;
  auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>();
  if (!group) group = GetGameObject().AddComponent<Engine::CanvasGroup>();
  const Engine::Selectable* g = gate.Get();
  // An empty gate counts as open, so a button without a second switch depends on its own state
  // alone.
  group->alpha = b->IsInteractable() && (!g || g->Interactable()) ? 1.0f : 0.4f;
}

}  // namespace Content::MenuScene
