// Rendering a tiny scene offscreen through Mesa and checking its pixels: sky at the top, a lit
// box brighter than the ground in its shadow, identical frames, PNG output.
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render.h"
#include "platform/render/render2d.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/static_batching.h"
#include "platform/render/texture.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

class OffscreenTest : public Testkit::HeadlessTest {
 protected:
  void SetUp() override {
    WindowConfig config;
    config.mode = WindowMode::Offscreen;
    config.width = 64;
    config.height = 64;
    if (!Window::Open(config)) GTEST_SKIP() << "no GL context can be created on this machine";
    RenderSettings::Reset();
    RenderSettings::Current().fog = false;

    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<MeshRenderer>(Meshes::Plane({200, 200}),
                                       std::make_shared<Material>(Color{0.5f, 0.5f, 0.5f}));
    box = GameObject::Create("Box");
    box->GetTransform().SetPosition({0, 0.5f, 0});
    box->AddComponent<MeshRenderer>(Meshes::Primitive(PrimitiveType::Cube),
                                    std::make_shared<Material>(Color{0.8f, 0.8f, 0.8f}));
    GameObject* sun = GameObject::Create("Sun");
    // Shining down and back toward the camera, so the box's shadow falls on the visible side.
    sun->GetTransform().SetRotation(Math::Euler(45, 160, 0));
    sunLight = sun->AddComponent<Light>();
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 3, -6});
    cam->GetTransform().LookAt({0, 0.8f, 0});
    camera = cam->AddComponent<Camera>();
  }
  void TearDown() override { Window::Close(); }

  // Luminance of the pixel where a world point lands.
  float Brightness(const std::vector<uint8_t>& px, Vec3 point) {
    const Vec3 s = camera->WorldToScreenPoint(point);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    EXPECT_TRUE(x >= 0 && x < 64 && y >= 0 && y < 64) << "point off screen";
    const uint8_t* p = &px[(static_cast<size_t>(std::clamp(y, 0, 63)) * 64 + std::clamp(x, 0, 63)) * 4];
    return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
  }

  GameObject* box = nullptr;
  Light* sunLight = nullptr;
  Camera* camera = nullptr;
};

TEST_F(OffscreenTest, SkyAtTheTopLitBoxBrighterThanTheGroundInItsShadow) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(Render::ReadFrame(px, w, h, &error)) << error;
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 64);
  const uint8_t* top = &px[(1 * 64 + 32) * 4];
  EXPECT_GT(top[2], top[0] + 20) << "the sky is blue";
  EXPECT_GT(top[2], 100);

  // Where the box's centre throws its shadow on the ground.
  const Vec3 d = sunLight->GetTransform().Forward();
  const Vec3 shadowed = Vec3(0, 0.5f, 0) + d * (0.5f / -d.y);
  const Vec3 litGround{-4, 0, 1};
  const float boxTop = Brightness(px, {0, 1.0f, 0});
  const float inShadow = Brightness(px, shadowed);
  const float inSun = Brightness(px, litGround);
  EXPECT_GT(boxTop, inShadow + 30);
  EXPECT_GT(inSun, inShadow + 25);
  EXPECT_GT(inShadow, 5.0f) << "ambient light keeps shadows from going black";

  // Without shadows the same spot is lit.
  sunLight->shadows = LightShadows::None;
  ASSERT_TRUE(Render::ReadFrame(px, w, h, &error)) << error;
  EXPECT_GT(Brightness(px, shadowed), inShadow + 25);
}

TEST_F(OffscreenTest, TheSideTurnedFromTheSunStaysReadable) {
  // The camera sees the box's top in the sun and its front, which faces away from the sun.
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const float top = Brightness(px, {0, 1.0f, 0.1f});
  const float front = Brightness(px, {0, 0.55f, -0.5f});
  EXPECT_GT(top, front + 20) << "the sun still shapes the box";
  EXPECT_GT(front, 0.3f * top) << "no near-black shaded faces";
}

