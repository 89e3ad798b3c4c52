// Particle simulation (CPU, game time, own seeded random source) and the effect presets.
#include "platform/render/particle_system.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/registry.h"

#include <algorithm>
#include <cmath>

namespace Engine {

using RenderInternal::ParticleSystems;

namespace {
// Simulates particles on the CPU and supplies settings for common effects. Live particles fill the
// first count_ places of a store sized from maxParticles, so a birth appends at the end and a
// death moves the last one into the gap. Awake seeds the random source, Play starts the emission
// clock, and Update hands the frame's time to Simulate, which ages and moves particles before
// adding new ones through Emit and EmitOne. While enabled, a system is listed in the shared
// registry.
uint32_t NextSeed() {
  // Systems created in the same order get the same seeds in every run.
  static uint32_t counter = 0;
  // Multiplying by an odd number modulo 2^32 gives distinct, nonzero seeds until the counter
  // wraps, which leaves 0 free to mean that no seed was given.
  return 0x9E3779B9u * ++counter;
}
}  // namespace

float ParticleSystem::Random01() {
  // xorshift64*: cheap, and independent of the game's shared random sequence.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // The shift keeps the top 24 bits, which a float holds exactly, so the result runs from 0 up to
  // but not including 1.
  return static_cast<float>((rng_ * 2685821657736338717ull) >> 40) / 16777216.0f;
}

float ParticleSystem::TotalDuration() const {
  return settings.startDelay + settings.duration + std::max(settings.lifetime.x, settings.lifetime.y);
}

void ParticleSystem::Awake() {
  if (seed_ == 0) seed_ = NextSeed();
  // The shifted seed fills at most 33 bits, so higher bits of the constant survive and the state
  // cannot be 0, a value the xorshift steps would never leave.
  rng_ = 0x2545F4914F6CDD1Dull ^ (static_cast<uint64_t>(seed_) << 1 | 1);
  particles_.resize(static_cast<size_t>(std::max(1, settings.maxParticles)));
}

void ParticleSystem::ReserveParticles() {
  particles_.resize(static_cast<size_t>(std::max(1, settings.maxParticles)));
  count_ = std::min(count_, static_cast<int>(particles_.size()));
}

void ParticleSystem::Start() {
  // An earlier Play or Stop has set started_ and wins over play-on-awake.
  if (settings.playOnAwake && !started_) Play();
}

void ParticleSystem::OnEnable() {
  ParticleSystems().Add(this, &slot_);
}
void ParticleSystem::OnDisable() {
  ParticleSystems().Remove(&slot_);
}
void ParticleSystem::OnDestroy() {
  ParticleSystems().Remove(&slot_);
}

void ParticleSystem::Play() {
  started_ = true;
  emitting_ = true;
  time_ = -settings.startDelay;
  emitCarry_ = 0;
  if (particles_.size() != static_cast<size_t>(std::max(1, settings.maxParticles))) {
    particles_.resize(static_cast<size_t>(std::max(1, settings.maxParticles)));
    count_ = std::min(count_, static_cast<int>(particles_.size()));
  }
  // Covers a Play that comes before Awake: from a zero state Random01 would keep returning 0.
  if (rng_ == 0) rng_ = 0x2545F4914F6CDD1Dull ^ (static_cast<uint64_t>(seed_ ? seed_ : NextSeed()) << 1 | 1);
  // Bursts at time 0 go out at once, so a one-frame muzzle flash shows on the frame it fires.
  if (settings.startDelay <= 0) {
    for (const auto& b : settings.bursts)
      if (b.count > 0 && b.time <= 0) Emit(b.count);
  }
}

void ParticleSystem::Stop(bool clear) {
  started_ = true;  // an explicit stop also cancels a pending play-on-awake
  emitting_ = false;
  if (clear) count_ = 0;
}

void ParticleSystem::Emit(int n) {
  if (particles_.empty()) particles_.resize(static_cast<size_t>(std::max(1, settings.maxParticles)));
  // Once the store is full the rest are dropped: with 20 alive out of 24, Emit(20) adds four.
  for (int i = 0; i < n && count_ < static_cast<int>(particles_.size()); ++i) EmitOne();
}

// Needs a free place, which Emit checks. The random draws come in a fixed order, eight for a
// sphere or cone and five for a point, so adding or moving one changes what a given seed produces.
void ParticleSystem::EmitOne() {
  const ParticleSettings& s = settings;
  Particle& p = particles_[static_cast<size_t>(count_++)];
  auto range = [this](Vec2 r) { return r.x + (r.y - r.x) * Random01(); };
  // Direction in the object's frame: forward cone, or anywhere for a sphere.
  Vec3 dir{0, 0, 1};
  Vec3 offset{0, 0, 0};
  if (s.shape == ParticleShape::Sphere) {
    const float z = Random01() * 2.0f - 1.0f;
    const float a = Random01() * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    dir = {r * std::cos(a), r * std::sin(a), z};
    // The cube root fills the volume evenly: half the radius encloses an eighth of it, so a draw
    // of 0.125 lands there.
    offset = dir * (s.radius * std::cbrt(Random01()));
  } else if (s.shape == ParticleShape::Cone) {
    const float maxAngle = s.coneAngle * 3.14159265f / 180.0f;
    // Drawing the cosine evenly covers the cap evenly. At 25 degrees a draw of 0.5 gives about
    // 0.953, or 17.6 degrees, past the middle because outer rings are larger.
    const float cosA = 1.0f - Random01() * (1.0f - std::cos(maxAngle));
    const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
    const float a = Random01() * 6.2831853f;
    dir = {sinA * std::cos(a), sinA * std::sin(a), cosA};
    // The square root fills the disc evenly, and reusing angle a makes particles born off the axis
    // lean outward.
    const float rr = s.radius * std::sqrt(Random01());
    offset = {rr * std::cos(a), rr * std::sin(a), 0};
  }
  const Transform& t = GetTransform();
  const Quat q = t.Rotation();
  const float speed = range(s.speed);
  if (s.worldSpace) {
    p.position = t.Position() + q * offset;
    p.velocity = q * dir * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  p.age = 0;
  p.lifetime = std::max(0.01f, range(s.lifetime));
  p.size = range(s.size);
  p.rotation = range(s.rotation);
  p.spin = s.spin * (Random01() < 0.5f ? -1.0f : 1.0f);
}

void ParticleSystem::Update() {
  Simulate(Engine::Time::DeltaTime());
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  const ParticleSettings& s = settings;
  // Age and move, removing the dead by swapping the last live one into the hole.
  const Vec3 gravity{0, -9.81f * s.gravity, 0};
  // Without the clamp, a drag of 2.5 over a half-second step would give -0.25 and throw particles
  // backwards.
  const float keep = std::max(0.0f, 1.0f - s.drag * dt);
  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The index stays where it is, because the particle moved into this place has not yet had
      // its own step.
      p = particles_[static_cast<size_t>(--count_)];
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
  // Comes after the movement loop so that live particles finish their life after Stop.
  if (!emitting_) return;
  const float before = time_;
  time_ += dt;
  if (time_ < 0) return;  // still in the start delay
  const float from = std::max(before, 0.0f);
  for (const auto& b : s.bursts) {
    // Bursts at 0 went out in Play (unless delayed).
    const bool atStart = b.time <= 0 && s.startDelay <= 0;
    // The window includes its start but not its end: a burst at 0.06 is left out of the step from
    // 0.04 to 0.06 and goes out in the next.
    if (b.count > 0 && !atStart && b.time >= from && b.time < time_) Emit(b.count);
  }
  const float activeEnd = std::min(time_, s.duration);
  if (activeEnd > from) {
    emitCarry_ += (activeEnd - from) * s.rate;
    // A hair of slack so frame times that sum to a whole count are not lost to rounding.
    const int n = static_cast<int>(emitCarry_ + 1e-4f);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
  }
  if (time_ >= s.duration) {
    if (s.looping) {
      time_ -= s.duration;
      // The next step's window begins at time_, so bursts within the overshoot must go out here.
      // With a duration of 2, a clock of 2.01 becomes 0.01 and a burst at 0 fires for the new
      // cycle.
      for (const auto& b : s.bursts)
        if (b.count > 0 && b.time <= time_) Emit(b.count);
    } else {
      emitting_ = false;
    }
  }
}

ParticleSystem* ParticleSystem::Spawn(const ParticleSettings& s, Vec3 position, Quat rotation) {
  GameObject* go = GameObject::Create("Effect");
  go->GetTransform().SetPositionAndRotation(position, rotation);
  ParticleSettings once = s;
  once.looping = false;
  auto* ps = go->AddComponent<ParticleSystem>(once);
  // The extra tenth of a second leaves room for the last particles to end on a frame boundary.
  Destroy(go, ps->TotalDuration() + 0.1f);
  return ps;
}

namespace ParticlePresets {

ParticleSettings MuzzleFlash() {
  ParticleSettings s;
  s.duration = 0.05f;
  s.lifetime = {0.04f, 0.07f};
  s.speed = {0.5f, 2.0f};
  s.size = {0.18f, 0.32f};
  s.endSize = 0.6f;
  s.startColor = {1.0f, 0.85f, 0.45f, 1.0f};
  s.endColor = {1.0f, 0.45f, 0.1f, 0.0f};
  s.rate = 0;
  s.bursts[0] = {0, 4};
  s.coneAngle = 12;
  s.maxParticles = 8;
  s.look = ParticleLook::Flash;
  s.worldSpace = false;
  return s;
}

ParticleSettings Blood() {
  // A dark-red spray big enough to read at thirty metres: a burst of droplets and a slower mist
  // that spreads as it falls.
  ParticleSettings s;
  s.duration = 0.1f;
  s.lifetime = {0.35f, 0.7f};
  s.speed = {1.0f, 3.2f};
  s.size = {0.1f, 0.22f};
  s.endSize = 2.0f;
  s.startColor = {0.62f, 0.03f, 0.03f, 0.95f};
  s.endColor = {0.32f, 0.0f, 0.0f, 0.0f};
  s.gravity = 0.8f;
  s.rate = 0;
  s.bursts[0] = {0, 20};
  s.coneAngle = 35;
  s.maxParticles = 24;
  s.blend = ParticleBlend::Alpha;
  s.look = ParticleLook::Smoke;
  return s;
}

ParticleSettings Sparks() {
  ParticleSettings s;
  s.duration = 0.1f;
  s.lifetime = {0.15f, 0.4f};
  s.speed = {3.0f, 8.0f};
  s.size = {0.015f, 0.03f};
  s.startColor = {1.0f, 0.9f, 0.55f, 1.0f};
  s.endColor = {1.0f, 0.4f, 0.1f, 0.0f};
  s.gravity = 1.0f;
  s.rate = 0;
  s.bursts[0] = {0, 16};
  s.coneAngle = 50;
  s.maxParticles = 24;
  s.look = ParticleLook::Spark;
  // A spark leaving at 8 metres per second is drawn as a streak of about 0.24 metres.
  s.stretch = 0.03f;
  return s;
}

ParticleSettings Smoke() {
  ParticleSettings s;
  s.duration = 2.0f;
  s.looping = true;
  s.lifetime = {2.5f, 4.0f};
  s.speed = {0.6f, 1.2f};
  s.size = {0.5f, 0.9f};
  s.endSize = 3.0f;
  s.spin = 20;
  s.startColor = {0.25f, 0.24f, 0.23f, 0.55f};
  s.endColor = {0.45f, 0.45f, 0.45f, 0.0f};
  s.gravity = -0.02f;
  s.drag = 0.3f;
  // At 8 per second and at most 4 seconds of life, about 32 are alive at once, within the limit of
  // 48.
  s.rate = 8;
  s.coneAngle = 15;
  s.radius = 0.3f;
  s.maxParticles = 48;
  s.blend = ParticleBlend::Alpha;
  s.look = ParticleLook::Smoke;
  return s;
}

ParticleSettings Explosion() {
  ParticleSettings s;
  s.duration = 0.3f;
  s.lifetime = {0.4f, 0.9f};
  s.speed = {2.0f, 7.0f};
  s.size = {0.8f, 1.6f};
  s.endSize = 2.2f;
  s.spin = 60;
  s.startColor = {1.0f, 0.75f, 0.3f, 1.0f};
  s.endColor = {0.6f, 0.15f, 0.02f, 0.0f};
  s.drag = 2.5f;
  s.rate = 0;
  s.bursts[0] = {0, 40};
  s.shape = ParticleShape::Sphere;
  s.radius = 0.6f;
  s.maxParticles = 48;
  s.look = ParticleLook::Smoke;
  return s;
}

ParticleSettings ExplosionSmoke() {
  // Starts from Smoke, so end size, spin, blend, look and particle limit follow any change made
  // there.
  ParticleSettings s = Smoke();
  s.looping = false;
  s.duration = 0.5f;
  s.lifetime = {1.5f, 3.0f};
  s.speed = {1.0f, 3.0f};
  s.size = {1.0f, 1.8f};
  s.startColor = {0.15f, 0.14f, 0.13f, 0.7f};
  s.endColor = {0.35f, 0.34f, 0.33f, 0.0f};
  s.rate = 0;
  s.bursts[0] = {0, 24};
  s.shape = ParticleShape::Sphere;
  s.radius = 1.0f;
  s.drag = 1.2f;
  s.gravity = -0.1f;  // hot smoke climbs as a column once the burst has spent itself
  return s;
}

ParticleSettings Dust() {
  ParticleSettings s;
  s.duration = 0.1f;
  s.lifetime = {0.4f, 0.8f};
  s.speed = {0.5f, 1.5f};
  s.size = {0.08f, 0.16f};
  s.endSize = 2.5f;
  s.startColor = {0.50f, 0.44f, 0.36f, 0.6f};
  s.endColor = {0.55f, 0.50f, 0.42f, 0.0f};
  s.gravity = 0.1f;
  s.drag = 1.5f;
  s.rate = 0;
  s.bursts[0] = {0, 8};
  s.coneAngle = 40;
  s.maxParticles = 12;
  s.blend = ParticleBlend::Alpha;
  s.look = ParticleLook::Smoke;
  return s;
}

}  // namespace ParticlePresets
}  // namespace Engine
