// The Animator component in a running world: the frame step, game time, events to listeners, bones
// turned after animation, and inverse kinematics.
#include "platform/animation/animator.h"
#include "platform/animation/animation_system.h"
#include "platform/core/time.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Engine;

namespace {

// A character with one arm: Shoulder/UpperArm/LowerArm/Hand hanging down from 1.5 m.
struct ArmRig {
  GameObject* root = nullptr;
  Transform* upper = nullptr;
  Transform* lower = nullptr;
  Transform* hand = nullptr;
  Animator* animator = nullptr;
};

// The offset is applied after parenting, so it is read in the parent's space. With MakeArm's
// offsets and no rotation the hand hangs at 1.5 - 0.3 - 0.28 = 0.92 m.
Transform* Child(Transform& parent, const char* name, Vec3 offset) {
  GameObject* o = GameObject::Create(name);
  o->GetTransform().SetParent(&parent, false);
  o->GetTransform().SetLocalPosition(offset);
  return &o->GetTransform();
}

// The upper arm starts and ends at -20 degrees, so a looping clip wraps without a jump. The event
// sits at mid-clip: with the default length of 1 s, "Half" is due at 0.5 s, 1.5 s and so on.
std::shared_ptr<AnimatorController> SwingController(float length = 1.0f, bool loop = true) {
  auto clip = std::make_shared<AnimationClip>("swing", length, loop);
  clip->AddRotationKey("UpperArm", 0, Vec3(-20, 0, 0));
  clip->AddRotationKey("UpperArm", length * 0.5f, Vec3(20, 0, 0));
  clip->AddRotationKey("UpperArm", length, Vec3(-20, 0, 0));
  // A single key gives the elbow a bend but no motion of its own. The path runs from the object
  // that carries the Animator, so it has to match the names MakeArm gives the bones.
  clip->AddRotationKey("UpperArm/LowerArm", 0, Vec3(-30, 0, 0));
  clip->AddEvent(length * 0.5f, "Half");
  auto c = std::make_shared<AnimatorController>("arm");
  c->AddState(0, "Swing", Motion::Clip(clip));
  return c;
}

// Takes the controller by value, so a test that passes its own pointer keeps sharing it
// afterwards. The avatar paths leave out "Character", because they start below the object that
// holds the Animator.
ArmRig MakeArm(std::shared_ptr<AnimatorController> controller) {
  ArmRig r;
  r.root = GameObject::Create("Character");
  r.upper = Child(r.root->GetTransform(), "UpperArm", {0.2f, 1.5f, 0});
  r.lower = Child(*r.upper, "LowerArm", {0, -0.3f, 0});
  r.hand = Child(*r.lower, "Hand", {0, -0.28f, 0});
  r.animator = r.root->AddComponent<Animator>();
  Avatar avatar;
  avatar[HumanBodyBones::LeftUpperArm] = "UpperArm";
  avatar[HumanBodyBones::LeftLowerArm] = "UpperArm/LowerArm";
  avatar[HumanBodyBones::LeftHand] = "UpperArm/LowerArm/Hand";
  r.animator->SetAvatar(avatar);
  r.animator->SetController(std::move(controller));
  return r;
}

class AnimatorTest : public Testkit::HeadlessTest {
 protected:
  // gtest builds a new fixture for each test, so the animation systems are installed again into
  // each test's own world before its body runs.
  void SetUp() override { Animation::Install(world.Runtime()); }
};

// Runs a function from LateUpdate or OnAnimatorIK.
struct Hooks : Component {
  std::function<void()> late;
  std::function<void(int)> ik;
  void LateUpdate() override {
    // Calling an empty std::function throws, so a hook that a test never set, or reset to nullptr
    // as the IK test does, is skipped.
    if (late) late();
  }
  void OnAnimatorIK(int layer) override {
    if (ik) ik(layer);
  }
};

}  // namespace

// The counts are read at 1 s and 2 s, half a clip away from the events at 0.5 s and 1.5 s, so
// rounding in the summed frame times cannot push an event across a check.
TEST_F(AnimatorTest, EventsReachListenersOncePerPassInGameTime) {
  ArmRig r = MakeArm(SwingController());
  int halves = 0;
  r.animator->AddEventListener("Half", [&] { ++halves; });
  world.Step(60);  // 1 s at 60 fps: one pass
  EXPECT_EQ(halves, 1);
  world.Step(60);
  EXPECT_EQ(halves, 2);
}

