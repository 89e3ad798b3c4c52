// RAII owners of GL objects and the shader compiler with its GLSL preamble (private to the
// renderer; includes GL).
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <utility>

namespace Engine::Gl {

// One GL name with its delete function; moves, never copies.
template <void (*Delete)(GLuint)>
class Owned {
 public:
  Owned() = default;
  explicit Owned(GLuint id) : id_(id) {}
  ~Owned() { Reset(); }
  Owned(Owned&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Owned& operator=(Owned&& o) noexcept {
    if (this != &o) {
      Reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  GLuint Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset() {
    if (id_) Delete(id_);
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

void DeleteBuffer(GLuint id);
void DeleteVertexArray(GLuint id);
void DeleteTexture(GLuint id);
void DeleteFramebuffer(GLuint id);
void DeleteRenderbuffer(GLuint id);
void DeleteProgram(GLuint id);

using Buffer = Owned<DeleteBuffer>;
using VertexArray = Owned<DeleteVertexArray>;
using TextureObj = Owned<DeleteTexture>;
using Framebuffer = Owned<DeleteFramebuffer>;
using Renderbuffer = Owned<DeleteRenderbuffer>;
using Program = Owned<DeleteProgram>;

Buffer MakeBuffer();
VertexArray MakeVertexArray();
TextureObj MakeTexture();
Framebuffer MakeFramebuffer();
Renderbuffer MakeRenderbuffer();

// Compiles and links a program from sources written for GLSL 330 core; the version line is chosen
// for the context (desktop 330 core, or 300 es with default precisions), and `defines` (lines of
// #define) follow it in both stages. Logs and returns an empty program on failure.
Program CompileProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                       const char* defines = "");
bool IsEs();

}  // namespace Engine::Gl
