// Particle effects simulated on the CPU in game time: settings, the component and the presets
// the game uses (muzzle flash, blood, sparks, smoke, explosion). Deterministic: each system draws
// from its own seeded random source.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Engine {

enum class ParticleShape { Point, Sphere, Cone };
enum class ParticleBlend { Additive, Alpha };
enum class ParticleLook { SoftDot, Smoke, Spark, Flash };

struct ParticleBurst {
  float time = 0;  // seconds after the start of a cycle
  int count = 0;
};

struct ParticleSettings {
  float duration = 1.0f;  // seconds of one emission cycle
  bool looping = false;
  bool playOnAwake = true;
  float startDelay = 0;
  Vec2 lifetime{0.5f, 1.0f};  // seconds, random between x and y
  Vec2 speed{1.0f, 2.0f};     // metres per second
  Vec2 size{0.1f, 0.2f};      // metres
  Vec2 rotation{0, 360};      // degrees at birth
  float spin = 0;             // degrees per second, random sign
  float endSize = 1.0f;       // size multiplier at the end of life
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  float gravity = 0;                      // multiples of 9.81 m/s² downward
  float drag = 0;                         // fraction of velocity lost per second
  float rate = 10;                        // particles per second during the cycle
  std::array<ParticleBurst, 4> bursts{};  // entries with count 0 are unused
  ParticleShape shape = ParticleShape::Cone;
  float coneAngle = 25;  // degrees around the object's forward axis
  float radius = 0;      // metres, birth positions inside this sphere/cone base
  int maxParticles = 100;
  ParticleBlend blend = ParticleBlend::Additive;
  ParticleLook look = ParticleLook::SoftDot;
  bool worldSpace = true;  // particles stay where they were born when the object moves
  float stretch = 0;       // sparks: quads stretched along velocity by this many seconds of travel
};

class ParticleSystem : public Component {
 public:
  ParticleSystem() = default;
  explicit ParticleSystem(const ParticleSettings& s, uint32_t seed = 0) : settings(s), seed_(seed) {}

  ParticleSettings settings;

  // Starts (or restarts) a cycle; particles alive keep going.
  void Play();
  // Stops emitting; live particles finish their life unless clear is set.
  void Stop(bool clear = false);
  // Emitting or with live particles.
  bool IsPlaying() const { return emitting_ || count_ > 0; }
  bool IsEmitting() const { return emitting_; }
  // Seconds of one cycle.
  float Duration() const { return settings.duration; }
  // Longest a one-shot effect stays visible after Play: delay + duration + longest lifetime.
  float TotalDuration() const;
  float Time() const { return time_; }
  int ParticleCount() const { return count_; }
  // Emits n particles at once.
  void Emit(int n);
  // Sizes the particle store for settings.maxParticles now (a pool does this for its copies, so
  // their first use in play allocates nothing); otherwise it happens when the system wakes.
  void ReserveParticles();
  // Advances by seconds of game time (the component does this itself every frame).
  void Simulate(float dt);

  // A new object at the position with a particle system that plays once and destroys its object
  // when done.
  static ParticleSystem* Spawn(const ParticleSettings& settings, Vec3 position, Quat rotation);

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
    float size;
    float rotation;
    float spin;
  };
  const Particle* Particles() const { return particles_.data(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float Random01();
  void EmitOne();

  std::vector<Particle> particles_;
  int count_ = 0;
  float time_ = 0;
  float emitCarry_ = 0;
  bool emitting_ = false;
  bool started_ = false;
  uint32_t seed_ = 0;
  uint64_t rng_ = 0;
  int slot_ = -1;
};

namespace ParticlePresets {
ParticleSettings MuzzleFlash();
ParticleSettings Blood();
ParticleSettings Sparks();
ParticleSettings Smoke();      // a looping column of smoke (burning wrecks)
ParticleSettings Explosion();  // fireball
ParticleSettings ExplosionSmoke();
ParticleSettings Dust();  // bullet impact on ground
}  // namespace ParticlePresets

}  // namespace Engine