TEST_F(AnimatorTest, AnimationStandsStillAtTimeScaleZero) {
  ArmRig r = MakeArm(SwingController());
  int halves = 0;
  r.animator->AddEventListener("Half", [&] { ++halves; });
  // Ten frames are about 0.17 s, which leaves the event at 0.5 s still ahead when time stops.
  world.Step(10);
  const Quat before = r.upper->LocalRotation();
  const float time = r.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  Time::SetTimeScale(0);
  // At normal speed these 120 frames would be 2 s and fire the event twice, so a count of zero
  // shows that time really stood still.
  world.Step(120);
  EXPECT_EQ(halves, 0);
  EXPECT_FLOAT_EQ(r.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, time);
  EXPECT_LT(Math::Angle(before, r.upper->LocalRotation()), 1e-3f);
  Time::SetTimeScale(1);
  // 10 + 30 frames make about 0.67 s of game time, past the event once. Had the paused frames been
  // saved up, the count would be higher.
  world.Step(30);
  EXPECT_EQ(halves, 1);
}

TEST_F(AnimatorTest, ListenerGoesSilentOnceItsOwnerIsDestroyedAndCanBeRemoved) {
  ArmRig r = MakeArm(SwingController());
  auto* owner = r.root->AddComponent<Hooks>();
  int owned = 0, removed = 0;
  r.animator->AddEventListener(
      "Half", [&] { ++owned; }, owner);
  const int id = r.animator->AddEventListener("Half", [&] { ++removed; });
  r.animator->RemoveEventListener(id);
  // Both listeners are cut off before the first step, one through its owner and one through its
  // id, so the pass over 0.5 s that follows must leave both counters at zero.
  Destroy(owner);
  world.Step(60);
  EXPECT_EQ(owned, 0);
  EXPECT_EQ(removed, 0);
}

TEST_F(AnimatorTest, BonesTurnedInLateUpdateStickForTheFrameAndNeverAccumulate) {
  ArmRig r = MakeArm(SwingController());
  auto* hooks = r.root->AddComponent<Hooks>();
  Quat animated{1, 0, 0, 0};
  hooks->late = [&] {
    animated = r.upper->LocalRotation();
    r.upper->Rotate(Vec3(0, 0, 30));  // relative, as spine aiming does
  };
  Time::SetTimeScale(0);  // the same animated pose every frame
  world.Step(20);
  // Read after the step, the bone still holds the turn made in LateUpdate, 30 degrees away from
  // the pose that the hook found.
  EXPECT_NEAR(Math::Angle(animated, r.upper->LocalRotation()), 30, 0.01f);
  // The swing turns the bone about X only, so roll can come only from the hook. If turns piled up,
  // the last frame would start with 19 * 30 = 570 degrees, a roll of roughly 210 instead of 0.
  EXPECT_NEAR(glm::degrees(glm::roll(animated)), 0, 0.01f);  // the animation rewrote the bone
}