TEST_F(OffscreenTest, RunsOfOneMeshAndMaterialDrawInOneCallAndFarMeshesUseTheirSimplerVersion) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const int before = Render::Stats().drawCalls;
  // Forty small crates of one material in view and in the sun: one more draw in the view; the
  // shadow casters share the box's mesh, so their runs stay as they were.
  auto material = std::make_shared<Material>(Color{0.3f, 0.6f, 0.3f});
  for (int i = 0; i < 40; ++i) {
    GameObject* crate = GameObject::Create("Crate");
    crate->GetTransform().SetPosition({-3.0f + 0.15f * static_cast<float>(i), 0.05f, 1.5f});
    crate->GetTransform().SetLocalScale(Vec3(0.1f));
    crate->AddComponent<MeshRenderer>(Meshes::Primitive(PrimitiveType::Cube), material);
  }
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_EQ(Render::Stats().drawCalls, before + 1);
  EXPECT_EQ(Render::Stats().objectsDrawn, 42);

  // A ball about 6.5 m from the camera, with a cheaper version past 20 m, then past 5 m.
  auto ball = std::make_shared<Mesh>(*Meshes::Sphere(0.5f, 32, 24));
  ball->simpler = Meshes::Sphere(0.5f, 8, 6);
  ball->simplerBeyond = 20;
  ball->Changed();
  GameObject* ballObject = GameObject::Create("Ball");
  ballObject->GetTransform().SetPosition({2, 0.5f, 0});
  ballObject->AddComponent<MeshRenderer>(ball, material);
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const uint64_t near = Render::Stats().triangles;
  ball->simplerBeyond = 5;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const uint64_t far = Render::Stats().triangles;
  // Drawn (and cast into the shadow map) with the simpler mesh in every pass.
  ASSERT_LT(far, near);
  EXPECT_GE(near - far, ball->TriangleCount() - ball->simpler->TriangleCount());
}

TEST_F(OffscreenTest, AFadedRendererBlendsWithWhatIsBehindIt) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  const Vec3 face{0, 0.55f, -0.5f};
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const float solid = Brightness(px, face);
  auto* r = box->GetComponent<MeshRenderer>();
  r->fade = 0.0f;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const float gone = Brightness(px, face);
  r->fade = 0.5f;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const float half = Brightness(px, face);
  EXPECT_GT(std::fabs(solid - gone), 10.0f);
  EXPECT_GT(half, std::min(solid, gone) + 2);
  EXPECT_LT(half, std::max(solid, gone) - 2);
}

TEST_F(OffscreenTest, ASkinnedMeshBendsWithItsBonesInOneDrawAndFades) {
  // The vertex program holds the whole palette within the 256 vectors GLES 3.0 promises, with the
  // view, uv transform and tint beside it.
  static_assert(SkinnedMeshRenderer::MaxBones * SkinnedMeshRenderer::VectorsPerBone + 4 + 1 + 1 <= 256);
  box->SetActive(false);
  // A red post of two blocks 1 m tall, the lower on bone 0 at the ground, the upper on bone 1 at 1 m.
  auto post = std::make_shared<Mesh>();
  post->Append(*Meshes::Box({0.5f, 1, 0.5f}), glm::translate(Mat4(1.0f), Vec3(0, 0.5f, 0)));
  const size_t lower = post->positions.size();
  post->Append(*Meshes::Box({0.5f, 1, 0.5f}), glm::translate(Mat4(1.0f), Vec3(0, 1.5f, 0)));
  for (size_t i = 0; i < post->positions.size(); ++i) {
    post->boneIndices.push_back({static_cast<uint8_t>(i < lower ? 0 : 1), 0, 0, 0});
    post->boneWeights.emplace_back(1, 0, 0, 0);
  }
  post->bindPoses = {Mat4(1.0f), glm::translate(Mat4(1.0f), Vec3(0, -1, 0))};
  post->Changed();
  GameObject* root = GameObject::Create("Root");
  GameObject* joint = GameObject::Create("Joint");
  joint->GetTransform().SetParent(&root->GetTransform(), false);
  joint->GetTransform().SetLocalPosition({0, 1, 0});
  auto* skin = root->AddComponent<SkinnedMeshRenderer>();
  skin->mesh = post;
  skin->material = std::make_shared<Material>(Color{0.9f, 0.1f, 0.1f});
  skin->bones = {root, joint};
  skin->castShadows = false;
  auto red = [&](const std::vector<uint8_t>& px, Vec3 point) {
    const Vec3 s = camera->WorldToScreenPoint(point);
    const uint8_t* p = &px[(static_cast<size_t>(std::clamp(static_cast<int>(s.y), 0, 63)) * 64 +
                            static_cast<size_t>(std::clamp(static_cast<int>(s.x), 0, 63))) *
                           4];
    return p[0] > 2 * p[1] + 20 && p[0] > 2 * p[2] + 20;
  };
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  skin->SetEnabled(false);
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const int before = Render::Stats().drawCalls;
  skin->SetEnabled(true);
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_EQ(Render::Stats().drawCalls, before + 1) << "one draw for the whole skinned mesh";
  EXPECT_TRUE(red(px, {0, 1.7f, 0})) << "standing straight";
  EXPECT_FALSE(red(px, {1.4f, 1.0f, 0}));

  // The upper bone turned a right angle: its block lies along +x, the lower one stays.
  joint->GetTransform().SetLocalRotation(Math::Euler(0, 0, -90));
  const Vec3 tip = Vec3(joint->GetTransform().LocalToWorld() * Vec4(0, 0.7f, 0, 1));
  ASSERT_GT(std::fabs(tip.x), 0.5f);
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_TRUE(red(px, tip)) << "bent with its bone";
  EXPECT_FALSE(red(px, {0, 1.7f, 0}));
  EXPECT_TRUE(red(px, {0, 0.5f, 0}));

  // Faded out it is gone; a bone that is destroyed leaves nothing drawn rather than a wrong shape.
  skin->fade = 0.0f;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_FALSE(red(px, {0, 0.5f, 0}));
  skin->fade = 1.0f;
  Destroy(joint);
  world.Step();
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_FALSE(red(px, {0, 0.5f, 0}));
}

