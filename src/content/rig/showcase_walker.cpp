// The showcase's walking soldier: follows a circle, drives its animator through a fixed routine of
// moves, plays a concrete footstep at every foot plant and keeps its left hand on the rifle by IK.
#include "content/rig/showcase_walker.h"

#include "content/rig/humanoid_rig.h"
#include "content/sounds/sounds.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

namespace Content {

using namespace Engine;

namespace {

// Once per frame Update turns the clock into a place in the routine, fires the moves due, steps
// along the circle and feeds the animator. The animator answers through named events, which the
// listeners set up in Start turn into footstep sounds and changes of busy_. That flag links the
// two directions: while it is set, the soldier does not aim and the left hand lets go of the
// rifle.
class ShowcaseWalker : public Component {
 public:
  Vec3 centre{0, 0, 0};
  float radius = 2;

  void Start() override {
    // The object must already carry an Animator, as animator_ is used without a null check. A
    // missing AudioSource only silences the steps.
    animator_ = GetComponent<Animator>();
    audio_ = GetComponent<AudioSource>();
    // Variants are numbered from 1, and a clip that cannot be found is skipped, so steps_ may hold
    // fewer clips than the count says.
    for (int v = 1; v <= Sounds::VariantCount("Footstep_Concrete"); ++v)
      if (auto clip = Sounds::Get(fmt::format("Footstep_Concrete_{}", v))) steps_.push_back(clip);
    // The three finishing events below are what clears busy_; a move started by Act without one of
    // them would leave the rifle hand free for good.
    animator_->AddEventListener(
        "PlayFootstepSound", [this] { Footstep(); }, this);
    animator_->AddEventListener(
        "FinishedReloading", [this] { busy_ = false; }, this);
    animator_->AddEventListener(
        "FinishChangingWeapon", [this] { busy_ = false; }, this);
    animator_->AddEventListener(
        "GrenadeThrown", [this] { busy_ = false; }, this);
    animator_->AddEventListener(
        "StartChangingWeapon", [this] { busy_ = true; }, this);
    animator_->SetInteger("WeaponMode", 0);
  }

  void Update() override {
    const float dt = Time::DeltaTime();
    clock_ += dt;
    const float t = std::fmod(clock_, 20.0f);
    // The routine, in seconds of a 20 s loop.
    const bool run = t >= 5 && t < 8;
    const bool crouch = t >= 11 && t < 14;
    const bool stand = t >= 16 && t < 18;
    // Once compares t with last_, so these calls must stay ahead of the line that stores t. The
    // throw at 17.2 s follows its stance at 16.2 s, and both fall inside the standing window of 16
    // to 18 s. It needs no Act, since the stance has already set busy_.
    Once(t, 9.0f, [this] { Act("Reload"); });
    Once(t, 14.5f, [this] { Act("ChangeWeapon"); });
    Once(t, 16.2f, [this] { Act("StandGrenade"); });
    Once(t, 17.2f, [this] { animator_->SetTrigger("ThrowGrenade"); });
    last_ = t;
    // The windows do not overlap, so at most one flag is set and the order of the tests does not
    // matter.
    const float speed = stand ? 0.0f : run ? 3.0f : crouch ? 0.75f : 1.45f;
    // Distance over radius gives the angle in radians, so the pace in metres stays the same on any
    // circle, and radius must not be 0. Walking at 1.45 on a radius of 1.8 turns about 0.81
    // radians a second, a full round in about 7.8 s.
    angle_ += speed / radius * dt;
    Transform& self = GetTransform();
    self.SetPosition(centre + Vec3(std::sin(angle_), 0, std::cos(angle_)) * radius);
    // The facing is the derivative of the position above, the tangent of the circle, so the
    // soldier looks where it walks.
    self.SetRotation(Math::LookRotation(Vec3(std::cos(angle_), 0, -std::sin(angle_))));
    // The blend moves by 4 a second, so a start or stop takes a quarter of a second instead of
    // snapping.
    forward_ = Math::MoveTowards(forward_, speed > 0 ? 1.0f : 0.0f, 4 * dt);
    animator_->SetFloat("Forward", forward_);
    animator_->SetFloat("Strafe", 0);
    animator_->SetBool("IsRun", run);
    animator_->SetBool("IsCrouch", crouch);
    animator_->SetBool("IsAiming", !run && !busy_);
  }