TEST_F(AnimatorTest, FarAnimatorsArePosedEveryOtherFrameByBothFramesTimeUntilAZoomBringsThemNear) {
  // The distance and viewpoint are set on Animation, not on this test's objects, so the destructor
  // puts them back however the test body is left.
  struct Reset {
    ~Reset() {
      Animation::SetHalfRateDistance(0);
      Animation::ClearViewpoint();
    }
  } reset;
  ArmRig near = MakeArm(SwingController());
  ArmRig far = MakeArm(SwingController());
  far.root->GetTransform().SetPosition(Vec3(40, 0, 0));
  int nearHalves = 0, farHalves = 0, nearPosed = 0, farPosed = 0;
  near.animator->AddEventListener("Half", [&] { ++nearHalves; });
  far.animator->AddEventListener("Half", [&] { ++farHalves; });
  auto* hooks = near.root->AddComponent<Hooks>();
  // One hook samples both animators in LateUpdate; each bool adds 0 or 1, so the sums count posed
  // frames.
  hooks->late = [&] {
    nearPosed += near.animator->PosedThisFrame();
    farPosed += far.animator->PosedThisFrame();
  };
  Animation::SetHalfRateDistance(25);
  Animation::SetViewpoint(Vec3(0, 1.5f, 0));
  world.Step(60);  // 1 s: one pass of the swing for both
  EXPECT_EQ(nearPosed, 60);
  // Half of 60 frames, give or take one, so the check does not depend on which frame the far
  // animator's turn falls.
  EXPECT_NEAR(farPosed, 30, 1);
  EXPECT_EQ(nearHalves, 1);
  // The event must arrive even if its moment falls in a frame where the far animator was not
  // posed.
  EXPECT_EQ(farHalves, 1);
  // Posed with the time of both frames: after an even count of frames the two swing alike.
  if (!far.animator->PosedThisFrame()) world.Step();
  EXPECT_NEAR(far.animator->GetCurrentAnimatorStateInfo(0).normalizedTime,
              near.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-4f);
  EXPECT_LT(Math::Angle(far.upper->LocalRotation(), near.upper->LocalRotation()), 0.01f);
  // A scope's zoom of two brings 40 m within 50 m; without a viewpoint every animator is posed.
  for (float zoom : {2.0f, 0.0f}) {
    if (zoom > 0)
      Animation::SetViewpoint(Vec3(0, 1.5f, 0), zoom);
    else
      Animation::ClearViewpoint();
    farPosed = 0;
    world.Step(10);
    EXPECT_EQ(farPosed, 10) << zoom;
  }
}

TEST_F(AnimatorTest, IkPinsTheHandToAReachableTargetAndStretchesTowardAnUnreachableOne) {
  ArmRig r = MakeArm(SwingController());
  auto* hooks = r.root->AddComponent<Hooks>();
  // The target is (0.15, -0.3, 0.3) from the shoulder, a distance of 0.45 m, within the arm's 0.58
  // m.
  Vec3 target{0.35f, 1.2f, 0.3f};
  const Quat goalRotation = Math::Euler(0, 90, 0);
  float weight = 1;
  // The target and weight are captured by reference, so assigning them later in the test changes
  // the goal from the next step on without a new hook.
  hooks->ik = [&](int) {
    r.animator->SetIKPosition(AvatarIKGoal::LeftHand, target);
    r.animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, weight);
    r.animator->SetIKRotation(AvatarIKGoal::LeftHand, goalRotation);
    r.animator->SetIKRotationWeight(AvatarIKGoal::LeftHand, weight);
  };
  // The swing keeps running underneath, so the hand has to be brought back to the same point from
  // a different animated pose in each frame.
  for (int i = 0; i < 20; ++i) {
    world.Step(1);
    ASSERT_LT(Math::Distance(r.hand->Position(), target), 0.002f) << "frame " << i;
  }
  EXPECT_LT(Math::Angle(r.hand->Rotation(), goalRotation), 0.1f);
  // Bone lengths are kept.
  EXPECT_NEAR(Math::Distance(r.upper->Position(), r.lower->Position()), 0.3f, 1e-4f);
  EXPECT_NEAR(Math::Distance(r.lower->Position(), r.hand->Position()), 0.28f, 1e-4f);

  target = {0.2f, 1.5f, 2.0f};  // far out of reach straight ahead
  world.Step(1);
  const Vec3 toHand = r.hand->Position() - r.upper->Position();
  // 0.58 m is the straight arm, 0.3 + 0.28. The target is 2 m away, so the arm may point at it but
  // must not grow.
  EXPECT_NEAR(Math::Magnitude(toHand), 0.58f, 0.002f);
  EXPECT_GT(Math::Dot(Math::Normalized(toHand), Vec3(0, 0, 1)), 0.999f);

  // Weight 0: the animation shows unchanged.
  weight = 0;
  world.Step(1);
  const Vec3 animatedHand = r.hand->Position();
  hooks->ik = nullptr;
  world.Step(1);
  // The two hand positions are one frame of swing apart, so they are not equal. 40 degrees in 0.5
  // s averages 1.3 degrees a frame, or about 1.4 cm at arm's length, well below the 5 cm allowed.
  EXPECT_LT(Math::Distance(animatedHand, r.hand->Position()), 0.05f);
}

