// Music loops: two for the menu and one for the levels, played by a small step sequencer (pads,
// bass, plucked arpeggios, power-chord stabs and a drum kit). A piece is a score of notes and
// drum hits rendered piece by piece as it is played (streamed): each note is synthesised while it
// sounds, notes ringing past the loop's end sound again over its start, and the reverbs start
// already ringing as they would on a second time round, so each loop joins its start without a
// seam and the same samples come out however the piece is cut into pieces.
#include "content/sounds/recipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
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
  // The mix's offset (left, right) and its largest sample before mastering, measured once from
  // the whole loop (MeasureMusic): the master takes the offset out, brings the peak to full scale,
  // saturates softly and leaves the peak at 0.85, as a normalised whole loop would.
  float dcLeft, dcRight, peak;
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
  std::array<float, 3> hz;
  for (size_t n = 0; n < 3; ++n) hz[n] = Note(static_cast<float>(notes[n] + 12));
  return Render(seconds + release, [&](float t, int) {
    float v = 0;
    for (size_t n = 0; n < 3; ++n)
      v += osc[n * 2].Next(hz[n] * (1 + detune)) + osc[n * 2 + 1].Next(hz[n] * (1 - detune));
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

enum Track { Drums, Bass, StabTrack, Arp, PadL, PadR, TrackCount };
enum Kind { KickHit, SnareHit, HatHit, OpenHatHit, BassSound, PluckSound, StabSound, PadLSound, PadRSound };

// One sound of the score: what it is (kind and its parameter), where it starts, its length and
// gain, and the track it plays on.
struct Event {
  int key;  // kind * 1000 + parameter: equal keys are the same samples
  int start, length;
  float gain;
  Track track;
};

// A song as the list of its sounds, in the order the mix adds them.
struct Score {
  const Song& song;
  float step = 0;  // seconds per sixteenth
  int loop = 0;    // frames in one time round
  std::vector<Event> events;

  explicit Score(const Song& s) : song(s) {
    step = 60.0f / song.bpm / 4;
    const int steps = 16 * static_cast<int>(song.bars.size());
    loop = Frames(step * static_cast<float>(steps));
    Noise humanise(song.seed);
    auto at = [&](int st) { return Frames(step * static_cast<float>(st)); };
    auto add = [&](Kind kind, int param, int start, float seconds, float gain, Track track) {
      events.push_back({kind * 1000 + param, start, Frames(seconds), gain, track});
    };
    for (int st = 0; st < steps; ++st) {
      const Chord& chord = song.bars[static_cast<size_t>(st / 16)];
      int inBar = st % 16;
      float accent = inBar % 4 == 0 ? 1.0f : 0.75f;
      if (On(song.kick, inBar)) add(KickHit, 0, at(st), 0.35f, 1.0f, Drums);
      if (On(song.snare, inBar)) add(SnareHit, 0, at(st), 0.3f, 0.7f, Drums);
      if (On(song.hat, inBar))
        add(HatHit, 0, at(st), 0.012f * 6, 0.25f * accent * humanise.Uniform(0.8f, 1.0f), Drums);
      if (On(song.openHat, inBar)) add(OpenHatHit, 0, at(st), 0.06f * 6, 0.2f, Drums);
      if (On(song.bass, inBar)) {
        // Root, with the octave on the off-beat eighths for movement.
        int note = chord.root + ((inBar % 4 == 2 && inBar != 0) ? 12 : 0);
        add(BassSound, note, at(st), step * 1.6f + 0.05f, accent, Bass);
      }
      if (On(song.arp, inBar)) add(PluckSound, st, at(st), 0.6f, accent, Arp);
      int chordKey = chord.root * 2 + (chord.major ? 1 : 0);
      if (On(song.stab, inBar)) add(StabSound, chordKey, at(st), step * 1.5f + 0.08f, accent, StabTrack);
      if (song.pad && inBar == 0) {
        add(PadLSound, chordKey, at(st), step * 16 + 0.6f, 1, PadL);
        add(PadRSound, chordKey, at(st), step * 16 + 0.6f, 1, PadR);
      }
    }
  }

  // The samples of a sound by its key.
  Samples Make(int key) const {
    const int kind = key / 1000, param = key % 1000;
    auto chordOf = [&](int chordKey) { return Chord{chordKey / 2, (chordKey % 2) != 0}; };
    switch (kind) {
      case KickHit:
        return Kick();
      case SnareHit:
        return Snare();
      case HatHit:
        return Hat(0.012f, 5003);
      case OpenHatHit:
        return Hat(0.06f, 5004);
      case BassSound:
        return BassNote(param, step * 1.6f);
      case PluckSound: {
        const Chord& chord = song.bars[static_cast<size_t>(param / 16)];
        std::array<int, 3> tri = Triad(chord);
        static constexpr int Order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        int idx = Order[(param / 2) % 8];
        int octave = (param / 8) % 2 ? 24 : 12;
        return PluckNote(tri[static_cast<size_t>(idx)] + octave, song.seed + static_cast<uint64_t>(param));
      }
      case StabSound:
        return Stab(chordOf(param), step * 1.5f);
      case PadLSound:
        return PadChord(chordOf(param), step * 16, 0.004f);
      case PadRSound:
        return PadChord(chordOf(param), step * 16, 0.0055f);
    }
    return {};
  }
};

const Song& SongOf(int piece);

// Plays a score from a frame on: each block of frames mixes the sounds that overlap it (and those
// that ring past the loop's end into its start), synthesising each sound while it is needed.
class MusicPlayer final : public AudioStream {
 public:
  MusicPlayer(int piece, int startFrame, bool master)
      : score_(SongOf(piece)),
        master_(master),
        padL_(0.8f, 0.3f),
        padR_(0.85f, 0.3f),
        arp_(0.7f, 0.35f),
        pos_(0) {
    // The reverbs ring as they do when the loop comes round: the end of the loop goes through
    // them first (its output is not heard).
    const int warm = std::min(score_.loop, Frames(4.0f));
    for (int a = score_.loop - warm; a < score_.loop;) {
      const int n = std::min(Block, score_.loop - a);
      Mix(a, n, nullptr, true);
      a += n;
    }
    notes_.clear();
    for (int a = 0; a < std::clamp(startFrame, 0, score_.loop);) {
      const int n = std::min(Block, startFrame - a);
      Mix(a, n, nullptr, false);
      a += n;
    }
    pos_ = std::clamp(startFrame, 0, score_.loop);
  }

  int Loop() const { return score_.loop; }

  int Read(float* out, int frames) override {
    int done = 0;
    while (done < frames && pos_ < score_.loop) {
      const int n = std::min({Block, frames - done, score_.loop - pos_});
      Mix(pos_, n, out + static_cast<size_t>(done) * 2, false);
      pos_ += n;
      done += n;
    }
    return done;
  }

 private:
  static constexpr int Block = 4096;

  // Mixes frames [a, a + n) of the loop into out (stereo; null: only the reverbs advance).
  // reverbOnly leaves out the tracks without a reverb.
  void Mix(int a, int n, float* out, bool reverbOnly) {
    const auto count = static_cast<size_t>(n);
    for (auto& t : tracks_) t.assign(count, 0.0f);
    const int b = a + n;
    for (const Event& e : score_.events) {
      if (reverbOnly && e.track != PadL && e.track != PadR && e.track != Arp) continue;
      // The sound where it starts, and its part that rings past the loop's end over the start.
      for (int shift : {0, score_.loop}) {
        const int s = e.start - shift, end = s + e.length;
        if (end <= a || s >= b) continue;
        const Samples& src = Note(e.key);
        std::vector<float>& dst = tracks_[e.track];
        const int from = std::max(a, s), to = std::min(b, end);
        for (int j = from; j < to; ++j) {
          const auto k = static_cast<size_t>(j - s);
          if (k < src.size()) dst[static_cast<size_t>(j - a)] += e.gain * src[k];
        }
      }
    }
    padL_.Process(tracks_[PadL].data(), count);
    padR_.Process(tracks_[PadR].data(), count);
    arp_.Process(tracks_[Arp].data(), count);
    // A sound no longer needed in this time round is let go.
    for (auto it = notes_.begin(); it != notes_.end();)
      it = LastUse(it->first) <= b ? notes_.erase(it) : ++it;
    if (!out) return;
    const Song& song = score_.song;
    const float drive = 1.2f, gain = 1.0f / song.peak, level = 0.85f / std::tanh(drive);
    for (size_t i = 0; i < count; ++i) {
      float d = tracks_[Drums][i] * song.drumGain, bs = tracks_[Bass][i] * song.bassGain;
      float st = tracks_[StabTrack][i] * song.stabGain, ar = tracks_[Arp][i] * song.arpGain;
      float l = d + bs + st + tracks_[PadL][i] * song.padGain + ar * 0.7f;
      float r = d + bs + st + tracks_[PadR][i] * song.padGain + ar * 1.0f;
      if (master_) {
        l = std::tanh((l - song.dcLeft) * gain * drive) * level;
        r = std::tanh((r - song.dcRight) * gain * drive) * level;
      }
      out[2 * i] = l;
      out[2 * i + 1] = r;
    }
  }

  const Samples& Note(int key) {
    auto it = notes_.find(key);
    if (it == notes_.end()) it = notes_.emplace(key, score_.Make(key)).first;
    return it->second;
  }

  // The end of the last stretch of the loop that a sound's key is heard in.
  int LastUse(int key) {
    if (lastUse_.empty())
      for (const Event& e : score_.events) {
        int& last = lastUse_[e.key];
        last = std::max({last, std::min(e.start + e.length, score_.loop), e.start + e.length - score_.loop});
      }
    return lastUse_[key];
  }

  Score score_;
  bool master_;
  Synth::ReverbStream padL_, padR_, arp_;
  std::array<std::vector<float>, TrackCount> tracks_;
  std::map<int, Samples> notes_;
  std::map<int, int> lastUse_;
  int pos_;
};

// Calm and open: A minor, 96 beats a minute, 8 bars (20 s).
const Song MenuCalmSong{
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
    7001,
    -0.0053526843f,
    -0.0084211230f,
    1.8116477f};

// Brighter and busier: D minor, 120 beats a minute, 8 bars (16 s).
const Song MenuBrightSong{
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
    7002,
    -0.0095540145f,
    -0.0147840455f,
    1.9169385f};

// Tense and driving: E minor, 140 beats a minute, 8 bars (about 13.7 s).
const Song LevelTenseSong{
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
    7003,
    0.0053072283f,
    0.0053072148f,
    2.0435462f};

const Song& SongOf(int piece) {
  switch (piece) {
    case MenuBright:
      return MenuBrightSong;
    case LevelTense:
      return LevelTenseSong;
    default:
      return MenuCalmSong;
  }
}

}  // namespace

int MusicFrames(int piece) {
  return Score(SongOf(piece)).loop;
}

std::unique_ptr<AudioStream> MusicStream(int piece, int startFrame) {
  return std::make_unique<MusicPlayer>(piece, startFrame, true);
}

Samples Music(int piece) {
  MusicPlayer player(piece, 0, true);
  Samples out(static_cast<size_t>(player.Loop()) * 2);
  out.resize(static_cast<size_t>(player.Read(out.data(), player.Loop())) * 2);
  return out;
}

MusicLevels MeasureMusic(int piece) {
  MusicPlayer player(piece, 0, false);
  Samples raw(static_cast<size_t>(player.Loop()) * 2);
  raw.resize(static_cast<size_t>(player.Read(raw.data(), player.Loop())) * 2);
  MusicLevels m;
  double left = 0, right = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    left += raw[i];
    right += raw[i + 1];
  }
  const double frames = std::max<double>(1, static_cast<double>(raw.size() / 2));
  m.dcLeft = static_cast<float>(left / frames);
  m.dcRight = static_cast<float>(right / frames);
  for (size_t i = 0; i < raw.size(); ++i)
    m.peak = std::max(m.peak, std::fabs(raw[i] - (i % 2 ? m.dcRight : m.dcLeft)));
  const Song& song = SongOf(piece);
  m.storedDcLeft = song.dcLeft;
  m.storedDcRight = song.dcRight;
  m.storedPeak = song.peak;
  return m;
}

}  // namespace Engine::Sounds::Recipes
