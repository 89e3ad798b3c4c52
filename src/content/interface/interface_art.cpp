// The interface kit's generated art: frames, buttons, chips, the critical-damage vignette, the radar
// disc and its marks, the hit arrow, the crosshairs, icons and the nine weapon silhouettes, all
// drawn from shapes in code as white masks.
#include "content/interface/interface_kit.h"

#include "content/weapons/weapon_catalogue.h"
#include "platform/ui/sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Content::Interface {
namespace {

using namespace Engine::Shapes;
using Engine::Sprite;
using Engine::Vec2;
using Engine::Vec4;

// A chamfered rectangle: corners cut at 45 degrees, the military plate of the game's frames.
Sdf Chamfer(Vec2 half, float cut) {
  // The cut is measured along both sides, so each corner loses a right triangle with legs of that
  // length. It must stay below the smaller half size, or the points of neighbouring corners cross.
  const float x = half.x, y = half.y;
  return Polygon({{-x + cut, y},
                  {x - cut, y},
                  {x, y - cut},
                  {x, -y + cut},
                  {x - cut, -y},
                  {-x + cut, -y},
                  {-x, -y + cut},
                  {-x, y - cut}});
}

// The painter captures the shape and size by value, so it does not depend on the caller's locals
// when it runs. The border is in pixels of the sprite, not in shape units.
std::unique_ptr<Sprite> Mask(const char* name, const Sdf& shape, int width, int height,
                             Vec4 border = {0, 0, 0, 0}) {
  return std::make_unique<Sprite>(
      name, width, height,
      Sprite::Painter([shape, width, height] { return Rasterise(shape, width, height); }), border);
}

// Two masks in one sprite: a faint fill and full-strength lines over it.
std::unique_ptr<Sprite> TwoTone(const char* name, const Sdf& fill, float fillAlpha, const Sdf& lines,
                                int size) {
  // Both masks are rasterised at the same size, so a byte index means the same pixel in each.
  return std::make_unique<Sprite>(
      name, size, size, Sprite::Painter([fill, fillAlpha, lines, size] {
        std::vector<uint8_t> a = Rasterise(fill, size), b = Rasterise(lines, size);
        // Index 3 is the first alpha byte and pixels are four bytes apart; the colour bytes of the
        // fill are left alone. Taking the larger value keeps lines at full strength and avoids
        // overflow: with a fill alpha of 0.45, a solid fill pixel becomes 114, and one under a
        // solid line stays 255.
        for (size_t i = 3; i < a.size(); i += 4)
          a[i] =
              static_cast<uint8_t>(std::max(static_cast<float>(a[i]) * fillAlpha, static_cast<float>(b[i])));
        return a;
      }));
}

// Transparent in the middle, growing opaque towards the edges and corners.
std::vector<uint8_t> VignettePixels() {
  const int size = 128;
  // Starts as opaque white; the loop then replaces only the alpha of each pixel.
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Pixel centres are mapped to -1..1, so the result is symmetrical about the middle.
      const float u = (static_cast<float>(x) + 0.5f) / size * 2 - 1,
                  v = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
      const float r = std::sqrt(u * u + v * v);
      // Fully clear up to radius 0.55 and at full strength from 1.35, a distance reached only near
      // the corners. Squaring t softens the start: the middle of an edge, r about 0.99, gets an
      // alpha of about 70, and the corners get 230.
      const float t = std::clamp((r - 0.55f) / 0.8f, 0.0f, 1.0f);
      px[(static_cast<size_t>(y) * size + static_cast<size_t>(x)) * 4 + 3] =
          static_cast<uint8_t>(std::lround(t * t * 230));
    }
  }
  return px;
}

// The size given here has to match the one VignettePixels fills.
std::unique_ptr<Sprite> VignetteSprite() {
  return std::make_unique<Sprite>(Art::Vignette, 128, 128, Sprite::Painter(VignettePixels));
}

