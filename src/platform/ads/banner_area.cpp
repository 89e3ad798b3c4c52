// Where the networks draw their banners: sizes in dp by the screen's density, and the positions the
// game asks for. A phone build keeps this file beside its SDK forwarding.
#include "platform/ads/ads.h"

#include <algorithm>

namespace Engine::Ads {

ScreenRect BannerArea(BannerPosition position, BannerSize size, float screenWidth, float screenHeight) {
  // Density: a landscape phone is about 411 dp tall, a 4:3 tablet about 768 dp.
  const float aspect = screenHeight > 0 ? screenWidth / screenHeight : 16.0f / 9.0f;
  const float dp = screenHeight / (aspect >= 1.6f ? 411.0f : 768.0f);
  ScreenRect r;
  r.w = (size == BannerSize::Banner ? 320.0f : 300.0f) * dp;
  r.h = (size == BannerSize::Banner ? 50.0f : 250.0f) * dp;
  switch (position) {
    case BannerPosition::Top: {
      // The play screen's top: under the pause button (13 % of the height down), centred between
      // the left column (health, kit, radar: 46 % of the height wide) and the right one
      // (ammunition, counters, objectives: 54 %). Where the two leave too little room between them
      // (4:3), it sits lower, under the objectives (28 %), clear of the kit on its left.
      const float left = screenHeight * 0.463f, right = screenWidth - screenHeight * 0.537f;
      if (right - left >= r.w) {
        r.x = (left + right - r.w) * 0.5f;
        r.y = screenHeight * 0.13f;
      } else {
        r.x = std::max(left, (screenWidth - r.w) * 0.5f);
        r.y = screenHeight * 0.28f;
      }
      r.x = std::clamp(r.x, 0.0f, std::max(0.0f, screenWidth - r.w));
      break;
    }
    case BannerPosition::BottomLeft:
      r.x = 0;
      r.y = screenHeight - r.h;
      break;
    case BannerPosition::TopLeft:
      r.x = 0;
      r.y = 0;
      break;
  }
  return r;
}

}  // namespace Engine::Ads