TEST_F(OffscreenTest, SkinnedRenderersOfOneMeshDrawInOneCallEachWithItsOwnBonesAndTint) {
  box->SetActive(false);
  // One post mesh of two blocks, the upper on bone 1 (as above), shared by three renderers.
  auto post = std::make_shared<Mesh>();
  post->Append(*Meshes::Box({0.4f, 1, 0.4f}), glm::translate(Mat4(1.0f), Vec3(0, 0.5f, 0)));
  const size_t lower = post->positions.size();
  post->Append(*Meshes::Box({0.4f, 1, 0.4f}), glm::translate(Mat4(1.0f), Vec3(0, 1.5f, 0)));
  for (size_t i = 0; i < post->positions.size(); ++i) {
    post->boneIndices.push_back({static_cast<uint8_t>(i < lower ? 0 : 1), 0, 0, 0});
    post->boneWeights.emplace_back(1, 0, 0, 0);
  }
  post->bindPoses = {Mat4(1.0f), glm::translate(Mat4(1.0f), Vec3(0, -1, 0))};
  post->Changed();
  auto white = std::make_shared<Material>(Color{1, 1, 1});
  const Color tints[] = {{1, 0.1f, 0.1f}, {0.1f, 1, 0.1f}, {0.1f, 0.1f, 1}};
  const float xs[] = {-1.5f, 0, 1.5f};
  std::vector<SkinnedMeshRenderer*> skins;
  std::vector<GameObject*> joints;
  for (int k = 0; k < 3; ++k) {
    GameObject* root = GameObject::Create("Post");
    root->GetTransform().SetPosition({xs[k], 0, 0});
    GameObject* joint = GameObject::Create("Joint");
    joint->GetTransform().SetParent(&root->GetTransform(), false);
    joint->GetTransform().SetLocalPosition({0, 1, 0});
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = post;
    skin->material = white;
    skin->tint = tints[k];
    skin->bones = {root, joint};
    skin->castShadows = false;
    skins.push_back(skin);
    joints.push_back(joint);
  }
  // The middle post's top bent over toward -x.
  joints[1]->GetTransform().SetLocalRotation(Math::Euler(0, 0, 90));
  auto colourAt = [&](const std::vector<uint8_t>& px, Vec3 point) {
    const Vec3 s = camera->WorldToScreenPoint(point);
    const uint8_t* p = &px[(static_cast<size_t>(std::clamp(static_cast<int>(s.y), 0, 63)) * 64 +
                            static_cast<size_t>(std::clamp(static_cast<int>(s.x), 0, 63))) *
                           4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto strongest = [](std::array<int, 3> c) {
    return c[0] > c[1] + 30 && c[0] > c[2] + 30   ? 0
           : c[1] > c[0] + 30 && c[1] > c[2] + 30 ? 1
           : c[2] > c[0] + 30 && c[2] > c[1] + 30 ? 2
                                                  : -1;
  };
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  for (auto* skin : skins) skin->SetEnabled(false);
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const int before = Render::Stats().drawCalls;
  for (auto* skin : skins) skin->SetEnabled(true);
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_EQ(Render::Stats().drawCalls, before + 1) << "three bodies of one mesh, one draw";
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(strongest(colourAt(px, {xs[k], 0.5f, 0})), k) << "post " << k << " has its own tint";
  }
  EXPECT_EQ(strongest(colourAt(px, {xs[0], 1.7f, 0})), 0) << "the outer posts stand straight";
  EXPECT_EQ(strongest(colourAt(px, {xs[2], 1.7f, 0})), 2);
  EXPECT_NE(strongest(colourAt(px, {xs[1], 1.7f, 0})), 1) << "the middle one's top is bent away";
  EXPECT_EQ(strongest(colourAt(px, {xs[1] - 0.7f, 1.0f, 0})), 1) << "bent along -x by its own bone";
}

TEST_F(OffscreenTest, FramesAreIdenticalAndScreenshotsAreWrittenAtTheLogicalSize) {
  std::vector<uint8_t> a, b;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(a, w, h));
  ASSERT_TRUE(Render::ReadFrame(b, w, h));
  EXPECT_EQ(a, b);

  const auto dir = std::filesystem::temp_directory_path() / ("gunward_render_" + std::to_string(::getpid()));
  const std::string path = (dir / "shot.png").string();
  std::string error;
  EXPECT_FALSE(Render::CaptureNow(path, &error)) << "no directory is created for a screenshot";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(Render::CaptureNow(path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  EXPECT_EQ(header[1], 'P');
  EXPECT_EQ(header[2], 'N');
  EXPECT_EQ(header[3], 'G');
  EXPECT_EQ((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19], 64);  // width
  EXPECT_EQ((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23], 64);  // height

  EXPECT_FALSE(Render::CaptureNow((dir / "shot.png" / "inside-a-file.png").string(), &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

TEST_F(OffscreenTest, RequestedScreenshotIsTakenOnItsFrame) {
  Render::Install(world.Runtime());
  const auto path =
      (std::filesystem::temp_directory_path() / ("gunward_frame_" + std::to_string(::getpid()) + ".png"))
          .string();
  Render::RequestScreenshot(path, 3);
  world.Step(2);
  EXPECT_TRUE(Render::ScreenshotPending());
  EXPECT_FALSE(std::filesystem::exists(path));
  world.Step(1);
  EXPECT_FALSE(Render::ScreenshotPending());
  EXPECT_TRUE(Render::LastScreenshot().ok) << Render::LastScreenshot().error;
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_GE(Render::Stats().objectsDrawn, 2);
  std::filesystem::remove(path);
}

TEST_F(OffscreenTest, InterfaceQuadsDrawOverTheScene) {
  // A draw callback fills the top-left quarter with a red quad and writes a word in white.
  const Render2D::FontId font = Render2D::LoadFont(12, true);
  const int id = Render2D::AddDrawCallback([font] {
    Render2D::DrawRect({0, 0, 32, 32}, Color{1, 0, 0, 1});
    Render2D::PushClip({0, 40, 64, 24});
    Render2D::DrawRect({0, 0, 64, 64}, Color{0, 0, 1, 1});  // only its clipped strip shows
    Render2D::PopClip();
    Render2D::DrawText(font, "OK", {34, 2}, Color::White());
  });
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  Render2D::RemoveDrawCallback(id);
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4]; };
  EXPECT_EQ(at(10, 10)[0], 255);
  EXPECT_EQ(at(10, 10)[1], 0);
  EXPECT_EQ(at(5, 50)[2], 255);   // inside the clip
  EXPECT_NE(at(40, 35)[2], 255);  // outside it
  int bright = 0;
  for (int y = 2; y < 16; ++y)
    for (int x = 34; x < 60; ++x) bright += at(x, y)[0] > 240 && at(x, y)[1] > 240 && at(x, y)[2] > 240;
  EXPECT_GT(bright, 8) << "the text left white pixels";
}

// The interface's atlases and images let their pixels go once uploaded; when the context is lost
// and a new one made, the frame is still drawn (the lost texture clear, with a warning), not a
// crash on the missing pixels.
TEST_F(OffscreenTest, ANewContextAfterTheOldOneIsLostStillDrawsTheInterface) {
  const Render2D::FontId font = Render2D::LoadFont(12, true);
  const int id = Render2D::AddDrawCallback([font] {
    Render2D::DrawRect({0, 0, 32, 32}, Color{1, 0, 0, 1});
    Render2D::DrawText(font, "OK", {34, 2}, Color::White());
  });
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  Window::Close();
  WindowConfig config;
  config.mode = WindowMode::Offscreen;
  config.width = 64;
  config.height = 64;
  ASSERT_TRUE(Window::Open(config));
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  Render2D::RemoveDrawCallback(id);
  EXPECT_EQ(px[(10 * 64 + 10) * 4], 255) << "the interface drawn in the new context";
}

TEST_F(OffscreenTest, EveryFogModeFadesFarSurfacesTowardTheFogColour) {
  // A second box far behind the first, seen over it; the fog is a saturated green so it shows.
  GameObject* far = GameObject::Create("FarBox");
  far->GetTransform().SetPosition({0, 3, 60});
  far->GetTransform().SetLocalScale(Vec3(20));
  far->AddComponent<MeshRenderer>(Meshes::Primitive(PrimitiveType::Cube),
                                  std::make_shared<Material>(Color{0.8f, 0.8f, 0.8f}));
  struct Case {
    FogMode mode;
    const char* name;
  };
  for (const Case& c : {Case{FogMode::Linear, "linear"}, Case{FogMode::Exponential, "exponential"},
                        Case{FogMode::ExponentialSquared, "exponential squared"}}) {
    RenderSettings& rs = RenderSettings::Current();
    rs.fog = true;
    rs.fogMode = c.mode;
    rs.fogColor = {0.1f, 0.9f, 0.1f, 1};
    rs.fogStart = 5;
    rs.fogEnd = 80;
    rs.fogDensity = 0.02f;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Render::ReadFrame(px, w, h));
    auto greenness = [&](Vec3 point) {
      const Vec3 s = camera->WorldToScreenPoint(point);
      const uint8_t* p = &px[(static_cast<size_t>(std::clamp(static_cast<int>(s.y), 0, 63)) * 64 +
                              static_cast<size_t>(std::clamp(static_cast<int>(s.x), 0, 63))) *
                             4];
      return static_cast<int>(p[1]) - static_cast<int>(p[0]);
    };
    const int nearBox = greenness({0, 1.0f, 0});
    const int farBox = greenness({0, 4.0f, 50});
    EXPECT_LT(nearBox, 40) << c.name << ": the near box keeps its grey";
    EXPECT_GT(farBox, nearBox + 60) << c.name << ": the far box sinks into the fog";
  }
}

TEST_F(OffscreenTest, ShadowsFallIntoTheViewFromCastersOutsideItAndOnlyThoseCast) {
  // A tall wall out of view to the left, with the sun low from the left: its shadow crosses the
  // ground in view. A second wall far to the right casts away from the view and is left out.
  sunLight->GetTransform().SetRotation(Math::LookRotation(glm::normalize(Vec3(1, -0.5f, 0))));
  box->SetActive(false);
  const Vec3 ground{0, 0, 0};
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const float open = Brightness(px, ground);
  const int castersAlone = Render::Stats().shadowCasters;

  auto wallMaterial = std::make_shared<Material>(Color{0.6f, 0.6f, 0.6f});
  GameObject* left = GameObject::Create("LeftWall");
  left->GetTransform().SetPosition({-12, 5, 0});
  left->GetTransform().SetLocalScale({1, 10, 20});
  left->AddComponent<MeshRenderer>(Meshes::Primitive(PrimitiveType::Cube), wallMaterial);
  ASSERT_LT(camera->WorldToScreenPoint({-11.5f, 10, 0}).x, 0.0f) << "the wall is out of view";
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_LT(Brightness(px, ground), open - 20) << "the unseen wall's shadow reaches the view";
  const int withLeft = Render::Stats().shadowCasters;
  EXPECT_GT(withLeft, castersAlone);

  GameObject* right = GameObject::Create("RightWall");
  right->GetTransform().SetPosition({40, 5, 0});
  right->GetTransform().SetLocalScale({1, 10, 20});
  right->AddComponent<MeshRenderer>(Meshes::Primitive(PrimitiveType::Cube), wallMaterial);
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_EQ(Render::Stats().shadowCasters, withLeft) << "a shadow cast away from the view is skipped";
}

TEST_F(OffscreenTest, AShadowLeavesWithItsCasterFrameAfterFrame) {
  // The shadow map is cleared only around where casters are and were (after the first frame,
  // which clears all of it): when the box moves aside, the ground it shadowed must be lit again in
  // that frame and the ones after, dark again when it comes back, and lit when it leaves the
  // other way. The ground casts nothing here, so the box alone is what the map holds.
  GameObject::Find("Ground")->GetComponent<MeshRenderer>()->castShadows = false;
  const Vec3 d = sunLight->GetTransform().Forward();
  const Vec3 spot = Vec3(0, 0.5f, 0) + d * (0.5f / -d.y);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const float dark = Brightness(px, spot);
  box->GetTransform().SetPosition({1.8f, 0.5f, 0});
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  const float lit = Brightness(px, spot);
  EXPECT_GT(lit, dark + 25) << "the moved box's old shadow is gone";
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_NEAR(Brightness(px, spot), lit, 2.0f) << "and stays gone";

  box->GetTransform().SetPosition({0, 0.5f, 0});
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(Render::ReadFrame(px, w, h));
    EXPECT_NEAR(Brightness(px, spot), dark, 2.0f) << "frame " << frame << ": the box is back";
  }
  box->GetTransform().SetPosition({-1.8f, 0.5f, 0});
  ASSERT_TRUE(Render::ReadFrame(px, w, h));
  EXPECT_NEAR(Brightness(px, spot), lit, 2.0f);
}

TEST_F(OffscreenTest, InterfaceImagesShowOnlyTheirVisiblePixelsWhereverTheQuadIsTurnedOrFlipped) {
  // A 32 × 32 image, transparent but for a red block in its top right 8 × 8 texels: drawn over the
  // whole 64 × 64 screen the block must land on its 16 × 16 pixels however the quad is placed.
  std::vector<uint8_t> image(32 * 32 * 4, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 24; x < 32; ++x) {
      uint8_t* p = &image[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4];
      p[0] = 255;
      p[3] = 255;
    }
  const Render2D::TextureId texture = Render2D::CreateTexture(32, 32, image.data(), false);
  struct Case {
    const char* name;
    Rect uv;
    float rotation;
    int redX, redY;  // the centre of the 16-pixel block on screen
  };
  const Case cases[] = {
      {"plain", {0, 0, 1, 1}, 0, 56, 8},
      {"flipped left to right", {1, 0, -1, 1}, 0, 8, 8},
      {"flipped top to bottom", {0, 1, 1, -1}, 0, 56, 56},
      {"turned a quarter clockwise", {0, 0, 1, 1}, 90, 56, 56},
      {"the left half only, which holds none of it", {0, 0, 0.5f, 1}, 0, -1, -1},
  };
  for (const Case& c : cases) {
    const int id = Render2D::AddDrawCallback([&] {
      Render2D::DrawRect({0, 0, 64, 64}, Color::White(), texture, c.uv, c.rotation);
    });
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Render::ReadFrame(px, w, h));
    Render2D::RemoveDrawCallback(id);
    int red = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
        if (p[0] > 200 && p[1] < 60) {
          ++red;
          sumX += x;
          sumY += y;
        }
      }
    if (c.redX < 0) {
      EXPECT_EQ(red, 0) << c.name;
      continue;
    }
    EXPECT_NEAR(red, 256, 40) << c.name;
    if (red == 0) continue;
    EXPECT_NEAR(static_cast<float>(sumX) / static_cast<float>(red), static_cast<float>(c.redX), 1.5f)
        << c.name;
    EXPECT_NEAR(static_cast<float>(sumY) / static_cast<float>(red), static_cast<float>(c.redY), 1.5f)
        << c.name;
  }
  Render2D::DestroyTexture(texture);
}

