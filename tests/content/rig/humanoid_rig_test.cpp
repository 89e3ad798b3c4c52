// The humanoid rig: its clips raise the events the game waits on, its motion reads as a person,
// its controllers carry the game's parameters and keep actions from being cut short, and every
// look has a face and gear that fits.
#include "content/rig/humanoid_rig.h"
#include "content/rig/body_mesh.h"
#include "content/rig/humanoid_clips.h"
#include "content/rig/rig_visuals.h"
#include "platform/animation/animation_system.h"
#include "platform/render/camera.h"
#include "platform/render/contact_shadow.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/window/window.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Engine;
using Content::Clips;
using B = HumanBodyBones;

namespace {

class RigTest : public Testkit::HeadlessTest {
 protected:
  void SetUp() override { Animation::Install(world.Runtime()); }

  // Counts every named event the animator raises, in order.
  void Listen(Animator* a, std::initializer_list<const char*> names) {
    for (const char* n : names) a->AddEventListener(n, [this, n] { heard.push_back(n); });
  }
  int Heard(const std::string& name) const { return int(std::count(heard.begin(), heard.end(), name)); }
  std::vector<std::string> heard;
};

// A rig whose controller plays one clip.
Animator* RigPlaying(const Content::ClipPtr& clip) {
  auto c = std::make_shared<AnimatorController>("one");
  c->AddState(0, "Clip", Motion::Clip(clip));
  GameObject* o = GameObject::Create("Character");
  Content::BuildHumanoidSkeleton(*o, Content::RigLook::PlayerSoldier);
  Animator* a = o->AddComponent<Animator>();
  a->SetAvatar(Content::HumanoidAvatar());
  a->SetController(c);
  return a;
}

Vec3 BonePosition(Animator* a, B bone) {
  return a->GetBoneTransform(bone)->Position();
}

}  // namespace

TEST_F(RigTest, EveryClipRaisesItsNamedEventsOncePerPass) {
  const auto& c = Clips();
  const std::vector<std::pair<Content::ClipPtr, std::vector<std::string>>> table = {
      {c.JumpStart, {"StartJumping"}},
      {c.JumpLand, {"LandSound", "FinishedJumping"}},
      {c.ChangeWeapon, {"StartChangingWeapon", "UnequipEvent", "FinishChangingWeapon"}},
      {c.Reload, {"FinishedReloading"}},
      {c.GrenadeThrow, {"GrenadeStartFlying", "GrenadeThrown"}},
      {c.ZombieAttack, {"OnAttack"}},
      {c.WalkForward, {"PlayFootstepSound", "PlayFootstepSound"}},
      {c.RunForward, {"PlayFootstepSound", "PlayFootstepSound"}},
      {c.WalkLeft, {"PlayFootstepSound", "PlayFootstepSound"}},
      {c.RunBack, {"PlayFootstepSound", "PlayFootstepSound"}},
      {c.CrouchWalkRight, {"PlayFootstepSound", "PlayFootstepSound"}},
  };
  for (const auto& [clip, expected] : table) {
    heard.clear();
    Animator* a = RigPlaying(clip);
    for (const char* n : {"StartJumping", "LandSound", "FinishedJumping", "StartChangingWeapon",
                          "UnequipEvent", "FinishChangingWeapon", "FinishedReloading", "GrenadeStartFlying",
                          "GrenadeThrown", "OnAttack", "PlayFootstepSound"})
      a->AddEventListener(n, [this, n] { heard.push_back(n); });
    // Just short of one pass, so a looping clip's start event is not heard twice.
    world.Step(int(clip->Length() * 60) - 1);
    EXPECT_EQ(heard, expected) << clip->Name();
    Destroy(&a->GetGameObject());
    world.Step();
  }
}