Sdf Skull() {
  // Eyes, nose and two tooth gaps are cut from the joined cranium and jaw. The gaps reach down to
  // y -0.76, just past the jaw's lower edge at -0.75, so they open at the bottom.
  return Subtract(Union({Circle({0, 0.15f}, 0.62f), Box({0, -0.45f}, {0.36f, 0.3f}, 0.08f)}),
                  Union({Circle({-0.25f, 0.08f}, 0.17f), Circle({0.25f, 0.08f}, 0.17f),
                         Polygon({{0, -0.12f}, {0.1f, -0.3f}, {-0.1f, -0.3f}}),
                         Box({-0.12f, -0.62f}, {0.04f, 0.14f}), Box({0.12f, -0.62f}, {0.04f, 0.14f})}));
}

Sdf HomeIcon() {
  // The door reaches y -0.81, just below the wall's base at -0.8, so no sliver is left under it.
  return Union({Subtract(Polygon({{0, 0.85f},
                                  {0.9f, 0.05f},
                                  {0.65f, 0.05f},
                                  {0.65f, -0.8f},
                                  {-0.65f, -0.8f},
                                  {-0.65f, 0.05f},
                                  {-0.9f, 0.05f}}),
                         Box({0, -0.45f}, {0.18f, 0.36f}))});
}

Sdf ReplayIcon() {
  // The arc leaves a quarter turn open between 330 and 60 degrees, and the arrowhead sits over its
  // 60 degree end, pointing into the opening.
  return Union({Arc(0.6f, 0.12f, 60, 330), Polygon({{0.12f, 0.88f}, {0.62f, 0.5f}, {0.05f, 0.22f}})});
}

Sdf NextIcon() {
  // The second triangle's base stands at x 0, where the first one's tip ends, so the two touch.
  return Union({Polygon({{-0.8f, 0.7f}, {0.0f, 0}, {-0.8f, -0.7f}}),
                Polygon({{0.0f, 0.7f}, {0.8f, 0}, {0.0f, -0.7f}})});
}

// --- weapon silhouettes: side on, muzzle along +x, in a 2.5 : 1 frame (x -1..1, y -0.4..0.4) ---

Sdf Grip(float x) {
  // x places the top of the grip, and the bottom slants back towards the butt. The top edge is at
  // y -0.02, so a weapon's body must reach lower than that at x for the two to join.
  return Polygon({{x - 0.05f, -0.02f}, {x + 0.06f, -0.02f}, {x + 0.02f, -0.25f}, {x - 0.1f, -0.25f}});
}

// x0 is the rear end and x1 the muzzle end, each with a wider bell on the tube. The mount reaches
// 0.1 below y, so y may be at most 0.1 above the top of the body or the scope floats.
Sdf Scope(float x0, float x1, float y) {
  return Union({Box({(x0 + x1) * 0.5f, y}, {(x1 - x0) * 0.5f, 0.035f}, 0.02f),
                Box({x0 + 0.05f, y}, {0.06f, 0.055f}, 0.02f), Box({x1 - 0.07f, y}, {0.08f, 0.06f}, 0.02f),
                Box({(x0 + x1) * 0.5f, y - 0.06f}, {0.03f, 0.04f})});
}

Sdf Mp5() {
  // The stock is two thin rods ending inside the butt plate, with open space between them.
  return Union({Box({-0.12f, 0.05f}, {0.38f, 0.085f}, 0.02f), Box({0.38f, 0.04f}, {0.14f, 0.06f}, 0.03f),
                Segment({0.5f, 0.06f}, {0.72f, 0.06f}, 0.022f),
                Rotated(Box({0.08f, -0.2f}, {0.045f, 0.16f}), -12), Grip(-0.24f),
                Segment({-0.5f, 0.1f}, {-0.88f, 0.1f}, 0.025f),
                Segment({-0.5f, -0.02f}, {-0.88f, 0.0f}, 0.025f), Box({-0.9f, 0.04f}, {0.04f, 0.12f}, 0.02f),
                Box({-0.3f, 0.16f}, {0.05f, 0.035f}), Box({0.4f, 0.14f}, {0.02f, 0.04f})});
}