TEST_F(OffscreenTest, WhiteInterfaceImagesKeepOneByteATexelAndDrawInTheirTint) {
  // A white block in the top right of a transparent 32 x 32 image, drawn tinted over the screen;
  // the same image with one texel off-white keeps its colours (four bytes a texel).
  std::vector<uint8_t> image(32 * 32 * 4, 255);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      image[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4 + 3] = (x >= 24 && y < 8) ? 255 : 0;
  std::vector<uint8_t> coloured = image;
  coloured[(4 * 32 + 28) * 4 + 0] = 0;  // one cyan texel inside the block
  struct Case {
    const char* name;
    const std::vector<uint8_t>* pixels;
    uint64_t bytes;  // the GPU copy: 32 x 32 texels without mipmaps
  };
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(px, w, h));  // the renderer's own textures are up
  for (const Case& c : {Case{"white", &image, 32 * 32}, Case{"coloured", &coloured, 32 * 32 * 4}}) {
    const Render2D::TextureId texture = Render2D::CreateTexture(32, 32, c.pixels->data(), false);
    const uint64_t before = Render::GpuMemoryInUse().textureBytes;
    const int id = Render2D::AddDrawCallback([&] {
      Render2D::DrawRect({0, 0, 64, 64}, Color{0, 1, 0, 1}, texture, {0, 0, 1, 1}, 0);
    });
    ASSERT_TRUE(Render::ReadFrame(px, w, h)) << c.name;
    Render2D::RemoveDrawCallback(id);
    EXPECT_EQ(Render::GpuMemoryInUse().textureBytes - before, c.bytes) << c.name;
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4]; };
    int green = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) green += at(x, y)[1] > 240 && at(x, y)[0] < 20 && at(x, y)[2] < 20;
    EXPECT_NEAR(green, 256, 40) << c.name << ": the block in the tint, nothing else";
    EXPECT_GT(at(56, 8)[1], 240) << c.name;
    EXPECT_LT(at(8, 40)[1], 200) << c.name << ": the transparent part shows the scene";
    Render2D::DestroyTexture(texture);
  }
}

