// Sprites and the generated sprite library: each shape or icon is a signed-distance function over
// the square [-1, 1]² (y up, negative inside), rasterised once (when first drawn or hit-tested) with
// anti-aliased edges into a white mask that the image's colour tints.
#include "platform/ui/sprite.h"

#include "platform/render/render2d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace Engine {

// Turns code-defined shapes into interface images and hands them out by name. A lookup tries the
// sprites already built, then the built-in recipes, then the registered makers, and keeps what it
// makes so later lookups return the same pointer. A recipe supplies a shape closure, which the
// sprite holds inside a painter; the first need for pixels, from AlphaAt, Texture or a direct
// call, runs the rasteriser and then drops the painter. Shape functions capture their inputs by
// value and nest freely, so no distance is computed until the rasteriser samples the outermost
// one.
Sprite::Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba, Vec4 border)
    : name_(std::move(name)),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(std::move(rgba)),
      border_(border) {
  // Brings the buffer to exactly width × height × 4, using the clamped members rather than the
  // arguments: a short buffer is filled up with 255 and a long one cut. AlphaAt indexes without a
  // bounds check and relies on this size.
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
}

// Leaves pixels_ empty while a painter is held; Pixels() fills it later. Code inside the class
// must therefore read pixels through Pixels(), not pixels_.
Sprite::Sprite(std::string name, int width, int height, Painter paint, Vec4 border)
    : name_(std::move(name)),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      paint_(std::move(paint)),
      border_(border) {
  // With an empty painter Pixels() has nothing to run and would return an empty buffer, so the
  // opaque white fill happens here instead.
  if (!paint_) pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
}

// Const to callers, yet the first call replaces pixels_ and clears paint_, which is why both are
// mutable. Later calls just return the stored buffer.
const std::vector<uint8_t>& Sprite::Pixels() const {
  if (paint_) {
    pixels_ = paint_();
    // Clearing the painter marks the sprite as painted and releases whatever the closure captured,
    // such as a recipe's shape.
    paint_ = nullptr;
    // A painter that gives the wrong amount is padded with opaque white, as the other form is.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
  }
  return pixels_;
}

float Sprite::AlphaAt(Vec2 uv) const {
  // Nearest pixel, without blending. At width 64, u = 0.5 gives column 32, while u = 1 gives 64
  // and is clamped to 63; points outside 0..1 read the border pixels.
  const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(width_)), 0, width_ - 1);
  const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(height_)), 0, height_ - 1);
  // Alpha is the fourth byte of each pixel. Going through Pixels() means a hit test on an undrawn
  // sprite paints it first.
  return Pixels()[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4 + 3] /
         255.0f;
}

uint32_t Sprite::Texture() const {
  // Textures are made on first draw: headless runs never need one.
  if (!textureTried_ && Render2D::Active()) {
    // Set before the attempt, so whatever handle comes back is kept and creation is not repeated
    // on every draw. While no renderer is active the flag stays clear and a later call can still
    // try.
    textureTried_ = true;
    texture_ = Render2D::CreateTexture(width_, height_, Pixels().data(), true);
  }
  return texture_;
}

