// The renderer's GPU side: the vertex layout, the caches of uploaded meshes and textures, and
// dynamic vertex streams (private to the renderer; includes GL). Everything here lives only while
// a GL context exists.
#pragma once

#include "platform/core/math.h"
#include "platform/render/gl_objects.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Engine {
class Mesh;
class Texture;
}  // namespace Engine

namespace Engine::RenderInternal {

// One vertex of every stream: 36 bytes.
struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  uint8_t color[4];
};
static_assert(sizeof(Vertex) == 36);

void SetColor(Vertex& v, Color c);  // components clamped to 0..1

struct GpuMesh {
  Gl::VertexArray vao;
  Gl::Buffer vbo;
  Gl::Buffer ibo;
  Gl::Buffer skin;  // bone numbers and weights of a skinned mesh (attributes 8 and 9)
  uint32_t version = 0;
  GLsizei indexCount = 0;
  uint64_t bytes = 0;  // vertices, indices and bone data uploaded
};

struct GpuTexture {
  Gl::TextureObj texture;
  uint32_t version = 0;
  int width = 0, height = 0;
  uint64_t bytes = 0;  // the pixels with their mipmaps
};

// A vertex buffer refilled every frame (particles, lines, bars, decals, 2D).
class DynamicStream {
 public:
  void Upload(const std::vector<Vertex>& vertices);
  void Bind() const;

 private:
  Gl::VertexArray vao_;
  Gl::Buffer vbo_;
  size_t capacity_ = 0;
};

class GpuCache {
 public:
  // The uploaded copy of a mesh, refreshed when the mesh changed.
  const GpuMesh& Mesh(const Engine::Mesh& mesh);
  // The uploaded texture (rows flipped so uv (0,0) is the image's bottom left), or the white one.
  GLuint Texture(const Engine::Texture* texture);
  GLuint White();
  void ReleaseMesh(uint64_t serial) { meshes_.erase(serial); }
  // Sums over what is uploaded now.
  void Measure(int& textures, uint64_t& textureBytes, int& largestW, int& largestH, int& meshes,
               uint64_t& meshBytes) const;
  void ReleaseTexture(uint64_t serial) { textures_.erase(serial); }

 private:
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
  Gl::TextureObj white_;
  std::vector<uint8_t> flipScratch_;
};

// The cache of the current context; null without one.
GpuCache* Gpu();
void CreateGpu();
void DestroyGpu();

// Points the standard vertex attributes at the bound array buffer.
void SetVertexLayout();

}  // namespace Engine::RenderInternal