TEST_F(OffscreenTest, MergedStillObjectsLookAsBeforeInFewerCallsAndMovingOnesStayApart) {
  // A yard of crates of their own sizes (each its own mesh, as a level's boxes are) in two colours
  // of one concrete kind, a tinted one, a glass pane and a door.
  GameObject* yard = GameObject::Create("Yard");
  const TexturePtr concrete = TextureGen::Surface(SurfaceKind::Concrete, 64);
  auto red = std::make_shared<Material>(Color{0.8f, 0.3f, 0.25f}, concrete);
  auto blue = std::make_shared<Material>(Color{0.3f, 0.45f, 0.8f}, concrete);
  auto glass = std::make_shared<Material>(Color{0.6f, 0.8f, 0.9f, 0.4f});
  auto place = [&](const char* name, Vec3 at, const MaterialPtr& m, GameObject* parent) {
    GameObject* g = GameObject::Create(name);
    g->GetTransform().SetParent(&parent->GetTransform(), false);
    g->GetTransform().SetPosition(at);
    g->GetTransform().SetEulerAngles({0, 20.0f * at.x, 0});
    return g->AddComponent<MeshRenderer>(Meshes::Box({0.6f, 0.6f + 0.1f * at.z, 0.6f}), m);
  };
  for (int i = 0; i < 6; ++i)
    place("Crate", {-2.0f + 0.8f * static_cast<float>(i), 0.3f, 1.5f + static_cast<float>(i % 2)},
          i % 2 ? red : blue, yard);
  place("Tinted", {2.5f, 0.3f, -1}, red, yard)->tint = {0.5f, 1, 0.5f, 1};
  MeshRenderer* pane = place("Pane", {-2.5f, 0.3f, -1}, glass, yard);
  GameObject* door = GameObject::Create("Door");
  door->GetTransform().SetParent(&yard->GetTransform(), false);
  MeshRenderer* doorLeaf = place("Leaf", {0, 0.3f, -2.5f}, red, door);

  std::vector<uint8_t> before, after;
  int w = 0, h = 0;
  ASSERT_TRUE(Render::ReadFrame(before, w, h));
  const int callsBefore = Render::Stats().drawCalls;
  const StaticBatching::Result result = StaticBatching::Combine(*yard, {door});
  EXPECT_EQ(result.merged, 7) << "six crates and the tinted one; not the pane, not the door";
  EXPECT_EQ(result.batches, 2) << "one kind of material drawn, plus the shadow casters";
  EXPECT_TRUE(pane->Enabled());
  EXPECT_TRUE(doorLeaf->Enabled());
  ASSERT_TRUE(Render::ReadFrame(after, w, h));
  EXPECT_LT(Render::Stats().drawCalls, callsBefore);
  int differing = 0;
  for (size_t i = 0; i < before.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(before[i + c] - after[i + c]) > 12) {
        ++differing;
        break;
      }
  EXPECT_LT(differing, 20) << "the merged yard looks as it did";

  // Switching the root switches the merged objects with it.
  yard->SetActive(false);
  std::vector<uint8_t> hidden;
  ASSERT_TRUE(Render::ReadFrame(hidden, w, h));
  EXPECT_NE(hidden, after);
}

}  // namespace

