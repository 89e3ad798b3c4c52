// The peer workload on the engine layer: the world file, the scene it builds, and the frame loop
// with its five steps timed one by one.
#include "peer_workload/workload.h"

#include "common/alloc_hooks.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace PeerBench {

using Engine::Vec3;

// ---- The world file ---------------------------------------------------------------------------

namespace {

// Reads a required number, integer or fractional. The tests must keep this order: indexing a const
// JSON object by an absent key is undefined, so contains comes before j[key]. The where text names
// the file and entry in the error.
float Number(const nlohmann::json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number())
    throw std::runtime_error(fmt::format("{}: '{}' is missing or not a number", where, key));
  return j[key].get<float>();
}

// Accepts exactly two numbers, such as [-200, 200]; a shorter or longer array is an error rather
// than being padded or cut.
std::pair<float, float> Pair(const nlohmann::json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_array() || j[key].size() != 2 ||
      !j[key][0].is_number() || !j[key][1].is_number())
    throw std::runtime_error(fmt::format("{}: '{}' must be an array of two numbers", where, key));
  return {j[key][0].get<float>(), j[key][1].get<float>()};
}

}  // namespace

WorldData LoadWorld(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(fmt::format("{}: cannot be opened", path));
  nlohmann::json doc;
  try {
    // The parser's exception is turned into a runtime_error that also names the file, the one kind
    // of error this function throws itself.
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(fmt::format("{}: not valid JSON ({})", path, e.what()));
  }
  WorldData w;
  // The ground is optional and keeps the defaults of WorldData when absent, but once present it
  // needs all four fields. A document that is not an object fails at the boxes test below.
  if (doc.contains("ground")) {
    const auto& g = doc["ground"];
    const std::string where = path + ": ground";
    std::tie(w.groundMinX, w.groundMinZ) = Pair(g, "min", where);
    std::tie(w.groundMaxX, w.groundMaxZ) = Pair(g, "max", where);
    w.groundTop = Number(g, "top_y", where);
    w.groundThickness = Number(g, "thickness", where);
  }
  if (!doc.contains("boxes") || !doc["boxes"].is_array())
    throw std::runtime_error(fmt::format("{}: 'boxes' must be an array", path));
  if (!doc.contains("soldiers") || !doc["soldiers"].is_array())
    throw std::runtime_error(fmt::format("{}: 'soldiers' must be an array", path));
  for (size_t i = 0; i < doc["boxes"].size(); ++i) {
    const auto& b = doc["boxes"][i];
    const std::string where = fmt::format("{}: boxes[{}]", path, i);
    BoxData s{Number(b, "cx", where), Number(b, "cz", where), Number(b, "sx", where), Number(b, "sz", where),
              Number(b, "h", where)};
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!(s.sx > 0) || !(s.sz > 0) || !(s.h > 0))
      throw std::runtime_error(fmt::format("{}: sizes must be positive", where));
    w.boxes.push_back(s);
  }
  for (size_t i = 0; i < doc["soldiers"].size(); ++i) {
    const auto& s = doc["soldiers"][i];
    const std::string where = fmt::format("{}: soldiers[{}]", path, i);
    // Both ends of the patrol as x and z; the heights are filled in when a run places the soldier.
    const auto a = Pair(s, "a", where), b = Pair(s, "b", where);
    w.soldiers.push_back({a.first, a.second, b.first, b.second});
  }
  return w;
}

// Describes the same solids as the colliders RunWorkload creates. The two must stay in step, or
// paths would lead through walls the capsules bump into.
Engine::NavMeshGeometry BakeGeometry(const WorldData& w) {
  Engine::NavMeshGeometry g;
  const Vec3 groundSize(w.groundMaxX - w.groundMinX, w.groundThickness, w.groundMaxZ - w.groundMinZ);
  // Boxes are given by their centre, so the slab is lowered by half its thickness: a top at 0 and
  // a thickness of 1 put the centre at -0.5.
  g.AddBox(Vec3((w.groundMinX + w.groundMaxX) * 0.5f, w.groundTop - w.groundThickness * 0.5f,
                (w.groundMinZ + w.groundMaxZ) * 0.5f),
           groundSize);
  for (const BoxData& b : w.boxes) g.AddBox(Vec3(b.cx, b.h * 0.5f, b.cz), Vec3(b.sx, b.h, b.sz));
  return g;
}