  void OnAnimatorIK(int) override {
    // The left hand holds the barrel except while it is busy with the magazine, a swap or a grenade.
    HoldGripWithLeftHand(*animator_, GetTransform(), busy_ ? 0.0f : 1.0f);
  }

 private:
  // Fires in the one frame where t reaches the mark: with last_ 8.99 and t 9.01 the reload starts,
  // and the next frame has last_ 9.01 and does nothing. When t wraps to 0, last_ is near 20 and no
  // mark fires. A mark at 0 would never fire, because last_ is never below it.
  template <class F>
  void Once(float t, float at, F action) {
    if (last_ < at && t >= at) action();
  }
  void Act(const char* trigger) {
    busy_ = true;
    animator_->SetTrigger(trigger);
  }
  void Footstep() {
    if (!audio_ || steps_.empty()) return;
    audio_->SetPitch(Random::Range(0.9f, 1.1f));
    audio_->PlayOneShot(steps_[static_cast<size_t>(Random::Range(0, static_cast<int>(steps_.size())))]);
  }

  Animator* animator_ = nullptr;
  AudioSource* audio_ = nullptr;
  std::vector<AudioClipRef> steps_;
  float clock_ = 0, last_ = 0, angle_ = 0, forward_ = 0;
  bool busy_ = false;
};

}  // namespace

GameObject* BuildShowcaseWalker(Vec3 centre, float radius, bool plainRifle) {
  GameObject* soldier = GameObject::Create("Walker");
  // This is the point Update computes for angle 0, so the first step does not make the soldier
  // jump.
  soldier->GetTransform().SetPosition(centre + Vec3(0, 0, radius));
  BuildPlayerRig(*soldier);
  // A plain rifle in the right hand: stock, barrel and magazine.
  Transform* holder = soldier->GetTransform().FindDeep(RigNodes::WeaponHolder);
  auto metal = std::make_shared<Material>(Color{0.12f, 0.12f, 0.13f});
  auto furniture = std::make_shared<Material>(Color{0.32f, 0.24f, 0.16f});
  auto part = [&](const char* name, Vec3 position, Vec3 size, const MaterialPtr& material) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform().SetParent(holder, false);
    o->GetTransform().SetLocalPosition(position);
    o->GetTransform().SetLocalScale(size);
    o->AddComponent<MeshRenderer>(Meshes::Primitive(PrimitiveType::Cube), material);
  };
  // Without the holder node the soldier simply goes without a rifle. The parts overlap slightly
  // along z so no gap shows: with a unit cube the body spans -0.09 to 0.33, the barrel 0.30 to
  // 0.60 and the stock -0.29 to -0.07.
  if (holder && plainRifle) {
    part("RifleBody", {0, 0.03f, 0.12f}, {0.05f, 0.08f, 0.42f}, metal);
    part("RifleBarrel", {0, 0.05f, 0.45f}, {0.025f, 0.025f, 0.3f}, metal);
    part("RifleStock", {0, 0.0f, -0.18f}, {0.045f, 0.1f, 0.22f}, furniture);
    part("RifleMagazine", {0, -0.06f, 0.16f}, {0.035f, 0.12f, 0.06f}, metal);
  }
  auto* audio = soldier->AddComponent<AudioSource>();
  audio->SetSpatialBlend(1);
  audio->SetVolume(0.8f);
  auto* walker = soldier->AddComponent<ShowcaseWalker>();
  walker->centre = centre;
  walker->radius = radius;
  return soldier;
}

}  // namespace Content
