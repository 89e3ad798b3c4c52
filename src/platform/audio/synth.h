// Building blocks for synthesising sounds in code: a seeded noise source, oscillators, filters,
// envelopes, a small reverb, and buffer helpers (normalising, fades, DC removal). Everything is
// deterministic: the same calls give the same samples on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Synth {

inline constexpr int SampleRate = 44100;
inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float TwoPi = 2 * Pi;

// Frames for a duration in seconds at SampleRate.
int Frames(float seconds);

// White noise in -1..1 from a seeded xorshift generator.
class Noise {
 public:
  explicit Noise(uint64_t seed = 1) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  float White();
  float Uniform(float lo, float hi);  // a uniform random value (for varying recipes)

 private:
  uint64_t state_;
};

// A band-limited oscillator (sine, saw, square, triangle); the phase is kept between calls so the
// frequency may change every sample (sweeps, vibrato).
class Osc {
 public:
  enum Shape { Sine, Saw, Square, Triangle };
  explicit Osc(Shape shape = Sine, float phase = 0) : shape_(shape), phase_(phase) {}
  float Next(float frequencyHz);
  // Phase modulation input (radians) for FM: sine only.
  float NextPM(float frequencyHz, float modulation);

 private:
  Shape shape_;
  float phase_;  // 0..1
  float tri_ = 0;
};

// One-pole low-pass (smoothing) filter.
class OnePole {
 public:
  void SetCutoff(float hz);
  float LowPass(float x);
  float HighPass(float x) { return x - LowPass(x); }

 private:
  float a_ = 1, y_ = 0;
};

// Biquad filter (RBJ cookbook forms).
class Biquad {
 public:
  void LowPass(float hz, float q = 0.707f);
  void HighPass(float hz, float q = 0.707f);
  void BandPass(float hz, float q = 1);
  void Peak(float hz, float q, float gainDb);
  float Process(float x);

 private:
  void Set(float b0, float b1, float b2, float a0, float a1, float a2);
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float z1_ = 0, z2_ = 0;
};

// Envelopes of time t in seconds.
float ExpDecay(float t, float tau);                   // e^(-t/tau), 1 at t = 0
float AttackDecay(float t, float attack, float tau);  // linear rise, exponential fall
float Adsr(float t, float attack, float decay, float sustain, float release, float noteLength);

// A plucked string (Karplus-Strong), for basses and arpeggios.
class Pluck {
 public:
  Pluck(float frequencyHz, float damping, uint64_t seed);
  float Next();

 private:
  std::vector<float> line_;
  size_t pos_ = 0;
  float damping_;
};

// A small Schroeder reverb (four combs, two all-passes) added in place to a mono buffer.
void Reverb(std::vector<float>& samples, float roomSize, float wet);

// The same reverb over a signal that comes in pieces: its echoes carry from one piece to the
// next, so pieces of any sizes give exactly what Reverb gives the whole.
class ReverbStream {
 public:
  ReverbStream(float roomSize, float wet);
  void Process(float* samples, size_t count);

 private:
  struct Line {
    std::vector<float> buffer;
    size_t pos = 0;
    float damp = 0;
  };
  Line combs_[4];
  Line allPasses_[2];
  float feedback_, wet_;
};

// Buffer helpers. Stereo buffers are interleaved.
void RemoveDC(std::vector<float>& samples, int channels = 1);
void Normalize(std::vector<float>& samples, float peak);  // scales so the largest |sample| is peak
void FadeIn(std::vector<float>& samples, float seconds, int channels = 1);
void FadeOut(std::vector<float>& samples, float seconds, int channels = 1);
void SoftClip(std::vector<float>& samples, float drive);  // tanh saturation, keeps |x| < 1
// Adds src into dst starting at frame offset (mono), scaled by gain; grows nothing.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, int offset, float gain);
float Peak(const std::vector<float>& samples);
float Rms(const std::vector<float>& samples);

}  // namespace Engine::Synth