namespace Shapes {

namespace {
float Length(Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}
}  // namespace

Sdf Circle(Vec2 c, float r) {
  // Captures by value, since the closure outlives this call; the other shapes do the same.
  return [=](Vec2 p) { return Length(p - c) - r; };
}
Sdf Box(Vec2 c, Vec2 half, float radius) {
  return [=](Vec2 p) {
    // The box is shrunk by radius here and grown back by the final subtraction, so rounding leaves
    // the outer size at half. With half 0.98 and radius 0.7, the point (0.98, 0) gives d.x = 0.7,
    // and 0.7 - 0.7 = 0 puts it on the edge.
    const Vec2 d = glm::abs(p - c) - half + Vec2(radius);
    // The first term is the distance outside the shrunken box, the second the negative depth
    // inside it; at least one of them is zero at each point.
    return Length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f) - radius;
  };
}
Sdf Segment(Vec2 a, Vec2 b, float thickness) {
  return [=](Vec2 p) {
    const Vec2 pa = p - a, ba = b - a;
    // The nearest point's place along the segment, 0 at a and 1 at b. Clamping gives round ends.
    // The two points must differ, or this divides zero by zero. Thickness is a half width: 0.06
    // draws a stroke 0.12 wide.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return Length(pa - ba * h) - thickness;
  };
}
// A closed polygon (any winding).
Sdf Polygon(std::vector<Vec2> v) {
  return [v = std::move(v)](Vec2 p) {
    // Keeps the smallest squared distance, so one square root at the end is enough. Vertex 0 is
    // read unconditionally, so the list must not be empty.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    // j trails i by one and starts at the last vertex, which makes the closing edge part of the
    // loop.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      const Vec2 e = v[j] - v[i], w = p - v[i];
      const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
      d = std::min(d, glm::dot(b, b));
      // Finds edges that cross the horizontal line through p to its right. One end is compared
      // with >= and the other with <, so a vertex shared by two edges is not counted twice and a
      // horizontal edge never counts.
      const bool c0 = p.y >= v[i].y, c1 = p.y<v[j].y, c2 = e.x * w.y> e.y * w.x;
      // Each crossing flips the sign, so an odd number means inside and a negative result. This
      // works for concave outlines such as the star, and for either winding.
      if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
    }
    return s * std::sqrt(d);
  };
}
Sdf Union(std::vector<Sdf> parts) {
  return [parts = std::move(parts)](Vec2 p) {
    // A start value far outside the square, so an empty list gives a shape that covers nothing.
    float d = 1e9f;
    for (const auto& f : parts) d = std::min(d, f(p));
    return d;
  };
}
Sdf Subtract(Sdf a, Sdf b) {
  // Negating b turns its inside into outside, and the maximum keeps what is in a but not in b. At
  // the gear's centre, max(-0.68, 0.28) = 0.28, which is outside: the hole.
  return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}
Sdf Outline(Sdf a, float thickness) {
  // The band extends by thickness to both sides of the old edge, so it is twice that wide and
  // grows the shape outwards: a 0.88 circle with 0.09 covers radii 0.79 to 0.97.
  return [=](Vec2 p) { return std::fabs(a(p)) - thickness; };
}
// A ring arc from angle a0 to a1 (degrees, counter-clockwise from +x).
Sdf Arc(float radius, float thickness, float a0, float a1) {
  return [=](Vec2 p) {
    // atan2 gives -180 to 180, so the angle is then moved into the full turn starting at a0. For
    // an arc from 40 to 320, a point at 20 degrees becomes 380 and falls in the gap.
    float ang = std::atan2(p.y, p.x) * Math::Rad2Deg;
    while (ang < a0) ang += 360;
    while (ang >= a0 + 360) ang -= 360;
    // Within the span the nearest part is the ring itself; in the gap it is one of the two ends,
    // measured as discs, which gives the arc round caps.
    if (ang <= a1) return std::fabs(Length(p) - radius) - thickness;
    auto end = [&](float deg) {
      const Vec2 e{std::cos(deg * Math::Deg2Rad) * radius, std::sin(deg * Math::Deg2Rad) * radius};
      return Length(p - e) - thickness;
    };
    return std::min(end(a0), end(a1));
  };
}
Sdf Star(float outer, float inner, int points) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    // Starts at the top and steps by 180 / points degrees, alternating outer and inner radius.
    // Five points give ten vertices 36 degrees apart. points must be at least 1, as Polygon needs
    // a vertex.
    const float a = Math::Pi * 0.5f + static_cast<float>(i) * Math::Pi / static_cast<float>(points);
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back({std::cos(a) * r, std::sin(a) * r});
  }
  return Polygon(std::move(v));
}
Sdf Gear() {
  // A wheel with eight teeth round a hole, as true distances (no step between tooth and gap).
  const float half = std::acos(0.3f) / 8;  // each tooth's half angle
  std::vector<Sdf> parts{Circle({0, 0}, 0.68f)};
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * Math::Pi / 4;
    auto at = [&](float angle, float r) { return Vec2{std::cos(angle) * r, std::sin(angle) * r}; };
    // Teeth begin at 0.6, inside the wheel's 0.68 radius, so the overlap leaves no seam at their
    // roots.
    parts.push_back(
        Polygon({at(a - half, 0.6f), at(a - half, 0.86f), at(a + half, 0.86f), at(a + half, 0.6f)}));
  }
  return Subtract(Union(std::move(parts)), Circle({0, 0}, 0.28f));
}

