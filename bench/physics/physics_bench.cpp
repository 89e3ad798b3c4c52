// Measures closest-hit rays and capsule moves per second against a level-sized world: a 400 m
// ground and 300 boxes placed by a fixed seed, the way the soldiers of a level use them.
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <CLI/CLI.hpp>

using namespace Engine;

namespace {

// Times two physics calls, Linecast and CharacterController::Move, against one static scene drawn
// from a seeded generator. main builds the ground and the boxes, steps the runtime once and times
// the rays, then adds the soldiers, steps again and times their moves. One generator feeds the
// boxes, the ray ends and the spawn points in turn, so a draw added early shifts the later ones.
struct Lcg {
  uint64_t state;
  float Next() {  // uniform in [0, 1)
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the top 24 bits of the wrapping 64-bit state. A float holds each 24-bit integer
    // exactly, so the largest result is 16777215 / 16777216 and 1 is not reached.
    return static_cast<float>((state >> 40) & 0xFFFFFF) / 16777216.0f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  int rays = 200000, moves = 20000;
  CLI::App cli{"Rays and mover sweeps through a static scene"};
  cli.add_option("--rays", rays, "Rays cast")->check(CLI::Range(1, 1000000000));
  cli.add_option("--moves", moves, "Mover sweeps")->check(CLI::Range(1, 1000000000));
  CLI11_PARSE(cli, argc, argv);
  RuntimeConfig config;
  config.fixedDeltaTime = 1.0f / 60.0f;
  Runtime runtime(config);
  Physics::Install(runtime);
  Lcg rng{12345};
  GameObject* ground = GameObject::Create("Ground");
  // Half the 1 m thickness below zero puts the top face at y = 0, where the boxes stand as well:
  // with h = 10 a box is centred at 5.
  ground->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->SetSize(Vec3(400, 1, 400));
  for (int i = 0; i < 300; ++i) {
    GameObject* box = GameObject::Create("Box");
    const float h = rng.Range(2, 15);
    box->GetTransform().SetPosition(Vec3(rng.Range(-190, 190), h * 0.5f, rng.Range(-190, 190)));
    box->AddComponent<BoxCollider>()->SetSize(Vec3(rng.Range(3, 15), h, rng.Range(3, 15)));
  }
  runtime.Step(1.0f / 60.0f);

  // Sight-line rays: from eye height towards a point up to 100 m away.
  std::vector<Vec3> from(1024), to(1024);
  for (size_t i = 0; i < from.size(); ++i) {
    from[i] = Vec3(rng.Range(-180, 180), 1.6f, rng.Range(-180, 180));
    to[i] = from[i] + Vec3(rng.Range(-70, 70), rng.Range(-1, 3), rng.Range(-70, 70));
  }
  int hits = 0;
  RaycastHit hit;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rays; ++i) {
    // Cycles through the 1024 prepared segments, so no random draws fall inside the timed loop;
    // 200000 rays go round 195 times and then use the first 320 again.
    const size_t k = static_cast<size_t>(i) % from.size();
    hits += Physics::Linecast(from[k], to[k], hit) ? 1 : 0;
  }
  const double rayTime = Seconds(start);
  fmt::print("rays: {} in {:.3f} s, {:.0f} rays/s, {:.2f} us/ray, {:.0f}% hit\n", rays, rayTime,
             rays / rayTime, rayTime * 1e6 / rays, 100.0 * hits / rays);

  // Capsule moves on flat ground: 120 soldiers, each a fall and a walk per frame.
  std::vector<CharacterController*> soldiers;
  for (int i = 0; i < 120; ++i) {
    GameObject* g = GameObject::Create("Soldier");
    g->GetTransform().SetPosition(Vec3(rng.Range(-180, 180), 0.1f, rng.Range(-180, 180)));
    auto* cc = g->AddComponent<CharacterController>();
    cc->SetHeight(1.8f);
    cc->SetRadius(0.4f);
    cc->SetCenter(Vec3(0, 0.9f, 0));
    soldiers.push_back(cc);
  }
  runtime.Step(1.0f / 60.0f);
  start = std::chrono::steady_clock::now();
  int done = 0;
  while (done < moves) {
    for (size_t i = 0; i < soldiers.size() && done < moves; ++i, ++done) {
      const float a = static_cast<float>(done) * 0.01f + static_cast<float>(i);
      soldiers[i]->Move(Vec3(std::cos(a) * 3.5f, -0.16f, std::sin(a) * 3.5f) / 60.0f);
    }
    // The step lies inside the timed section and follows full rounds of 120 only. 20000 moves make
    // 166 rounds and 80 single moves, so 166 frames are stepped, which is what moves / 120 prints.
    if (done % 120 == 0) runtime.Step(1.0f / 60.0f);
  }
  const double moveTime = Seconds(start);
  fmt::print("moves: {} in {:.3f} s, {:.0f} moves/s, {:.2f} us/move (with {} frames stepped)\n", moves,
             moveTime, moves / moveTime, moveTime * 1e6 / moves, moves / 120);
  return 0;
}
