// Uploads of meshes and textures, their release, and the per-frame vertex streams.
#include "platform/render/gpu.h"

#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "platform/render/render_internal.h"
#include "platform/render/texture.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace Engine::RenderInternal {
namespace {
// A plain pointer, never destroyed at exit: freeing GL objects then would run without a context.
GpuCache*& GpuSlot() {
  static GpuCache* gpu = nullptr;
  return gpu;
}
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

GpuCache* Gpu() {
  return GpuSlot();
}
void CreateGpu() {
  if (!GpuSlot()) GpuSlot() = new GpuCache();
}
void DestroyGpu() {
  delete GpuSlot();
  GpuSlot() = nullptr;
}

MadeTally& Tally() {
  static MadeTally tally;
  return tally;
}

void ReleaseMeshGpu(uint64_t serial) {
  if (GpuCache* g = Gpu()) g->ReleaseMesh(serial);
}
void ReleaseTextureGpu(uint64_t serial) {
  if (GpuCache* g = Gpu()) g->ReleaseTexture(serial);
}

void SetColor(Vertex& v, Color c) {
  v.color[0] = ToByte(c.r);
  v.color[1] = ToByte(c.g);
  v.color[2] = ToByte(c.b);
  v.color[3] = ToByte(c.a);
}

void SetVertexLayout() {
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
}

const GpuMesh& GpuCache::Mesh(const Engine::Mesh& mesh) {
  GpuMesh& g = meshes_[mesh.Serial()];
  if (g.version == mesh.Version() && g.vao) return g;
  ++Tally().meshes;
  if (!g.vao) {
    g.vao = Gl::MakeVertexArray();
    g.vbo = Gl::MakeBuffer();
    g.ibo = Gl::MakeBuffer();
  }
  std::vector<Vertex> verts(mesh.positions.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    verts[i].position = mesh.positions[i];
    verts[i].normal = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
    verts[i].uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
    SetColor(verts[i], i < mesh.colors.size() ? mesh.colors[i] : Color::White());
  }
  // Indices past the vertex array would read out of bounds on the GPU: drop those triangles.
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size());
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a < verts.size() && b < verts.size() && c < verts.size()) indices.insert(indices.end(), {a, b, c});
  }
  // Triangles reordered so each reuses the vertices of the ones just before it, and vertices
  // renumbered in the order they are first drawn: the GPU (and a software renderer's vertex cache,
  // a small table keyed by vertex number) then shades each vertex about once.
  std::vector<uint32_t> order;  // new number -> the mesh's vertex
  if (!indices.empty()) {
    meshopt_optimizeVertexCache(indices.data(), indices.data(), indices.size(), verts.size());
    std::vector<uint32_t> remap(verts.size(), UINT32_MAX);
    for (uint32_t& i : indices) {
      if (remap[i] == UINT32_MAX) {
        remap[i] = static_cast<uint32_t>(order.size());
        order.push_back(i);
      }
      i = remap[i];
    }
    std::vector<Vertex> drawn(order.size());
    for (size_t i = 0; i < order.size(); ++i) drawn[i] = verts[order[i]];
    verts = std::move(drawn);
  } else {
    for (uint32_t i = 0; i < verts.size(); ++i) order.push_back(i);
  }
  glBindVertexArray(g.vao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo.Id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo.Id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  SetVertexLayout();
  if (mesh.IsSkinned()) {
    // Four bone numbers and four weights in bytes; the shader divides by their sum, so rounding
    // never scales a vertex.
    std::vector<uint8_t> skin(verts.size() * 8, 0);
    for (size_t i = 0; i < verts.size(); ++i) {
      const size_t from = order[i];
      const std::array<uint8_t, 4> bones =
          from < mesh.boneIndices.size() ? mesh.boneIndices[from] : std::array<uint8_t, 4>{0, 0, 0, 0};
      const Vec4 w = mesh.boneWeights[from];
      for (int k = 0; k < 4; ++k) {
        skin[i * 8 + static_cast<size_t>(k)] = bones[static_cast<size_t>(k)];
        skin[i * 8 + 4 + static_cast<size_t>(k)] = ToByte(w[k]);
      }
      if (skin[i * 8 + 4] + skin[i * 8 + 5] + skin[i * 8 + 6] + skin[i * 8 + 7] == 0) skin[i * 8 + 4] = 255;
    }
    if (!g.skin) g.skin = Gl::MakeBuffer();
    glBindBuffer(GL_ARRAY_BUFFER, g.skin.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size()), skin.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_UNSIGNED_BYTE, GL_TRUE, 8, reinterpret_cast<void*>(4));
  }
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(indices.size());
  g.bytes = verts.size() * sizeof(Vertex) + indices.size() * sizeof(uint32_t) +
            (mesh.IsSkinned() ? verts.size() * 8 : 0);
  g.version = mesh.Version();
  return g;
}