Sdf Rotated(Sdf f, float degrees) {
  const float c = std::cos(degrees * Math::Deg2Rad), s = std::sin(degrees * Math::Deg2Rad);
  // Turns the sample point the opposite way, which turns the shape by degrees. At 90 the point
  // (-1, 0) is looked up at (0, 1), so an upward arrow points left. Distances are unchanged.
  return [=](Vec2 p) { return f({c * p.x + s * p.y, -s * p.x + c * p.y}); };
}

Sdf Scaled(Sdf f, Vec2 scale) {
  // Dividing the point stretches the shape. Multiplying by the smaller scale keeps the result from
  // overstating the true distance when the axes differ, which the block skipping in Rasterise
  // depends on. Both scales must be positive.
  return [=](Vec2 p) { return f(p / scale) * std::min(scale.x, scale.y); };
}

std::vector<uint8_t> Rasterise(const Sdf& f, int size) {
  return Rasterise(f, size, size);
}

std::vector<uint8_t> Rasterise(const Sdf& f, int width, int height) {
  // The same lower limit as in the Sprite constructors, so both agree on the buffer size.
  width = std::max(1, width);
  height = std::max(1, height);
  // Every byte starts at 255 and just alpha is rewritten, so fully transparent pixels still carry
  // white.
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  // Square pixels; the longer side spans -1..1.
  const float pixel = 2.0f / static_cast<float>(std::max(width, height));
  // Half the mask's extent in shape units: 200 × 100 pixels gives a pixel of 0.01 and halves of 1
  // and 0.5.
  const float halfW = pixel * static_cast<float>(width) * 0.5f,
              halfH = pixel * static_cast<float>(height) * 0.5f;
  // Maps pixel coordinates to shape space and flips y, because rows run from the top while shapes
  // have y up.
  auto at = [&](float x, float y) { return Vec2{x * pixel - halfW, halfH - y * pixel}; };
  auto put = [&](int x, int y, float a) {
    px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3] =
        static_cast<uint8_t>(std::lround(a * 255));
  };
  // In blocks of 8 × 8 pixels: where the distance at a block's centre says the edge lies farther
  // than the block's corners (with a margin, as the shapes' distances are bounds, not always
  // exact), every pixel of it is wholly inside or outside and the shape is asked once, not 64
  // times. Most of a mask is such blocks, so painting a large one costs a fraction.
  constexpr int kBlock = 8;
  // 8 × 0.7072 is the half diagonal of a block in pixels; one more pixel and the doubling make
  // about 13.3 pixels, or 0.208 at size 128. A shape that understates distance merely costs time,
  // but one that overstates it too far would lose parts of its edge.
  const float reach = (static_cast<float>(kBlock) * 0.7072f + 1.0f) * pixel * 2.0f;
  for (int by = 0; by < height; by += kBlock) {
    for (int bx = 0; bx < width; bx += kBlock) {
      // Blocks at the right and bottom are cut to the mask, and the centre below follows the cut:
      // at width 12 the second block spans 8 to 12 and is sampled at 10.
      const int ex = std::min(bx + kBlock, width), ey = std::min(by + kBlock, height);
      const float centre = f(at((static_cast<float>(bx + ex)) * 0.5f, (static_cast<float>(by + ey)) * 0.5f));
      if (std::fabs(centre) > reach) {
        const float a = centre < 0 ? 1.0f : 0.0f;
        for (int y = by; y < ey; ++y)
          for (int x = bx; x < ex; ++x) put(x, y, a);
        continue;
      }
      // Near an edge each pixel is sampled at its centre. The distance in pixels, taken from 0.5,
      // approximates coverage: on the edge it is 0.5 and stored as 128, half a pixel inside it is
      // 1, half a pixel outside 0.
      for (int y = by; y < ey; ++y)
        for (int x = bx; x < ex; ++x)
          put(x, y,
              std::clamp(0.5f - f(at(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) / pixel,
                         0.0f, 1.0f));
    }
  }
  return px;
}

}  // namespace Shapes

