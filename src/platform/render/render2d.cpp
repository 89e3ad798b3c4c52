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
  std::vector<TexturePtr> textures{nullptr};  // index 0: white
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

bool SameClip(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void Push(const Vec2 corners[4], const Vec2 uvs[4], Render2D::TextureId texture, Color color) {
  auto& s = S();
  if (texture >= s.textures.size() || (texture != 0 && !s.textures[texture])) texture = 0;
  const Rect clip = CurrentClip();
  if (clip.width == 0 || clip.height == 0) return;  // clipped away entirely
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
  std::vector<uint8_t> px(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  auto tex = std::make_shared<Texture>(width, height, std::move(px), filter, false);
  if (!s.freeIds.empty()) {
    const TextureId id = s.freeIds.back();
    s.freeIds.pop_back();
    s.textures[id] = std::move(tex);
    return id;
  }
  s.textures.push_back(std::move(tex));
  return static_cast<TextureId>(s.textures.size() - 1);
}

void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) {
  auto& s = S();
  if (id == 0 || id >= s.textures.size() || !s.textures[id] || !rgba || width <= 0 || height <= 0) return;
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

void Draw2D(int widthPx, int heightPx) {
  auto& s = S();
  // Callbacks may add or remove callbacks; walk a snapshot of the ids.
  s.callbackIds.clear();
  for (auto& entry : s.callbacks) s.callbackIds.push_back(entry.first);
  for (int id : s.callbackIds) {
    auto it = s.callbacks.find(id);
    if (it != s.callbacks.end() && it->second) it->second();
  }
  s.clips.clear();
  if (s.vertices.empty() || !Gpu()) return;
  if (!s.program) {
    s.program = Gl::CompileProgram("2d", Shaders::k2DVertex, Shaders::k2DFragment);
    if (!s.program) return;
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
}

}  // namespace RenderInternal
}  // namespace Engine