GLuint GpuCache::White() {
  if (!white_) {
    white_ = Gl::MakeTexture();
    const uint8_t px[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, white_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white_.Id();
}

GLuint GpuCache::Texture(const Engine::Texture* texture) {
  if (!texture) return White();
  GpuTexture& g = textures_[texture->Serial()];
  if (g.texture && g.version == texture->Version()) return g.texture.Id();
  ++Tally().textures;
  if (!g.texture) g.texture = Gl::MakeTexture();
  const int w = texture->Width(), h = texture->Height();
  const bool alphaOnly = texture->Channels() == 1;
  const size_t row = static_cast<size_t>(w) * (alphaOnly ? 1 : 4);
  flipScratch_.resize(row * static_cast<size_t>(h));
  const std::vector<uint8_t>& pixels = texture->Pixels();
  if (pixels.size() >= row * static_cast<size_t>(h)) {
    for (int y = 0; y < h; ++y)
      std::memcpy(&flipScratch_[static_cast<size_t>(h - 1 - y) * row], &pixels[static_cast<size_t>(y) * row],
                  row);
  } else {
    // A texture only the GPU reads let its pixels go after its first upload; a new context (the
    // old one lost) cannot have them back, so it is drawn clear until it is given new ones.
    Log::Warningf("Render: a {} x {} texture lost its pixels with the old GL context; drawn clear", w, h);
    std::fill(flipScratch_.begin(), flipScratch_.end(), uint8_t{0});
  }
  glBindTexture(GL_TEXTURE_2D, g.texture.Id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (alphaOnly) {
    // One byte a texel, sampled as white with that alpha: the shaders see what RGBA would give.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, flipScratch_.data());
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipScratch_.data());
    const GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  const GLint wrap = texture->Repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (texture->Filter()) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  g.version = texture->Version();
  g.width = w;
  g.height = h;
  g.bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * (alphaOnly ? 1 : 4) *
            (texture->Filter() ? 4 : 3) / 3;
  // Neither the flipped rows nor (for a texture only the GPU reads) the pixels are needed again.
  std::vector<uint8_t>().swap(flipScratch_);
  texture->ReleasePixels();
  return g.texture.Id();
}

void GpuCache::Measure(int& textures, uint64_t& textureBytes, int& largestW, int& largestH, int& meshes,
                       uint64_t& meshBytes) const {
  textures = static_cast<int>(textures_.size());
  textureBytes = 0;
  largestW = largestH = 0;
  for (const auto& [serial, t] : textures_) {
    textureBytes += t.bytes;
    if (t.width * t.height > largestW * largestH) {
      largestW = t.width;
      largestH = t.height;
    }
  }
  meshes = static_cast<int>(meshes_.size());
  meshBytes = 0;
  for (const auto& [serial, m] : meshes_) meshBytes += m.bytes;
}

void DynamicStream::Upload(const std::vector<Vertex>& vertices) {
  if (!vao_) {
    vao_ = Gl::MakeVertexArray();
    vbo_ = Gl::MakeBuffer();
    glBindVertexArray(vao_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.Id());
    SetVertexLayout();
  }
  glBindVertexArray(vao_.Id());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.Id());
  const size_t bytes = vertices.size() * sizeof(Vertex);
  if (bytes > capacity_) {
    capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

void DynamicStream::Bind() const {
  glBindVertexArray(vao_.Id());
}

}  // namespace Engine::RenderInternal