TEST_F(RigTest, WalkingLooksLikeAPerson) {
  Animator* a = RigPlaying(Clips().WalkForward);
  GameObject& body = a->GetGameObject();
  struct Frame {
    Vec3 lFoot, rFoot, lHand, rHand;
    float hips, lKnee, rKnee;
  };
  std::vector<Frame> frames;
  float lowestFoot = 10;
  for (int i = 0; i < 60; ++i) {
    world.Step();
    const Transform& t = body.GetTransform();
    Frame f;
    f.lFoot = t.InverseTransformPoint(BonePosition(a, B::LeftFoot));
    f.rFoot = t.InverseTransformPoint(BonePosition(a, B::RightFoot));
    f.lHand = t.InverseTransformPoint(BonePosition(a, B::LeftHand));
    f.rHand = t.InverseTransformPoint(BonePosition(a, B::RightHand));
    f.hips = BonePosition(a, B::Hips).y;
    f.lKnee = Math::Angle(a->GetBoneTransform(B::LeftLowerLeg)->LocalRotation(), Quat(1, 0, 0, 0));
    f.rKnee = Math::Angle(a->GetBoneTransform(B::RightLowerLeg)->LocalRotation(), Quat(1, 0, 0, 0));
    frames.push_back(f);
    lowestFoot = std::min({lowestFoot, f.lFoot.y, f.rFoot.y});
  }
  // Frame 59 is the loop's start: left foot planted in front.
  const Frame& plant = frames[59];
  const Frame& half = frames[29];     // right foot planted in front
  const Frame& passing = frames[14];  // over the left leg
  EXPECT_GT(plant.lFoot.z, plant.rFoot.z + 0.2f);
  EXPECT_GT(half.rFoot.z, half.lFoot.z + 0.2f);
  // Each arm swings against its own leg.
  EXPECT_LT(plant.lHand.z, plant.rHand.z - 0.05f);
  EXPECT_LT(half.rHand.z, half.lHand.z - 0.05f);
  // The body is lowest at the plants and highest over the standing leg.
  EXPECT_LT(plant.hips, passing.hips - 0.03f);
  EXPECT_LT(half.hips, passing.hips - 0.03f);
  // The swinging leg bends its knee more than the standing one.
  const Frame& rightSwings = frames[9];
  EXPECT_GT(rightSwings.rKnee, rightSwings.lKnee + 15);
  // Feet stay on the ground (the ankle joint sits 6 cm above it at rest).
  EXPECT_GT(lowestFoot, 0.02f);
  EXPECT_LT(std::min(plant.lFoot.y, plant.rFoot.y), 0.12f);
}

TEST_F(RigTest, AZombieLimpsOnItsStiffRightLeg) {
  Animator* a = RigPlaying(Clips().ZombieWalk);
  float lKnee = 0, rKnee = 0, leftStance = 0, rightStance = 0;
  int leftFrames = 0, rightFrames = 0;
  const int frames = int(Clips().ZombieWalk->Length() * 60.0f);
  for (int i = 0; i < frames; ++i) {
    world.Step();
    lKnee =
        std::max(lKnee, Math::Angle(a->GetBoneTransform(B::LeftLowerLeg)->LocalRotation(), Quat(1, 0, 0, 0)));
    rKnee = std::max(rKnee,
                     Math::Angle(a->GetBoneTransform(B::RightLowerLeg)->LocalRotation(), Quat(1, 0, 0, 0)));
    // The left foot carries the body over the first half of the cycle, the right one the second.
    const bool left = i + 1 < frames / 2;
    (left ? leftStance : rightStance) += BonePosition(a, B::Hips).y;
    ++(left ? leftFrames : rightFrames);
  }
  EXPECT_GT(lKnee, rKnee + 15) << "the right knee stays stiff";
  EXPECT_LT(rightStance / float(rightFrames), leftStance / float(leftFrames) - 0.015f)
      << "the body sinks onto the bad leg";
}

