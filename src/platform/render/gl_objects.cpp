// GL object deletion and the shader compiler.
#include "platform/render/gl_objects.h"

#include "platform/core/log.h"
#include "platform/render/render_internal.h"

#include <vector>

namespace Engine::Gl {

// The delete functions take a single name by value and return nothing, hiding the count and
// pointer that most of the GL calls want. OpenGL ignores the name 0, so deleting an empty handle
// does nothing.
void DeleteBuffer(GLuint id) {
  glDeleteBuffers(1, &id);
}
void DeleteVertexArray(GLuint id) {
  glDeleteVertexArrays(1, &id);
}
void DeleteTexture(GLuint id) {
  glDeleteTextures(1, &id);
}
void DeleteFramebuffer(GLuint id) {
  glDeleteFramebuffers(1, &id);
}
void DeleteRenderbuffer(GLuint id) {
  glDeleteRenderbuffers(1, &id);
}
void DeleteProgram(GLuint id) {
  glDeleteProgram(id);
}

// Like its siblings below, it asks GL for one unused name and hands it to the wrapper type. A GL
// context must be current.
Buffer MakeBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}
VertexArray MakeVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}
TextureObj MakeTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return TextureObj(id);
}
Framebuffer MakeFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}
Renderbuffer MakeRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Renderbuffer(id);
}

// Asks libepoxy about the current context, so one must exist; CompileStage picks its shader header
// by the answer.
bool IsEs() {
  return !epoxy_is_desktop_gl();
}

namespace {

// Returns the shader name, which the caller must delete, or 0 after logging the compiler's
// message.
GLuint CompileStage(const char* name, GLenum stage, const char* source, const char* defines) {
  const char* preamble = IsEs() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                  "precision highp sampler2DShadow;\n"
                                : "#version 330 core\n";
  const GLuint shader = glCreateShader(stage);
  // The version line has to come first in GLSL, so neither defines nor source may carry one of
  // their own.
  const char* parts[] = {preamble, defines, source};
  // Null lengths mean each of the three strings is read up to its terminator.
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so the message is a valid empty string even when GL reports no
    // log.
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetShaderInfoLog(shader, len, nullptr, log.data());
    Log::Errorf("Render: {} {} shader failed to compile: {}", name,
                stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Both stages are compiled before either is checked, so one run reports the errors of both. Any
// failure gives an empty Program.
Program CompileProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                       const char* defines) {
  const GLuint vs = CompileStage(name, GL_VERTEX_SHADER, vertexSource, defines);
  const GLuint fs = CompileStage(name, GL_FRAGMENT_SHADER, fragmentSource, defines);
  if (!vs || !fs) {
    // One stage may have succeeded where the other failed, and it must not be left behind.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return {};
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Attribute slots are fixed for every program so one vertex layout serves all.
  glBindAttribLocation(program, 0, "aPosition");
  // Bindings take effect at linking, so they all have to be made before glLinkProgram.
  glBindAttribLocation(program, 1, "aNormal");
  glBindAttribLocation(program, 2, "aUv");
  glBindAttribLocation(program, 3, "aColor");
  glBindAttribLocation(program, 4, "aModel");        // 4..6, per instance
  glBindAttribLocation(program, 7, "aTint");         // per instance
  glBindAttribLocation(program, 8, "aJoints");       // skinned meshes: four bone numbers
  glBindAttribLocation(program, 9, "aWeights");      // and their weights
  glBindAttribLocation(program, 10, "aPaletteRow");  // per skinned instance: its row of bone rows
  glLinkProgram(program);
  // Counted before the link status is known, so a failed link counts too.
  ++RenderInternal::Tally().programs;
  // Attached shaders are only marked for deletion here and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetProgramInfoLog(program, len, nullptr, log.data());
    Log::Errorf("Render: {} program failed to link: {}", name, log.data());
    glDeleteProgram(program);
    return {};
  }
  return Program(program);
}

}  // namespace Engine::Gl
