// Measures the animation step for a busy level: the player, 40 soldiers and 20 zombies on the
// humanoid rig, their parameters changing every frame the way the game drives them, with clip
// events delivered to listeners. Prints milliseconds and heap allocations per frame in steady state.
#include "../common/alloc_hooks.h"
#include "content/rig/humanoid_rig.h"
#include "platform/animation/animation_system.h"
#include "platform/core/runtime.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <CLI/CLI.hpp>

using namespace Engine;

// Times Animation::AnimateAll over 61 rigged characters and counts the heap allocations made
// meanwhile. The drive lambda sets the parameters from the frame number alone, so each run feeds
// in the same inputs. Warm-up frames go through runtime.Step, but measured frames call AnimateAll
// directly, which leaves the rest of a runtime step out of the figures. Frame numbers carry on
// from warm-up into measurement, so the motion has no jump between them.
int main(int argc, char** argv) {
  int frames = 600;
  CLI::App cli{"Animating the fight's player, soldiers and zombies"};
  // The lower bound of 1 keeps the per-frame averages from dividing by zero.
  cli.add_option("--frames", frames, "Frames to measure")->check(CLI::Range(1, 10000000));
  CLI11_PARSE(cli, argc, argv);
  Runtime runtime;
  Animation::Install(runtime);
  std::vector<Animator*> soldiers, zombies;
  int events = 0;
  GameObject* playerObject = GameObject::Create("Player");
  Animator* player = Content::BuildPlayerRig(*playerObject);
  for (const char* e : {"PlayFootstepSound", "FinishedReloading", "StartChangingWeapon", "UnequipEvent",
                        "FinishChangingWeapon", "StartJumping", "FinishedJumping", "LandSound"})
    player->AddEventListener(e, [&events] { ++events; });
  player->SetInteger("WeaponMode", 0);
  for (int i = 0; i < 40; ++i) {
    GameObject* o = GameObject::Create("Soldier");
    // Rows of eight, 3 units apart: soldier 10 stands at x 6, z 3. The zombies' rows start at z -5
    // and run the other way.
    o->GetTransform().SetPosition(Vec3(float(i % 8) * 3, 0, float(i / 8) * 3));
    soldiers.push_back(Content::BuildSoldierRig(*o));
  }
  for (int i = 0; i < 20; ++i) {
    GameObject* o = GameObject::Create("Zombie");
    o->GetTransform().SetPosition(Vec3(float(i % 5) * 3, 0, -float(i / 5) * 3 - 5));
    Animator* z = Content::BuildZombieRig(*o);
    z->AddEventListener("OnAttack", [&events] { ++events; });
    zombies.push_back(z);
  }
  const float dt = 1.0f / 60.0f;
  auto drive = [&](int frame) {
    const float t = float(frame) * dt;
    player->SetFloat("Forward", std::sin(t * 0.7f));
    player->SetFloat("Strafe", std::cos(t * 0.4f) * 0.5f);
    player->SetBool("IsRun", std::fmod(t, 6.0f) > 4.0f);
    if (frame % 240 == 30) player->SetTrigger("Reload");
    // The player is off the ground for 20 frames in each 240, a third of a second of animation
    // time.
    if (frame % 240 == 150) player->SetBool("IsGrounded", false);
    if (frame % 240 == 170) player->SetBool("IsGrounded", true);
    for (size_t i = 0; i < soldiers.size(); ++i) {
      soldiers[i]->SetFloat("Forward", 0.5f + 0.5f * std::sin(t + float(i)));
      soldiers[i]->SetFloat("Strafe", std::sin(t * 0.5f + float(i)));
    }
    for (size_t i = 0; i < zombies.size(); ++i) {
      // The index staggers the zombies, so all three modes are present in every frame. Zombie 1
      // runs at frame 0 and attacks from frame 120.
      const int mode = (frame / 120 + int(i)) % 3;
      zombies[i]->SetBool("Walk", mode == 0);
      zombies[i]->SetBool("Run", mode == 1);
      zombies[i]->SetBool("Attack", mode == 2);
    }
  };
  // Warm up: every state visited once, caches and logs settled.
  const int warm = std::max(240, frames / 4);
  // With the default 600 frames, warm is 240 rather than 150, one whole round of the reload and
  // jump cycle.
  for (int f = 0; f < warm; ++f) {
    drive(f);
    runtime.Step(dt);
  }
  // The allocation count spans the whole measured loop, drive included, whereas the clock covers
  // AnimateAll alone.
  const uint64_t allocationsBefore = Bench::Allocations();
  double animateSeconds = 0;
  for (int f = warm; f < warm + frames; ++f) {
    drive(f);
    const auto start = std::chrono::steady_clock::now();
    Animation::AnimateAll(dt);
    animateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const uint64_t allocations = Bench::Allocations() - allocationsBefore;
  fmt::print("animation: {} characters, {} frames\n", 1 + soldiers.size() + zombies.size(), frames);
  fmt::print("  animation step: {:.3f} ms per frame\n", animateSeconds * 1000.0 / frames);
  fmt::print("  heap allocations: {:.2f} per frame ({} total)\n", double(allocations) / frames, allocations);
  // The counter is not reset after the warm-up, so events from those frames are included.
  fmt::print("  events delivered: {}\n", events);
  return 0;
}