TEST_F(RigTest, ControllersCarryTheGameParameters) {
  using T = AnimatorParameterType;
  const std::vector<std::tuple<std::shared_ptr<const AnimatorController>, const char*, T>> table = {
      {Content::MakePlayerController(), "Forward", T::Float},
      {Content::MakePlayerController(), "Strafe", T::Float},
      {Content::MakePlayerController(), "IsRun", T::Bool},
      {Content::MakePlayerController(), "WeaponMode", T::Int},
      {Content::MakePlayerController(), "ChangeWeapon", T::Trigger},
      {Content::MakePlayerController(), "IsAiming", T::Bool},
      {Content::MakePlayerController(), "Reload", T::Trigger},
      {Content::MakePlayerController(), "IsJumping", T::Bool},
      {Content::MakePlayerController(), "IsGrounded", T::Bool},
      {Content::MakePlayerController(), "IsCrouch", T::Bool},
      {Content::MakePlayerController(), "StandGrenade", T::Trigger},
      {Content::MakePlayerController(), "ThrowGrenade", T::Trigger},
      {Content::MakePlayerController(), "InVehicle", T::Bool},
      {Content::MakePlayerController(), "Died", T::Trigger},
      {Content::MakePlayerController(), "IsDead", T::Bool},
      {Content::MakeSoldierController(), "Forward", T::Float},
      {Content::MakeSoldierController(), "Strafe", T::Float},
      {Content::MakeSoldierController(), "Die", T::Trigger},
      {Content::MakeZombieController(), "Walk", T::Bool},
      {Content::MakeZombieController(), "Run", T::Bool},
      {Content::MakeZombieController(), "Attack", T::Bool},
      {Content::MakeZombieController(), "Death", T::Trigger},
  };
  for (const auto& [controller, name, type] : table) {
    const int i = controller->ParameterIndex(Animator::StringToHash(name));
    ASSERT_GE(i, 0) << controller->Name() << " " << name;
    EXPECT_EQ(controller->Parameters()[size_t(i)].type, type) << controller->Name() << " " << name;
  }
  // Every bone the clips animate exists on the rig.
  GameObject* o = GameObject::Create("Character");
  Content::BuildHumanoidSkeleton(*o, Content::RigLook::Zombie);
  for (const auto& controller :
       {Content::MakePlayerController(), Content::MakeSoldierController(), Content::MakeZombieController()})
    for (const std::string& path : controller->BonePaths())
      EXPECT_NE(o->GetTransform().Find(path), nullptr) << path;
}

// The upper-body actions end with the events that release the player's reload, swap and throw
// states; jumping, crouching and getting into a car on the base layer must not cut them short.
TEST_F(RigTest, ReloadFinishesWhileTheBaseLayerJumpsCrouchesOrDrives) {
  for (const char* interruption : {"jump", "crouch", "drive"}) {
    heard.clear();
    GameObject* o = GameObject::Create("Player");
    Animator* a = Content::BuildPlayerRig(*o);
    Listen(a, {"FinishedReloading", "StartJumping", "FinishedJumping"});
    a->SetInteger("WeaponMode", 0);
    world.Step(30);
    ASSERT_TRUE(a->GetCurrentAnimatorStateInfo(Content::PlayerUpperBodyLayer).IsName("Armed"));
    a->SetTrigger("Reload");
    world.Step(3);
    if (std::string(interruption) == "jump") a->SetBool("IsGrounded", false);
    if (std::string(interruption) == "crouch") a->SetBool("IsCrouch", true);
    if (std::string(interruption) == "drive") a->SetBool("InVehicle", true);
    world.Step(20);
    if (std::string(interruption) == "jump") {
      EXPECT_EQ(Heard("StartJumping"), 1);
      a->SetBool("IsGrounded", true);
    }
    ASSERT_TRUE(world.StepUntil([&] { return Heard("FinishedReloading") > 0; }, 180)) << interruption;
    world.Step(60);
    EXPECT_EQ(Heard("FinishedReloading"), 1) << interruption;
    if (std::string(interruption) == "jump") {
      EXPECT_EQ(Heard("FinishedJumping"), 1);
    }
    const char* expectedBase = std::string(interruption) == "crouch"  ? "Crouch"
                               : std::string(interruption) == "drive" ? "Drive"
                                                                      : "Locomotion";
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName(expectedBase)) << interruption;
    Destroy(o);
    world.Step();
  }
}

