// Player and world foley: footsteps per surface, jump and landing, scope and weapon handling,
// the hit on the player, zombies, and the engine and rotor loops.
#include "content/sounds/recipes.h"

#include <algorithm>
#include <cmath>

namespace Engine::Sounds::Recipes {

using namespace Synth;

// Builds each effect in code from seeded noise, filters and oscillators, and returns it as a
// sample buffer. A recipe sets up its own generators, and Render then calls its lambda for each
// sample with the time in seconds (some also use the sample index). The lambdas capture filters
// and noise by reference, so their state runs on from sample to sample, and adding or reordering a
// noise draw changes the sound. One-shots may mix in a second layer and end with Finish. The two
// loops instead render 0.1 s too much, fold that tail into the start, remove the offset and
// normalise.
Samples Footstep(int surfaceAndVariant) {
  // The argument packs two numbers as surface * 16 + variant, so 35 means surface 2, variant 3; a
  // variant above 15 would spill into the next surface.
  int surface = surfaceAndVariant / 16, variant = surfaceAndVariant % 16;
  Noise noise(100 + static_cast<uint64_t>(surfaceAndVariant));
  // Each variant shifts the tone and the heel-to-toe gap a little, so repeats do not sound alike.
  float shift = 1 + 0.07f * static_cast<float>(variant % 4) - 0.1f;
  // The tone repeats every 4 variants (factors 0.9 to 1.11) and the gap every 3 (0.03 to 0.046 s),
  // which gives 12 different pairs. Variant 12 has the pair of variant 0 again and differs only by
  // its noise seed.
  float gap = 0.03f + 0.008f * static_cast<float>(variant % 3);
  Biquad a, b;
  Samples s;
  switch (surface) {
    case Concrete:
      a.BandPass(1900 * shift, 1.1f);
      b.LowPass(500 * shift);
      s = Render(0.25f, [&](float t, int) {
        float n = noise.White();
        // The comparison counts as 0 or 1 and keeps the second, quieter strike silent until gap
        // seconds have passed.
        float env = ExpDecay(t, 0.012f) + 0.55f * ExpDecay(t - gap, 0.015f) * (t >= gap);
        return a.Process(n) * env * 2 + b.Process(n) * ExpDecay(t, 0.02f) * 1.2f;
      });
      break;
    case Dirt:
      a.BandPass(900 * shift, 0.8f);
      b.HighPass(2500);
      s = Render(0.3f, [&](float t, int) {
        float n = noise.White();
        // About one sample in eight passes at full strength and the rest at a fifth, which makes
        // the high band gritty instead of a smooth hiss.
        float crunch = (noise.Uniform(0, 1) < 0.12f ? 1.0f : 0.2f);
        float env = AttackDecay(t, 0.004f, 0.035f) + 0.6f * AttackDecay(t - gap, 0.004f, 0.04f);
        return a.Process(n) * env * 1.6f + b.Process(n * crunch) * env * 0.6f;
      });
      break;
    case Grass:
      a.HighPass(2200 * shift);
      b.BandPass(4500 * shift, 0.7f);
      s = Render(0.32f, [&](float t, int) {
        float n = noise.White();
        float rustle = 0.5f + 0.5f * std::sin(TwoPi * 37 * t + static_cast<float>(variant));
        float env = AttackDecay(t, 0.015f, 0.06f) + 0.5f * AttackDecay(t - gap * 1.5f, 0.012f, 0.05f);
        return (a.Process(n) * 0.8f + b.Process(n)) * env * rustle;
      });
      break;
    case Metal:
      a.BandPass(2500 * shift, 2);
      s = Render(0.4f, [&](float t, int) {
        float n = noise.White();
        float hit = ExpDecay(t, 0.006f) + 0.6f * ExpDecay(t - gap, 0.006f) * (t >= gap);
        // The three partials are not whole multiples of one another, so they ring like struck
        // metal and not like a musical note. They fade far more slowly than the 0.006 s strikes
        // and so outlast them.
        float ring = (std::sin(TwoPi * 610 * shift * t) * 0.4f + std::sin(TwoPi * 1430 * shift * t) * 0.3f +
                      std::sin(TwoPi * 2270 * shift * t) * 0.2f) *
                     ExpDecay(t, 0.09f);
        return a.Process(n) * hit * 2 + ring * 0.7f;
      });
      break;
    // Any surface value without a case of its own also lands here, so s is filled for every
    // argument.
    default:  // Wood
      a.BandPass(600 * shift, 1.5f);
      b.BandPass(1800 * shift, 2);
      s = Render(0.3f, [&](float t, int) {
        float n = noise.White();
        float env = ExpDecay(t, 0.015f) + 0.6f * ExpDecay(t - gap, 0.015f) * (t >= gap);
        float body = std::sin(TwoPi * 210 * shift * t) * ExpDecay(t, 0.04f) * 0.6f;
        return a.Process(n) * env * 1.8f + b.Process(n) * env * 0.5f + body;
      });
      break;
  }
  Finish(s, 0.6f, 0.03f);
  return s;
}

namespace {
// Cloth and gear moving: band-passed noise whose centre follows a sweep.
Samples Rustle(float seconds, float fromHz, float toHz, float attack, float tau, uint64_t seed) {
  Noise noise(seed);
  Biquad bp;
  return Render(seconds, [&](float t, int i) {
    // The filter is retuned on every 32nd sample, and index 0 counts, so it is set before its
    // first use. The centre moves linearly: for 700 to 2200 Hz over 0.35 s it is at 1450 Hz after
    // 0.175 s.
    if (i % 32 == 0) bp.BandPass(fromHz + (toHz - fromHz) * std::min(1.0f, t / seconds), 1.2f);
    return bp.Process(noise.White()) * AttackDecay(t, attack, tau);
  });
}
}  // namespace

Samples Jump(int) {
  Samples s = Rustle(0.35f, 700, 2200, 0.04f, 0.08f, 201);
  Noise noise(202);
  Biquad lp;
  lp.LowPass(400);
  Samples push =
      Render(0.1f, [&](float t, int) { return lp.Process(noise.White()) * ExpDecay(t, 0.02f) * 2; });
  MixInto(s, push, 0, 1);
  Finish(s, 0.55f, 0.05f);
  return s;
}

Samples Land(int) {
  Noise noise(211);
  Biquad lp, gear;
  lp.LowPass(450);
  gear.BandPass(3200, 3);
  Samples s = Render(0.45f, [&](float t, int) {
    float n = noise.White();
    // The falling frequency is multiplied by t inside the sine, so the pitch heard drops twice as
    // fast as the bracket reads: 75 - 60t, or 69 Hz at 0.1 s.
    float thump = std::sin(TwoPi * (75 - 30 * t) * t) * AttackDecay(t, 0.003f, 0.06f);
    float rattle = gear.Process(n) * (ExpDecay(t - 0.03f, 0.02f) + ExpDecay(t - 0.08f, 0.015f)) * (t > 0.03f);
    return thump * 1.2f + lp.Process(n) * ExpDecay(t, 0.03f) * 2 + rattle * 0.8f;
  });
  Finish(s, 0.75f, 0.05f);
  return s;
}

Samples ScopeZoom(int in) {
  // A lens ring turning (a short rising or falling whirr) and a detent click.
  Noise noise(221 + static_cast<uint64_t>(in));
  Biquad bp, click;
  click.BandPass(4200, 4);
  Samples s = Render(0.3f, [&](float t, int i) {
    // The turn is over at 0.22 s. The sine arch on the whirr is back at practically zero there,
    // just as the detent sets in; moving one time means moving the other.
    float u = std::min(1.0f, t / 0.22f);
    if (i % 32 == 0) bp.BandPass(in ? 1200 + 2400 * u : 3600 - 2400 * u, 3);
    float whirr = bp.Process(noise.White()) * std::sin(Pi * u) * 0.8f;
    float detent = click.Process(noise.White()) * ExpDecay(t - 0.22f, 0.004f) * (t >= 0.22f) * 3;
    return whirr + detent;
  });
  Finish(s, 0.5f, 0.03f);
  return s;
}

Samples WeaponChange(int) {
  Samples s = Rustle(0.45f, 900, 1600, 0.03f, 0.1f, 231);
  Noise noise(232);
  Biquad bp;
  bp.BandPass(2700, 3);
  Samples clack = Render(0.2f, [&](float t, int) {
    return bp.Process(noise.White()) * ExpDecay(t, 0.01f) * 3 +
           std::sin(TwoPi * 1900 * t) * ExpDecay(t, 0.03f) * 0.3f;
  });
  // The clack runs from 0.18 to 0.38 s and so fits inside the 0.45 s rustle.
  MixInto(s, clack, Frames(0.18f), 1);
  Finish(s, 0.6f, 0.04f);
  return s;
}

Samples PlayerHit(int) {
  // A body blow and a short pained exhale (noise through two vowel formants).
  Noise noise(241);
  Biquad lp, f1, f2;
  lp.LowPass(600);
  f1.BandPass(650, 5);
  f2.BandPass(1100, 5);
  Osc voice(Osc::Saw);
  Samples s = Render(0.4f, [&](float t, int) {
    float n = noise.White();
    float thud = std::sin(TwoPi * (90 - 50 * t) * t) * AttackDecay(t, 0.002f, 0.05f) +
                 lp.Process(n) * ExpDecay(t, 0.02f);
    float g = voice.Next(135 - 40 * t) * 0.5f + n * 0.3f;
    float grunt =
        (f1.Process(g) + 0.6f * f2.Process(g)) * AttackDecay(t - 0.02f, 0.03f, 0.09f) * (t > 0.02f) * 2.5f;
    return thud * 1.3f + grunt;
  });
  Finish(s, 0.8f, 0.05f);
  return s;
}

Samples ZombieGrowl(int variant) {
  // A rough throat: a low, wavering saw through shifting vowel formants, with breath noise.
  Noise noise(251 + static_cast<uint64_t>(variant));
  // Higher variants are both higher pitched and longer: variant 2 has a base of 80 Hz and lasts
  // 1.8 s.
  float base = 62 + 9 * static_cast<float>(variant);
  float length = 1.3f + 0.25f * static_cast<float>(variant);
  Osc throat(Osc::Saw), wobble(Osc::Sine);
  Biquad f1, f2, f3;
  float jitter = 0;
  Samples s = Render(length, [&](float t, int i) {
    float u = t / length;
    if (i % 64 == 0) {
      f1.BandPass(420 + 260 * std::sin(Pi * u), 4);
      f2.BandPass(980 + 300 * u, 5);
      f3.BandPass(2400, 3);
      // Only a tenth of each new noise value enters, once per 64 samples, so the pitch wanders
      // instead of jumping. The variable lives outside the lambda to keep its value between
      // samples.
      jitter = 0.9f * jitter + 0.1f * noise.White();
    }
    float hz = base * (1 + 0.12f * wobble.Next(5.5f) + 0.4f * jitter) * (1.1f - 0.2f * u);
    float src = throat.Next(hz) + noise.White() * 0.7f;
    // The release starts 0.35 s before the end, so the growl has died away when the buffer stops.
    float env = Adsr(t, 0.12f, 0.2f, 0.8f, 0.35f, length - 0.35f);
    float rasp = 0.75f + 0.25f * std::sin(TwoPi * 23 * t);
    return (f1.Process(src) + 0.7f * f2.Process(src) + 0.25f * f3.Process(src)) * env * rasp;
  });
  SoftClip(s, 2.5f);
  Finish(s, 0.8f, 0.1f);
  return s;
}

Samples ZombieStrike(int) {
  Samples s = Rustle(0.25f, 600, 2600, 0.12f, 0.05f, 261);
  Noise noise(262);
  Biquad lp;
  lp.LowPass(500);
  Samples hit = Render(0.35f, [&](float t, int) {
    return std::sin(TwoPi * (85 - 40 * t) * t) * AttackDecay(t, 0.002f, 0.06f) * 1.3f +
           lp.Process(noise.White()) * ExpDecay(t, 0.03f) * 1.5f;
  });
  // The swipe lasts only 0.25 s, so it is padded with silence first: the blow starts at 0.17 s and
  // needs room until 0.52 s.
  s.resize(static_cast<size_t>(Frames(0.55f)), 0);
  MixInto(s, hit, Frames(0.17f), 1);
  Finish(s, 0.85f, 0.05f);
  return s;
}

namespace {
// Makes a loop seamless: the extra tail rendered past the loop's end is cross-faded into its start.
Samples FoldLoop(Samples s, int loopFrames) {
  // Needs a rendering at least loopFrames long, with a tail no longer than the loop itself.
  int tail = static_cast<int>(s.size()) - loopFrames;
  for (int i = 0; i < tail; ++i) {
    // At i = 0 the weight is 0, so the first sample becomes the one rendered right after the
    // loop's last, and the wrap carries on smoothly. By the end of the tail the original start has
    // taken over.
    float w = static_cast<float>(i) / static_cast<float>(tail);
    s[static_cast<size_t>(i)] =
        s[static_cast<size_t>(i)] * w + s[static_cast<size_t>(loopFrames + i)] * (1 - w);
  }
  s.resize(static_cast<size_t>(loopFrames));
  return s;
}
}  // namespace

Samples CarEngineLoop(int) {
  // An idling four-cylinder: firing pulses at 30 Hz (a whole number per loop, so the loop joins
  // without a click) through an exhaust resonance, plus intake noise gated by the firing. Game code
  // raises the pitch with speed.
  const float loop = 1.0f, firing = 30;
  Noise noise(271);
  Biquad exhaust, intake;
  exhaust.LowPass(420, 1.5f);
  intake.BandPass(1400, 1);
  Samples s = Render(loop + 0.1f, [&](float t, int) {
    float ph = t * firing - std::floor(t * firing);
    // The sine runs at half the firing rate, making alternate pulses slightly stronger and weaker.
    // That is 15 cycles per loop, still a whole number; a new rate must keep it whole.
    float pulse = std::exp(-ph * 9) * (1 + 0.15f * std::sin(TwoPi * firing * 0.5f * t));
    float tone = exhaust.Process(pulse * 2 - 0.4f) * 1.6f + 0.35f * std::sin(TwoPi * firing * 2 * t);
    return tone + intake.Process(noise.White()) * (0.2f + 0.5f * pulse) * 0.5f;
  });
  s = FoldLoop(std::move(s), Frames(loop));
  // The offset goes first, since it would otherwise count towards the peak that Normalize scales
  // by.
  RemoveDC(s);
  Normalize(s, 0.7f);
  return s;
}

namespace {
// One rotor cycle rendered as blade slaps at slapHz, a turbine whine and downwash rumble.
float Rotor(float t, float slapHz, float whineHz, Noise& noise, Biquad& slapBp, Biquad& rumble) {
  // ph is the position within the current blade pass, from 0 up to 1. The noise and filters belong
  // to the caller and advance one step per call, so call this once per sample, in order.
  float ph = t * slapHz - std::floor(t * slapHz);
  float n = noise.White();
  float slap = slapBp.Process(n) * std::exp(-ph * 14) * 2.2f;
  float whine = 0.08f * std::sin(TwoPi * whineHz * t) * (0.8f + 0.2f * std::sin(TwoPi * slapHz * t));
  return slap + rumble.Process(n) * 1.2f + whine;
}
}  // namespace

Samples HelicopterRotorLoop(int) {
  const float loop = 2.0f, slapHz = 5.5f;  // 11 blade passes per loop
  Noise noise(281);
  Biquad slapBp, rumble;
  slapBp.BandPass(260, 0.9f);
  rumble.LowPass(160);
  Samples s =
      Render(loop + 0.1f, [&](float t, int) { return Rotor(t, slapHz, 1250, noise, slapBp, rumble); });
  // Slaps and whine meet in phase at the seam because both fit the 2 s loop: 11 passes and 2500
  // whine cycles.
  s = FoldLoop(std::move(s), Frames(loop));
  RemoveDC(s);
  Normalize(s, 0.75f);
  return s;
}

Samples HelicopterFlyBy(int) {
  // The opening cutscene's helicopter: it approaches, passes overhead and lands nearby.
  const float length = 7.0f;
  Noise noise(291);
  Biquad slapBp, rumble, air;
  slapBp.BandPass(260, 0.9f);
  rumble.LowPass(160);
  float phase = 0;
  Samples s = Render(length, [&](float t, int i) {
    float u = t / length;
    // A bell curve that peaks at 1 when u is 0.45, about 3.15 s in, and never falls below 0.2, so
    // the helicopter stays audible at both ends.
    float closeness = std::exp(-std::pow((u - 0.45f) / 0.28f, 2.0f)) * 0.8f + 0.2f;
    float doppler = 1 + 0.06f * std::tanh((0.45f - u) * 6);
    if (i % 64 == 0) air.LowPass(600 + 5000 * closeness);
    // phase is the rotor's own clock. Adding up small steps lets its speed change without a jump
    // in the blade cycle; it runs about 6% fast on approach and 6% slow after the pass.
    phase += doppler / SampleRate;
    return air.Process(Rotor(phase, 5.5f, 1250 * doppler, noise, slapBp, rumble)) * closeness;
  });
  Finish(s, 0.85f, 0.5f);
  return s;
}

Samples GateOpen(int) {
  // A heavy gate: unlatching clunk, a grinding scrape that wavers as it rolls, the final stop.
  const float length = 2.8f;
  Noise noise(301);
  Biquad scrape, low, clunk;
  scrape.BandPass(1300, 2);
  low.LowPass(140);
  clunk.LowPass(600);
  Samples s = Render(length, [&](float t, int) {
    float n = noise.White();
    // The arch rises from 0 at 0.3 s to 1 at 1.35 s and returns to 0 at 2.4 s, so the scrape
    // starts and stops without a click.
    float moving = (t > 0.3f && t < 2.4f) ? std::sin(Pi * (t - 0.3f) / 2.1f) : 0;
    float judder = 0.6f + 0.4f * std::sin(TwoPi * 7 * t) * std::sin(TwoPi * 1.3f * t);
    float grind = scrape.Process(n) * moving * judder * 1.2f + low.Process(n) * moving * 2.5f;
    // Two impacts: the latch at 0.05 s and the louder, longer stop at 2.4 s, exactly when the
    // movement ends. Change the 2.4 here and in moving together.
    float hits = (ExpDecay(t - 0.05f, 0.05f) * (t >= 0.05f) + 1.3f * ExpDecay(t - 2.4f, 0.08f) * (t >= 2.4f));
    float thunk = (clunk.Process(n) * 2 + std::sin(TwoPi * 70 * t)) * hits;
    return grind + thunk;
  });
  Reverb(s, 0.7f, 0.2f);
  Finish(s, 0.85f, 0.2f);
  return s;
}

}  // namespace Engine::Sounds::Recipes
