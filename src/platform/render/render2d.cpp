// The 2D layer: its texture table, the queue of quads with their clip rectangles, the draw
// callbacks, and drawing the queue over the frame.
#include "platform/render/render2d.h"

#include "platform/core/log.h"
#include "platform/render/gpu.h"
#include "platform/render/render2d_internal.h"
#include "platform/render/shaders.h"
#include "platform/render/texture.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace Engine {
namespace {

using RenderInternal::Vertex;

struct Batch {
  Render2D::TextureId texture;
  Rect clip;  // logical pixels; width < 0 means no clip
  uint32_t first;
  uint32_t count;
};

struct State2D {
  std::vector<TexturePtr> textures{nullptr};    // index 0: white
  std::vector<Rect> content{Rect{0, 0, 1, 1}};  // per texture: the uv rectangle holding its visible pixels
  std::vector<Render2D::TextureId> freeIds;
  std::vector<Vertex> vertices;
  std::vector<Batch> batches;
  std::vector<Rect> clips;
  std::map<int, std::function<void()>> callbacks;
  std::vector<int> callbackIds;
  int nextCallback = 1;
  RenderInternal::DynamicStream stream;
  Gl::Program program;
  GLint uScreen = -1, uTexture = -1;
};

// Never destroyed at exit: its GL objects must not be freed after the context is gone.
State2D& S() {
  static State2D* s = new State2D;
  return *s;
}

Rect CurrentClip() {
  auto& s = S();
  return s.clips.empty() ? Rect{0, 0, -1, -1} : s.clips.back();
}

// The uv rectangle (top-left origin) around a texture's pixels with any opacity, with a margin for
// filtering and smaller mip levels; an empty rectangle when nothing shows.
// Whether every pixel is white (text, icons tinted when drawn): such a texture keeps only its alpha.
bool AllWhite(int width, int height, const uint8_t* rgba) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < n; ++i)
    if ((rgba[i * 4] & rgba[i * 4 + 1] & rgba[i * 4 + 2]) != 255) return false;
  return true;
}

std::vector<uint8_t> AlphaOf(int width, int height, const uint8_t* rgba) {
  std::vector<uint8_t> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[i * 4 + 3];
  return alpha;
}

Rect ContentRect(int width, int height, const uint8_t* rgba) {
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x) {
      if (!row[x * 4 + 3]) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {0, 0, 0, 0};
  const int margin = std::max(2, std::max(width, height) / 16);
  const float fx0 = static_cast<float>(std::max(0, x0 - margin)) / static_cast<float>(width);
  const float fy0 = static_cast<float>(std::max(0, y0 - margin)) / static_cast<float>(height);
  const float fx1 = static_cast<float>(std::min(width, x1 + 1 + margin)) / static_cast<float>(width);
  const float fy1 = static_cast<float>(std::min(height, y1 + 1 + margin)) / static_cast<float>(height);
  return {fx0, fy0, fx1 - fx0, fy1 - fy0};
}

// Cuts a quad whose uvs span an axis-aligned rectangle over a parallelogram down to the part that
// shows the texture's visible pixels, so transparent margins cost no blending (a hit arrow is a
// thin arc in a large square). False when nothing of the quad shows.
bool TrimToContent(Vec2 corners[4], Vec2 uvs[4], const Rect& content) {
  if (content.width >= 1.0f && content.height >= 1.0f) return true;
  if (content.width <= 0.0f || content.height <= 0.0f) return false;
  const bool axisAligned =
      uvs[0].y == uvs[1].y && uvs[1].x == uvs[2].x && uvs[2].y == uvs[3].y && uvs[3].x == uvs[0].x;
  const Vec2 gap = corners[0] + corners[2] - corners[1] - corners[3];
  const Vec2 span = glm::abs(corners[2] - corners[0]);
  if (!axisAligned || std::fabs(gap.x) + std::fabs(gap.y) > 1e-3f * (1.0f + span.x + span.y)) return true;
  const float ua = uvs[0].x, ub = uvs[1].x, va = uvs[0].y, vb = uvs[3].y;
  if (ua == ub || va == vb) return true;
  // The part of each uv span inside the content, as fractions of the quad's sides.
  auto cut = [](float a, float b, float lo, float hi, float& s0, float& s1) {
    const float from = std::max(std::min(a, b), lo), to = std::min(std::max(a, b), hi);
    if (from >= to) return false;
    s0 = (from - a) / (b - a);
    s1 = (to - a) / (b - a);
    if (s0 > s1) std::swap(s0, s1);
    return true;
  };
  float s0, s1, t0, t1;
  if (!cut(ua, ub, content.x, content.x + content.width, s0, s1) ||
      !cut(va, vb, content.y, content.y + content.height, t0, t1))
    return false;
  const Vec2 o = corners[0], du = corners[1] - corners[0], dv = corners[3] - corners[0];
  const float ss[4] = {s0, s1, s1, s0}, ts[4] = {t0, t0, t1, t1};
  for (int k = 0; k < 4; ++k) {
    corners[k] = o + du * ss[k] + dv * ts[k];
    uvs[k] = {ua + (ub - ua) * ss[k], va + (vb - va) * ts[k]};
  }
  return true;
}