namespace {

using namespace Shapes;

// What a library entry supplies: a shape, the side of its square mask in pixels, and a slice
// border that stays zero for images that are not sliced.
struct Recipe {
  Sdf shape;
  int size = 128;
  Vec4 border{0, 0, 0, 0};
};

Sdf ArrowUp() {
  // The shaft's top at 0.15 passes the head's base at 0.1, so the two join without a gap.
  return Union({Polygon({{0, 0.85f}, {0.7f, 0.1f}, {-0.7f, 0.1f}}), Box({0, -0.35f}, {0.2f, 0.5f})});
}
Sdf Chevron(float y, float thickness) {
  // Two strokes meeting at (0, y + 0.3), so it points up; y is the middle of its height.
  return Union({Segment({-0.6f, y - 0.3f}, {0, y + 0.3f}, thickness),
                Segment({0.6f, y - 0.3f}, {0, y + 0.3f}, thickness)});
}

const std::map<std::string, std::function<Recipe()>, std::less<>>& Recipes() {
  // Stores functions rather than shapes, so an entry builds nothing until it is asked for.
  // std::less<> lets find take a string_view without making a string.
  static const std::map<std::string, std::function<Recipe()>, std::less<>> recipes = {
      {"white",
       [] {
         // The box reaches well past the square, so even the border pixels are fully opaque.
         return Recipe{Box({0, 0}, {2, 2}), 8};
       }},
      {"circle",
       [] {
         // The 0.03 left around the circle is nearly two pixels at size 128, room for the soft
         // edge.
         return Recipe{Circle({0, 0}, 0.97f), 128};
       }},
      {"ring",
       [] {
         return Recipe{Outline(Circle({0, 0}, 0.88f), 0.09f), 128};
       }},
      // Sliced shapes: 64 px with 24 px corners kept whole.
      {"rounded",
       [] {
         // A 0.7 radius is 22.4 pixels at size 64, and the 0.02 gap adds 0.64, so the curve ends
         // at about 23 and fits in the 24-pixel border. Change radius, size and border together.
         return Recipe{Box({0, 0}, {0.98f, 0.98f}, 0.7f), 64, {24, 24, 24, 24}};
       }},
      {"rounded_outline",
       [] {
         // The outline adds 0.08 to both box and radius, giving the same 0.98 extent and 0.7 outer
         // corner as the filled version, so the same border fits.
         return Recipe{Outline(Box({0, 0}, {0.9f, 0.9f}, 0.62f), 0.08f), 64, {24, 24, 24, 24}};
       }},
      {"arrow_up", [] { return Recipe{ArrowUp()}; }},
      {"arrow_right", [] { return Recipe{Rotated(ArrowUp(), -90)}; }},
      {"arrow_down", [] { return Recipe{Rotated(ArrowUp(), 180)}; }},
      {"arrow_left", [] { return Recipe{Rotated(ArrowUp(), 90)}; }},
      {"pause",
       [] {
         return Recipe{
             Union({Box({-0.33f, 0}, {0.17f, 0.7f}, 0.05f), Box({0.33f, 0}, {0.17f, 0.7f}, 0.05f)})};
       }},
      {"play",
       [] {
         return Recipe{Polygon({{-0.5f, 0.75f}, {0.75f, 0}, {-0.5f, -0.75f}})};
       }},
      {"back", [] { return Recipe{Rotated(Chevron(0, 0.13f), 90)}; }},
      {"crosshair",
       [] {
         return Recipe{Union({Segment({0, 0.3f}, {0, 0.9f}, 0.06f), Segment({0, -0.3f}, {0, -0.9f}, 0.06f),
                              Segment({0.3f, 0}, {0.9f, 0}, 0.06f), Segment({-0.3f, 0}, {-0.9f, 0}, 0.06f),
                              Circle({0, 0}, 0.07f)})};
       }},
      {"aim",
       [] {
         return Recipe{
             Union({Outline(Circle({0, 0}, 0.62f), 0.07f), Segment({0, 0.35f}, {0, 0.95f}, 0.06f),
                    Segment({0, -0.35f}, {0, -0.95f}, 0.06f), Segment({0.35f, 0}, {0.95f, 0}, 0.06f),
                    Segment({-0.35f, 0}, {-0.95f, 0}, 0.06f), Circle({0, 0}, 0.1f)})};
       }},
      // A sniper scope seen from the eye, drawn over the whole screen height: black everywhere but a
      // round lens, with thick posts from the rim that thin into a fine cross and a centre dot.
      {"scope_reticle",
       [] {
         // The last two are half widths. At 512 pixels the thin lines come out about 2 pixels wide
         // and the thick ones about 6; a much smaller mask would blur the thin ones away.
         const float lens = 0.94f, post = 0.34f, thick = 0.012f, thin = 0.004f;
         return Recipe{
             Union({Subtract(Box({0, 0}, {2, 2}), Circle({0, 0}, lens)), Segment({-lens, 0}, {lens, 0}, thin),
                    Segment({0, -lens}, {0, lens}, thin), Segment({-lens, 0}, {-post, 0}, thick),
                    Segment({post, 0}, {lens, 0}, thick), Segment({0, -lens}, {0, -post}, thick),
                    Segment({0, post}, {0, lens}, thick), Circle({0, 0}, 0.011f)}),
             512};
       }},
      {"grenade",
       [] {
         return Recipe{Union({Circle({0, -0.2f}, 0.6f), Box({0, 0.5f}, {0.22f, 0.16f}),
                              Segment({0.15f, 0.62f}, {0.55f, 0.3f}, 0.07f),
                              Outline(Circle({-0.3f, 0.78f}, 0.12f), 0.04f)})};
       }},
      {"reload",
       [] {
         // The arc leaves an 80-degree gap on the right, and the triangle covers its upper end as
         // an arrowhead.
         return Recipe{
             Union({Arc(0.62f, 0.11f, 40, 320), Polygon({{0.3f, 0.55f}, {0.9f, 0.62f}, {0.62f, 0.05f}})})};
       }},
      {"jump",
       [] {
         return Recipe{
             Union({Chevron(0.35f, 0.12f), Chevron(-0.15f, 0.12f), Box({0, -0.78f}, {0.7f, 0.08f})})};
       }},
      {"crouch",
       [] {
         // Rotation is about the origin, so the chevron's middle moves from 0.2 to -0.2 as it
         // turns to point down at the bar.
         return Recipe{Union({Rotated(Chevron(0.2f, 0.12f), 180), Box({0, -0.75f}, {0.7f, 0.08f})})};
       }},
      {"car",
       [] {
         // A mask has a single colour, so the wheels are shown as notches cut from the body.
         return Recipe{Subtract(Union({Box({0, -0.15f}, {0.9f, 0.28f}, 0.12f),
                                       Box({-0.05f, 0.28f}, {0.5f, 0.25f}, 0.15f)}),
                                Union({Circle({-0.5f, -0.45f}, 0.22f), Circle({0.5f, -0.45f}, 0.22f)})),
                       128};
       }},
      {"gear", [] { return Recipe{Gear()}; }},
      {"star", [] { return Recipe{Star(0.95f, 0.4f, 5)}; }},
      {"star_outline", [] { return Recipe{Outline(Star(0.86f, 0.36f, 5), 0.07f)}; }},
      {"lock",
       [] {
         // The arc's ends sit at y = 0, below the body's top edge at 0.2, so the shackle runs into
         // the body.
         return Recipe{Union({Box({0, -0.3f}, {0.62f, 0.5f}, 0.1f), Arc(0.38f, 0.1f, 0, 180)})};
       }},
      {"close",
       [] {
         return Recipe{Union(
             {Segment({-0.6f, -0.6f}, {0.6f, 0.6f}, 0.13f), Segment({-0.6f, 0.6f}, {0.6f, -0.6f}, 0.13f)})};
       }},
      {"check",
       [] {
         return Recipe{Union(
             {Segment({-0.65f, 0}, {-0.2f, -0.5f}, 0.13f), Segment({-0.2f, -0.5f}, {0.7f, 0.55f}, 0.13f)})};
       }},
      {"fire",
       [] {
         return Recipe{Union({Box({0, -0.25f}, {0.3f, 0.55f}, 0.05f), Circle({0, 0.25f}, 0.3f),
                              Polygon({{-0.3f, 0.3f}, {0, 0.9f}, {0.3f, 0.3f}})})};
       }},
      {"heart",
       [] {
         return Recipe{Union({Circle({-0.4f, 0.25f}, 0.45f), Circle({0.4f, 0.25f}, 0.45f),
                              Polygon({{-0.82f, 0.08f}, {0, -0.85f}, {0.82f, 0.08f}})})};
       }},
      {"medkit",
       [] {
         return Recipe{Subtract(Box({0, 0}, {0.9f, 0.7f}, 0.15f),
                                Union({Box({0, 0}, {0.14f, 0.45f}), Box({0, 0}, {0.45f, 0.14f})}))};
       }},
      {"joystick_base",
       [] {
         return Recipe{Outline(Circle({0, 0}, 0.9f), 0.07f), 256};
       }},
      {"joystick_knob",
       [] {
         return Recipe{Circle({0, 0}, 0.97f), 128};
       }},
      {"coin",
       [] {
         return Recipe{Subtract(Circle({0, 0}, 0.95f), Outline(Circle({0, 0}, 0.7f), 0.05f))};
       }},
      {"gem",
       [] {
         return Recipe{Polygon({{0, 0.9f}, {0.75f, 0.2f}, {0, -0.9f}, {-0.75f, 0.2f}})};
       }},
      {"energy",
       [] {
         return Recipe{Polygon({{0.2f, 0.95f},
                                {-0.55f, -0.1f},
                                {-0.05f, -0.1f},
                                {-0.25f, -0.95f},
                                {0.55f, 0.15f},
                                {0.05f, 0.15f}})};
       }},
      {"gift",
       [] {
         // The cutting strip is taller than the box and lid together, so it splits both from top
         // to bottom.
         return Recipe{Subtract(Union({Box({0, -0.3f}, {0.75f, 0.55f}), Box({0, 0.35f}, {0.85f, 0.15f})}),
                                Box({0, 0}, {0.08f, 1}))};
       }},
      {"video",
       [] {
         return Recipe{Subtract(Box({0, 0}, {0.9f, 0.65f}, 0.15f),
                                Polygon({{-0.25f, 0.35f}, {0.4f, 0}, {-0.25f, -0.35f}}))};
       }},
      {"share",
       [] {
         return Recipe{Union({Circle({0.55f, 0.55f}, 0.22f), Circle({-0.55f, 0}, 0.22f),
                              Circle({0.55f, -0.55f}, 0.22f), Segment({-0.55f, 0}, {0.55f, 0.55f}, 0.07f),
                              Segment({-0.55f, 0}, {0.55f, -0.55f}, 0.07f)})};
       }},
      {"sound",
       [] {
         // Arc has no centre argument, so the sound waves curve about the origin and the speaker
         // is placed to the left to suit.
         return Recipe{Union({Polygon({{-0.8f, 0.25f},
                                       {-0.4f, 0.25f},
                                       {0.1f, 0.7f},
                                       {0.1f, -0.7f},
                                       {-0.4f, -0.25f},
                                       {-0.8f, -0.25f}}),
                              Arc(0.45f, 0.06f, -45, 45), Arc(0.75f, 0.06f, -45, 45)})};
       }},
      {"music",
       [] {
         return Recipe{Union({Circle({-0.3f, -0.55f}, 0.28f), Box({-0.06f, 0.1f}, {0.06f, 0.65f}),
                              Segment({-0.06f, 0.72f}, {0.5f, 0.45f}, 0.08f)})};
       }},
      {"door",
       [] {
         return Recipe{Union({Outline(Box({0, 0}, {0.6f, 0.88f}), 0.07f), Circle({0.35f, 0}, 0.08f)})};
       }},
      {"swap",
       [] {
         return Recipe{Union({Segment({-0.7f, 0.3f}, {0.6f, 0.3f}, 0.08f),
                              Polygon({{0.4f, 0.6f}, {0.9f, 0.3f}, {0.4f, 0}}),
                              Segment({0.7f, -0.3f}, {-0.6f, -0.3f}, 0.08f),
                              Polygon({{-0.4f, 0}, {-0.9f, -0.3f}, {-0.4f, -0.6f}})})};
       }},
      {"drop",
       [] {
         return Recipe{Union({Rotated(ArrowUp(), 180), Box({0, -0.92f}, {0.7f, 0.06f})})};
       }},
      {"radar",
       [] {
         return Recipe{Union({Outline(Circle({0, 0}, 0.9f), 0.04f), Outline(Circle({0, 0}, 0.5f), 0.03f),
                              Segment({0, -0.9f}, {0, 0.9f}, 0.02f), Segment({-0.9f, 0}, {0.9f, 0}, 0.02f)}),
                       256};
       }},
  };
  return recipes;
}

}  // namespace