Sdf Ak47() {
  // The magazine is a slanted polygon whose toe reaches y -0.36, close to the frame's lower limit
  // of -0.4.
  return Union({Box({-0.12f, 0.04f}, {0.32f, 0.075f}, 0.015f), Box({0.32f, 0.03f}, {0.16f, 0.055f}, 0.03f),
                Segment({0.2f, 0.1f}, {0.62f, 0.1f}, 0.02f), Segment({0.46f, 0.05f}, {0.96f, 0.05f}, 0.018f),
                Box({0.82f, 0.1f}, {0.012f, 0.05f}),
                Polygon({{-0.02f, -0.03f}, {0.12f, -0.03f}, {0.24f, -0.32f}, {0.1f, -0.36f}}), Grip(-0.22f),
                Polygon({{-0.44f, 0.1f}, {-0.44f, -0.03f}, {-0.95f, -0.16f}, {-0.95f, 0.05f}})});
}

Sdf ScarL() {
  // The stock's front edge at x -0.48 is exactly the body's rear edge (-0.08 - 0.4). Moving or
  // resizing one without the other opens a gap.
  return Union({Box({-0.08f, 0.06f}, {0.4f, 0.1f}, 0.015f), Box({0.1f, 0.18f}, {0.45f, 0.025f}),
                Segment({0.3f, 0.04f}, {0.86f, 0.04f}, 0.022f), Box({0.86f, 0.04f}, {0.05f, 0.04f}, 0.01f),
                Box({0.06f, -0.17f}, {0.055f, 0.14f}, 0.01f), Grip(-0.22f),
                Polygon({{-0.48f, 0.13f},
                         {-0.92f, 0.1f},
                         {-0.95f, -0.12f},
                         {-0.86f, -0.14f},
                         {-0.62f, -0.02f},
                         {-0.48f, -0.02f}})});
}

Sdf M416() {
  // Only the butt goes through Subtract, so its round hole cuts none of the other parts.
  return Union({Box({-0.1f, 0.05f}, {0.3f, 0.08f}, 0.015f), Box({0.36f, 0.05f}, {0.24f, 0.075f}, 0.02f),
                Box({0.1f, 0.16f}, {0.5f, 0.025f}), Segment({0.55f, 0.04f}, {0.9f, 0.04f}, 0.02f),
                Box({0.9f, 0.04f}, {0.04f, 0.035f}), Rotated(Box({0.04f, -0.19f}, {0.05f, 0.15f}), -6),
                Grip(-0.24f), Box({-0.62f, 0.07f}, {0.22f, 0.03f}),
                Subtract(Polygon({{-0.7f, 0.12f}, {-0.95f, 0.14f}, {-0.95f, -0.12f}, {-0.75f, -0.06f}}),
                         Circle({-0.84f, 0.03f}, 0.045f))});
}

Sdf Cs805() {
  // Neighbouring parts overlap slightly to avoid seams: the body ends at x 0.31 and the handguard
  // starts at 0.3, and the barrel starts at 0.6 inside the handguard's end at 0.62.
  return Union({Box({-0.05f, 0.06f}, {0.36f, 0.095f}, 0.04f),
                Polygon({{0.3f, 0.12f}, {0.62f, 0.1f}, {0.62f, -0.02f}, {0.3f, -0.05f}}),
                Box({0.05f, 0.18f}, {0.44f, 0.022f}), Segment({0.6f, 0.05f}, {0.9f, 0.05f}, 0.022f),
                Box({0.92f, 0.05f}, {0.04f, 0.04f}, 0.01f), Box({0.1f, -0.18f}, {0.06f, 0.14f}, 0.02f),
                Grip(-0.18f), Box({-0.6f, 0.08f}, {0.2f, 0.06f}, 0.03f),
                Polygon({{-0.75f, 0.12f}, {-0.94f, 0.12f}, {-0.94f, -0.15f}, {-0.82f, -0.15f}})});
}