namespace {

TEST(HeadlessCaptureTest, HeadlessRunHasNoContextUntilAScreenshotAsksForOne) {
  Testkit::HeadlessWorld world;
  WindowConfig config;
  config.mode = WindowMode::None;
  config.width = 48;
  config.height = 32;
  ASSERT_TRUE(Window::Open(config));
  Render::Install(world.Runtime());
  GameObject* cam = GameObject::Create("Camera");
  cam->AddComponent<Camera>();
  world.Step(3);
  EXPECT_FALSE(Window::HasContext());
  EXPECT_FALSE(Render2D::Active());
  EXPECT_EQ(Render::Stats().framesDrawn, 0u);

  const auto path =
      (std::filesystem::temp_directory_path() / ("gunward_headless_" + std::to_string(::getpid()) + ".png"))
          .string();
  std::string error;
  if (!Render::CaptureNow(path, &error)) {
    Window::Close();
    GTEST_SKIP() << "no offscreen GL context: " << error;
  }
  EXPECT_TRUE(Window::HasContext());
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  EXPECT_EQ((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19], 48);
  EXPECT_EQ((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23], 32);
  // Headless frames stay undrawn after the capture: only captures draw.
  const uint64_t drawn = Render::Stats().framesDrawn;
  world.Step(2);
  EXPECT_EQ(Render::Stats().framesDrawn, drawn);
  std::filesystem::remove(path);
  Window::Close();
  EXPECT_FALSE(Window::HasContext());
}

}  // namespace