bool SameClip(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void Push(const Vec2 quadCorners[4], const Vec2 quadUvs[4], Render2D::TextureId texture, Color color) {
  auto& s = S();
  if (texture >= s.textures.size() || (texture != 0 && !s.textures[texture])) texture = 0;
  const Rect clip = CurrentClip();
  if (clip.width == 0 || clip.height == 0) return;  // clipped away entirely
  Vec2 corners[4] = {quadCorners[0], quadCorners[1], quadCorners[2], quadCorners[3]};
  Vec2 uvs[4] = {quadUvs[0], quadUvs[1], quadUvs[2], quadUvs[3]};
  if (texture != 0 && !TrimToContent(corners, uvs, s.content[texture])) return;
  if (s.batches.empty() || s.batches.back().texture != texture || !SameClip(s.batches.back().clip, clip))
    s.batches.push_back({texture, clip, static_cast<uint32_t>(s.vertices.size()), 0});
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int k : kOrder) {
    Vertex v{};
    v.position = Vec3(corners[k], 0.0f);
    // Textures are stored bottom row first; the 2D layer's uvs start at the top.
    v.uv = Vec2(uvs[k].x, 1.0f - uvs[k].y);
    RenderInternal::SetColor(v, color);
    s.vertices.push_back(v);
  }
  s.batches.back().count += 6;
}

}  // namespace

