// The renderer subsystem (private): GL resources and the passes of one frame.
#pragma once

#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/render/gl_objects.h"
#include "platform/render/gpu.h"
#include "platform/render/render.h"

#include <string>
#include <vector>

namespace Engine {

class Camera;
class Light;
class Material;
class MeshRenderer;
class Mesh;

class Renderer final : public Subsystem {
 public:
  Renderer();
  ~Renderer() override;

  void Render() override;

  // Draws the scene into the scene framebuffer sized width × height real pixels. False when GL
  // resources are missing (the reason is logged).
  bool DrawFrame(int width, int height);
  // Reads the last drawn frame at the logical screen size (rows from the top).
  bool ReadBack(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error);
  // Frees every GL object (the context is going away).
  void ReleaseGl();

  Render::FrameStats stats;
  std::string pendingPath;
  uint64_t pendingFrame = 0;
  bool pending = false;
  Render::ScreenshotResult lastShot;

 private:
  struct LitProgram {
    Gl::Program program;
    GLint uViewProj, uUvTransform, uTexture, uShadowMap, uLightViewProj, uColor, uEmission, uLit, uShadowMode,
        uShadowStrength, uShadowTexel, uCascadeSplit, uCameraForward, uSunDir, uSunColor, uAmbientSky,
        uAmbientGround, uCameraPos, uFog, uFogColor, uSpecular, uExposure, uShadowFade, uShadowDistance,
        uTextured;
  };
  // The per-instance attributes of a drawn mesh: the three rows of its placement and its tint.
  struct Instance {
    float rows[12];
    float tint[4];
  };
  struct DrawItem {
    uint64_t key;
    float distance;
    MeshRenderer* renderer;
    const Mesh* mesh;  // the renderer's mesh, or its simpler version at a distance
    Mat4 model;
  };

  bool EnsurePrograms();
  bool EnsureTargets(int width, int height);
  void Collect(const Camera& camera, const Mat4& viewProj);
  void ShadowPass(const Camera& camera);
  // Culls and draws the casters of one cascade into its half of the atlas.
  void DrawCascade(int cascade, const Camera& camera, float nearD, float farD, const Vec3& lightDir);
  // Uploads the placements of items in order into the instance buffer.
  void UploadInstances(const std::vector<DrawItem>& items);
  // Points the bound vertex array's instance attributes at the uploaded instance `first`.
  void BindInstances(size_t first);
  // Constant placement for streams drawn with the lit program (decals): identity matrices.
  void ClearInstanceAttributes();
  void DrawSky(const Camera& camera, const Mat4& viewProj);
  void SetFrameUniforms(const Camera& camera, const Mat4& viewProj);
  void DrawItems(std::vector<DrawItem>& items, bool transparent);
  void BindMaterial(const Material* material, bool receiveShadows);
  void DrawDecals(const Camera& camera);
  void DrawEffects(const Camera& camera, const Mat4& viewProj);

  bool glReady_ = false;
  bool programsFailed_ = false;
  LitProgram lit_{};
  Gl::Program depth_;
  GLint depthViewProj_ = -1;
  Gl::Program sky_;
  GLint skyInvViewProj_ = -1, skyCameraPos_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyGround_ = -1,
        skySunDir_ = -1, skySunColor_ = -1, skySunSize_ = -1, skyExposure_ = -1, skyFogHorizon_ = -1;
  Gl::Program effect_;
  GLint effectViewProj_ = -1, effectTexture_ = -1;
  Gl::VertexArray emptyVao_;

  Gl::Framebuffer sceneFbo_;
  Gl::TextureObj sceneColor_;
  Gl::Renderbuffer sceneDepth_;
  int sceneW_ = 0, sceneH_ = 0;
  Gl::Framebuffer captureFbo_;
  Gl::TextureObj captureColor_;
  int captureW_ = 0, captureH_ = 0;

  Gl::Framebuffer shadowFbo_;
  Gl::TextureObj shadowDepth_;
  int shadowSize_ = 0;
  bool shadowsOn_ = false;
  int cascadeSize_ = 0;
  Mat4 lightViewProj_[2]{Mat4(1.0f), Mat4(1.0f)};
  float shadowTexelWorld_[2]{0.05f, 0.05f};
  float cascadeSplit_ = 0;

  Gl::Buffer instanceBuffer_;
  size_t instanceCapacity_ = 0;
  std::vector<Instance> instances_;
  std::vector<RenderInternal::Vertex> blobVerts_;

  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> transparent_;
  std::vector<DrawItem> casters_;
  std::vector<Camera*> cameras_;
  std::vector<RenderInternal::Vertex> effectVerts_;
  std::vector<RenderInternal::Vertex> decalVerts_;
  RenderInternal::DynamicStream effectStream_;
  RenderInternal::DynamicStream decalStream_;
  std::vector<uint8_t> readScratch_;

  const Material* boundMaterial_ = nullptr;
  int boundShadowMode_ = -1;
  GLuint boundVao_ = 0;
  GLuint boundTexture_ = 0;
};

// Called by a renderer as it goes away, and when the GL context is about to be destroyed.
void ForgetRenderer(Renderer* renderer);
void RendererContextLost();

}  // namespace Engine
