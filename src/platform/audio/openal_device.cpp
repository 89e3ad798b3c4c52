// The OpenAL Soft device: a pool of sources, a buffer per clip, the hardware output or the
// loopback device that mixes in memory in step with the frame time (deterministic, no backend).
// Streamed clips play through a few small buffers queued on their source and refilled as they
// are used: on the hardware device a worker thread reads the streams ahead, the loopback device
// reads them on the calling thread just before it mixes (so its output never depends on timing).
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/shared_library.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Engine::Audio::detail {

namespace {

// OpenAL's functions, resolved from the library when a device is first opened: the program does not
// link it, so a run without sound never loads it or its backends. These pointers carry the
// functions' own names and hide the header's declarations for the code of this file.
LPALBUFFERDATA alBufferData = nullptr;
LPALDELETEBUFFERS alDeleteBuffers = nullptr;
LPALDELETESOURCES alDeleteSources = nullptr;
LPALDISTANCEMODEL alDistanceModel = nullptr;
LPALDOPPLERFACTOR alDopplerFactor = nullptr;
LPALGENBUFFERS alGenBuffers = nullptr;
LPALGENSOURCES alGenSources = nullptr;
LPALGETERROR alGetError = nullptr;
LPALGETSOURCEI alGetSourcei = nullptr;
LPALLISTENERF alListenerf = nullptr;
LPALSOURCE3F alSource3f = nullptr;
LPALSOURCEPAUSE alSourcePause = nullptr;
LPALSOURCEPLAY alSourcePlay = nullptr;
LPALSOURCEQUEUEBUFFERS alSourceQueueBuffers = nullptr;
LPALSOURCEREWIND alSourceRewind = nullptr;
LPALSOURCESTOP alSourceStop = nullptr;
LPALSOURCEUNQUEUEBUFFERS alSourceUnqueueBuffers = nullptr;
LPALSOURCEF alSourcef = nullptr;
LPALSOURCEI alSourcei = nullptr;
LPALCCLOSEDEVICE alcCloseDevice = nullptr;
LPALCCREATECONTEXT alcCreateContext = nullptr;
LPALCDESTROYCONTEXT alcDestroyContext = nullptr;
LPALCGETPROCADDRESS alcGetProcAddress = nullptr;
LPALCISEXTENSIONPRESENT alcIsExtensionPresent = nullptr;
LPALCMAKECONTEXTCURRENT alcMakeContextCurrent = nullptr;
LPALCOPENDEVICE alcOpenDevice = nullptr;

constexpr const char* OpenAlLibraryName = "libopenal.so.1";

// Loads the library on the first call; empty when every function was found, else why not.
const std::string& LoadOpenAl() {
  static const std::string error = [] {
    SharedLibrary lib;
    if (!lib.Open(OpenAlLibraryName)) return lib.Error();
    lib.Bind(alBufferData, "alBufferData");
    lib.Bind(alDeleteBuffers, "alDeleteBuffers");
    lib.Bind(alDeleteSources, "alDeleteSources");
    lib.Bind(alDistanceModel, "alDistanceModel");
    lib.Bind(alDopplerFactor, "alDopplerFactor");
    lib.Bind(alGenBuffers, "alGenBuffers");
    lib.Bind(alGenSources, "alGenSources");
    lib.Bind(alGetError, "alGetError");
    lib.Bind(alGetSourcei, "alGetSourcei");
    lib.Bind(alListenerf, "alListenerf");
    lib.Bind(alSource3f, "alSource3f");
    lib.Bind(alSourcePause, "alSourcePause");
    lib.Bind(alSourcePlay, "alSourcePlay");
    lib.Bind(alSourceQueueBuffers, "alSourceQueueBuffers");
    lib.Bind(alSourceRewind, "alSourceRewind");
    lib.Bind(alSourceStop, "alSourceStop");
    lib.Bind(alSourceUnqueueBuffers, "alSourceUnqueueBuffers");
    lib.Bind(alSourcef, "alSourcef");
    lib.Bind(alSourcei, "alSourcei");
    lib.Bind(alcCloseDevice, "alcCloseDevice");
    lib.Bind(alcCreateContext, "alcCreateContext");
    lib.Bind(alcDestroyContext, "alcDestroyContext");
    lib.Bind(alcGetProcAddress, "alcGetProcAddress");
    lib.Bind(alcIsExtensionPresent, "alcIsExtensionPresent");
    lib.Bind(alcMakeContextCurrent, "alcMakeContextCurrent");
    lib.Bind(alcOpenDevice, "alcOpenDevice");
    return lib.Error();
  }();
  return error;
}

constexpr int MixRate = 44100;
constexpr int VoiceCount = 224;  // OpenAL Soft gives 256 sources by default
// Voices every clip of a level gets before the rest are shared out by holders.
constexpr long LeastVoicesPerClip = 2;
// A clip holding at least this many voices, all playing, cuts its oldest copy short for a new
// start instead of taking another clip's voice (which would mean attaching, and allocating).
constexpr long MostVoicesBeforeCutting = LeastVoicesPerClip;
// Voice ids carry the voice's start count modulo this, and stay positive ints.
constexpr int MaxGeneration = 1 << 20;
// Voices Prepare leaves without a clip, for clips made after the level's load.
constexpr int SpareVoices = 16;
constexpr int RenderChunk = 2048;       // frames mixed per loopback call
constexpr float MaxMixSeconds = 0.25f;  // most sound one frame mixes
constexpr int StreamChunk = 8192;       // frames per buffer of a streamed clip (0.19 s)
constexpr int StreamBuffers = 4;        // buffers queued per streamed voice

// One streamed clip playing on a voice: its stream, the chunks read ahead, and the device buffers
// that take turns on the source. The reading side (a worker, or the loopback's own thread) owns
// the stream; the chunk queue is shared under the mutex.
struct StreamVoice {
  AudioClip::Opener open;
  int channels = 1;
  int frequency = 44100;
  int frames = 0;  // the clip's length
  int start = 0;   // the frame the stream opens at
  bool opened = false;
  std::unique_ptr<AudioStream> stream;
  std::vector<float> scratch;
  bool loop = false;  // read under the device's stream mutex
  bool ended = false;
  bool paused = false;  // by the game: a source that ran dry is not restarted
  std::deque<std::vector<int16_t>> ready;
  std::vector<ALuint> buffers;  // all of this voice's buffers
  std::vector<ALuint> idle;     // buffers not queued on the source

  // Reads the next chunk; false at the end of a clip that does not loop.
  bool ReadChunk(std::vector<int16_t>& out, bool looping) {
    out.clear();
    if (!opened) {
      opened = true;
      stream = open ? open(start) : nullptr;
    }
    scratch.resize(static_cast<size_t>(StreamChunk) * static_cast<size_t>(channels));
    int wanted = StreamChunk;
    bool reopened = false;
    while (wanted > 0) {
      if (!stream) return !out.empty();
      const int got = stream->Read(scratch.data(), wanted);
      if (got <= 0 && reopened) {  // a stream that gives nothing from its start: stop there
        stream.reset();
        return !out.empty();
      }
      for (size_t i = 0; i < static_cast<size_t>(got) * static_cast<size_t>(channels); ++i)
        out.push_back(AudioClip::ToPcm(scratch[i]));
      wanted -= got;
      if (wanted > 0) {  // a short read is the clip's end
        if (!looping || frames <= 0) {
          stream.reset();
          return !out.empty();
        }
        stream = open ? open(0) : nullptr;
        reopened = true;
      } else {
        reopened = false;
      }
    }
    return true;
  }
};

class OpenAlDevice final : public Device {
 public:
  OpenAlDevice(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render)
      : device_(device), context_(context), render_(render) {
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The game's logic keeps the play positions; Doppler shifts would only blur them.
    alDopplerFactor(0);
    voices_.resize(VoiceCount, 0);
    alGenSources(VoiceCount, voices_.data());
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("Audio: could not create the voice pool; playing silently.");
      voices_.clear();
    }
    used_.assign(voices_.size(), false);
    bound_.assign(voices_.size(), 0);
    started_.assign(voices_.size(), 0);
    applied_.assign(voices_.size(), VoiceParams{});
    generation_.assign(voices_.size(), 0);
    if (render_) scratch_.resize(static_cast<size_t>(RenderChunk) * 2);
  }

  ~OpenAlDevice() override {
    if (worker_.joinable()) {
      {
        std::lock_guard lock(streamMutex_);
        quit_ = true;
      }
      wake_.notify_all();
      worker_.join();
    }
    for (size_t v = 0; v < streams_.size(); ++v)
      if (streams_[v]) EndStream(v);
    for (ALuint v : voices_) {
      alSourceStop(v);
      alSourcei(v, AL_BUFFER, 0);
    }
    if (!voices_.empty()) alDeleteSources(static_cast<ALsizei>(voices_.size()), voices_.data());
    for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  int Start(const AudioClip& clip, float offset, const VoiceParams& params) override {
    if (clip.Streamed()) return StartStream(clip, offset, params);
    ALuint buffer = BufferFor(clip);
    if (!buffer) return -1;
    // A free voice that last played this clip keeps its buffer: attaching a buffer makes OpenAL
    // allocate its queue entry, so a shot sound replayed on a voice of its own allocates nothing
    // (Prepare gives the level's clips their voices). A prepared clip whose voices are all playing
    // (a hundred soldiers' shots) cuts its own oldest copy short rather than take another clip's
    // voice. A clip the level did not prepare takes a voice that holds no clip, else one of the
    // clip with the most free voices, instead of the next in line.
    int voice = -1, oldest = -1, boundCount = 0;
    for (std::size_t i = 0; i < used_.size() && voice < 0; ++i) {
      if (bound_[i] != buffer) continue;
      ++boundCount;
      if (!used_[i])
        voice = static_cast<int>(i);
      else if (oldest < 0 || started_[i] < started_[static_cast<size_t>(oldest)])
        oldest = static_cast<int>(i);
    }
    if (voice < 0 && boundCount >= MostVoicesBeforeCutting &&
        std::find(prepared_.begin(), prepared_.end(), buffer) != prepared_.end()) {
      voice = oldest;
      alSourceStop(voices_[static_cast<size_t>(voice)]);  // its owner's id is stale from here on
    }
    if (voice < 0) voice = PlentifulVoice();
    if (voice < 0) return -1;  // every voice busy: the sound is kept in logic, retried next frame
    const auto v = static_cast<std::size_t>(voice);
    ALuint src = voices_[v];
    used_[v] = true;
    started_[v] = ++starts_;
    generation_[v] = (generation_[v] + 1) % MaxGeneration;
    Bind(v, buffer);
    alSourcef(src, AL_MAX_GAIN, 4.0f);
    Apply(src, params);
    applied_[v] = params;
    alSourcef(src, AL_SEC_OFFSET, std::clamp(offset, 0.0f, clip.Length()));
    alSourcePlay(src);
    return voice + static_cast<int>(voices_.size()) * generation_[v];
  }

  void Update(int voice, const VoiceParams& params) override {
    if (!Valid(voice)) return;
    const auto v = Index(voice);
    if (streams_[v]) {
      // A stream loops by reading its start again: its source never loops.
      VoiceParams once = params;
      once.loop = false;
      ApplyChanges(voices_[v], applied_[v], once);
      applied_[v] = once;
      std::lock_guard lock(streamMutex_);
      streams_[v]->loop = params.loop;
      return;
    }
    ApplyChanges(voices_[v], applied_[v], params);
    applied_[v] = params;
  }

  void SetPaused(int voice, bool paused) override {
    if (!Valid(voice)) return;
    ALuint src = voices_[Index(voice)];
    ALint state = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(src);
    if (!paused && state == AL_PAUSED) alSourcePlay(src);
    if (streams_[Index(voice)]) streams_[Index(voice)]->paused = paused;
  }

  void Stop(int voice) override {
    if (!Valid(voice)) return;
    ALuint src = voices_[Index(voice)];
    alSourceStop(src);  // the buffer stays attached for the next start of the same clip
    if (streams_[Index(voice)]) EndStream(Index(voice));
    used_[Index(voice)] = false;
  }

  void SetMasterGain(float gain) override { alListenerf(AL_GAIN, gain); }

  float Render(float seconds) override {
    if (!render_) {
      ServeStreams();
      return 0;
    }
    if (!(seconds > 0)) return 0;
    // Whole frames only; the remainder carries over so long runs stay in step with game time. One
    // call mixes at most MaxMixSeconds: a longer frame's sound is skipped, not mixed to catch up.
    pending_ = std::min(pending_ + static_cast<double>(std::min(seconds, MaxMixSeconds)) * MixRate,
                        static_cast<double>(MaxMixSeconds) * MixRate);
    auto frames = static_cast<long>(pending_);
    pending_ -= static_cast<double>(frames);
    ServeStreams();
    float peak = 0;
    while (frames > 0) {
      int n = static_cast<int>(std::min<long>(frames, RenderChunk));
      render_(device_, scratch_.data(), n);
      for (int i = 0; i < n * 2; ++i) peak = std::max(peak, std::fabs(scratch_[static_cast<size_t>(i)]));
      frames -= n;
    }
    return peak;
  }

  void Prepare(const PlayClip* clips, int count) override {
    buffers_.reserve(buffers_.size() + static_cast<size_t>(count) + 64);
    std::vector<ALuint> buffers;
    std::vector<long> holders;
    for (int c = 0; c < count; ++c) {
      const ALuint buffer = clips[c].clip ? BufferFor(*clips[c].clip) : 0;
      if (!buffer || std::find(buffers.begin(), buffers.end(), buffer) != buffers.end()) continue;
      buffers.push_back(buffer);
      holders.push_back(std::max(1L, clips[c].holders));
    }
    for (ALuint b : buffers)
      if (std::find(prepared_.begin(), prepared_.end(), b) == prepared_.end()) prepared_.push_back(b);
    std::vector<size_t> free;
    for (size_t v = 0; v < voices_.size(); ++v)
      if (!used_[v]) free.push_back(v);
    if (buffers.empty() || free.empty()) return;
    if (count == 1) {
      // One clip made late: voices of its own unless it has them, taken where voices are plenty.
      long have = std::count_if(free.begin(), free.end(), [&](size_t v) { return bound_[v] == buffers[0]; });
      for (; have < LeastVoicesPerClip; ++have) {
        const int v = PlentifulVoice();
        if (v < 0 || bound_[static_cast<size_t>(v)] == buffers[0]) break;
        Bind(static_cast<size_t>(v), buffers[0]);
      }
      return;
    }
    // The free voices less the spares are shared out: LeastVoicesPerClip for each clip first (in
    // the order given, so two of its sounds may overlap), then one more at a time to the clip with
    // the most holders per voice, never more voices than holders beyond those.
    const size_t share = free.size() - std::min<size_t>(SpareVoices, free.size());
    std::vector<long> target(buffers.size(), 0);
    size_t given = 0;
    for (long round = 0; round < LeastVoicesPerClip; ++round)
      for (size_t c = 0; c < buffers.size() && given < share; ++c, ++given) ++target[c];
    for (size_t c = 0; c < buffers.size(); ++c) holders[c] = std::max(holders[c], LeastVoicesPerClip);
    while (given < share) {
      size_t best = buffers.size();
      for (size_t c = 0; c < buffers.size(); ++c)
        if (target[c] > 0 && target[c] < holders[c] &&
            (best == buffers.size() || holders[c] * target[best] > holders[best] * target[c]))
          best = c;
      if (best == buffers.size()) break;
      ++target[best];
      ++given;
    }
    // Voices already holding a clip that wants them keep it (attaching allocates); the others
    // are attached to the clips still short, and what is left keeps what it holds.
    std::vector<long> have(buffers.size(), 0);
    std::vector<size_t> loose;
    for (size_t v : free) {
      const auto it = std::find(buffers.begin(), buffers.end(), bound_[v]);
      const size_t c = static_cast<size_t>(it - buffers.begin());
      if (it != buffers.end() && have[c] < target[c])
        ++have[c];
      else
        loose.push_back(v);
    }
    size_t next = 0;
    for (size_t c = 0; c < buffers.size(); ++c)
      for (; have[c] < target[c] && next < loose.size(); ++have[c]) Bind(loose[next++], buffers[c]);
    WarmVoices();
  }

  void ForgetClip(uint32_t clipId) override {
    for (size_t v = 0; v < streams_.size(); ++v)
      if (streams_[v] && streamClip_[v] == clipId) {
        alSourceStop(voices_[v]);
        EndStream(v);
        used_[v] = false;
      }
    auto it = buffers_.find(clipId);
    if (it == buffers_.end()) return;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
      if (bound_[i] != it->second) continue;
      alSourceStop(voices_[i]);
      alSourcei(voices_[i], AL_BUFFER, 0);
      bound_[i] = 0;
    }
    std::erase(prepared_, it->second);
    alDeleteBuffers(1, &it->second);
    buffers_.erase(it);
  }

 private:
  // A voice id is the voice's index and the count of its starts: the id of a start whose voice was
  // since cut short and started again no longer reaches it.
  std::size_t Index(int voice) const { return static_cast<std::size_t>(voice) % voices_.size(); }
  bool Valid(int voice) const {
    return voice >= 0 && !voices_.empty() &&
           static_cast<std::size_t>(voice) / voices_.size() ==
               static_cast<std::size_t>(generation_[Index(voice)]);
  }

  ALuint BufferFor(const AudioClip& clip) {
    if (auto it = buffers_.find(clip.Id()); it != buffers_.end()) return it->second;
    if (clip.Data().empty()) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.Data().data(),
                 static_cast<ALsizei>(clip.Data().size() * sizeof(int16_t)), clip.Frequency());
    if (alGetError() != AL_NO_ERROR) {
      Log::Errorf("Audio: the device refused the clip \"{}\".", clip.Name());
      if (buffer) alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers_.emplace(clip.Id(), buffer);
    // OpenAL keeps its own copy: the clip's is dropped if it can make it again.
    clip.ReleaseData();
    return buffer;
  }

  // A voice for a streamed clip: the stream opened at the offset and its first chunks queued.
  int StartStream(const AudioClip& clip, float offset, const VoiceParams& params) {
    int voice = -1;
    for (size_t i = 0; i < used_.size(); ++i)
      if (!used_[i] && (voice < 0 || (bound_[i] == 0 && bound_[size_t(voice)] != 0))) voice = int(i);
    if (voice < 0) return -1;
    const auto v = static_cast<size_t>(voice);
    ALuint src = voices_[v];
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, 0);  // detach any clip buffer: the queue takes its place
    bound_[v] = 0;
    auto sv = std::make_shared<StreamVoice>();
    sv->channels = clip.Channels();
    sv->frequency = clip.Frequency();
    sv->frames = clip.Samples();
    sv->loop = params.loop;
    const int start = std::clamp(static_cast<int>(std::lround(std::max(0.0f, offset) * clip.Frequency())), 0,
                                 std::max(0, clip.Samples()));
    sv->start = start;  // opened by the reader: a stream may do work before its first sample
    sv->open = clip.StreamOpener();
    sv->buffers.resize(StreamBuffers, 0);
    alGenBuffers(StreamBuffers, sv->buffers.data());
    if (alGetError() != AL_NO_ERROR) {
      Log::Errorf("Audio: no buffers for the streamed clip \"{}\".", clip.Name());
      return -1;
    }
    sv->idle = sv->buffers;
    used_[v] = true;
    started_[v] = ++starts_;
    generation_[v] = (generation_[v] + 1) % MaxGeneration;
    {
      std::lock_guard lock(streamMutex_);
      streams_[v] = sv;
    }
    streamClip_[v] = clip.Id();
    alSourcef(src, AL_MAX_GAIN, 4.0f);
    VoiceParams once = params;
    once.loop = false;
    Apply(src, once);
    applied_[v] = once;
    if (!render_) EnsureWorker();
    ServeStream(v);  // the loopback reads its first chunks now; a worker wakes for the hardware
    return voice + static_cast<int>(voices_.size()) * generation_[v];
  }

  // Ends a voice's stream: its buffers off the source and deleted.
  void EndStream(size_t v) {
    std::shared_ptr<StreamVoice> sv;
    {
      std::lock_guard lock(streamMutex_);
      sv = std::move(streams_[v]);
      streams_[v].reset();
    }
    streamClip_[v] = 0;
    if (!sv) return;
    alSourceStop(voices_[v]);
    alSourcei(voices_[v], AL_BUFFER, 0);
    alDeleteBuffers(static_cast<ALsizei>(sv->buffers.size()), sv->buffers.data());
  }

  // Refills every streamed voice's queue (the loopback reads what it is about to mix).
  void ServeStreams() {
    for (size_t v = 0; v < streams_.size(); ++v)
      if (streams_[v]) ServeStream(v);
  }

  void ServeStream(size_t v) {
    StreamVoice& sv = *streams_[v];
    ALuint src = voices_[v];
    ALint processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
      ALuint b = 0;
      alSourceUnqueueBuffers(src, 1, &b);
      sv.idle.push_back(b);
    }
    if (render_) {
      // Loopback: every free buffer is filled here, far more than one frame mixes, so the result
      // never depends on a worker's timing.
      std::vector<int16_t> chunk;
      while (!sv.idle.empty() && !sv.ended) {
        if (!sv.ReadChunk(chunk, sv.loop)) {
          sv.ended = true;
          break;
        }
        QueueChunk(sv, src, chunk);
        if (!sv.stream && !sv.loop) sv.ended = true;
      }
    } else {
      std::unique_lock lock(streamMutex_);
      while (!sv.idle.empty() && !sv.ready.empty()) {
        std::vector<int16_t> chunk = std::move(sv.ready.front());
        sv.ready.pop_front();
        lock.unlock();
        QueueChunk(sv, src, chunk);
        lock.lock();
      }
      lock.unlock();
      wake_.notify_all();
    }
    // A source that ran dry (or was never started) plays again once it has something queued.
    ALint state = 0, queued = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    if (!sv.paused && queued > 0 && (state == AL_INITIAL || state == AL_STOPPED)) alSourcePlay(src);
  }

  void QueueChunk(StreamVoice& sv, ALuint src, const std::vector<int16_t>& chunk) {
    if (chunk.empty()) return;
    ALuint b = sv.idle.back();
    sv.idle.pop_back();
    alBufferData(b, sv.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, chunk.data(),
                 static_cast<ALsizei>(chunk.size() * sizeof(int16_t)), sv.frequency);
    alSourceQueueBuffers(src, 1, &b);
  }

  // The hardware device's reader: keeps StreamBuffers chunks ready for every streamed voice.
  void EnsureWorker() {
    if (worker_.joinable()) return;
    worker_ = std::thread([this] {
      std::unique_lock lock(streamMutex_);
      for (;;) {
        std::shared_ptr<StreamVoice> next;
        bool loop = false;
        for (auto& sv : streams_)
          if (sv && !sv->ended && sv->ready.size() < StreamBuffers) {
            next = sv;
            loop = sv->loop;
            break;
          }
        if (quit_) return;
        if (!next) {
          wake_.wait(lock);
          continue;
        }
        lock.unlock();
        std::vector<int16_t> chunk;
        const bool more = next->ReadChunk(chunk, loop);
        lock.lock();
        if (!chunk.empty()) next->ready.push_back(std::move(chunk));
        if (!more || (!next->stream && !loop)) next->ended = true;
      }
    });
  }

  void Bind(size_t voice, ALuint buffer) {
    if (bound_[voice] == buffer) return;
    alSourcei(voices_[voice], AL_BUFFER, static_cast<ALint>(buffer));
    bound_[voice] = buffer;
  }

  // A free voice holding no clip, else one of the clip with the most free voices (the one started
  // longest ago among them); -1 when every voice is busy.
  int PlentifulVoice() const {
    int pick = -1;
    std::size_t most = 0;
    for (std::size_t i = 0; i < used_.size(); ++i) {
      if (used_[i]) continue;
      if (bound_[i] == 0) return static_cast<int>(i);
      std::size_t same = 0;
      for (std::size_t j = 0; j < used_.size(); ++j) same += !used_[j] && bound_[j] == bound_[i];
      if (same > most || (same == most && started_[i] < started_[static_cast<size_t>(pick)])) {
        most = same;
        pick = static_cast<int>(i);
      }
    }
    return pick;
  }

  // OpenAL Soft makes a voice's property record the first time a playing voice changes, and a
  // second when it changes again before the mixer takes the first: every free voice holding a
  // clip plays silently here and is changed twice around a mix, then stops, so the records wait
  // for play.
  void WarmVoices() {
    std::vector<ALuint> warm;
    for (size_t v = 0; v < voices_.size(); ++v)
      if (!used_[v] && bound_[v]) warm.push_back(voices_[v]);
    if (warm.empty()) return;
    VoiceParams quiet;
    quiet.gain = 0;
    quiet.loop = true;
    for (ALuint src : warm) {
      Apply(src, quiet);
      alSourcePlay(src);
    }
    for (int round = 0; round < 3; ++round) {
      for (ALuint src : warm) {
        Apply(src, quiet);
        Apply(src, quiet);
      }
      if (render_) render_(device_, scratch_.data(), 64);
    }
    for (ALuint src : warm) {
      alSourceStop(src);
      alSourceRewind(src);
    }
    if (render_) render_(device_, scratch_.data(), 64);
    alGetError();
  }

  static void Apply(ALuint src, const VoiceParams& p) {
    alSourcef(src, AL_GAIN, p.gain);
    alSourcef(src, AL_PITCH, p.pitch);
    alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // Positions are given relative to the listener; OpenAL looks down -z, the game down +z.
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    if (p.positional) {
      alSource3f(src, AL_POSITION, p.position.x, p.position.y, -p.position.z);
      alSourcef(src, AL_REFERENCE_DISTANCE, p.minDistance);
      alSourcef(src, AL_MAX_DISTANCE, p.maxDistance);
      alSourcef(src, AL_ROLLOFF_FACTOR, 1);
    } else {
      alSource3f(src, AL_POSITION, 0, 0, 0);
      alSourcef(src, AL_ROLLOFF_FACTOR, 0);
    }
  }

  // Tells OpenAL only what differs from what the voice was last given: most playing voices keep
  // their gain, pitch and distances, and many their place, from one frame to the next.
  static void ApplyChanges(ALuint src, const VoiceParams& was, const VoiceParams& p) {
    if (p.gain != was.gain) alSourcef(src, AL_GAIN, p.gain);
    if (p.pitch != was.pitch) alSourcef(src, AL_PITCH, p.pitch);
    if (p.loop != was.loop) alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (p.positional != was.positional) {
      Apply(src, p);
      return;
    }
    if (!p.positional) return;
    if (p.position != was.position) alSource3f(src, AL_POSITION, p.position.x, p.position.y, -p.position.z);
    if (p.minDistance != was.minDistance) alSourcef(src, AL_REFERENCE_DISTANCE, p.minDistance);
    if (p.maxDistance != was.maxDistance) alSourcef(src, AL_MAX_DISTANCE, p.maxDistance);
  }

  ALCdevice* device_;
  ALCcontext* context_;
  LPALCRENDERSAMPLESSOFT render_;
  std::vector<ALuint> voices_;
  std::vector<bool> used_;
  std::vector<ALuint> bound_;         // the buffer attached to each voice, 0 for none
  std::vector<uint64_t> started_;     // when each voice was last started, in starts
  std::vector<VoiceParams> applied_;  // what each voice was last given
  std::vector<int> generation_;       // starts of each voice, modulo MaxGeneration
  std::vector<ALuint> prepared_;      // buffers of the clips Prepare gave voices to
  uint64_t starts_ = 0;
  std::unordered_map<uint32_t, ALuint> buffers_;
  std::vector<float> scratch_;
  double pending_ = 0;
  std::vector<std::shared_ptr<StreamVoice>> streams_ = std::vector<std::shared_ptr<StreamVoice>>(VoiceCount);
  std::vector<uint32_t> streamClip_ = std::vector<uint32_t>(VoiceCount, 0);
  std::mutex streamMutex_;
  std::condition_variable wake_;
  std::thread worker_;
  bool quit_ = false;
};

