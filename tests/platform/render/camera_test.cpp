// Camera conversions between screen, viewport and world.
#include "platform/render/camera.h"
#include "platform/window/screen.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Checks the camera's conversions against each other and against its transform: screen points to
// rays and world points, world points back to screen and viewport, and the projection matrix. The
// shared setup fixes a 1920 by 1080 screen, whose centre is (960, 540), and one camera that is
// both moved and turned, so a conversion that left out either would miss. Screen points carry
// their depth along forward in z. The last test covers which camera Main picks.
class CameraTest : public Testkit::HeadlessTest {
 protected:
  void SetUp() override {
    Screen::SetSize(1920, 1080);
    GameObject* go = GameObject::Create("Camera");
    go->GetTransform().SetPosition({1, 2, 3});
    go->GetTransform().SetRotation(Math::Euler(20, 35, 0));
    camera = go->AddComponent<Camera>();
  }
  Camera* camera = nullptr;
};

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, RayThroughTheScreenCentreLooksAlongForward) {
  const Ray ray = camera->ScreenPointToRay({960, 540});
  ExpectNear(ray.direction, camera->GetTransform().Forward());
  // It starts on the near plane.
  ExpectNear(ray.origin,
             camera->GetTransform().Position() + camera->GetTransform().Forward() * camera->nearClipPlane);
}

TEST_F(CameraTest, PointAheadLandsAtTheCentreWithItsDistanceAsDepth) {
  const Transform& t = camera->GetTransform();
  const Vec3 s = camera->WorldToScreenPoint(t.Position() + t.Forward() * 7.0f);
  ExpectNear(s, {960, 540, 7}, 1e-3f);
}

TEST_F(CameraTest, ScreenOriginIsTopLeftRightIsLargerXUpIsSmallerY) {
  const Transform& t = camera->GetTransform();
  const Vec3 ahead = t.Position() + t.Forward() * 10.0f;
  const Vec3 right = camera->WorldToScreenPoint(ahead + t.Right());
  const Vec3 up = camera->WorldToScreenPoint(ahead + t.Up());
  EXPECT_GT(right.x, 960.0f);
  EXPECT_NEAR(right.y, 540.0f, 1e-2f);
  EXPECT_LT(up.y, 540.0f);
  EXPECT_NEAR(up.x, 960.0f, 1e-2f);
  // The top-left pixel's ray goes up and to the left of forward.
  const Ray corner = camera->ScreenPointToRay({0, 0});
  EXPECT_LT(Math::Dot(corner.direction, t.Right()), 0.0f);
  EXPECT_GT(Math::Dot(corner.direction, t.Up()), 0.0f);
  // At 10 ahead, 100 up and 100 left is far outside the view. Viewport coordinates share the
  // top-left origin and aren't clamped, so both come out negative.
  const Vec3 v = camera->WorldToViewportPoint(ahead + t.Up() * 100.0f - t.Right() * 100.0f);
  EXPECT_LT(v.x, 0.0f);
  EXPECT_LT(v.y, 0.0f);
}

TEST_F(CameraTest, ScreenAndWorldConversionsAreInverse) {
  const Vec2 points[] = {{0, 0}, {1919, 1079}, {300, 800}, {1500, 100}};
  for (Vec2 p : points) {
    const Vec3 point = camera->ScreenToWorldPoint({p.x, p.y, 12.5f});
    ExpectNear(camera->WorldToScreenPoint(point), {p.x, p.y, 12.5f}, 2e-3f);
    // The ray through the same pixel passes through that world point.
    const Ray ray = camera->ScreenPointToRay(p);
    // The distance along the ray, not the depth of 12.5: away from the screen's centre the ray
    // runs at a slant, and it starts on the near plane.
    const float along = Math::Dot(point - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), point, 1e-3f);
  }
}

TEST_F(CameraTest, PointBehindHasNegativeDepth) {
  const Transform& t = camera->GetTransform();
  // The sign of z is how a caller can tell that a point lies behind the camera.
  EXPECT_LT(camera->WorldToScreenPoint(t.Position() - t.Forward() * 3.0f).z, 0.0f);
}

TEST_F(CameraTest, ProjectionAgreesWithTheConversions) {
  // The GL matrices must put a world point where WorldToScreenPoint says (y flipped, NDC).
  const Vec3 point = camera->ScreenToWorldPoint({400, 300, 20});
  const Vec4 clip = camera->ViewProjectionMatrix() * Vec4(point, 1.0f);
  const Vec3 ndc = Vec3(clip) / clip.w;
  // Pixel 400 corresponds to an NDC x of 400 / 960 - 1 = -0.583, and pixel row 300 to a y of 1 -
  // 300 / 540 = 0.444.
  EXPECT_NEAR((ndc.x + 1) * 0.5f * 1920, 400, 0.05f);
  EXPECT_NEAR((1 - ndc.y) * 0.5f * 1080, 300, 0.05f);
  EXPECT_GT(ndc.z, -1.0f);
  EXPECT_LT(ndc.z, 1.0f);
}

TEST_F(CameraTest, MainPrefersTheMainCameraTagThenTheFirstEnabled) {
  EXPECT_EQ(Camera::Main(), camera);
  GameObject* other = GameObject::Create("Other");
  Camera* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), camera);
  other->SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), second);
  // Each step builds on the one before: the tagged camera drops out with its node, Main falls back
  // to the first, and once that is disabled too there is none left and the result is null.
  other->SetActive(false);
  EXPECT_EQ(Camera::Main(), camera);
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