Sdf As50() {
  // The two segments that share the point (0.5, -0.01) are bipod legs, starting at the barrel's
  // underside and spreading downwards.
  return Union({Box({-0.1f, 0.02f}, {0.36f, 0.09f}, 0.02f), Segment({0.24f, 0.03f}, {0.86f, 0.03f}, 0.03f),
                Box({0.9f, 0.03f}, {0.07f, 0.05f}, 0.01f), Scope(-0.36f, 0.26f, 0.2f),
                Box({0.02f, -0.16f}, {0.06f, 0.1f}, 0.01f), Grip(-0.3f),
                Segment({0.5f, -0.01f}, {0.62f, -0.3f}, 0.015f),
                Segment({0.5f, -0.01f}, {0.42f, -0.3f}, 0.015f),
                Subtract(Box({-0.72f, 0.02f}, {0.26f, 0.09f}, 0.02f), Box({-0.7f, 0.0f}, {0.14f, 0.035f}))});
}

Sdf Msr() {
  // The stock polygon starts at x -0.36, the body's rear edge (-0.06 - 0.3), so the two have to be
  // changed together.
  return Union({Box({-0.06f, 0.02f}, {0.3f, 0.075f}, 0.02f), Segment({0.2f, 0.03f}, {0.96f, 0.03f}, 0.02f),
                Box({0.3f, 0.02f}, {0.14f, 0.06f}, 0.02f), Scope(-0.3f, 0.28f, 0.17f),
                Box({0.0f, -0.13f}, {0.05f, 0.08f}), Grip(-0.3f),
                Segment({-0.12f, 0.06f}, {-0.16f, -0.06f}, 0.02f),
                Polygon({{-0.36f, 0.09f},
                         {-0.95f, 0.1f},
                         {-0.95f, -0.16f},
                         {-0.84f, -0.16f},
                         {-0.6f, -0.04f},
                         {-0.36f, -0.04f}}),
                Box({-0.72f, 0.13f}, {0.14f, 0.025f})});
}

Sdf M24() {
  // One outline runs from the butt to the fore-end, its underside rising from -0.12 to -0.04
  // behind the body. That wrist takes the place of a separate Grip.
  return Union({Polygon({{-0.95f, 0.06f},
                         {-0.4f, 0.06f},
                         {0.5f, 0.04f},
                         {0.5f, -0.03f},
                         {-0.2f, -0.04f},
                         {-0.35f, -0.12f},
                         {-0.95f, -0.18f}}),
                Segment({0.3f, 0.05f}, {0.97f, 0.05f}, 0.018f), Box({-0.12f, 0.08f}, {0.22f, 0.04f}),
                Scope(-0.3f, 0.25f, 0.18f), Segment({-0.2f, 0.08f}, {-0.24f, -0.03f}, 0.018f),
                Circle({-0.24f, -0.04f}, 0.03f)});
}

Sdf Awm() {
  // The opening is cut from the stock alone. It ends at x -0.47, behind the body's rear edge at
  // -0.38, so the body does not cover it.
  return Union(
      {Box({-0.08f, 0.02f}, {0.3f, 0.08f}, 0.02f), Segment({0.2f, 0.03f}, {0.88f, 0.03f}, 0.024f),
       Box({0.9f, 0.03f}, {0.06f, 0.045f}, 0.01f), Box({0.32f, 0.02f}, {0.12f, 0.065f}, 0.02f),
       Scope(-0.32f, 0.26f, 0.18f), Box({0.02f, -0.15f}, {0.06f, 0.09f}),
       Subtract(
           Polygon({{-0.36f, 0.1f}, {-0.95f, 0.12f}, {-0.95f, -0.18f}, {-0.8f, -0.18f}, {-0.36f, -0.08f}}),
           Box({-0.56f, -0.03f}, {0.09f, 0.05f}, 0.04f))});
}

// Tags are matched exactly, including case. An unmatched tag yields an empty Sdf with nothing to
// draw, so each weapon in the catalogue needs a branch here.
Sdf WeaponShape(std::string_view tag) {
  if (tag == "MP5") return Mp5();
  if (tag == "AK47") return Ak47();
  if (tag == "ScarL") return ScarL();
  if (tag == "M416") return M416();
  if (tag == "CS805") return Cs805();
  if (tag == "AS50") return As50();
  if (tag == "MSR") return Msr();
  if (tag == "M24") return M24();
  if (tag == "AWM") return Awm();
  return {};
}