namespace {

// A scene whose objects wait hidden (a pool's copies, an effect shown later): a mesh with a simpler
// version and a textured material, and a skinned post whose mesh is made on first need.
struct HiddenScene {
  int bodiesMade = 0;
  GameObject* hidden = nullptr;

  void Build() {
    GameObject* sun = GameObject::Create("Sun");
    sun->GetTransform().SetRotation(Math::Euler(50, 30, 0));
    sun->AddComponent<Light>();
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 2, -8});
    cam->GetTransform().LookAt({0, 1, 0});
    cam->AddComponent<Camera>();
    hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    auto crate = std::make_shared<Mesh>(*Meshes::Primitive(PrimitiveType::Cube));
    crate->simpler = Meshes::Box({1, 1, 1});
    crate->simplerBeyond = 20;
    std::vector<uint8_t> px(4 * 4 * 4, 200);
    auto wood = std::make_shared<Material>(Color::White(), std::make_shared<Texture>(4, 4, px));
    GameObject* box = GameObject::Create("Crate");
    box->GetTransform().SetParent(&hidden->GetTransform(), false);
    box->AddComponent<MeshRenderer>(crate, wood);
    GameObject* post = GameObject::Create("Post");
    post->GetTransform().SetParent(&hidden->GetTransform(), false);
    post->GetTransform().SetLocalPosition({2, 0, 0});
    auto* skin = post->AddComponent<SkinnedMeshRenderer>();
    skin->makeMesh = [this] {
      ++bodiesMade;
      auto m = std::make_shared<Mesh>(*Meshes::Box({0.5f, 2, 0.5f}));
      m->boneIndices.assign(m->positions.size(), {0, 0, 0, 0});
      m->boneWeights.assign(m->positions.size(), Vec4(1, 0, 0, 0));
      m->bindPoses = {Mat4(1.0f)};
      m->Changed();
      return m;
    };
    skin->bones = {post};
  }
};

