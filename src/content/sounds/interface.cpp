// Interface and event sounds: menu blips, errors, chimes, coins, whooshes and fanfares.
#include "content/sounds/recipes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Engine::Sounds::Recipes {

using namespace Synth;

namespace {
// A soft bell-like tone: a sine with a quieter octave and twelfth, decaying.
float Bell(float t, float hz, float tau) {
  if (t < 0) return 0;
  return (std::sin(TwoPi * hz * t) + 0.4f * std::sin(TwoPi * hz * 2 * t) * ExpDecay(t, tau * 0.5f) +
          0.2f * std::sin(TwoPi * hz * 3 * t) * ExpDecay(t, tau * 0.3f)) *
         AttackDecay(t, 0.003f, tau);
}

// Notes (MIDI) played one after another every step seconds as bells.
Samples Arpeggio(std::initializer_list<float> notes, float step, float tau, float length) {
  std::vector<float> n(notes);
  Samples s = Render(length, [&](float t, int) {
    float v = 0;
    for (size_t k = 0; k < n.size(); ++k) v += Bell(t - step * static_cast<float>(k), Note(n[k]), tau);
    return v;
  });
  return s;
}
}  // namespace

Samples UiBlip(int kind) {
  // 0 next (rising pair), 1 back (falling pair), 2 option click, 3 menu click, 4 mode select,
  // 5 weapon select (a gun-like rack), 6 enter (a terminal's beeps).
  Samples s;
  switch (kind) {
    case 0:
      s = Arpeggio({88, 95}, 0.055f, 0.05f, 0.2f);
      break;
    case 1:
      s = Arpeggio({91, 84}, 0.055f, 0.05f, 0.2f);
      break;
    case 2:
    case 3: {
      Noise noise(400 + static_cast<uint64_t>(kind));
      Biquad bp;
      bp.BandPass(kind == 2 ? 2600 : 1800, 2);
      s = Render(0.08f, [&](float t, int) {
        return bp.Process(noise.White()) * ExpDecay(t, 0.006f) * 2 +
               Bell(t, kind == 2 ? 1320 : 990, 0.015f) * 0.5f;
      });
      break;
    }
    case 4: {
      s = Arpeggio({76, 83, 88}, 0.0f, 0.25f, 0.6f);  // a bright chord stab
      Samples sweep = Whoosh(0);
      MixInto(s, sweep, 0, 0.5f);
      break;
    }
    case 5: {
      Noise noise(405);
      Biquad a, b;
      a.BandPass(2400, 3);
      b.BandPass(3300, 4);
      s = Render(0.45f, [&](float t, int) {
        float n = noise.White();
        float back = a.Process(n) * (ExpDecay(t, 0.01f) + 0.5f * ExpDecay(t - 0.02f, 0.03f) * (t > 0.02f));
        float fwd = b.Process(n) * ExpDecay(t - 0.2f, 0.015f) * (t > 0.2f);
        float ring = std::sin(TwoPi * 2100 * t) * ExpDecay(t - 0.2f, 0.05f) * (t > 0.2f) * 0.25f;
        return (back + fwd) * 2.5f + ring;
      });
      break;
    }
    default: {
      Osc sq(Osc::Square);
      s = Render(0.5f, [&](float t, int) {
        int beep = static_cast<int>(t / 0.12f);
        float local = t - 0.12f * static_cast<float>(beep);
        static constexpr float Notes[4] = {84, 88, 91, 96};
        if (beep > 3) return 0.0f;
        return sq.Next(Note(Notes[beep])) * (local < 0.08f ? 1.0f - local / 0.08f : 0.0f) * 0.4f;
      });
      break;
    }
  }
  Finish(s, 0.55f, 0.02f);
  return s;
}

Samples ErrorBuzz(int) {
  Osc a(Osc::Square), b(Osc::Square);
  Biquad lp;
  lp.LowPass(2200);
  Samples s = Render(0.32f, [&](float t, int) {
    bool on = t < 0.11f || (t > 0.16f && t < 0.27f);
    return lp.Process((a.Next(196) + b.Next(207)) * (on ? 0.5f : 0.0f));
  });
  Finish(s, 0.5f, 0.02f);
  return s;
}

Samples Headshot(int) {
  // A hard metallic ding over a punchy low hit: the reward for a clean kill.
  Noise noise(411);
  Biquad lp;
  lp.LowPass(300);
  Samples s = Render(0.8f, [&](float t, int) {
    float ding = 0.6f * std::sin(TwoPi * 1568 * t) * ExpDecay(t, 0.25f) +
                 0.3f * std::sin(TwoPi * 2349 * t) * ExpDecay(t, 0.15f) +
                 0.2f * std::sin(TwoPi * 4186 * t) * ExpDecay(t, 0.08f);
    float hit = std::sin(TwoPi * (110 - 50 * t) * t) * AttackDecay(t, 0.002f, 0.07f) +
                lp.Process(noise.White()) * ExpDecay(t, 0.02f);
    return ding + hit;
  });
  Reverb(s, 0.5f, 0.15f);
  Finish(s, 0.8f, 0.1f);
  return s;
}

Samples HealthCritical(int) {
  // A heartbeat: lub-dub, low and muffled.
  Samples s = Render(1.0f, [&](float t, int) {
    auto beat = [](float u, float hz) {
      return u < 0 ? 0.0f : std::sin(TwoPi * hz * u) * AttackDecay(u, 0.01f, 0.05f);
    };
    return beat(t, 55) + 0.7f * beat(t - 0.22f, 48);
  });
  Finish(s, 0.8f, 0.05f);
  return s;
}

