// The renderer subsystem (private): GL resources and the passes of one frame.
#pragma once

#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/render/gl_objects.h"
#include "platform/render/gpu.h"
#include "platform/render/render.h"

#include <array>
#include <string>
#include <vector>

namespace Engine {

class Camera;
class Light;
class Material;
class MeshRenderer;
class Mesh;
class Scene;
class SkinnedMeshRenderer;

class Renderer final : public Subsystem {
 public:
  Renderer();
  ~Renderer() override;

  void Render() override;
  // The decal ring's whole room; with a GL context, the scene prepared again (Prepare) with the
  // copies the level's pools have made by now.
  void ReserveForPlay() override;
  // With a GL context: every mesh of the scene, shown or not (inactive objects, pooled copies),
  // goes to the GPU with all its simpler versions, bodies made on first need are made now, and
  // materials' textures go up, so no frame of play pays for a first upload. Without a context it
  // does nothing (a headless run makes nothing it does not draw).
  void Prepare(const Scene& scene);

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
  // One variant of the lit program (see LitVariant) with its uniform locations.
  struct LitProgram {
    Gl::Program program;
    GLint uViewProj = -1, uColor = -1, uCameraPos = -1, uUvTransform = -1, uSunDir = -1, uSunColor = -1,
          uAmbientSky = -1, uAmbientGround = -1, uSpecular = -1, uDoubleSided = -1, uLightViewProj = -1,
          uShadowTexel = -1, uEmission = -1, uExposure = -1, uFog = -1, uFogColor = -1, uShadowStrength = -1,
          uCascadeSplit = -1, uCameraForward = -1, uShadowTexelUv = -1, uShadowFade = -1,
          uShadowDistance = -1;
    uint64_t frameStamp = 0;  // the frame uniforms it holds
  };
  // What every lit variant reads from the frame: the camera, the sun, the ambient, fog, shadows.
  struct FrameUniforms {
    Mat4 viewProj{1.0f};
    Vec3 cameraPos{0}, cameraForward{0, 0, -1}, sunDir{0, 1, 0}, sunColor{0}, ambientSky{0}, ambientGround{0};
    Vec3 fogColor{0};
    Vec4 fog{0};  // linear ramp a, b; exponential k1, k2
    float exposure = 1, shadowStrength = 0, shadowDistance = 0, shadowFade = 1;
  };
  // Variant bits: lit, textured, shadows (two bits: none or shadowed; hard and soft shadows share a
  // program and differ in the shadow map's filter), per-pixel highlight, fog, skinned (lit and
  // untextured only: skinned meshes carry their colours on the vertices).
  static constexpr int kVariantLit = 1, kVariantTextured = 2, kVariantShadowShift = 2, kVariantSpecular = 16,
                       kVariantFog = 32, kVariantSkinned = 64, kLitVariants = 128;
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
    bool shadowed = false;  // receives the sun's shadow this frame (not wholly beyond its distance)
  };
  // A cascade's rectangle of the atlas in texels of that cascade: x0, y0 inclusive, x1, y1
  // exclusive; empty when x1 <= x0.
  struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  // A skinned renderer to draw this frame: the mesh at its distance and its row of the palette.
  struct SkinItem {
    SkinnedMeshRenderer* renderer;
    const Mesh* mesh;
    float distance;
    float row;
  };
  // Texels in a row of the palette texture: the tint, then three per bone.
  static constexpr int kPaletteWidth = 1 + 64 * 3;

  // A mesh renderer's placement this frame, worked out once for the view and both cascades.
  struct Placed {
    MeshRenderer* renderer;
    Mat4 model;
    Vec3 centre;   // of its mesh's bounds, in the world
    float radius;  // of a sphere around them
  };

  bool EnsurePrograms();
  // The lit program's variants for a scene with or without fog, compiled once the first scene of
  // that kind is prepared or drawn (a scene uses only one kind: the other half is never compiled
  // for it); false when one does not compile.
  bool EnsureLitVariants(bool fog);
  bool CompileLit(int variant);
  // Every mesh renderer with something to draw, placed for this frame.
  void GatherPlacements();
  bool EnsureTargets(int width, int height);
  void Collect(const Camera& camera, const Mat4& viewProj);
  void ShadowPass(const Camera& camera);
  // Culls and draws the casters of one cascade into its half of the atlas, clearing only the part
  // that casters cover now or covered in the frame before.
  void DrawCascade(int cascade, const Camera& camera, float nearD, float farD, const Vec3& lightDir);
  // Grows a cascade's rectangle by a caster's sphere (world centre and radius).
  void AddToCasterRect(int cascade, TexelRect& rect, const Vec3& centre, float radius) const;
  // Uploads the placements of items in order into the instance buffer.
  void UploadInstances(const std::vector<DrawItem>& items);
  // Points the bound vertex array's instance attributes at the uploaded instance `first`.
  void BindInstances(size_t first);
  // Constant placement for streams drawn with the lit program (decals): identity matrices.
  void ClearInstanceAttributes();
  void DrawSky(const Camera& camera, const Mat4& viewProj);
  void SetFrameUniforms(const Camera& camera, const Mat4& viewProj);
  // The variant a material draws with in this frame.
  int LitVariant(const Material* material, bool receiveShadows) const;
  // Makes a variant current, with this frame's uniforms.
  void UseLit(int variant);
  void DrawItems(std::vector<DrawItem>& items, bool transparent);
  void BindMaterial(const Material* material, bool receiveShadows, bool skinned = false);
  // Skinned renderers: every one's tint and bone rows in a row of the palette texture, once a frame;
  // the camera's visible ones (opaque or faded), their draws (runs of one mesh and material as one
  // instanced call; faded ones one by one, laying their depth first so only their front surface
  // blends), and the casters of a shadow cascade (runs of one mesh).
  void UploadPalettes();
  void CollectSkinned(const Camera& camera, const Mat4& viewProj);
  void DrawSkinned(bool faded);
  void CollectSkinnedCasters(int cascade, const Camera& camera, float nearD, float farD,
                             const Vec3& lightDir);
  void DrawSkinnedCasters(int cascade);
  // Uploads the palette rows of items in order, for the runs drawn from them.
  void UploadSkinRows(const std::vector<SkinItem>& items);
  // Draws items[first, first + count), all of one mesh, as one instanced call.
  void DrawSkinnedRun(const std::vector<SkinItem>& items, size_t first, size_t count);
  // The depth of every faded renderer and faded skinned body, colour masked: the blended passes
  // after it show only the nearest faded surface (a faded character reads as one pale layer, no
  // face seen through the back of the head, no arm through the chest).
  void DrawFadedDepth();
  void DrawDecals(const Camera& camera);
  void DrawEffects(const Camera& camera, const Mat4& viewProj);

