// Building blocks of the on-screen controls: interface rectangles, the round semi-transparent
// buttons with a generated icon, and the label of the grenades left.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/ui/graphic.h"

#include <string>

namespace Content::Controls {

// Control colours: dark glass discs with a light rim and a white icon, so the buttons read on the
// bright sky and the dark ground alike and the game stays visible through them.
inline constexpr Engine::Color Disc{0.04f, 0.05f, 0.07f, 0.38f};
inline constexpr Engine::Color Rim{1, 1, 1, 0.55f};
inline constexpr Engine::Color Icon{1, 1, 1, 0.92f};
inline constexpr Engine::Color FireRim{1, 0.38f, 0.3f, 0.85f};
inline constexpr Engine::Color Invisible{1, 1, 1, 0};

// A rectangle on the UI layer, anchored at a point of its parent (0..1 each way, y up), centred on
// position (canvas units from that anchor).
Engine::GameObject* Rect(const char* name, Engine::GameObject& parent, Engine::Vec2 anchor,
                         Engine::Vec2 position, Engine::Vec2 size);
// A rectangle covering its whole parent.
Engine::GameObject* Stretch(const char* name, Engine::GameObject& parent);
// An image of a generated sprite; decoration only (touches pass through) unless hit is set.
Engine::Image* AddImage(Engine::GameObject& object, const char* sprite, Engine::Color color, bool hit);
// A round button: a disc that takes the touches, a rim and a centred icon (iconScale of the
// diameter). The caller adds the behaviour (press style, hold, press and release).
Engine::GameObject* RoundButton(const char* name, Engine::GameObject& parent, Engine::Vec2 anchor,
                                Engine::Vec2 position, float diameter, const char* icon,
                                Engine::Color rim = Rim, float iconScale = 0.52f);
// A text without hit-testing, filling its parent rectangle.
Engine::Text* AddLabel(Engine::GameObject& parent, const char* name, float fontSize,
                       Engine::TextAnchor alignment);

// Shows the stored number of grenades on the grenade button; rewritten only when it changes.
class GrenadeCountLabel : public Engine::Component {
 public:
  Engine::Handle<Engine::Text> text;

  void OnEnable() override;
  void Update() override;

 private:
  void Refresh(bool force);
  int shown_ = -1;
};

}  // namespace Content::Controls