Samples Chime(int kind) {
  // 0 store open (a register's "ka-ching"), 1 star shown (a sparkling rise), 2 unlock (latch and
  // rising arpeggio), 3 reward (a bright major arpeggio).
  Samples s;
  switch (kind) {
    case 0: {
      s = Arpeggio({96, 100, 103}, 0.0f, 0.35f, 0.8f);
      Samples c = Coins(0);
      MixInto(s, c, 0, 0.6f);
      break;
    }
    case 1:
      s = Arpeggio({84, 88, 91, 96, 100}, 0.05f, 0.3f, 0.9f);
      break;
    case 2: {
      s = Arpeggio({79, 84, 88, 91}, 0.08f, 0.25f, 0.9f);
      Samples latch = UiBlip(5);
      MixInto(s, latch, 0, 0.4f);
      break;
    }
    default:
      s = Arpeggio({72, 76, 79, 84, 88}, 0.09f, 0.4f, 1.3f);
      break;
  }
  Reverb(s, 0.5f, 0.2f);
  Finish(s, 0.7f, 0.1f);
  return s;
}

Samples Coins(int) {
  // Coins dropping into a pile: short inharmonic pings at irregular moments.
  Noise noise(421);
  std::vector<float> times, pitches;
  float at = 0;
  for (int k = 0; k < 7; ++k) {
    times.push_back(at);
    pitches.push_back(noise.Uniform(3000, 5200));
    at += noise.Uniform(0.03f, 0.08f);
  }
  Samples s = Render(0.6f, [&](float t, int) {
    float v = 0;
    for (size_t k = 0; k < times.size(); ++k) {
      float u = t - times[k];
      if (u < 0) continue;
      v += (std::sin(TwoPi * pitches[k] * u) + 0.5f * std::sin(TwoPi * pitches[k] * 1.47f * u)) *
           ExpDecay(u, 0.05f) * (1 - 0.08f * static_cast<float>(k));
    }
    return v;
  });
  Finish(s, 0.6f, 0.05f);
  return s;
}

Samples Whoosh(int kind) {
  // 0 a quick sweep (mode select), 1 a panel sliding in (weapon panel).
  Noise noise(431 + static_cast<uint64_t>(kind));
  Biquad bp;
  float length = kind ? 0.45f : 0.35f;
  Samples s = Render(length, [&](float t, int i) {
    float u = t / length;
    if (i % 32 == 0) bp.BandPass(kind ? 2400 - 1600 * u : 500 + 3500 * u, 1.5f);
    return bp.Process(noise.White()) * std::sin(Pi * u) * std::sin(Pi * u);
  });
  Finish(s, 0.5f, 0.02f);
  return s;
}

Samples PlayerDeath(int) {
  // A falling, detuned minor phrase over a low thud: the fight is lost.
  Osc a(Osc::Saw), b(Osc::Saw), sub(Osc::Sine);
  Biquad lp;
  Samples s = Render(2.0f, [&](float t, int i) {
    static constexpr float Notes[3] = {64, 60, 57};
    int k = std::min(2, static_cast<int>(t / 0.4f));
    float local = t - 0.4f * static_cast<float>(k);
    float bend = k == 2 ? -1.5f * std::min(1.0f, local / 1.2f) : 0;
    float hz = Note(Notes[k] + bend);
    if (i % 32 == 0) lp.LowPass(2500 * ExpDecay(t, 0.9f) + 300);
    float tone = lp.Process(a.Next(hz) + b.Next(hz * 1.007f)) *
                 Adsr(local, 0.02f, 0.1f, 0.7f, 0.3f, k == 2 ? 1.2f : 0.35f);
    float thud = sub.Next(50) * AttackDecay(t, 0.005f, 0.25f);
    return tone * 0.5f + thud;
  });
  Reverb(s, 0.7f, 0.25f);
  Finish(s, 0.8f, 0.2f);
  return s;
}

Samples Fanfare(int big) {
  // A brassy major fanfare (filtered saws), rising to a held chord; the big one is the level's end.
  struct Hit {
    float at, len, notes[3];
  };
  static constexpr Hit Small[3] = {
      {0, 0.15f, {72, 76, 79}}, {0.18f, 0.15f, {74, 77, 81}}, {0.36f, 0.7f, {76, 79, 84}}};
  static constexpr Hit Big[4] = {{0, 0.2f, {67, 72, 76}},
                                 {0.25f, 0.2f, {69, 74, 77}},
                                 {0.5f, 0.2f, {71, 76, 79}},
                                 {0.75f, 1.3f, {72, 76, 84}}};
  const Hit* hits = big ? Big : Small;
  int count = big ? 4 : 3;
  float length = big ? 2.6f : 1.4f;
  std::vector<Osc> osc(12, Osc(Osc::Saw));
  Biquad lp;
  Samples s = Render(length, [&](float t, int i) {
    float v = 0, bright = 0;
    for (int h = 0; h < count; ++h) {
      float u = t - hits[h].at;
      if (u < 0) continue;
      float env = Adsr(u, 0.02f, 0.08f, 0.75f, 0.25f, hits[h].len);
      bright = std::max(bright, env);
      for (int n = 0; n < 3; ++n) v += osc[static_cast<size_t>(h * 3 + n)].Next(Note(hits[h].notes[n])) * env;
    }
    if (i % 32 == 0) lp.LowPass(900 + 3000 * bright);
    return lp.Process(v);
  });
  Reverb(s, 0.7f, 0.25f);
  Finish(s, 0.8f, 0.2f);
  return s;
}

}  // namespace Engine::Sounds::Recipes
