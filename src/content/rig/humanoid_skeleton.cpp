// The humanoid bone hierarchy: joints placed for a 1.8 m person, all at rest rotation, with the
// holder, grip, eye and look-at nodes the game attaches things to.
#include "content/rig/humanoid_rig.h"
#include "content/rig/rig_visuals.h"

#include <array>
#include <string_view>

namespace Content {

using Engine::HumanBodyBones;
using Engine::Vec3;

namespace {

// One constant table of bones feeds the code here. BuildHumanoidSkeleton turns it into nodes, adds
// the attachment nodes and passes the bone pointers on to be dressed, while RigPath and
// HumanoidAvatar derive their path strings from the same rows, so the avatar matches the nodes
// built. Lookups index the table by enum value, so row i must describe the bone whose value is i,
// besides coming after its parent. The three character builders share Rig, which adds the animator
// once the bones exist; HoldGripWithLeftHand then works on the finished hierarchy.
struct BoneDef {
  HumanBodyBones bone;
  HumanBodyBones parent;  // Count for a child of the character object
  const char* name;
  // Offsets add up along the chain: a foot rests at 0.95 - 0.04 - 0.43 - 0.42 = 0.06 m above the
  // character's origin. Changing a leg length therefore means changing the hips' height too.
  Vec3 offset;  // local position under the parent, metres
};

// Parents come before children.
constexpr std::array<BoneDef, size_t(HumanBodyBones::Count)> Bones = {{
    {HumanBodyBones::Hips, HumanBodyBones::Count, "Hips", {0, 0.95f, 0}},
    {HumanBodyBones::Spine, HumanBodyBones::Hips, "Spine", {0, 0.10f, 0}},
    {HumanBodyBones::Chest, HumanBodyBones::Spine, "Chest", {0, 0.17f, 0}},
    {HumanBodyBones::Neck, HumanBodyBones::Chest, "Neck", {0, 0.24f, 0}},
    {HumanBodyBones::Head, HumanBodyBones::Neck, "Head", {0, 0.07f, 0}},
    {HumanBodyBones::LeftShoulder, HumanBodyBones::Chest, "LeftShoulder", {-0.07f, 0.19f, 0}},
    {HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftShoulder, "LeftUpperArm", {-0.12f, 0, 0}},
    {HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftUpperArm, "LeftLowerArm", {0, -0.27f, 0}},
    {HumanBodyBones::LeftHand, HumanBodyBones::LeftLowerArm, "LeftHand", {0, -0.25f, 0}},
    {HumanBodyBones::RightShoulder, HumanBodyBones::Chest, "RightShoulder", {0.07f, 0.19f, 0}},
    {HumanBodyBones::RightUpperArm, HumanBodyBones::RightShoulder, "RightUpperArm", {0.12f, 0, 0}},
    {HumanBodyBones::RightLowerArm, HumanBodyBones::RightUpperArm, "RightLowerArm", {0, -0.27f, 0}},
    {HumanBodyBones::RightHand, HumanBodyBones::RightLowerArm, "RightHand", {0, -0.25f, 0}},
    {HumanBodyBones::LeftUpperLeg, HumanBodyBones::Hips, "LeftUpperLeg", {-0.10f, -0.04f, 0}},
    {HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftUpperLeg, "LeftLowerLeg", {0, -0.43f, 0}},
    {HumanBodyBones::LeftFoot, HumanBodyBones::LeftLowerLeg, "LeftFoot", {0, -0.42f, 0}},
    {HumanBodyBones::RightUpperLeg, HumanBodyBones::Hips, "RightUpperLeg", {0.10f, -0.04f, 0}},
    {HumanBodyBones::RightLowerLeg, HumanBodyBones::RightUpperLeg, "RightLowerLeg", {0, -0.43f, 0}},
    {HumanBodyBones::RightFoot, HumanBodyBones::RightLowerLeg, "RightFoot", {0, -0.42f, 0}},
}};

Engine::Transform& AddNode(Engine::Transform& parent, const char* name, Vec3 offset,
                           Engine::Quat rotation = {1, 0, 0, 0}) {
  Engine::GameObject* o = Engine::GameObject::Create(name);
  // The layer is taken from the parent at creation, so the character's layer has to be set before
  // the rig is built.
  o->SetLayer(parent.GetGameObject().Layer());
  Engine::Transform& t = o->GetTransform();
  t.SetParent(&parent, false);
  // Set after parenting, so the values are read in the parent's frame and replace whatever
  // parenting left there.
  t.SetLocalPosition(offset);
  t.SetLocalRotation(rotation);
  return t;
}

}  // namespace

Vec3 BoneRestOffset(HumanBodyBones bone) {
  return bone < HumanBodyBones::Count ? Bones[size_t(bone)].offset : Vec3(0);
}

// Hips yields Count, and so does Count itself, so a walk up the chain ends there.
HumanBodyBones BoneParent(HumanBodyBones bone) {
  return bone < HumanBodyBones::Count ? Bones[size_t(bone)].parent : HumanBodyBones::Count;
}

// Climbs from the bone to the hips, putting each name in front: Chest gives "Chest",
// "Spine/Chest", then "Hips/Spine/Chest". Count gives an empty path.
std::string RigPath(HumanBodyBones bone) {
  std::string path;
  for (HumanBodyBones b = bone; b != HumanBodyBones::Count; b = Bones[size_t(b)].parent)
    path =
        path.empty() ? std::string(Bones[size_t(b)].name) : std::string(Bones[size_t(b)].name) + "/" + path;
  return path;
}

const Engine::Avatar& HumanoidAvatar() {
  // Built on the first call and kept for the program's life, so callers may hold the reference.
  static const Engine::Avatar avatar = [] {
    Engine::Avatar a;
    for (size_t i = 0; i < size_t(HumanBodyBones::Count); ++i) a.bones[i] = RigPath(HumanBodyBones(i));
    return a;
  }();
  return avatar;
}

// Meant to run once per character: it doesn't look for nodes from an earlier call.
Engine::Transform& BuildHumanoidSkeleton(Engine::GameObject& character, RigLook look) {
  std::array<Engine::Transform*, size_t(HumanBodyBones::Count)> made{};
  for (const BoneDef& def : Bones) {
    // Dereferences the parent's entry, which is still null if a row stands above its parent in the
    // table.
    Engine::Transform& parent =
        def.parent == HumanBodyBones::Count ? character.GetTransform() : *made[size_t(def.parent)];
    made[size_t(def.bone)] = &AddNode(parent, def.name, def.offset);
  }
  // The weapon's barrel runs along the fingers: +z of the holder is -y of the hand.
  Engine::Transform& holder = AddNode(*made[size_t(HumanBodyBones::RightHand)], RigNodes::WeaponHolder,
                                      {0, -0.07f, 0.02f}, Engine::AnimEuler({90, 0, 0}));
  // The default grip sits under the barrel 24 cm ahead of the right hand (where a carried weapon's
  // grip is, within the left arm's reach in the hold poses), oriented like the right hand.
  AddNode(holder, RigNodes::LeftHandIk, {0, -0.02f, 0.24f}, Engine::AnimEuler({-90, 0, 0}));
  AddNode(*made[size_t(HumanBodyBones::LeftHand)], RigNodes::GrenadeHolder, {0, -0.08f, 0.03f});
  // The head joint rests at 1.53 m, which puts the eyes at 1.62 m.
  AddNode(*made[size_t(HumanBodyBones::Head)], RigNodes::Eyes, {0, 0.09f, 0.1f});
  // Hangs from the character, not the chest, so bending the spine towards it doesn't move the
  // target.
  AddNode(character.GetTransform(), RigNodes::LookAt, {0, 1.45f, 10.0f});
  DressHumanoid(made, look);
  return *made[size_t(HumanBodyBones::Hips)];
}

namespace {
Engine::Animator* Rig(Engine::GameObject& character, RigLook look,
                      std::shared_ptr<const Engine::AnimatorController> controller) {
  BuildHumanoidSkeleton(character, look);
  Engine::Animator* animator = character.GetComponent<Engine::Animator>();
  // An animator already on the character is kept and given the new avatar and controller.
  if (!animator) animator = character.AddComponent<Engine::Animator>();
  animator->SetAvatar(HumanoidAvatar());
  animator->SetController(std::move(controller));
  return animator;
}
}  // namespace

void HoldGripWithLeftHand(Engine::Animator& animator, Engine::Transform& character, float weight) {
  // Looked up on each call, so a weapon swapped in between is picked up.
  Engine::Transform* grip = character.FindDeep(RigNodes::LeftHandIk);
  // Without a grip the weight drops to zero, so the target left from an earlier call has no pull.
  const float w = grip ? weight : 0.0f;
  animator.SetIKPositionWeight(Engine::AvatarIKGoal::LeftHand, w);
  animator.SetIKRotationWeight(Engine::AvatarIKGoal::LeftHand, w);
  if (grip) {
    animator.SetIKPosition(Engine::AvatarIKGoal::LeftHand, grip->Position());
    animator.SetIKRotation(Engine::AvatarIKGoal::LeftHand, grip->Rotation());
  }
}

Engine::Animator* BuildPlayerRig(Engine::GameObject& character) {
  return Rig(character, RigLook::PlayerSoldier, MakePlayerController());
}

// The look changes the dress alone; soldiers of each look share one controller.
Engine::Animator* BuildSoldierRig(Engine::GameObject& character, RigLook look) {
  return Rig(character, look, MakeSoldierController());
}

Engine::Animator* BuildZombieRig(Engine::GameObject& character) {
  return Rig(character, RigLook::Zombie, MakeZombieController());
}

}  // namespace Content
