// A fight of 30 soldiers and 20 zombies against the player, headless on a fixed frame time:
// milliseconds per frame (mean and 95th percentile), heap allocations per frame (all of them, and
// apart those made by operator new and those made straight through the C allocator, as Bullet's
// LinearMath and OpenAL do), and how the fight went while it was measured.
//
// With --render WxH the frames are also drawn offscreen at that size (each one finished before
// the clock stops) and the busiest frame's draw calls and triangles are printed; --screenshot FILE
// writes the scene as it stands after the last measured frame as a PNG. With --first-use
// as well, the frames are timed from the load on: the player holds fire for a second and a half,
// then shoots, and throws a grenade at 2.5 s; the frames of the first shot, the first impact mark
// and the first explosion are printed beside the median and the slowest of the other frames.
//
//   bench_fight [--frames N] [--warmup N] [--soldiers N] [--zombies N] [--seed N] [--no-shooting]
//               [--render WxH [--first-use] [--screenshot FILE]] [--trace-allocations]
//
// --trace-allocations writes the call stack of every allocation a measured frame makes to standard
// error, as raw addresses (addr2line -f -C -e bench_fight ADDRESS... names them).
#include "common/alloc_hooks.h"
#include "common/command_line.h"
#include "common/offscreen.h"
#include "content/weapons/grenade_template.h"
#include "core/object_pools.h"
#include "fight/fight_workload.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/decal_store.h"
#include "platform/render/particle_system.h"
#include "platform/render/render.h"
#include "platform/render/render2d.h"
#include "platform/window/window.h"
#include "progress/stored_keys.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Args {
  int frames = 600;
  int warmup = 120;
  int soldiers = 30;
  int zombies = 20;
  uint64_t seed = 1;
  bool shooting = true;
  bool traceAllocations = false;
  int renderWidth = 0, renderHeight = 0;  // 0: headless, nothing drawn
  bool firstUse = false;
  std::string screenshot;  // with --render: the last measured frame written as a PNG
};

void AddOptions(CLI::App& cli, Args& a, bool& noShooting) {
  cli.add_option("--frames", a.frames, "Frames to measure")->check(CLI::Range(2, 10000000));
  cli.add_option("--warmup", a.warmup, "Frames run before measuring")->check(CLI::NonNegativeNumber);
  cli.add_option("--soldiers", a.soldiers, "Soldiers in the fight")->check(CLI::Range(0, 1000));
  cli.add_option("--zombies", a.zombies, "Zombies in the fight")->check(CLI::Range(0, 1000));
  cli.add_option("--seed", a.seed, "The fight's random seed");
  cli.add_flag("--no-shooting", noShooting, "The player holds fire");
  cli.add_flag("--trace-allocations", a.traceAllocations,
               "Print the call stack of every allocation a measured frame makes");
  CLI::Option* render = Bench::AddScreenSize(cli, "--render", a.renderWidth, a.renderHeight,
                                             "Draw the frames offscreen at WxH");
  cli.add_option("--screenshot", a.screenshot, "Write the last measured frame as a PNG")->needs(render);
  cli.add_flag("--first-use", a.firstUse, "Time the frames from the load on (first shot, impact, blast)")
      ->needs(render);
}

// CPU time of the calling thread (milliseconds): with --render, the part of a frame that a software
// renderer cannot spread over its threads (the game, vertex work, clipping and binning) shows here
// apart from the pixels its threads fill, and swings less with the machine's load than wall time.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A store directory of its own, removed at the end.
struct StoreDir {
  std::filesystem::path path;
  StoreDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gunward-bench-fight-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~StoreDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// One measured frame, kept out of line so that a profiler can be told to count only inside it
// (valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(Engine::Runtime& runtime, bool render) {
  runtime.Step(FightWorkload::FrameTime);
  if (render) Engine::Render::Finish();
}

// Whether a grenade's fireball is playing (a pooled grenade keeps it, hidden where it burst; one
// from no pool lets it go into the scene).
bool ExplosionShowing() {
  Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  if (!scene) return false;
  static std::vector<Engine::ParticleSystem*> effects;
  for (Engine::GameObject* root : scene->Roots()) {
    if (!root || root->IsDestroyed() || !root->ActiveInHierarchy()) continue;
    effects.clear();
    root->GetComponentsInChildren(effects, false);
    for (const Engine::ParticleSystem* effect : effects)
      if (effect->GetGameObject().Name() == Content::GrenadeNodes::Explosion && effect->IsPlaying())
        return true;
  }
  return false;
}

