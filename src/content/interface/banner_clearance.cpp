// The medium rectangle's clearance: a component that shifts a centred element right of the banner.
#include "content/interface/banner_clearance.h"

#include "content/interface/interface_kit.h"
#include "platform/ads/ads.h"
#include "platform/core/component.h"
#include "platform/core/rect_transform.h"
#include "platform/window/screen.h"

#include <algorithm>

namespace Content::Interface {
namespace {

// Place runs from OnEnable and each LateUpdate, but moves the element only when the screen size
// differs from the last one handled.
class ClearOfMediumBanner : public Engine::Component {
 public:
  float width = 0;  // canvas units

  void OnEnable() override { Place(); }
  void LateUpdate() override { Place(); }

 private:
  void Place() {
    const int sw = Engine::Screen::Width(), sh = Engine::Screen::Height();
    if (sw <= 0 || sh <= 0 || (sw == placedWidth_ && sh == placedHeight_)) return;
    Engine::RectTransform* rect = GetGameObject().GetRectTransform();
    // Leaving before the size is recorded lets the next LateUpdate try again.
    if (!rect) return;
    // Zero marks the first placement. Later ones start from this same x, so shifts do not add up.
    if (placedWidth_ == 0) baseX_ = rect->AnchoredPosition().x;  // as built, centred
    placedWidth_ = sw;
    placedHeight_ = sh;
    // A 1280 × 720 screen gives 1080 / 720 = 1.5, so its canvas is 1920 units wide.
    const float toCanvas = 1080.0f / static_cast<float>(sh);  // canvases are matched to the height
    const float canvasWidth = static_cast<float>(sw) * toCanvas;
    const Engine::Ads::ScreenRect banner = Engine::Ads::BannerArea(
        Engine::Ads::BannerPosition::TopLeft, Engine::Ads::BannerSize::MediumRectangle,
        static_cast<float>(sw), static_cast<float>(sh));
    const float centred = (canvasWidth - width) * 0.5f;
    float left = std::max(centred, (banner.x + banner.w) * toCanvas + Gap);
    // The right margin caps the shift, but the outer max wins when that cap lies left of centre,
    // so the element never moves left of its centred place.
    left = std::max(centred, std::min(left, canvasWidth - Margin - width));
    rect->SetAnchoredPosition({baseX_ + left - centred, rect->AnchoredPosition().y});
  }

  int placedWidth_ = 0, placedHeight_ = 0;
  float baseX_ = 0;
};

}  // namespace

void KeepClearOfMediumBanner(Engine::GameObject& element, float width) {
  element.AddComponent<ClearOfMediumBanner>()->width = width;
}

}  // namespace Content::Interface
