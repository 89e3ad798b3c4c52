// Music loops: two for the menu and one for the levels, played by a small step sequencer (pads,
// bass, plucked arpeggios, power-chord stabs and a drum kit) and folded so that each loop joins its
// start without a seam.
#include "content/sounds/recipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

namespace Engine::Sounds::Recipes {

using namespace Synth;

namespace {

struct Chord {
  int root;  // MIDI note of the root in the bass's octave
  bool major;
};

struct Song {
  float bpm;
  std::array<Chord, 8> bars;
  // 16 steps per bar; 'x' plays, '.' rests (the same pattern every bar).
  std::string_view kick, snare, hat, openHat, bass, arp, stab;
  bool pad;
  float padGain, bassGain, arpGain, stabGain, drumGain;
  uint64_t seed;
};

std::array<int, 3> Triad(const Chord& c) {
  return {c.root, c.root + (c.major ? 4 : 3), c.root + 7};
}

Samples Kick() {
  Osc o(Osc::Sine);
  Noise noise(5001);
  return Render(0.35f, [&](float t, int) {
    float hz = 45 + 120 * ExpDecay(t, 0.03f);
    return o.Next(hz) * AttackDecay(t, 0.001f, 0.12f) + noise.White() * ExpDecay(t, 0.002f) * 0.3f;
  });
}

Samples Snare() {
  Noise noise(5002);
  Biquad hp;
  hp.HighPass(1200);
  Osc body(Osc::Sine);
  Samples s = Render(0.3f, [&](float t, int) {
    return hp.Process(noise.White()) * ExpDecay(t, 0.07f) * 0.8f +
           body.Next(185 - 30 * t) * ExpDecay(t, 0.04f) * 0.6f;
  });
  Reverb(s, 0.4f, 0.25f);
  return s;
}

Samples Hat(float tau, uint64_t seed) {
  Noise noise(seed);
  Biquad hp;
  hp.HighPass(7500);
  return Render(tau * 6, [&](float t, int) { return hp.Process(noise.White()) * ExpDecay(t, tau); });
}

Samples PadChord(const Chord& c, float seconds, float detune) {
  std::array<int, 3> notes = Triad(c);
  std::array<Osc, 6> osc = {Osc(Osc::Saw, 0.1f), Osc(Osc::Saw, 0.6f), Osc(Osc::Saw, 0.3f),
                            Osc(Osc::Saw, 0.8f), Osc(Osc::Saw, 0.5f), Osc(Osc::Saw, 0.9f)};
  Biquad lp;
  lp.LowPass(1100, 0.6f);
  float release = 0.6f;
  return Render(seconds + release, [&](float t, int) {
    float v = 0;
    for (size_t n = 0; n < 3; ++n) {
      float hz = Note(static_cast<float>(notes[n] + 12));
      v += osc[n * 2].Next(hz * (1 + detune)) + osc[n * 2 + 1].Next(hz * (1 - detune));
    }
    return lp.Process(v) * Adsr(t, 0.35f, 0.5f, 0.7f, release, seconds) * 0.2f;
  });
}

Samples BassNote(int midi, float seconds) {
  Osc saw(Osc::Saw), sub(Osc::Sine);
  Biquad lp;
  float hz = Note(static_cast<float>(midi - 12));
  return Render(seconds + 0.05f, [&](float t, int i) {
    float env = Adsr(t, 0.005f, 0.1f, 0.6f, 0.05f, seconds);
    if (i % 16 == 0) lp.LowPass(180 + 1200 * ExpDecay(t, 0.06f), 1.2f);
    return (lp.Process(saw.Next(hz)) * 0.7f + sub.Next(hz) * 0.6f) * env;
  });
}

Samples PluckNote(int midi, uint64_t seed) {
  Pluck p(Note(static_cast<float>(midi)), 0.996f, seed);
  Biquad lp;
  lp.LowPass(3500);
  return Render(0.6f, [&](float t, int) { return lp.Process(p.Next()) * ExpDecay(t, 0.25f); });
}

Samples Stab(const Chord& c, float seconds) {
  // A power chord (root and fifth, doubled an octave up), driven into saturation.
  Osc a(Osc::Saw), b(Osc::Saw), o(Osc::Saw);
  Biquad lp;
  lp.LowPass(1800, 0.9f);
  float root = Note(static_cast<float>(c.root + 12));
  return Render(seconds + 0.08f, [&](float t, int) {
    float v = a.Next(root) + b.Next(root * 1.4983f) + 0.5f * o.Next(root * 2.003f);
    return std::tanh(lp.Process(v) * 2.2f) * Adsr(t, 0.004f, 0.08f, 0.6f, 0.08f, seconds) * 0.5f;
  });
}

bool On(std::string_view pattern, int step) {
  return !pattern.empty() && pattern[static_cast<size_t>(step) % pattern.size()] == 'x';
}

Samples Play(const Song& song) {
  const float step = 60.0f / song.bpm / 4;  // a sixteenth
  const int steps = 16 * static_cast<int>(song.bars.size());
  const int loop = Frames(step * static_cast<float>(steps));
  const int tail = Frames(1.5f);
  const size_t n = static_cast<size_t>(loop + tail);
  Samples drums(n, 0), padL(n, 0), padR(n, 0), bass(n, 0), arp(n, 0), stab(n, 0);
  Samples kick = Kick(), snare = Snare(), hat = Hat(0.012f, 5003), open = Hat(0.06f, 5004);
  Noise humanise(song.seed);
  auto at = [&](int s) { return Frames(step * static_cast<float>(s)); };
  // Notes repeat a lot: each distinct note of an instrument is rendered once.
  std::map<int, Samples> bassNotes, plucks, stabs, pads;
  auto cached = [](std::map<int, Samples>& cache, int key, auto make) -> const Samples& {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make()).first;
    return it->second;
  };

