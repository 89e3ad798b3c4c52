// Synthesis building blocks; see synth.h.
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace Engine::Synth {

// Rounds to the nearest frame, so 0.5 s gives 22050. Negative durations give 0, which lets FadeIn
// and FadeOut cast the result to size_t without wrapping.
int Frames(float seconds) {
  return std::max(0, static_cast<int>(std::lround(seconds * SampleRate)));
}

// The xor-shift steps map zero only to zero, so the state stays non-zero because the constructor
// replaces a zero seed. Changing a shift or the multiplier changes the output of every seed.
float Noise::White() {
  // xorshift64*: fast, good enough for audio, and identical on every platform.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
  // The top 53 bits fit a double exactly; they are scaled to 0..2 and shifted down by 1. Rounding
  // to float can yield exactly 1.
  return static_cast<float>(static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0);
}

float Noise::Uniform(float lo, float hi) {
  return lo + (hi - lo) * (White() * 0.5f + 0.5f);
}

namespace {
// PolyBLEP residual: removes the aliasing of the saw and square steps.
float Blep(float t, float dt) {
  // Just after a step the correction runs from -1 at t = 0 to 0 at t = dt. With dt = 0 neither
  // branch is taken, so nothing divides by zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  // Just before the wrap it climbs from 0 to 1, so the saw meets at 0 from both sides of its jump.
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}
}  // namespace

float Osc::Next(float hz) {
  // The upper limit is half the sample rate; a negative frequency holds the phase still.
  float dt = std::clamp(hz / SampleRate, 0.0f, 0.5f);
  float t = phase_;
  float out = 0;
  switch (shape_) {
    case Sine:
      out = std::sin(TwoPi * t);
      break;
    case Saw:
      out = 2 * t - 1 - Blep(t, dt);
      break;
    case Square:
    case Triangle: {
      // The square rises at phase 0 and falls at 0.5, so the second correction is looked up half a
      // cycle away and subtracted.
      out = (t < 0.5f ? 1.0f : -1.0f) + Blep(t, dt) - Blep(std::fmod(t + 0.5f, 1.0f), dt);
      // Half a cycle lasts 0.5 / dt samples and each adds about 4 * dt, so the swing is about 2 at
      // any pitch. The leak drains the offset left by starting at 0.
      if (shape_ == Triangle) {
        // Leaky integration of the square gives a band-limited triangle.
        tri_ = dt * out * 4 + (1 - dt * 0.5f) * tri_;
        out = tri_;
      }
      break;
    }
  }
  phase_ += dt;
  // One subtraction is enough because dt is at most 0.5.
  if (phase_ >= 1) phase_ -= 1;
  return out;
}

float Osc::NextPM(float hz, float modulation) {
  float out = std::sin(TwoPi * phase_ + modulation);
  phase_ += hz / SampleRate;
  // The frequency isn't clamped here, so floor handles steps of any size or sign: -0.25 becomes
  // 0.75. Modulation shifts only the reading and never builds up in phase_.
  phase_ -= std::floor(phase_);
  return out;
}

void OnePole::SetCutoff(float hz) {
  a_ = 1 - std::exp(-TwoPi * std::clamp(hz, 1.0f, SampleRate * 0.49f) / SampleRate);
}

// HighPass also calls this, so using both on one instance for the same sample advances y_ twice.
float OnePole::LowPass(float x) {
  y_ += a_ * (x - y_);
  return y_;
}

// Dividing by a0 here spares Process the division. The delay state is left alone, so coefficients
// can change in mid-signal.
void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

void Biquad::LowPass(float hz, float q) {
  float w = TwoPi * std::clamp(hz, 10.0f, SampleRate * 0.45f) / SampleRate, c = std::cos(w);
  float alpha = std::sin(w) / (2 * q);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(float hz, float q) {
  float w = TwoPi * std::clamp(hz, 10.0f, SampleRate * 0.45f) / SampleRate, c = std::cos(w);
  float alpha = std::sin(w) / (2 * q);
  Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(float hz, float q) {
  float w = TwoPi * std::clamp(hz, 10.0f, SampleRate * 0.45f) / SampleRate, c = std::cos(w);
  float alpha = std::sin(w) / (2 * q);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::Peak(float hz, float q, float gainDb) {
  float w = TwoPi * std::clamp(hz, 10.0f, SampleRate * 0.45f) / SampleRate, c = std::cos(w);
  // This is the square root of the linear gain, since the peak gain is a * a: 6 dB gives a of
  // about 1.41 and a gain of about 2. At 0 dB the signal passes unchanged.
  float alpha = std::sin(w) / (2 * q), a = std::pow(10.0f, gainDb / 40);
  Set(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

float Biquad::Process(float x) {
  // Transposed direct form II: numerically steady at low cut-offs.
  float y = b0_ * x + z1_;
  // z1_ must be updated first, because it needs z2_ from the previous sample.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return y;
}

float ExpDecay(float t, float tau) {
  return t < 0 ? 0 : std::exp(-t / tau);
}

float AttackDecay(float t, float attack, float tau) {
  if (t < 0) return 0;
  // With attack 0 this test fails for every t that gets here, so the division is skipped.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

float Adsr(float t, float attack, float decay, float sustain, float release, float noteLength) {
  if (t < 0) return 0;
  auto held = [&](float u) {
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1 - (1 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t < noteLength) return held(t);
  float r = t - noteLength;
  // The release starts from the level reached at noteLength, so a note let go during its attack
  // doesn't jump. A zero release returns 0 before dividing.
  return r >= release ? 0 : held(noteLength) * (1 - r / release);
}

Pluck::Pluck(float hz, float damping, uint64_t seed) : damping_(damping) {
  // The line length is the period in whole samples: 441 Hz gives 100. Two is the least that gives
  // each sample a separate neighbour.
  size_t n = static_cast<size_t>(std::max(2.0f, SampleRate / hz));
  line_.resize(n);
  Noise noise(seed);
  for (float& v : line_) v = noise.White();
}

float Pluck::Next() {
  size_t next = (pos_ + 1) % line_.size();
  float out = line_[pos_];
  // Averaging neighbours on each pass wears down high frequencies faster than low ones, and
  // damping_ scales the overall decay.
  line_[pos_] = damping_ * 0.5f * (line_[pos_] + line_[next]);
  pos_ = next;
  return out;
}

// Mutually prime delay lengths (in samples at 44.1 kHz) keep the echoes from lining up.
constexpr int CombLengths[4] = {1557, 1617, 1491, 1422};
constexpr int AllPassLengths[2] = {225, 556};

ReverbStream::ReverbStream(float roomSize, float wet)
    : feedback_(std::clamp(0.7f + 0.28f * roomSize, 0.0f, 0.98f)), wet_(wet) {
  for (int c = 0; c < 4; ++c) combs_[c].buffer.assign(static_cast<size_t>(CombLengths[c]), 0.0f);
  for (int a = 0; a < 2; ++a) allPasses_[a].buffer.assign(static_cast<size_t>(AllPassLengths[a]), 0.0f);
}

void ReverbStream::Process(float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float wetSignal = 0;
    for (Line& l : combs_) {
      float out = l.buffer[l.pos];
      // This smoothing has a gain of 1 for steady input (0.6 / (1 - 0.4)), so feedback_, capped at
      // 0.98, keeps the loop decaying.
      l.damp = out * 0.6f + l.damp * 0.4f;
      l.buffer[l.pos] = samples[i] * 0.25f + l.damp * feedback_;
      wetSignal += out;
      if (++l.pos == l.buffer.size()) l.pos = 0;
    }
    for (Line& l : allPasses_) {
      float delayed = l.buffer[l.pos];
      float out = delayed - 0.5f * wetSignal;
      l.buffer[l.pos] = wetSignal + 0.5f * delayed;
      // The second line takes the first one's output, whereas the combs all read the dry input.
      wetSignal = out;
      if (++l.pos == l.buffer.size()) l.pos = 0;
    }
    samples[i] += wet_ * wetSignal;
  }
}

// The buffer doesn't grow, so the tail is cut at its end unless the caller has appended silence.
void Reverb(std::vector<float>& samples, float roomSize, float wet) {
  ReverbStream(roomSize, wet).Process(samples.data(), samples.size());
}

void RemoveDC(std::vector<float>& samples, int channels) {
  for (int ch = 0; ch < channels; ++ch) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(ch); i < samples.size(); i += static_cast<size_t>(channels), ++n)
      sum += samples[i];
    // A channel has no samples when the buffer is shorter than the channel count.
    if (n == 0) continue;
    float mean = static_cast<float>(sum / static_cast<double>(n));
    for (size_t i = static_cast<size_t>(ch); i < samples.size(); i += static_cast<size_t>(channels))
      samples[i] -= mean;
  }
}

float Peak(const std::vector<float>& samples) {
  float p = 0;
  for (float v : samples) p = std::max(p, std::fabs(v));
  return p;
}

float Rms(const std::vector<float>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (float v : samples) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

void Normalize(std::vector<float>& samples, float peak) {
  float p = Peak(samples);
  // Silence is left as it is, avoiding a division by zero.
  if (p <= 0) return;
  float g = peak / p;
  for (float& v : samples) v *= g;
}

void FadeIn(std::vector<float>& samples, float seconds, int channels) {
  size_t frames = samples.size() / static_cast<size_t>(channels);
  // A fade longer than the buffer covers all of it; with n = 0 the loop, and its division, never
  // runs.
  size_t n = std::min(frames, static_cast<size_t>(Frames(seconds)));
  for (size_t f = 0; f < n; ++f)
    for (int ch = 0; ch < channels; ++ch)
      samples[f * static_cast<size_t>(channels) + static_cast<size_t>(ch)] *=
          static_cast<float>(f) / static_cast<float>(n);
}

void FadeOut(std::vector<float>& samples, float seconds, int channels) {
  size_t frames = samples.size() / static_cast<size_t>(channels);
  size_t n = std::min(frames, static_cast<size_t>(Frames(seconds)));
  for (size_t k = 0; k < n; ++k) {
    // Counting back from the end makes the last frame exactly 0.
    size_t f = frames - 1 - k;
    for (int ch = 0; ch < channels; ++ch)
      samples[f * static_cast<size_t>(channels) + static_cast<size_t>(ch)] *=
          static_cast<float>(k) / static_cast<float>(n);
  }
}

void SoftClip(std::vector<float>& samples, float drive) {
  // tanh never reaches 1, so the result stays inside the 16-bit range whatever goes in.
  for (float& v : samples) v = std::tanh(v * drive);
}

void MixInto(std::vector<float>& dst, const std::vector<float>& src, int offset, float gain) {
  for (size_t i = 0; i < src.size(); ++i) {
    // Signed, so an offset of -3 skips the first three source samples.
    long j = offset + static_cast<long>(i);
    if (j < 0) continue;
    if (static_cast<size_t>(j) >= dst.size()) break;
    dst[static_cast<size_t>(j)] += gain * src[i];
  }
}

}  // namespace Engine::Synth