TEST_F(RigTest, WeaponChangeAndGrenadeThrowRaiseTheirEventsInOrderAndTriggersWaitForAnActionToEnd) {
  GameObject* o = GameObject::Create("Player");
  Animator* a = Content::BuildPlayerRig(*o);
  Listen(a, {"StartChangingWeapon", "UnequipEvent", "FinishChangingWeapon", "FinishedReloading",
             "GrenadeStartFlying", "GrenadeThrown"});
  a->SetTrigger("ChangeWeapon");
  a->SetInteger("WeaponMode", 0);
  world.Step(10);
  a->SetTrigger("Reload");  // asked for mid-change: plays after it
  world.Step(240);
  EXPECT_EQ(heard, (std::vector<std::string>{"StartChangingWeapon", "UnequipEvent", "FinishChangingWeapon",
                                             "FinishedReloading"}));
  heard.clear();
  a->SetTrigger("StandGrenade");
  world.Step(30);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(Content::PlayerUpperBodyLayer).IsName("GrenadeStand"));
  // Dying with the grenade in hand releases it: the throw and the death come in the same frame.
  a->SetTrigger("ThrowGrenade");
  a->SetTrigger("Died");
  a->SetBool("IsDead", true);
  world.Step(90);
  EXPECT_EQ(heard, (std::vector<std::string>{"GrenadeStartFlying", "GrenadeThrown"}));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Die"));
  // The upper body too lets the weapon go with the body, though the throw outlived the trigger.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(Content::PlayerUpperBodyLayer).IsName("Dead"));
}

TEST_F(RigTest, ADeathInTheMiddleOfAnyActionLeavesTheUpperBodyDead) {
  for (const char* action : {"ChangeWeapon", "Reload", "StandGrenade"}) {
    SCOPED_TRACE(action);
    GameObject* o = GameObject::Create("Player");
    Animator* a = Content::BuildPlayerRig(*o);
    a->SetInteger("WeaponMode", 0);
    world.Step(30);
    a->SetTrigger(action);
    world.Step(6);
    a->SetTrigger("Died");
    a->SetBool("IsDead", true);
    world.Step(240);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Die"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(Content::PlayerUpperBodyLayer).IsName("Dead"));
    Destroy(o);
    world.Step();
  }
}

TEST_F(RigTest, JumpFollowsTheGroundCheck) {
  GameObject* o = GameObject::Create("Player");
  Animator* a = Content::BuildPlayerRig(*o);
  Listen(a, {"StartJumping", "LandSound", "FinishedJumping"});
  world.Step(5);
  a->SetBool("IsGrounded", false);
  world.Step(40);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("JumpAir"));
  a->SetBool("IsGrounded", true);
  world.Step(60);
  EXPECT_EQ(heard, (std::vector<std::string>{"StartJumping", "LandSound", "FinishedJumping"}));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
}

TEST_F(RigTest, ZombieStrikesOncePerSwingWhileAttackingAndDies) {
  GameObject* o = GameObject::Create("Zombie");
  Animator* a = Content::BuildZombieRig(*o);
  Listen(a, {"OnAttack"});
  a->SetBool("Walk", true);
  world.Step(30);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
  a->SetBool("Walk", false);
  a->SetBool("Attack", true);
  world.Step(int(Clips().ZombieAttack->Length() * 3 * 60));
  EXPECT_EQ(Heard("OnAttack"), 3);
  a->SetBool("Attack", false);
  world.Step(120);
  EXPECT_EQ(Heard("OnAttack"), 3);
  a->SetTrigger("Death");
  world.Step(10);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Death"));
}