std::unique_ptr<Device> OpenLoopback() {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto open =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !render) return nullptr;
  ALCdevice* device = open(nullptr);
  if (!device) return nullptr;
  if (!supported(device, MixRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return nullptr;
  }
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          MixRate,
                          0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlDevice>(device, context, render);
}

std::unique_ptr<Device> OpenHardware() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlDevice>(device, context, nullptr);
}

}  // namespace

std::unique_ptr<Device> OpenOpenAl(bool headless, DeviceKind& kind) {
  // A headless run never wants the system's sound output; OpenAL only honours this before its
  // first call, so it is set here, ahead of any other.
  if (headless) setenv("ALSOFT_DRIVERS", "null", 0);
  if (const std::string& error = LoadOpenAl(); !error.empty()) {
    Log::Warningf("Audio: {}; sounds keep their state but are not mixed.", error);
    kind = DeviceKind::None;
    return nullptr;
  }
  if (!headless) {
    if (auto d = OpenHardware()) {
      kind = DeviceKind::Hardware;
      return d;
    }
    Log::Info("Audio: no sound device; mixing in memory instead.");
  }
  if (auto d = OpenLoopback()) {
    kind = DeviceKind::Loopback;
    return d;
  }
  Log::Warning("Audio: OpenAL could not open a device; sounds keep their state but are not mixed.");
  kind = DeviceKind::None;
  return nullptr;
}

}  // namespace Engine::Audio::detail