TEST(ScenePrepareTest, ADrawnSceneHasWhatItMayShowOnTheGpuWhenLoadedAndItsFramesMakeNothing) {
  Testkit::HeadlessWorld world;
  WindowConfig config;
  config.mode = WindowMode::Offscreen;
  config.width = 64;
  config.height = 64;
  if (!Window::Open(config)) GTEST_SKIP() << "no GL context can be created on this machine";
  Render::Install(world.Runtime());
  HiddenScene scene;
  SceneManager::SetBuildList({{"Hidden", [&](SceneBuild& b) { b.Do([&] { scene.Build(); }); }}});
  const Render::MadeCounts before = Render::Made();
  SceneManager::LoadScene(0);
  const Render::MadeCounts loaded = Render::Made();
  EXPECT_EQ(scene.bodiesMade, 1) << "the hidden body is made while the scene loads";
  EXPECT_EQ(loaded.bodies - before.bodies, 1u);
  EXPECT_EQ(loaded.meshUploads - before.meshUploads, 3u) << "the crate, its simpler version and the body";
  EXPECT_GE(loaded.textureUploads - before.textureUploads, 1u) << "the crate's texture";
  EXPECT_GT(loaded.programs, 0u) << "the programs are compiled with the scene's load";

  // Shown near and far, then drawn: nothing is left for a frame to make.
  scene.hidden->SetActive(true);
  world.Step(2);
  scene.hidden->GetTransform().SetPosition({0, 0, 60});
  world.Step(2);
  ASSERT_GE(Render::Stats().framesDrawn, 4u);
  const Render::MadeCounts drawn = Render::Made();
  EXPECT_EQ(drawn.meshUploads, loaded.meshUploads);
  EXPECT_EQ(drawn.textureUploads, loaded.textureUploads);
  EXPECT_EQ(drawn.programs, loaded.programs);
  EXPECT_EQ(drawn.bodies, loaded.bodies);
  EXPECT_EQ(scene.bodiesMade, 1);
  Window::Close();
}

TEST(ScenePrepareTest, AHeadlessLoadMakesNothingForDrawing) {
  Testkit::HeadlessWorld world;
  WindowConfig config;
  config.mode = WindowMode::None;
  config.width = 64;
  config.height = 64;
  ASSERT_TRUE(Window::Open(config));
  Render::Install(world.Runtime());
  HiddenScene scene;
  SceneManager::SetBuildList({{"Hidden", [&](SceneBuild& b) { b.Do([&] { scene.Build(); }); }}});
  const Render::MadeCounts before = Render::Made();
  SceneManager::LoadScene(0);
  scene.hidden->SetActive(true);
  world.Step(3);
  const Render::MadeCounts after = Render::Made();
  EXPECT_EQ(scene.bodiesMade, 0) << "a body nothing draws is never made";
  EXPECT_EQ(after.meshUploads, before.meshUploads);
  EXPECT_EQ(after.textureUploads, before.textureUploads);
  EXPECT_EQ(after.programs, before.programs);
  EXPECT_FALSE(Window::HasContext());
  Window::Close();
}

}  // namespace