// ---- Results ----------------------------------------------------------------------------------

double RunResult::Mean() const {
  // Without frames the mean is 0 instead of a division by zero.
  if (frameMs.empty()) return 0;
  double sum = 0;
  for (double v : frameMs) sum += v;
  return sum / static_cast<double>(frameMs.size());
}

double RunResult::Percentile(double p) const {
  if (frameMs.empty()) return 0;
  std::vector<double> sorted = frameMs;
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank, rounded up and made zero-based: for p = 0.95 and 10 frames, ceil(9.5) - 1 = 9,
  // the slowest frame. p is expected above 0; the min keeps the index inside the vector.
  const size_t k = std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(p * sorted.size())) - 1);
  return sorted[k];
}

// ---- The run ----------------------------------------------------------------------------------

namespace {

// Used both as the frame time and as the fixed physics step, so that the physics advances in pace
// with the workload's frames.
constexpr float Dt = 1.0f / 60.0f;
constexpr float EyeHeight = 1.6f;
constexpr float CapsuleRadius = 0.4f;
constexpr float CapsuleHeight = 1.8f;
constexpr float WalkSpeed = 3.5f;
constexpr float ArriveDistance = 1.0f;  // horizontally, to the patrol target
constexpr float CornerSkip = 0.3f;      // corners closer than this are passed
constexpr int RepathPeriod = 30;        // frames
constexpr float BulletSpeed = 200.0f;   // metres per second
// Three seconds of flight at 60 steps a second, or 600 m at 200 m/s.
constexpr int BulletMaxSteps = 180;
constexpr float FireInterval = 0.14f;  // seconds between shots
constexpr float Gravity = 9.8f;

struct Soldier {
  Engine::GameObject* object = nullptr;
  Engine::CharacterController* capsule = nullptr;
  Vec3 a{0}, b{0};  // patrol points on the ground; the target is b
  Engine::NavMeshPath path;
  int corner = 1;  // the corner being walked to
  // Seconds until the next shot is allowed; zero or below means ready.
  float fireTimer = 0;
  Vec3 velocity{0};
};

// A plain value without a scene object or collider: a bullet exists only as the ray cast for it
// each frame. The shooter pointer stays valid because soldiers last for the whole run.
struct Bullet {
  Vec3 position{0};
  Vec3 direction{0};  // unit
  const Engine::GameObject* shooter = nullptr;
  int steps = 0;
};

// Leaves height out, since the feet, the patrol points and the path corners may differ in y
// without mattering for arrival.
float HorizontalDistance(Vec3 p, Vec3 q) {
  return std::hypot(p.x - q.x, p.z - q.z);
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Folds the exact bits of x, y and z into h in turn, so the order matters and even a last-digit
// difference in a position changes the result.
uint64_t HashFloats(uint64_t h, Vec3 v) {
  for (float f : {v.x, v.y, v.z}) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  }
  return h;
}

}  // namespace