  for (int s = 0; s < steps; ++s) {
    const Chord& chord = song.bars[static_cast<size_t>(s / 16)];
    int inBar = s % 16;
    float accent = inBar % 4 == 0 ? 1.0f : 0.75f;
    if (On(song.kick, inBar)) MixInto(drums, kick, at(s), 1.0f);
    if (On(song.snare, inBar)) MixInto(drums, snare, at(s), 0.7f);
    if (On(song.hat, inBar)) MixInto(drums, hat, at(s), 0.25f * accent * humanise.Uniform(0.8f, 1.0f));
    if (On(song.openHat, inBar)) MixInto(drums, open, at(s), 0.2f);
    if (On(song.bass, inBar)) {
      // Root, with the octave on the off-beat eighths for movement.
      int note = chord.root + ((inBar % 4 == 2 && song.bass.size() > 0 && inBar != 0) ? 12 : 0);
      MixInto(bass, cached(bassNotes, note, [&] { return BassNote(note, step * 1.6f); }), at(s), accent);
    }
    if (On(song.arp, inBar)) {
      std::array<int, 3> tri = Triad(chord);
      static constexpr int Order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
      int idx = Order[(s / 2) % 8];
      int octave = (s / 8) % 2 ? 24 : 12;
      MixInto(arp, PluckNote(tri[static_cast<size_t>(idx)] + octave, song.seed + static_cast<uint64_t>(s)),
              at(s), accent);
    }
    int chordKey = chord.root * 2 + (chord.major ? 1 : 0);
    if (On(song.stab, inBar))
      MixInto(stab, cached(stabs, chordKey, [&] { return Stab(chord, step * 1.5f); }), at(s), accent);
    if (song.pad && inBar == 0) {
      float bar = step * 16;
      MixInto(padL, cached(pads, chordKey * 2, [&] { return PadChord(chord, bar, 0.004f); }), at(s), 1);
      MixInto(padR, cached(pads, chordKey * 2 + 1, [&] { return PadChord(chord, bar, 0.0055f); }), at(s), 1);
    }
  }
  Reverb(padL, 0.8f, 0.3f);
  Reverb(padR, 0.85f, 0.3f);
  Reverb(arp, 0.7f, 0.35f);

  Samples out(n * 2, 0);
  for (size_t i = 0; i < n; ++i) {
    float d = drums[i] * song.drumGain, b = bass[i] * song.bassGain, st = stab[i] * song.stabGain;
    float a = arp[i] * song.arpGain;
    out[2 * i] = d + b + st + padL[i] * song.padGain + a * 0.7f;
    out[2 * i + 1] = d + b + st + padR[i] * song.padGain + a * 1.0f;
  }
  // Fold the tail that rang past the loop's end onto its start: the loop then repeats seamlessly.
  for (int i = 0; i < tail; ++i)
    for (int ch = 0; ch < 2; ++ch)
      out[static_cast<size_t>(2 * i + ch)] += out[static_cast<size_t>(2 * (loop + i) + ch)];
  out.resize(static_cast<size_t>(loop) * 2);
  RemoveDC(out, 2);
  Normalize(out, 1.0f);
  SoftClip(out, 1.2f);
  Normalize(out, 0.85f);
  return out;
}

}  // namespace

Samples MusicMenu(int which) {
  if (which == 0) {
    // Calm and open: A minor, 96 beats a minute, 8 bars (20 s).
    static const Song song{
        96,
        {{{45, false}, {41, true}, {48, true}, {43, true}, {45, false}, {41, true}, {43, true}, {40, true}}},
        "x.......x.x.....",
        "....x.......x...",
        "x.x.x.x.x.x.x.x.",
        "..............x.",
        "x.....x.x.......",
        "x.x.x.x.x.x.x.x.",
        "",
        true,
        1.0f,
        0.8f,
        0.55f,
        0,
        0.8f,
        7001};
    return Play(song);
  }
  // Brighter and busier: D minor, 120 beats a minute, 8 bars (16 s).
  static const Song song{
      120,
      {{{38, false}, {46, true}, {41, true}, {36, true}, {38, false}, {46, true}, {43, false}, {45, true}}},
      "x...x...x...x...",
      "....x.......x...",
      "..x...x...x...x.",
      "",
      "x..x..x.x..x..x.",
      "xxxxxxxxxxxxxxxx",
      "",
      true,
      0.7f,
      0.75f,
      0.5f,
      0,
      0.75f,
      7002};
  return Play(song);
}

Samples MusicLevel(int) {
  // Tense and driving: E minor, 140 beats a minute, 8 bars (about 13.7 s).
  static const Song song{
      140,
      {{{40, false}, {40, false}, {36, true}, {38, true}, {40, false}, {40, false}, {36, true}, {35, true}}},
      "x...x...x...x.x.",
      "....x.......x...",
      "xxxxxxxxxxxxxxxx",
      "..x...x...x...x.",
      "x.x.x.x.x.x.x.x.",
      "",
      "x..x..x.........",
      true,
      0.35f,
      0.9f,
      0,
      0.45f,
      0.9f,
      7003};
  return Play(song);
}

}  // namespace Engine::Sounds::Recipes