TEST_F(RigTest, SoldierRunsForwardAtForwardOneAndFallsOnDie) {
  GameObject* o = GameObject::Create("Soldier");
  Animator* a = Content::BuildSoldierRig(*o);
  Animator* reference = RigPlaying(Clips().SoldierRunForward);
  a->SetFloat("Forward", 1);
  a->SetFloat("Strafe", 0);
  world.Step(25);
  // The legs (not covered by the rifle layer) match the plain run clip at the same time.
  for (B bone : {B::LeftUpperLeg, B::RightLowerLeg, B::Hips})
    EXPECT_LT(Math::Angle(a->GetBoneTransform(bone)->LocalRotation(),
                          reference->GetBoneTransform(bone)->LocalRotation()),
              0.5f);
  a->SetTrigger("Die");
  world.Step(120);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Die"));
  EXPECT_LT(a->GetBoneTransform(B::Head)->Position().y, 0.6f);
}

namespace {

SkinnedMeshRenderer* BodyOf(GameObject& character);

// The box around the skinned vertices [first, first + count) where the GPU puts them.
Engine::Bounds VertexBox(const std::vector<Vec3>& at, size_t first, size_t count) {
  Vec3 lo(1e9f), hi(-1e9f);
  for (size_t v = first; v < first + count && v < at.size(); ++v) {
    lo = glm::min(lo, at[v]);
    hi = glm::max(hi, at[v]);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// The world box of the first gear part of that name on the character's mesh, or none.
std::optional<Engine::Bounds> PartBounds(GameObject& character, Content::RigLook look, const char* name) {
  SkinnedMeshRenderer* skin = BodyOf(character);
  if (!skin || skin->GetMesh() != Content::CharacterMesh(look)) return std::nullopt;
  for (const Content::CharacterPart& part : Content::CharacterParts(look))
    if (std::string(part.name) == name)
      return VertexBox(skin->WorldPositions(), part.firstVertex, part.vertexCount);
  return std::nullopt;
}

// The box around the body's own skinned vertices (not its gear's) that follow one bone most.
Engine::Bounds BoneBox(const SkinnedMeshRenderer& skin, B bone) {
  const Mesh& mesh = *skin.GetMesh();
  const std::vector<Vec3> at = skin.WorldPositions();
  EXPECT_EQ(at.size(), mesh.positions.size());
  size_t bodyVertices = at.size();
  for (Content::RigLook look :
       {Content::RigLook::PlayerSoldier, Content::RigLook::EnemySoldier, Content::RigLook::EnemyMarksman,
        Content::RigLook::EnemyAssault, Content::RigLook::Zombie})
    if (skin.GetMesh() == Content::CharacterMesh(look) && !Content::CharacterParts(look).empty())
      bodyVertices = Content::CharacterParts(look).front().firstVertex;
  Vec3 lo(1e9f), hi(-1e9f);
  for (size_t v = 0; v < bodyVertices; ++v)
    if (mesh.boneIndices[v][0] == uint8_t(bone) && mesh.boneWeights[v][0] > 0.5f) {
      lo = glm::min(lo, at[v]);
      hi = glm::max(hi, at[v]);
    }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

SkinnedMeshRenderer* BodyOf(GameObject& character) {
  Transform* body = character.GetTransform().FindDeep("Body");
  return body ? body->GetGameObject().GetComponent<SkinnedMeshRenderer>() : nullptr;
}

constexpr Content::RigLook AllLooks[] = {Content::RigLook::PlayerSoldier, Content::RigLook::EnemySoldier,
                                         Content::RigLook::EnemyMarksman, Content::RigLook::EnemyAssault,
                                         Content::RigLook::Zombie};

TEST_F(RigTest, EveryLooksBodyIsOneClosedSurfaceWithEveryVertexBoundToUpToFourBones) {
  for (Content::RigLook look : AllLooks) {
    size_t previous = SIZE_MAX;
    for (const Mesh* m = Content::BodyMesh(look).get(); m; m = m->simpler.get()) {
      ASSERT_TRUE(m->IsSkinned()) << int(look);
      ASSERT_EQ(m->boneIndices.size(), m->positions.size());
      ASSERT_EQ(m->bindPoses.size(), size_t(B::Count));
      EXPECT_LE(m->bindPoses.size(), size_t(SkinnedMeshRenderer::MaxBones));
      EXPECT_LT(m->TriangleCount(), previous) << "each simpler version has fewer triangles";
      previous = m->TriangleCount();
      for (size_t v = 0; v < m->positions.size(); ++v) {
        const Vec4 w = m->boneWeights[v];
        ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f) << "vertex " << v << " of look " << int(look);
        ASSERT_GT(std::max({w.x, w.y, w.z, w.w}), 0.25f);
        for (int k = 0; k < 4; ++k) {
          ASSERT_GE(w[k], 0.0f);
          if (w[k] > 0) {
            ASSERT_LT(m->boneIndices[v][size_t(k)], m->bindPoses.size());
          }
        }
        ASSERT_NEAR(glm::length(m->normals[v]), 1.0f, 1e-3f);
      }
      // Closed: every edge is shared by triangles on both of its sides, each side once; and the
      // triangles face the way the surface's normals point (outward).
      std::map<std::pair<uint32_t, uint32_t>, int> edges;
      int facingOut = 0;
      for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
        const uint32_t a = m->indices[t], b = m->indices[t + 1], c = m->indices[t + 2];
        for (auto [x, y] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++edges[{x, y}];
        const Vec3 n = glm::cross(m->positions[c] - m->positions[a], m->positions[b] - m->positions[a]);
        facingOut += glm::dot(n, m->normals[a] + m->normals[b] + m->normals[c]) > 0 ? 1 : 0;
      }
      int open = 0;
      for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        open += back == edges.end() || back->second != count ? 1 : 0;
      }
      EXPECT_EQ(open, 0) << "holes in look " << int(look) << " at " << m->TriangleCount() << " triangles";
      EXPECT_GT(facingOut, int(m->TriangleCount() * 98 / 100)) << int(look);
    }
    EXPECT_LT(Content::BodyMesh(look)->TriangleCount(), 12000u) << "near body within a phone's budget";
  }
}

// The character's mesh is the body with its gear melted in at every level: each level skinned to
// the same bones, cheaper than the one before, the gear's vertices each following one bone, every
// vertex's finish in its uv; the near level within a phone's budget, the distant one a few hundred
// triangles.
TEST_F(RigTest, EveryLooksCharacterMeshCarriesItsGearAtEveryLevel) {
  for (Content::RigLook look : AllLooks) {
    const Engine::MeshPtr character = Content::CharacterMesh(look);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character, Content::CharacterMesh(look)) << "built once per look";
    const std::vector<Content::CharacterPart>& parts = Content::CharacterParts(look);
    ASSERT_FALSE(parts.empty());
    EXPECT_GT(parts.front().firstVertex, 0u) << "the body's vertices come first";
    for (const Content::CharacterPart& part : parts) {
      ASSERT_LE(part.firstVertex + part.vertexCount, character->positions.size()) << part.name;
      EXPECT_GT(part.vertexCount, 3u) << part.name;
      for (size_t v = part.firstVertex; v < part.firstVertex + part.vertexCount; ++v) {
        ASSERT_EQ(character->boneWeights[v], Vec4(1, 0, 0, 0)) << part.name;
        ASSERT_EQ(character->boneIndices[v][0], character->boneIndices[part.firstVertex][0]) << part.name;
      }
    }
    size_t previous = SIZE_MAX, levels = 0;
    float beyond = 0;
    const Mesh* last = nullptr;
    for (const Mesh* m = character.get(); m; m = m->simpler.get(), ++levels) {
      ASSERT_TRUE(m->IsSkinned()) << int(look);
      ASSERT_EQ(m->bindPoses.size(), size_t(B::Count));
      ASSERT_EQ(m->uvs.size(), m->positions.size()) << "every vertex carries its finish";
      for (const Vec2& finish : m->uvs) ASSERT_GT(finish.y, 0.0f);
      EXPECT_LT(m->TriangleCount(), previous) << int(look) << " level " << levels;
      EXPECT_GT(m->simpler ? m->simplerBeyond : 1e9f, beyond) << "levels switch farther and farther";
      beyond = m->simplerBeyond;
      previous = m->TriangleCount();
      last = m;
    }
    EXPECT_EQ(levels, 5u);
    EXPECT_LT(character->TriangleCount(), 8000u) << int(look);
    EXPECT_LT(last->TriangleCount(), 400u) << int(look);
    EXPECT_GT(last->TriangleCount(), 100u) << int(look);
  }
}

TEST_F(RigTest, TheBodyFollowsTheBonesAndBendsAtTheJointsWithoutTearing) {
  GameObject* o = GameObject::Create("Character");
  Content::BuildHumanoidSkeleton(*o, Content::RigLook::PlayerSoldier);
  SkinnedMeshRenderer* skin = BodyOf(*o);
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->bones.size(), size_t(B::Count));
  EXPECT_EQ(skin->mesh, nullptr) << "without a GL context the body is made only when asked for";
  ASSERT_NE(skin->GetMesh(), nullptr);
  EXPECT_EQ(skin->GetMesh(), Content::CharacterMesh(Content::RigLook::PlayerSoldier));
  const Mesh& mesh = *skin->GetMesh();
  std::vector<Vec3> before = skin->WorldPositions();
  auto bone = [&](B b) -> Transform& { return skin->bones[size_t(b)]->GetTransform(); };
  // Bend the left elbow and right knee hard and lift the right arm forward.
  bone(B::LeftLowerArm).SetLocalRotation(Math::Euler(-110, 0, 0));
  bone(B::RightLowerLeg).SetLocalRotation(Math::Euler(100, 0, 0));
  bone(B::RightUpperArm).SetLocalRotation(Math::Euler(-80, 0, 0));
  const std::vector<Vec3> after = skin->WorldPositions();
  // No edge opens into a gap or a spike: the longest stays within a few grid cells.
  float longestBefore = 0, longestAfter = 0;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = mesh.indices[t + size_t(e)], b = mesh.indices[t + size_t((e + 1) % 3)];
      longestBefore = std::max(longestBefore, glm::length(before[a] - before[b]));
      longestAfter = std::max(longestAfter, glm::length(after[a] - after[b]));
    }
  EXPECT_LT(longestAfter, 2.0f * longestBefore) << "a joint tears its surface apart";
  // Hands, feet and head stay round their bones, wherever the bones go.
  for (B b : {B::LeftHand, B::RightHand, B::RightFoot, B::Head}) {
    const Bounds box = BoneBox(*skin, b);
    EXPECT_LT(glm::length(box.center - bone(b).Position()), 0.16f) << int(b);
    EXPECT_LT(glm::length(box.extents), 0.2f) << int(b);
  }
}