// What the renderer and the sound library have made so far: meshes, textures, programs, bodies and
// clips, the work a frame must not find left for its first use.
struct Made {
  Engine::Render::MadeCounts render;
  uint64_t clips = 0;
  static Made Now() { return {Engine::Render::Made(), Engine::AudioClip::MadeCount()}; }
  uint64_t Total() const {
    return render.meshUploads + render.textureUploads + render.programs + render.bodies + clips;
  }
};

// Frame times from the load on, with the frames where each effect is first used.
int FirstUseTrace(FightWorkload::Fight& fight, const Args& args, double loadMs) {
  constexpr int HoldFire = 90, GrenadeDown = 150, GrenadeUp = 165;
  std::vector<double> ms;
  int firstShot = -1, firstImpact = -1, firstExplosion = -1;
  StoredKeys::grenades.Set(std::max(StoredKeys::grenades.Get(), 1));
  const int atlasesAtLoad = Engine::Render2D::FontAtlasCount();
  const Made atLoad = Made::Now();
  std::vector<std::pair<int, Made>> making;  // frames that made something, with what they made
  for (int i = 0; i < args.frames; ++i) {
    if (i >= HoldFire) fight.GiveInput();
    if (i == GrenadeDown) Engine::Input::InjectKey(Engine::KeyCode::G, true);
    if (i == GrenadeUp) Engine::Input::InjectKey(Engine::KeyCode::G, false);
    const int shots = fight.PlayerShots();
    const size_t marks = Engine::RenderInternal::DecalList().size();
    const Made before = Made::Now();
    const auto t0 = std::chrono::steady_clock::now();
    fight.Runtime().Step(FightWorkload::FrameTime);
    Engine::Render::Finish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const Made after = Made::Now();
    if (after.Total() != before.Total())
      making.push_back(
          {i,
           {{after.render.meshUploads - before.render.meshUploads,
             after.render.textureUploads - before.render.textureUploads,
             after.render.programs - before.render.programs, after.render.bodies - before.render.bodies},
            after.clips - before.clips}});
    if (firstShot < 0 && fight.PlayerShots() > shots) firstShot = i;
    if (firstImpact < 0 && Engine::RenderInternal::DecalList().size() > marks) firstImpact = i;
    if (firstExplosion < 0 && ExplosionShowing()) firstExplosion = i;
  }
  std::vector<double> others;
  for (int i = 0; i < static_cast<int>(ms.size()); ++i)
    if (i != firstShot && i != firstImpact && i != firstExplosion)
      others.push_back(ms[static_cast<size_t>(i)]);
  std::sort(others.begin(), others.end());
  auto show = [&](const char* what, int frame) {
    if (frame < 0)
      std::printf("  %s: not seen in %d frames\n", what, args.frames);
    else {
      // With the frames around it: a cost of the first use stands out from its neighbours, which
      // show the same effect.
      std::printf("  %s: frame %d, %.2f ms (frames %d to %d:", what, frame, ms[static_cast<size_t>(frame)],
                  std::max(frame - 2, 0), std::min(frame + 3, args.frames - 1));
      for (int f = std::max(frame - 2, 0); f <= std::min(frame + 3, args.frames - 1); ++f)
        std::printf(" %.1f", ms[static_cast<size_t>(f)]);
      std::printf(")\n");
    }
  };
  std::printf("first_use W=%d H=%d frames=%d median_ms=%.2f p95_ms=%.2f max_other_ms=%.2f load_ms=%.0f\n",
              args.renderWidth, args.renderHeight, args.frames, others[others.size() / 2],
              others[others.size() * 95 / 100], others.back(), loadMs);
  show("first shot", firstShot);
  show("first impact mark", firstImpact);
  show("first explosion", firstExplosion);
  std::printf("  text atlases: %d packed while loading, %d during the frames\n", atlasesAtLoad,
              Engine::Render2D::FontAtlasCount() - atlasesAtLoad);
  const Made atEnd = Made::Now();
  std::printf(
      "  made while loading: %llu mesh uploads, %llu texture uploads, %llu programs, %llu bodies, %llu "
      "clips\n",
      static_cast<unsigned long long>(atLoad.render.meshUploads),
      static_cast<unsigned long long>(atLoad.render.textureUploads),
      static_cast<unsigned long long>(atLoad.render.programs),
      static_cast<unsigned long long>(atLoad.render.bodies), static_cast<unsigned long long>(atLoad.clips));
  std::printf(
      "  made during the frames: %llu mesh uploads, %llu texture uploads, %llu programs, %llu bodies, %llu "
      "clips "
      "(in %zu frames)\n",
      static_cast<unsigned long long>(atEnd.render.meshUploads - atLoad.render.meshUploads),
      static_cast<unsigned long long>(atEnd.render.textureUploads - atLoad.render.textureUploads),
      static_cast<unsigned long long>(atEnd.render.programs - atLoad.render.programs),
      static_cast<unsigned long long>(atEnd.render.bodies - atLoad.render.bodies),
      static_cast<unsigned long long>(atEnd.clips - atLoad.clips), making.size());
  for (size_t k = 0; k < std::min<size_t>(12, making.size()); ++k) {
    const auto& [frame, m] = making[k];
    std::printf(
        "    frame %d (%.1f ms): meshes %llu, textures %llu, programs %llu, bodies %llu, clips %llu\n", frame,
        ms[static_cast<size_t>(frame)], static_cast<unsigned long long>(m.render.meshUploads),
        static_cast<unsigned long long>(m.render.textureUploads),
        static_cast<unsigned long long>(m.render.programs), static_cast<unsigned long long>(m.render.bodies),
        static_cast<unsigned long long>(m.clips));
  }
  std::vector<int> order(ms.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return ms[static_cast<size_t>(a)] > ms[static_cast<size_t>(b)]; });
  std::printf("  slowest frames:");
  for (size_t i = 0; i < std::min<size_t>(5, order.size()); ++i)
    std::printf(" %d (%.1f ms)", order[i], ms[static_cast<size_t>(order[i])]);
  std::printf("\n  first frames after the load:");
  for (int i = 0; i < std::min<int>(8, static_cast<int>(ms.size())); ++i)
    std::printf(" %.1f", ms[static_cast<size_t>(i)]);
  std::printf(" ms\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  bool noShooting = false;
  CLI::App cli{"The fight scene headless or drawn offscreen: frame times, allocations, how it went"};
  AddOptions(cli, args, noShooting);
  CLI11_PARSE(cli, argc, argv);
  args.shooting = !noShooting;
  Engine::Log::SetEchoLevel(Engine::LogLevel::Warning);
  StoreDir store;
  if (store.path.empty()) {
    std::fprintf(stderr, "bench_fight: cannot create a temporary store directory\n");
    return 1;
  }
  const bool render = args.renderWidth > 0;
  if (render) {
    if (!Bench::OpenDrawingContext(args.renderWidth, args.renderHeight)) {
      std::fprintf(stderr, "bench_fight: no offscreen GL context for --render\n");
      return 1;
    }
  }
  FightWorkload::Setup setup;
  setup.soldiers = args.soldiers;
  setup.zombies = args.zombies;
  setup.seed = args.seed;
  setup.playerShoots = args.shooting;
  FightWorkload::Fight fight(setup, store.path);
  const auto loadStart = std::chrono::steady_clock::now();
  if (!fight.Load()) {
    std::fprintf(stderr, "bench_fight: the fight scene did not load\n");
    return 1;
  }
  const double loadMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
  if (render && args.firstUse) return FirstUseTrace(fight, args, loadMs);
  for (int i = 0; i < args.warmup; ++i) fight.Step();

  const int soldiers = fight.Soldiers(), zombies = fight.Zombies();
  const int livingSoldiers = fight.LivingSoldiers(), livingZombies = fight.LivingZombies();
  const int shotsBefore = fight.PlayerShots(), killsBefore = fight.Kills();
  const float damageBefore = fight.PlayerDamageTaken();
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(args.frames));
  double threadCpuMs = 0;
  uint64_t allocs = 0, newAllocs = 0, allocatingFrames = 0;
  if (args.traceAllocations) {
    // Switching tracing on the first time loads the unwinder, which allocates: not in a frame.
    Bench::TraceAllocations(true);
    Bench::TraceAllocations(false);
  }
  int maxDrawCalls = 0, maxDrawCallsShadow = 0;
  uint64_t maxTriangles = 0, maxTrianglesShadow = 0;
  for (int i = 0; i < args.frames; ++i) {
    // The player's hand on the mouse is the bench's, not the game's: only the frame is timed.
    fight.GiveInput();
    const uint64_t before = Bench::Allocations(), newBefore = Bench::NewAllocations();
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuMs();
    if (args.traceAllocations) Bench::TraceAllocations(true);
    MeasuredFrame(fight.Runtime(), render);
    if (args.traceAllocations) Bench::TraceAllocations(false);
    threadCpuMs += ThreadCpuMs() - cpu0;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const uint64_t after = Bench::Allocations();
    allocs += after - before;
    newAllocs += Bench::NewAllocations() - newBefore;
    allocatingFrames += after != before;
    if (render) {
      const Engine::Render::FrameStats& drawn = Engine::Render::Stats();
      if (drawn.drawCalls > maxDrawCalls) {
        maxDrawCalls = drawn.drawCalls;
        maxDrawCallsShadow = drawn.shadowDrawCalls;
      }
      if (drawn.triangles > maxTriangles) {
        maxTriangles = drawn.triangles;
        maxTrianglesShadow = drawn.shadowTriangles;
      }
    }
  }

  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= static_cast<double>(ms.size());
  const double frames = args.frames;
  std::printf(
      "fight soldiers=%d zombies=%d mean_ms=%.3f p95_ms=%.3f allocs_per_frame=%.2f new_per_frame=%.2f ",
      soldiers, zombies, mean, sorted[sorted.size() * 95 / 100], static_cast<double>(allocs) / frames,
      static_cast<double>(newAllocs) / frames);
  // The sanitizer owns the C allocator: there only operator new is counted.
  if (Bench::CountsMalloc())
    std::printf("malloc_per_frame=%.2f\n", static_cast<double>(allocs - newAllocs) / frames);
  else
    std::printf("malloc_per_frame=n/a\n");
  std::printf(
      "  frames=%d warmup=%d load_ms=%.0f max_ms=%.3f median_ms=%.3f thread_cpu_ms=%.3f "
      "allocating_frames=%llu\n",
      args.frames, args.warmup, loadMs, sorted.back(), sorted[sorted.size() / 2], threadCpuMs / frames,
      static_cast<unsigned long long>(allocatingFrames));
  std::printf("  living at start: soldiers=%d zombies=%d; at end: soldiers=%d zombies=%d player_alive=%s\n",
              livingSoldiers, livingZombies, fight.LivingSoldiers(), fight.LivingZombies(),
              fight.PlayerAlive() ? "yes" : "no");
  std::printf("  while measured: player shots=%d kills=%d damage_taken=%.0f (healed at every hit)\n",
              fight.PlayerShots() - shotsBefore, fight.Kills() - killsBefore,
              fight.PlayerDamageTaken() - damageBefore);
  if (render)
    std::printf(
        "  drawn offscreen at %dx%d: busiest frame draw_calls=%d triangles=%llu (in the shadow map: %d "
        "calls, "
        "%llu triangles)\n",
        args.renderWidth, args.renderHeight, maxDrawCalls, static_cast<unsigned long long>(maxTriangles),
        maxDrawCallsShadow, static_cast<unsigned long long>(maxTrianglesShadow));
  if (render && !args.screenshot.empty()) {
    std::string error;
    if (!Engine::Render::CaptureNow(args.screenshot, &error))
      std::fprintf(stderr, "bench_fight: no screenshot: %s\n", error.c_str());
  }
  std::vector<Norvik::Pool::ObjectPools::PoolSize> pools;
  Norvik::Pool::ObjectPools::Sizes(pools);
  std::printf("  pools (copies/reserved):");
  for (const auto& p : pools)
    std::printf(" %.*s=%d/%d", static_cast<int>(p.templateName.size()), p.templateName.data(), p.copies,
                p.reserved);
  std::printf("; grew %d times\n", Norvik::Pool::ObjectPools::GrowthCount());
  return 0;
}
