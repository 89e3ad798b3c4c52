// Weapon sounds: shots per weapon class, the empty click, reloads, explosions and bullet impacts.
#include "content/sounds/recipes.h"

#include <algorithm>
#include <cmath>

namespace Engine::Sounds::Recipes {

using namespace Synth;

Samples Shot(int weapon) {
  // A shot is a supersonic crack, a body of muzzle blast (noise whose brightness falls fast), a
  // low boom, and the echo of the surroundings. Bigger calibres: longer, lower, more echo.
  struct Params {
    float length, crackTau, bodyTau, boomHz, boomTau, cutoff, echo, seed;
  };
  static constexpr Params P[3] = {
      {0.55f, 0.004f, 0.035f, 140, 0.05f, 4500, 0.18f, 11},  // pistol calibre, SMG
      {0.9f, 0.005f, 0.06f, 110, 0.08f, 3500, 0.26f, 12},    // rifle
      {1.6f, 0.007f, 0.09f, 80, 0.13f, 2800, 0.38f, 13},     // sniper
  };
  const Params& p = P[std::clamp(weapon, 0, 2)];
  Noise noise(static_cast<uint64_t>(p.seed));
  Biquad crackHp, bodyLp;
  crackHp.HighPass(1500);
  Osc boom(Osc::Sine);
  Samples s = Render(p.length, [&](float t, int i) {
    if (i % 32 == 0) bodyLp.LowPass(300 + p.cutoff * ExpDecay(t, p.bodyTau * 1.5f), 0.9f);
    float n = noise.White();
    float crack = crackHp.Process(n) * ExpDecay(t, p.crackTau) * 1.6f;
    float body = bodyLp.Process(n) * AttackDecay(t, 0.0008f, p.bodyTau) * 1.4f;
    float boomHz = p.boomHz * (0.45f + 0.55f * ExpDecay(t, 0.03f));
    float low = boom.Next(boomHz) * AttackDecay(t, 0.001f, p.boomTau);
    return crack + body + low;
  });
  Reverb(s, 0.6f + 0.2f * static_cast<float>(weapon), p.echo);
  SoftClip(s, 1.5f);
  Finish(s, 0.92f, 0.15f);
  return s;
}

Samples EmptyClick(int) {
  // The hammer falling on nothing: two tiny metallic ticks.
  Noise noise(21);
  Biquad bp;
  bp.BandPass(3800, 3);
  Samples s = Render(0.15f, [&](float t, int) {
    float n = bp.Process(noise.White());
    float env = ExpDecay(t, 0.003f) + 0.5f * ExpDecay(t - 0.035f, 0.004f);
    float ring = std::sin(TwoPi * 5200 * t) * ExpDecay(t, 0.01f) * 0.3f;
    return n * env * 3 + ring;
  });
  Finish(s, 0.6f);
  return s;
}

namespace {
// A metallic click: a noise tick through a resonance plus a few inharmonic partials.
float MetalClick(float t, Noise& noise, Biquad& bp, float pitch, float tau) {
  if (t < 0) {
    bp.Process(0);
    return 0;
  }
  float n = bp.Process(noise.White()) * ExpDecay(t, tau * 0.4f) * 2;
  float ring = (std::sin(TwoPi * 2300 * pitch * t) + 0.6f * std::sin(TwoPi * 3710 * pitch * t) +
                0.4f * std::sin(TwoPi * 5150 * pitch * t)) *
               ExpDecay(t, tau) * 0.25f;
  return n + ring;
}
}  // namespace

Samples Reload(int full) {
  // Magazine out (slide), magazine in (thunk and click), and for a full reload the bolt pulled
  // back and released.
  Noise noise(31 + static_cast<uint64_t>(full));
  Biquad slide, thunkLp, b1, b2, b3, b4;
  slide.BandPass(2200, 1.2f);
  thunkLp.LowPass(700);
  b1.BandPass(3000, 4);
  b2.BandPass(2500, 4);
  b3.BandPass(3300, 4);
  b4.BandPass(2800, 4);
  float length = full ? 1.5f : 1.0f;
  Samples s = Render(length, [&](float t, int) {
    float n = noise.White();
    float out = 0;
    // Magazine sliding out.
    float slideEnv = (t > 0.05f && t < 0.17f) ? std::sin(Pi * (t - 0.05f) / 0.12f) : 0;
    out += slide.Process(n) * slideEnv * 0.5f;
    out += MetalClick(t - 0.05f, noise, b1, 1.0f, 0.02f) * 0.8f;
    // Magazine seated: a dull thunk and a latch click.
    out += thunkLp.Process(n) * ExpDecay(t - 0.55f, 0.02f) * (t >= 0.55f ? 1.5f : 0);
    out += std::sin(TwoPi * 180 * t) * ExpDecay(t - 0.55f, 0.03f) * (t >= 0.55f ? 0.5f : 0);
    out += MetalClick(t - 0.57f, noise, b2, 0.9f, 0.025f);
    if (full) {
      out += MetalClick(t - 0.95f, noise, b3, 1.1f, 0.03f) * 0.9f;
      out += MetalClick(t - 1.12f, noise, b4, 1.0f, 0.04f) * 1.1f;
    }
    return out;
  });
  Reverb(s, 0.2f, 0.08f);
  Finish(s, 0.8f, 0.05f);
  return s;
}

Samples Explosion(int big) {
  // A sharp crack, a deep falling boom, rumbling low noise and a rain of debris, with a large
  // echo. The big one (a truck) is longer and lower.
  Noise noise(41 + static_cast<uint64_t>(big));
  Noise debris(42 + static_cast<uint64_t>(big));
  float length = big ? 3.2f : 2.4f;
  float tau = big ? 0.8f : 0.55f;
  Biquad rumble, crackHp, debrisBp;
  crackHp.HighPass(900);
  debrisBp.BandPass(2500, 1.5f);
  Osc boom(Osc::Sine);
  float grain = 0;
  Samples s = Render(length, [&](float t, int i) {
    if (i % 64 == 0) rumble.LowPass(80 + 1400 * ExpDecay(t, 0.08f), 0.8f);
    float n = noise.White();
    float crack = crackHp.Process(n) * ExpDecay(t, 0.012f) * 1.5f;
    float low = rumble.Process(n) * AttackDecay(t, 0.003f, tau) * 3;
    float boomHz = 28 + 60 * ExpDecay(t, 0.15f);
    float thump = boom.Next(boomHz) * AttackDecay(t, 0.002f, tau * 0.5f) * 1.2f;
    // Debris: sparse ticks whose density falls with time.
    if (t > 0.15f && debris.Uniform(0, 1) < 0.004f * ExpDecay(t - 0.15f, 0.7f)) grain = 1;
    grain *= 0.996f;
    float bits = debrisBp.Process(debris.White()) * grain * 0.4f;
    return crack + low + thump + bits;
  });
  Reverb(s, 0.9f, 0.35f);
  SoftClip(s, 1.8f);
  Finish(s, 0.95f, 0.4f);
  return s;
}

Samples Impact(int surface) {
  Noise noise(51 + static_cast<uint64_t>(surface));
  Biquad f1, f2;
  Samples s;
  switch (surface) {
    case Concrete:
      // A gritty crack with crumbling grains.
      f1.BandPass(1600, 0.8f);
      f2.HighPass(3000);
      s = Render(0.3f, [&](float t, int) {
        float n = noise.White();
        float grit = (noise.Uniform(0, 1) < 0.08f ? 1.0f : 0.0f) * ExpDecay(t, 0.06f);
        return f1.Process(n) * ExpDecay(t, 0.018f) * 2 + f2.Process(n * grit) * 0.8f;
      });
      break;
    case Metal:
      // A ricochet ping: inharmonic partials that ring, and a falling whine.
      f1.HighPass(2000);
      s = Render(0.6f, [&](float t, int) {
        float ping = 0.5f * std::sin(TwoPi * 1870 * t) * ExpDecay(t, 0.12f) +
                     0.35f * std::sin(TwoPi * 2790 * t) * ExpDecay(t, 0.09f) +
                     0.25f * std::sin(TwoPi * 4130 * t) * ExpDecay(t, 0.06f) +
                     0.2f * std::sin(TwoPi * (3200 - 1500 * t) * t) * AttackDecay(t, 0.02f, 0.15f);
        return f1.Process(noise.White()) * ExpDecay(t, 0.006f) * 1.5f + ping;
      });
      break;
    case Wood:
      // A hollow knock with a splintery edge.
      f1.BandPass(900, 1.2f);
      f2.BandPass(2600, 2);
      s = Render(0.3f, [&](float t, int) {
        float n = noise.White();
        float knock = std::sin(TwoPi * 340 * t) * ExpDecay(t, 0.03f) * 0.7f +
                      std::sin(TwoPi * 870 * t) * ExpDecay(t, 0.015f) * 0.4f;
        return knock + f1.Process(n) * ExpDecay(t, 0.012f) * 1.5f + f2.Process(n) * ExpDecay(t, 0.005f);
      });
      break;
    default:
      // Flesh: a wet, dull thud.
      f1.LowPass(700);
      f2.BandPass(450, 2);
      s = Render(0.28f, [&](float t, int) {
        float n = noise.White();
        float thud = std::sin(TwoPi * (95 - 40 * t) * t) * AttackDecay(t, 0.002f, 0.04f);
        return thud + f1.Process(n) * ExpDecay(t, 0.025f) * 1.5f +
               f2.Process(n) * AttackDecay(t, 0.01f, 0.05f);
      });
      break;
  }
  Reverb(s, 0.3f, 0.1f);
  Finish(s, 0.85f, 0.04f);
  return s;
}

}  // namespace Engine::Sounds::Recipes