// The registry receives a function that makes the sprite, not a finished sprite.
void Add(const char* name, Engine::Sprites::SpriteMaker make) {
  Engine::Sprites::Register(name, std::move(make));
}

}  // namespace

std::string WeaponSilhouette(std::string_view weaponTag) {
  // A negative index means the catalogue has no such tag, and the caller gets an empty name.
  // "AK47" gives "weapon_AK47". RegisterSprites builds its names through this function too, so
  // lookup and registration agree.
  if (WeaponIndex(weaponTag) < 0) return {};
  return "weapon_" + std::string(weaponTag);
}

void RegisterSprites() {
  // The static's initialiser runs the registrations on the first call only; further calls do
  // nothing.
  static const bool registered = [] {
    // Sliced plates: 96 px with 28 px borders keep their cut corners at any size.
    const Vec4 border{28, 28, 28, 28};
    // 96 px span two shape units, 48 px each. The cut of 0.5 is 24 px and the inset of 0.02 about
    // 1 px, so the corner ends at 25 px, inside the 28 px border. A larger cut would run into the
    // stretched part.
    Add(Art::Frame, [border] { return Mask(Art::Frame, Chamfer({0.98f, 0.98f}, 0.5f), 96, 96, border); });
    Add(Art::FrameEdge, [border] {
      // Lies 0.05 inside the plate along the sides. The cut shrinks along with the half size,
      // which keeps the gap at the corners nearly the same, about 0.04.
      return Mask(Art::FrameEdge, Outline(Chamfer({0.93f, 0.93f}, 0.46f), 0.045f), 96, 96, border);
    });
    // The smaller cut ends about 18 px from the edge, well within the shared border.
    Add(Art::Button, [border] { return Mask(Art::Button, Chamfer({0.98f, 0.98f}, 0.36f), 96, 96, border); });
    Add(Art::ButtonEdge, [border] {
      return Mask(Art::ButtonEdge, Outline(Chamfer({0.92f, 0.92f}, 0.32f), 0.05f), 96, 96, border);
    });
    Add(Art::Chip, [] {
      // At 32 px per unit the 0.5 corner radius is 16 px, which fits the 22 px border.
      return Mask(Art::Chip, Box({0, 0}, {0.98f, 0.98f}, 0.5f), 64, 64, {22, 22, 22, 22});
    });
    Add(Art::Vignette, [] { return VignetteSprite(); });
    Add(Art::RadarDisc, [] {
      // The triangle at the top marks straight up; its tip at 0.99 stands slightly outside the
      // filled disc of radius 0.97.
      const Sdf lines = Union(
          {Outline(Circle({0, 0}, 0.955f), 0.03f), Outline(Circle({0, 0}, 0.64f), 0.01f),
           Outline(Circle({0, 0}, 0.32f), 0.01f), Segment({0, -0.94f}, {0, 0.94f}, 0.006f),
           Segment({-0.94f, 0}, {0.94f, 0}, 0.006f), Polygon({{0, 0.99f}, {0.07f, 0.88f}, {-0.07f, 0.88f}})});
      return TwoTone(Art::RadarDisc, Circle({0, 0}, 0.97f), 0.45f, lines, 256);
    });
    Add(Art::RadarCone, [] {
      // The disc within 35 degrees either side of straight up.
      const Sdf disc = Circle({0, 0}, 0.97f);
      // The factor 1.5 puts the triangle's flat far side at 1.5 × cos 35° = 1.23, beyond the
      // disc's 0.97, so the wedge's outer edge is the disc's curve and not a straight line.
      const float sx = std::sin(35 * Engine::Math::Deg2Rad) * 1.5f,
                  sy = std::cos(35 * Engine::Math::Deg2Rad) * 1.5f;
      const Sdf fan = Polygon({{0, 0}, {sx, sy}, {-sx, sy}});
      // Distances are negative inside a shape, so the larger of the two is negative only where
      // both shapes cover the point: their intersection.
      const Sdf wedge = [disc, fan](Vec2 p) { return std::max(disc(p), fan(p)); };
      return Mask(Art::RadarCone, wedge, 128, 128);
    });
    Add(Art::RadarPlayer, [] {
      // The third point, at y -0.35, notches the tail, so the tip at the top is plainly the front.
      return Mask(Art::RadarPlayer, Polygon({{0, 0.9f}, {0.62f, -0.7f}, {0, -0.35f}, {-0.62f, -0.7f}}), 64,
                  64);
    });
    Add(Art::BlipSoldier, [] {
      // A dot inside a ring, where the zombie's mark is a diamond, so the two differ in outline as
      // well.
      return Mask(Art::BlipSoldier, Union({Circle({0, 0}, 0.62f), Outline(Circle({0, 0}, 0.85f), 0.08f)}), 64,
                  64);
    });
    Add(Art::BlipZombie, [] {
      return Mask(Art::BlipZombie, Polygon({{0, 0.9f}, {0.8f, 0}, {0, -0.9f}, {-0.8f, 0}}), 64, 64);
    });
    Add(Art::HitArrow, [] {
      // The arc spans 24 degrees either side of 90, straight up, and the rest of the sprite stays
      // empty. Turning the whole sprite about its centre therefore swings the mark around a
      // circle.
      const Sdf arc =
          Union({Arc(0.86f, 0.045f, 66, 114), Polygon({{0, 1.0f}, {0.12f, 0.84f}, {-0.12f, 0.84f}})});
      return Mask(Art::HitArrow, arc, 256, 256);
    });
    Add(Art::Crosshair, [] {
      // The ticks start at 0.32, leaving clear space between them and the centre dot.
      const Sdf ticks =
          Union({Segment({0, 0.32f}, {0, 0.88f}, 0.06f), Segment({0, -0.32f}, {0, -0.88f}, 0.06f),
                 Segment({0.32f, 0}, {0.88f, 0}, 0.06f), Segment({-0.32f, 0}, {-0.88f, 0}, 0.06f),
                 Circle({0, 0}, 0.08f)});
      return Mask(Art::Crosshair, ticks, 128, 128);
    });
    Add(Art::CrosshairEnemy, [] {
      // The ticks run from 0.4 to 0.95 and so cross the ring at 0.55. The size matches the plain
      // crosshair's 128 px.
      const Sdf ring = Union({Outline(Circle({0, 0}, 0.55f), 0.05f), Segment({0, 0.4f}, {0, 0.95f}, 0.06f),
                              Segment({0, -0.4f}, {0, -0.95f}, 0.06f), Segment({0.4f, 0}, {0.95f, 0}, 0.06f),
                              Segment({-0.4f, 0}, {-0.95f, 0}, 0.06f), Circle({0, 0}, 0.09f)});
      return Mask(Art::CrosshairEnemy, ring, 128, 128);
    });
    Add(Art::Skull, [] { return Mask(Art::Skull, Skull(), 128, 128); });
    Add(Art::Home, [] { return Mask(Art::Home, HomeIcon(), 128, 128); });
    Add(Art::Replay, [] { return Mask(Art::Replay, ReplayIcon(), 128, 128); });
    Add(Art::Next, [] { return Mask(Art::Next, NextIcon(), 128, 128); });
    for (const WeaponStats& stats : WeaponCatalogue()) {
      // Every tag here comes from the catalogue, so the name is not empty.
      const std::string name = WeaponSilhouette(stats.tag);
      const std::string tag = stats.tag;
      // 320 × 128: the frame's x spans -1..1 and y -0.4..0.4.
      Engine::Sprites::Register(name, [name, tag] {
        // The maker and the painter hold their own strings, since both can run after this loop's
        // locals are gone. At 160 px per unit on both axes, a muzzle at x 0.96 lands near pixel
        // 314 of 320.
        return std::make_unique<Sprite>(
            name, 320, 128, Sprite::Painter([tag] { return Rasterise(WeaponShape(tag), 320, 128); }));
      });
    }
    return true;
  }();
  (void)registered;
}

}  // namespace Content::Interface