  bool glReady_ = false;
  bool litReady_[2] = {false, false};  // the variants without, with fog
  bool programsFailed_ = false;
  // The effect passes draw even with nothing to show (a quad of no area each), for the one frame
  // drawn while a scene loads: a driver that builds its programs for each state as it first meets
  // one (a software renderer) does it then, not at the first impact, blood or blast.
  bool warmUp_ = false;
  bool warmedUp_ = false;  // that frame was drawn in this context
  // The lit variants the scene's materials draw with (skinned ones in their skinned form), each
  // drawn once solid and once blended as a quad of no area with its material's texture, for the
  // same reason: a variant first met when the camera turns toward a new material, or a pooled
  // bullet's, is built while the scene loads. Each variant once per context.
  void WarmUpVariants(const std::vector<std::pair<const Material*, bool>>& materials);
  std::array<bool, kLitVariants> warmVariants_{};
  LitProgram lit_[kLitVariants];
  FrameUniforms frame_;
  uint64_t frameStamp_ = 0;
  int boundVariant_ = -1;
  Gl::Program depth_;
  GLint depthViewProj_ = -1;
  Gl::Program skinDepth_;
  GLint skinDepthViewProj_ = -1;
  Gl::TextureObj palette_;
  int paletteCapacity_ = 0;          // rows the palette texture holds
  std::vector<Vec4> paletteTexels_;  // this frame's rows, kPaletteWidth texels each
  std::vector<int> paletteRowOf_;    // by skinned renderer slot: its row, or -1 when it has none
  Gl::Buffer skinRowBuffer_;
  size_t skinRowCapacity_ = 0;
  std::vector<float> skinRows_;
  Gl::Program sky_;
  GLint skyInvViewProj_ = -1, skyCameraPos_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyGround_ = -1,
        skySunDir_ = -1, skySunColor_ = -1, skySunFalloff_ = -1, skyExposure_ = -1, skyFogHorizon_ = -1;
  Gl::Program effect_;
  GLint effectViewProj_ = -1, effectTexture_ = -1;
  Gl::VertexArray emptyVao_;

  // The frame is drawn into the window's own buffers when there is a window (nothing to copy, no
  // second colour and depth buffer at the window's size); offscreen into a framebuffer of its own,
  // whose id sceneFbo_ then holds (0: the window's).
  Gl::Framebuffer sceneFbo_;
  Gl::TextureObj sceneColor_;
  Gl::Renderbuffer sceneDepth_;
  int sceneW_ = 0, sceneH_ = 0;
  bool sceneDrawn_ = false;  // a frame is in sceneFbo_ (or the window's back buffer)
  Gl::Framebuffer captureFbo_;
  Gl::TextureObj captureColor_;
  int captureW_ = 0, captureH_ = 0;

  Gl::Framebuffer shadowFbo_;
  Gl::TextureObj shadowDepth_;
  int shadowSize_ = 0;
  bool shadowsOn_ = false;
  int cascadeSize_ = 0;
  GLint shadowFilter_ = 0;  // the atlas' filter: linear for soft shadows, nearest for hard
  // Where each cascade's casters were drawn last frame: the rest of its half holds the cleared depth.
  TexelRect drawnRect_[2];
  bool atlasCleared_ = false;  // this frame cleared the whole atlas at once
  Mat4 lightViewProj_[2]{Mat4(1.0f), Mat4(1.0f)};
  float cascadeRadius_[2]{1.0f, 1.0f};
  float shadowTexelWorld_[2]{0.05f, 0.05f};
  float cascadeSplit_ = 0;

  Gl::Buffer instanceBuffer_;
  size_t instanceCapacity_ = 0;
  std::vector<Instance> instances_;
  std::vector<RenderInternal::Vertex> blobVerts_;

  std::vector<Placed> placed_;
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> transparent_;
  std::vector<DrawItem> casters_;
  std::vector<SkinItem> skinOpaque_;
  std::vector<SkinItem> skinFaded_;
  std::vector<SkinItem> skinCasters_;
  std::vector<Camera*> cameras_;
  std::vector<RenderInternal::Vertex> effectVerts_;
  std::vector<RenderInternal::Vertex> decalVerts_;
  RenderInternal::DynamicStream effectStream_;
  RenderInternal::DynamicStream decalStream_;
  std::vector<uint8_t> readScratch_;

  const Material* boundMaterial_ = nullptr;
  GLuint boundVao_ = 0;
  GLuint boundTexture_ = 0;
};

// Called by a renderer as it goes away, and when the GL context is about to be destroyed.
void ForgetRenderer(Renderer* renderer);
void RendererContextLost();

}  // namespace Engine