TEST_F(RigTest, EveryLookHasAFaceGearThatCoversTheHeadAndAContactShadow) {
  struct Case {
    Content::RigLook look;
    const char* headGear;  // null: bare-headed
    bool vest;
  };
  const Case cases[] = {{Content::RigLook::PlayerSoldier, "Helmet", true},
                        {Content::RigLook::EnemySoldier, "Cap", true},
                        {Content::RigLook::EnemyMarksman, "Cap", true},
                        {Content::RigLook::EnemyAssault, "Helmet", true},
                        {Content::RigLook::Zombie, nullptr, false}};
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create("Character");
    Content::BuildHumanoidSkeleton(*o, c.look);
    SkinnedMeshRenderer* skin = BodyOf(*o);
    ASSERT_NE(skin, nullptr) << int(c.look);
    const Bounds head = BoneBox(*skin, B::Head);
    // The face sits on the front of the head (+z), the eyes above the nose above the mouth.
    for (const char* feature : {"Eye", "Iris", "Brow", "Nose", "Mouth", "Ear", "Hair"})
      EXPECT_TRUE(PartBounds(*o, c.look, feature)) << feature << " " << int(c.look);
    const auto eye = PartBounds(*o, c.look, "Eye"), nose = PartBounds(*o, c.look, "Nose"),
               mouth = PartBounds(*o, c.look, "Mouth");
    ASSERT_TRUE(eye && nose && mouth);
    EXPECT_GT(eye->center.y, nose->center.y);
    EXPECT_GT(nose->center.y, mouth->center.y);
    EXPECT_GT(eye->Max().z, head.Max().z - 0.03f) << "eyes on the face, not inside the head";
    EXPECT_LT(eye->Min().z, head.Max().z) << "eyes on the face, not floating before it";
    if (c.headGear) {
      const auto gear = PartBounds(*o, c.look, c.headGear);
      ASSERT_TRUE(gear) << c.headGear;
      // Wider than the skull and over its top, and clear of the eyes.
      EXPECT_GT(gear->Max().y, head.Max().y) << c.headGear;
      EXPECT_GT(gear->Size().x, head.Size().x) << c.headGear;
      EXPECT_GT(gear->Min().y, eye->Min().y) << c.headGear << " covers the eyes";
    }
    EXPECT_EQ(PartBounds(*o, c.look, "Pouch").has_value(), c.vest) << int(c.look);
    EXPECT_NE(o->GetComponent<Engine::ContactShadow>(), nullptr) << int(c.look);
  }
}