TEST_F(AnimatorTest, ParametersByNameAndByIdAreTheSameAndUnknownOnesAreLoggedOnce) {
  auto c = SwingController();
  c->AddFloat("Forward");
  c->AddTrigger("Jump");
  ArmRig r = MakeArm(c);
  const int32_t id = Animator::StringToHash("Forward");
  // Values are written one way and read the other, by id then by name and the reverse for the
  // trigger, so both must reach the same parameter.
  r.animator->SetFloat(id, 0.25f);
  EXPECT_FLOAT_EQ(r.animator->GetFloat("Forward"), 0.25f);
  r.animator->SetTrigger("Jump");
  EXPECT_TRUE(r.animator->GetTrigger(Animator::StringToHash("Jump")));
  r.animator->ResetTrigger("Jump");
  EXPECT_FALSE(r.animator->GetTrigger(Animator::StringToHash("Jump")));
  LogCapture log;
  for (int i = 0; i < 3; ++i) r.animator->SetBool("Missing", true);
  EXPECT_EQ(log.Count(LogLevel::Warning, "no bool parameter"), 1);
  EXPECT_FALSE(r.animator->GetBool("Missing"));
}

TEST_F(AnimatorTest, PlayAndCrossFadeSwitchStatesAndReportThem) {
  auto c = SwingController();
  auto still = std::make_shared<AnimationClip>("still", 2.0f, false);
  still->AddRotationKey("UpperArm", 0, Vec3(0, 0, 40));
  c->AddState(0, "Still", Motion::Clip(still));
  ArmRig r = MakeArm(c);
  world.Step(3);
  EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo(0).IsName("Swing"));
  r.animator->Play("Still");
  world.Step(30);
  AnimatorStateInfo info = r.animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Still"));
  // 30 frames are 0.5 s of a 2 s clip, hence 0.25. One frame is about 0.008 of the clip, so the
  // tolerance allows for being one frame off.
  EXPECT_NEAR(info.normalizedTime, 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(info.length, 2.0f);
  // A fade of 0.25 s lasts 15 frames, so the checks after 6 and 18 frames fall on either side of
  // its end.
  r.animator->CrossFade("Swing", 0.25f);
  world.Step(6);
  EXPECT_TRUE(r.animator->IsInTransition(0));
  world.Step(12);
  EXPECT_FALSE(r.animator->IsInTransition(0));
  EXPECT_TRUE(r.animator->GetCurrentAnimatorStateInfo(0).IsName("Swing"));
  LogCapture log;
  r.animator->Play("Nowhere");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nowhere"));
}

TEST_F(AnimatorTest, RootMotionMovesTheCharacterByTheHipsTravelOnlyWhenSwitchedOn) {
  for (bool rootMotion : {false, true}) {
    auto clip = std::make_shared<AnimationClip>("stride", 1.0f, false);
    clip->AddPositionKey("Hips", 0, Vec3(0, 1, 0));
    clip->AddPositionKey("Hips", 1, Vec3(0, 0.9f, 1));
    // Linear keys make the travel proportional to time, so 30 frames of the 1 s clip give half of
    // it: z = 0.5 and a height of 0.95.
    clip->Curve("Hips").interpolation = CurveInterpolation::Linear;
    auto c = std::make_shared<AnimatorController>("stride");
    c->AddState(0, "Stride", Motion::Clip(clip));
    GameObject* o = GameObject::Create("Character");
    Transform* hips = Child(o->GetTransform(), "Hips", {0, 1, 0});
    auto* a = o->AddComponent<Animator>();
    Avatar avatar;
    avatar[HumanBodyBones::Hips] = "Hips";
    a->SetAvatar(avatar);
    a->SetController(c);
    a->applyRootMotion = rootMotion;
    world.Step(30);
    if (rootMotion) {
      // The forward travel shows up in exactly one place: on the character with root motion,
      // leaving the hips at local z = 0, or on the hips without it.
      EXPECT_NEAR(o->GetTransform().Position().z, 0.5f, 0.02f);
      EXPECT_NEAR(hips->LocalPosition().z, 0, 1e-5f);
    } else {
      EXPECT_NEAR(o->GetTransform().Position().z, 0, 1e-5f);
      EXPECT_NEAR(hips->LocalPosition().z, 0.5f, 0.02f);
    }
    EXPECT_NEAR(hips->LocalPosition().y, 0.95f, 0.01f);  // the height motion stays on the hips
    Destroy(o);
    world.Step();
  }
}