RunResult RunWorkload(const WorldData& world, const Engine::NavMesh& surface, int count, int frames) {
  RunResult r;
  // Asking for more soldiers than the world has runs with all of them; r.soldiers carries the real
  // number, which the caller prints and looks up.
  count = std::clamp(count, 0, static_cast<int>(world.soldiers.size()));
  r.soldiers = count;
  r.frames = frames;
  // Reserved because frameMs grows inside the span whose allocations are counted.
  r.frameMs.reserve(static_cast<size_t>(frames));

  Engine::RuntimeConfig config;
  config.fixedDeltaTime = Dt;
  Engine::Runtime runtime(config);
  Engine::PhysicsSettings physics;
  physics.gravity = Vec3(0, -Gravity, 0);
  Engine::Physics::Install(runtime, physics);

  Engine::GameObject* ground = Engine::GameObject::Create("Ground");
  ground->GetTransform().SetPosition(Vec3((world.groundMinX + world.groundMaxX) * 0.5f,
                                          world.groundTop - world.groundThickness * 0.5f,
                                          (world.groundMinZ + world.groundMaxZ) * 0.5f));
  ground->AddComponent<Engine::BoxCollider>()->SetSize(
      Vec3(world.groundMaxX - world.groundMinX, world.groundThickness, world.groundMaxZ - world.groundMinZ));
  for (const BoxData& b : world.boxes) {
    Engine::GameObject* box = Engine::GameObject::Create("Box");
    box->GetTransform().SetPosition(Vec3(b.cx, b.h * 0.5f, b.cz));
    box->AddComponent<Engine::BoxCollider>()->SetSize(Vec3(b.sx, b.h, b.sz));
  }

  Engine::NavMeshQuery& query = surface.Query();
  std::vector<Soldier> soldiers(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const SoldierData& entry = world.soldiers[static_cast<size_t>(i)];
    Soldier& s = soldiers[static_cast<size_t>(i)];
    s.object = Engine::GameObject::Create(fmt::format("Soldier{}", i));
    s.object->GetTransform().SetPosition(Vec3(entry.ax, 0.1f, entry.az));
    s.capsule = s.object->AddComponent<Engine::CharacterController>();
    s.capsule->SetRadius(CapsuleRadius);
    s.capsule->SetHeight(CapsuleHeight);
    // Raises the capsule by half its height so that its bottom is at the object's position. The
    // code below therefore treats that position as the feet.
    s.capsule->SetCenter(Vec3(0, CapsuleHeight * 0.5f, 0));
    s.a = Vec3(entry.ax, world.groundTop, entry.az);
    s.b = Vec3(entry.bx, world.groundTop, entry.bz);
    // Spreads the first shots over 8 frames, a delay of 0 to 7/60 s, so that the soldiers do not
    // all fire in the same frame.
    s.fireTimer = static_cast<float>(i % 8) / 60.0f;
    // This first path is neither timed nor included in pathQueries.
    query.CalculatePath(s.object->GetTransform().Position(), s.b, s.path);
    s.corner = 1;
  }
  // One untimed frame brings the physics world up to date with the scene.
  runtime.Step(Dt);

  // Bullets alive at once are bounded by the fire rate and their lifetime.
  std::vector<Bullet> bullets;
  // A bullet lives 3 s and a shot takes 0.14 s, so 21 + 2 = 23 places per soldier, or 2760 for
  // 120. Growth during the run would count as allocations.
  bullets.reserve(static_cast<size_t>(count) * (static_cast<size_t>(BulletMaxSteps * Dt / FireInterval) + 2));

  Engine::RaycastHit hit;
  for (int f = 0; f < frames; ++f) {
    const uint64_t allocsBefore = Bench::Allocations();
    const Clock::time_point t0 = Clock::now();

    // 1. The aim point goes round once a minute.
    const float theta = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(f) / 60.0f) / 60.0f;
    // On a circle of 50 m radius around the origin at 1.4 m height: frame 900 is a quarter turn,
    // which gives (0, 1.4, 50).
    const Vec3 aim(50.0f * std::cos(theta), 1.4f, 50.0f * std::sin(theta));

    // 2. Bullets fired in earlier frames fly one step, each a segment ray that ignores its shooter.
    size_t kept = 0;
    // Survivors are moved to the front in place and in order. kept never passes k, so no unread
    // bullet is overwritten, and the shrinking resize needs no memory.
    for (size_t k = 0; k < bullets.size(); ++k) {
      Bullet& bullet = bullets[k];
      // About 3.33 m. Each ray starts where the last one ended, so the flight is covered without
      // gaps and a thin wall cannot be jumped over.
      const float step = BulletSpeed * Dt;
      ++r.bulletRays;
      const bool blocked =
          Engine::Physics::RaycastIgnoring(bullet.shooter, bullet.position, bullet.direction, hit, step);
      bullet.position += bullet.direction * step;
      // Dropped on a hit or after its 180th step; the bullet is not copied to the kept part.
      if (blocked || ++bullet.steps >= BulletMaxSteps) continue;
      bullets[kept++] = bullet;
    }
    bullets.resize(kept);
    const Clock::time_point t1 = Clock::now();

    // 3. Sight rays to the aim point, and firing.
    for (Soldier& s : soldiers) {
      const Vec3 eye = s.object->GetTransform().Position() + Vec3(0, EyeHeight, 0);
      const Vec3 toAim = aim - eye;
      const float distance = Engine::Math::Magnitude(toAim);
      ++r.sightRays;
      // The distance test comes first and guards the division by it. A soldier sees the aim point
      // when the ray meets nothing before reaching it.
      const bool sees =
          distance > 0 && !Engine::Physics::RaycastIgnoring(s.object, eye, toAim / distance, hit, distance);
      s.fireTimer -= Dt;
      if (sees && s.fireTimer <= 0) {
        // The bullet pass of this frame is already over, so a new bullet first moves in the next
        // frame.
        bullets.push_back({eye, toAim / distance, s.object, 0});
        ++r.bulletsFired;
        // Adding instead of assigning keeps the overshoot. An interval is 8.4 frames, so gaps of 8
        // and 9 frames average out to the right rate.
        s.fireTimer += FireInterval;
      } else if (!sees && s.fireTimer < 0) {
        // Without sight the timer waits at zero. Otherwise the debt would build up and be fired
        // off as a burst once the aim point came into view.
        s.fireTimer = 0;
      }
    }
    const Clock::time_point t2 = Clock::now();

    // 4. Re-paths and path following.
    for (int i = 0; i < count; ++i) {
      Soldier& s = soldiers[static_cast<size_t>(i)];
      const Vec3 feet = s.object->GetTransform().Position();
      // The index offsets the turns, so with 60 soldiers two re-path in each frame instead of all
      // 60 every 30th.
      bool repath = (f + i) % RepathPeriod == 0;
      if (HorizontalDistance(feet, s.b) <= ArriveDistance) {
        // The target is b by convention, so swapping sends the soldier back, and the old path no
        // longer fits.
        std::swap(s.a, s.b);
        repath = true;
      }
      if (repath) {
        query.CalculatePath(feet, s.b, s.path);
        ++r.pathQueries;
        s.corner = 1;
      }
      // Taken after the query above, as that may have replaced the corners.
      const auto corners = s.path.Corners();
      while (s.corner < static_cast<int>(corners.size()) &&
             HorizontalDistance(feet, corners[static_cast<size_t>(s.corner)]) < CornerSkip)
        ++s.corner;
      if (s.corner < static_cast<int>(corners.size())) {
        const Vec3 to = corners[static_cast<size_t>(s.corner)] - feet;
        // Cannot be zero: the loop has passed every corner nearer than 0.3 m. An offset of (3, 4)
        // gives d = 5 and a velocity of (2.1, 2.8), which is 3.5 m/s.
        const float d = std::hypot(to.x, to.z);
        s.velocity.x = to.x / d * WalkSpeed;
        s.velocity.z = to.z / d * WalkSpeed;
      } else {
        // With an empty path or the last corner passed, the soldier stands still until its next
        // re-path.
        s.velocity.x = s.velocity.z = 0;
      }
    }
    const Clock::time_point t3 = Clock::now();

    // 5. Gravity, then the capsule slides by its velocity. Ground contact stops the fall, as the
    // slide takes the velocity into the floor away.
    for (Soldier& s : soldiers) {
      s.velocity.y -= Gravity * Dt;
      s.capsule->Move(s.velocity * Dt);
      // Otherwise a standing soldier would gain 0.163 m/s of fall speed every frame and drop at
      // once on leaving an edge.
      if (s.capsule->IsGrounded() && s.velocity.y < 0) s.velocity.y = 0;
    }
    const Clock::time_point t4 = Clock::now();

    // The engine frame: its fixed physics step and the rest of the loop.
    runtime.Step(Dt);
    const Clock::time_point t5 = Clock::now();

    r.frameMs.push_back(Ms(t0, t5));
    // The five spans join end to end, so together they make up the frame time pushed above.
    r.steps.bullets += Ms(t0, t1);
    r.steps.sight += Ms(t1, t2);
    r.steps.paths += Ms(t2, t3);
    r.steps.moves += Ms(t3, t4);
    r.steps.physics += Ms(t4, t5);
    // The first second lets buffers reach their size; only the allocation figures skip it, while
    // the times include it.
    if (f >= 60) {
      r.allocations += Bench::Allocations() - allocsBefore;
      ++r.measuredFrames;
    }
  }

  uint64_t h = 1469598103934665603ull;
  // Final positions only, in soldier order. Comparing the hash between runs of the same world,
  // count and frames shows whether the soldiers ended in exactly the same places.
  for (const Soldier& s : soldiers) h = HashFloats(h, s.object->GetTransform().Position());
  r.stateHash = h;
  return r;
}

}  // namespace PeerBench