namespace Render2D {

TextureId CreateTexture(int width, int height, const uint8_t* rgba, bool filter) {
  auto& s = S();
  if (width <= 0 || height <= 0 || !rgba) {
    Log::Errorf("Render2D: texture of {} x {} pixels without data; using white", width, height);
    return 0;
  }
  const Rect content = ContentRect(width, height, rgba);
  std::shared_ptr<Texture> tex;
  if (AllWhite(width, height, rgba)) {
    tex = Texture::WhiteWithAlpha(width, height, AlphaOf(width, height, rgba), filter, false);
  } else {
    std::vector<uint8_t> px(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    tex = std::make_shared<Texture>(width, height, std::move(px), filter, false);
  }
  tex->SetGpuOnly(true);  // the interface never reads its textures back
  if (!s.freeIds.empty()) {
    const TextureId id = s.freeIds.back();
    s.freeIds.pop_back();
    s.textures[id] = std::move(tex);
    s.content[id] = content;
    return id;
  }
  s.textures.push_back(std::move(tex));
  s.content.push_back(content);
  return static_cast<TextureId>(s.textures.size() - 1);
}

void PrepareTexture(TextureId id) {
  auto& s = S();
  if (id != 0 && id < s.textures.size() && s.textures[id] && RenderInternal::Gpu())
    RenderInternal::Gpu()->Texture(s.textures[id].get());
}

void PrepareFont(float pixelSize, bool bold) {
  PrepareTexture(FontTexture(LoadFont(pixelSize, bold)));
}

void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) {
  auto& s = S();
  if (id == 0 || id >= s.textures.size() || !s.textures[id] || !rgba || width <= 0 || height <= 0) return;
  s.content[id] = ContentRect(width, height, rgba);
  if (AllWhite(width, height, rgba))
    s.textures[id]->SetAlpha(width, height, AlphaOf(width, height, rgba));
  else
    s.textures[id]->SetPixels(
        width, height,
        std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
}

void DestroyTexture(TextureId id) {
  auto& s = S();
  if (id == 0 || id >= s.textures.size() || !s.textures[id]) return;
  s.textures[id].reset();
  s.freeIds.push_back(id);
}

Vec2 TextureSize(TextureId id) {
  auto& s = S();
  if (id == 0) return {1, 1};
  if (id >= s.textures.size() || !s.textures[id]) return {0, 0};
  return {static_cast<float>(s.textures[id]->Width()), static_cast<float>(s.textures[id]->Height())};
}

bool Active() {
  return Window::HasContext();
}

void DrawQuad(const Vec2 corners[4], const Vec2 uvs[4], TextureId texture, Color color) {
  if (!Active()) return;
  Push(corners, uvs, texture, color);
}

void DrawRect(Rect r, Color color, TextureId texture, Rect uv, float rotationDegrees, Vec2 pivot) {
  if (!Active()) return;
  Vec2 c[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  if (rotationDegrees != 0) {
    const Vec2 p{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
    const float a = rotationDegrees * 3.14159265f / 180.0f;
    const float cs = std::cos(a), sn = std::sin(a);
    // y points down on screen, so this turns clockwise as seen.
    for (Vec2& v : c) {
      const Vec2 d = v - p;
      v = p + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
    }
  }
  const Vec2 uvs[4] = {
      {uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}, {uv.x, uv.y + uv.height}};
  Push(c, uvs, texture, color);
}

void PushClip(Rect r) {
  auto& s = S();
  Rect clip = r;
  if (!s.clips.empty()) {
    const Rect& o = s.clips.back();
    const float x0 = std::max(o.x, r.x), y0 = std::max(o.y, r.y);
    const float x1 = std::min(o.x + o.width, r.x + r.width), y1 = std::min(o.y + o.height, r.y + r.height);
    clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clip.width = std::max(0.0f, clip.width);
  clip.height = std::max(0.0f, clip.height);
  s.clips.push_back(clip);
}

void PopClip() {
  auto& s = S();
  if (s.clips.empty()) {
    Log::Error("Render2D: PopClip without a matching PushClip");
    return;
  }
  s.clips.pop_back();
}

int AddDrawCallback(std::function<void()> draw) {
  auto& s = S();
  const int id = s.nextCallback++;
  s.callbacks.emplace(id, std::move(draw));
  return id;
}

void RemoveDrawCallback(int id) {
  S().callbacks.erase(id);
}

}  // namespace Render2D

namespace RenderInternal {

void Upload2DTextures() {
  auto& s = S();
  if (!Gpu()) return;
  for (const auto& texture : s.textures)
    if (texture) Gpu()->Texture(texture.get());
}

void Clear2D() {
  auto& s = S();
  s.vertices.clear();
  s.batches.clear();
  s.clips.clear();
}

void Release2D() {
  auto& s = S();
  s.stream = DynamicStream{};
  s.program.Reset();
}

namespace {

int DrawQueue(int widthPx, int heightPx) {
  auto& s = S();
  // Callbacks may add or remove callbacks; walk a snapshot of the ids.
  s.callbackIds.clear();
  for (auto& entry : s.callbacks) s.callbackIds.push_back(entry.first);
  for (int id : s.callbackIds) {
    auto it = s.callbacks.find(id);
    if (it != s.callbacks.end() && it->second) it->second();
  }
  s.clips.clear();
  if (s.vertices.empty() || !Gpu()) return 0;
  if (!s.program) {
    s.program = Gl::CompileProgram("2d", Shaders::k2DVertex, Shaders::k2DFragment);
    if (!s.program) return 0;
    s.uScreen = glGetUniformLocation(s.program.Id(), "uScreen");
    s.uTexture = glGetUniformLocation(s.program.Id(), "uTexture");
  }
  s.stream.Upload(s.vertices);
  glUseProgram(s.program.Id());
  const float lw = static_cast<float>(Screen::Width()), lh = static_cast<float>(Screen::Height());
  glUniform2f(s.uScreen, lw, lh);
  glUniform1i(s.uTexture, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  s.stream.Bind();
  const float sx = static_cast<float>(widthPx) / lw, sy = static_cast<float>(heightPx) / lh;
  for (const Batch& b : s.batches) {
    glBindTexture(GL_TEXTURE_2D, Gpu()->Texture(b.texture ? s.textures[b.texture].get() : nullptr));
    if (b.clip.width >= 0) {
      glEnable(GL_SCISSOR_TEST);
      const int x = static_cast<int>(std::floor(b.clip.x * sx));
      const int y =
          static_cast<int>(std::floor(static_cast<float>(heightPx) - (b.clip.y + b.clip.height) * sy));
      glScissor(x, y, static_cast<int>(std::ceil(b.clip.width * sx)),
                static_cast<int>(std::ceil(b.clip.height * sy)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return static_cast<int>(s.batches.size());
}

}  // namespace

int Draw2D(int widthPx, int heightPx) {
  auto& s = S();
  // What the callbacks add belongs to this drawing only: a second drawing in the same frame (a
  // capture) runs them again and must not show their quads twice.
  const size_t queuedVertices = s.vertices.size(), queuedBatches = s.batches.size();
  const uint32_t lastCount = s.batches.empty() ? 0 : s.batches.back().count;
  const int drawCalls = DrawQueue(widthPx, heightPx);
  s.vertices.resize(queuedVertices);
  s.batches.resize(queuedBatches);
  if (!s.batches.empty()) s.batches.back().count = lastCount;
  return drawCalls;
}

}  // namespace RenderInternal
}  // namespace Engine