// Drawn, a character with its gear is one mesh: a second character of the look joins the first
// one's instanced draw, in the view and per shadow.
TEST_F(RigTest, ASecondCharacterOfALookDrawsInTheSameCallsAsTheFirst) {
  WindowConfig config;
  config.mode = WindowMode::Offscreen;
  config.width = 160;
  config.height = 90;
  if (!Window::Open(config)) GTEST_SKIP() << "no GL context can be created on this machine";
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetRotation(Math::Euler(50, 30, 0));
  sun->AddComponent<Light>()->shadows = LightShadows::None;
  GameObject* cam = GameObject::Create("Camera");
  cam->SetTag("MainCamera");
  cam->GetTransform().SetPosition({0, 1.2f, 4});
  cam->GetTransform().LookAt({0, 1.0f, 0});
  cam->AddComponent<Camera>();
  auto drawn = [] {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(Render::ReadFrame(px, w, h));
    return Render::Stats();
  };
  for (Content::RigLook look : AllLooks) {
    GameObject* first = GameObject::Create("First");
    Content::BuildHumanoidSkeleton(*first, look);
    first->GetTransform().SetPosition({-0.5f, 0, 0});
    const Render::FrameStats one = drawn();
    GameObject* second = GameObject::Create("Second");
    Content::BuildHumanoidSkeleton(*second, look);
    second->GetTransform().SetPosition({0.5f, 0, 0});
    const Render::FrameStats two = drawn();
    // It joins the first one's instanced draw, gear and all.
    EXPECT_EQ(two.drawCalls, one.drawCalls) << int(look);
    EXPECT_GT(two.triangles, one.triangles * 3 / 2) << int(look);
    EXPECT_LT(one.drawCalls, 5) << int(look) << ": " << one.triangles << " triangles";
    Destroy(first);
    Destroy(second);
    world.Step();
  }
  Window::Close();
}

}  // namespace