namespace Sprites {
namespace {

std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& Built() {
  // Entries are never erased and each sprite is held by pointer, so addresses given out by Get
  // stay valid as the map grows.
  static std::map<std::string, std::unique_ptr<Sprite>, std::less<>> built;
  return built;
}

// Sprites registered by the game's content, made on first request like the built-in ones.
std::map<std::string, SpriteMaker, std::less<>>& Registered() {
  static std::map<std::string, SpriteMaker, std::less<>> registered;
  return registered;
}

std::vector<std::string>& NameList() {
  // Seeded once with the recipe keys in sorted order; Register then appends, so the game's names
  // follow in the order they were registered.
  static std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [k, v] : Recipes()) n.push_back(k);
    return n;
  }();
  return names;
}

}  // namespace

const Sprite* Get(std::string_view name) {
  auto& built = Built();
  if (auto it = built.find(name); it != built.end()) return it->second.get();
  std::unique_ptr<Sprite> sprite;
  if (auto r = Recipes().find(name); r != Recipes().end()) {
    Recipe recipe = r->second();
    // Copied out so that the painter captures just the shape and this number, not the local
    // recipe.
    const int size = recipe.size;
    sprite = std::make_unique<Sprite>(
        std::string(name), size, size,
        Sprite::Painter([shape = std::move(recipe.shape), size] { return Rasterise(shape, size); }),
        recipe.border);
  } else if (auto m = Registered().find(name); m != Registered().end()) {
    // A maker that returns null leaves nothing in the cache, so it runs again on the next request
    // for that name.
    sprite = m->second();
  }
  if (!sprite) return nullptr;
  return built.emplace(std::string(name), std::move(sprite)).first->second.get();
}

bool Register(std::string name, SpriteMaker make) {
  // Refuses an empty maker as well as a taken name. Checking before any change keeps the name list
  // and the maker map in step.
  if (!make || Recipes().count(name) || Registered().count(name)) return false;
  // Copies the name, and has to come before the next line moves it away.
  NameList().push_back(name);
  Registered().emplace(std::move(name), std::move(make));
  return true;
}

// Returns the live list, not a copy: a later Register adds to it and may invalidate iterators into
// it.
const std::vector<std::string>& Names() {
  return NameList();
}

}  // namespace Sprites
}  // namespace Engine
