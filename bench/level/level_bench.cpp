// The story levels headless, as the program runs them (every facility but the window): the load
// time of each level with an empty navigation cache (its map's surface is baked) and again with the
// cached surface, then the busiest level (level 20) with the player standing in its hostile area,
// healed at every hit, while its soldiers and zombies fight: milliseconds per frame and heap
// allocations per frame after the first second.
//
// With --render WxH it instead draws every level offscreen at that size while the view sweeps
// around the player, first at the start and then in the middle of the hostile area, and prints
// each level's busiest frame (draw calls with the interface's, triangles) and frame times, each
// frame finished before the clock stops.
//
//   bench_level [--levels N] [--busiest N] [--frames N] [--warmup N] [--render WxH] [--trace-allocations]
//
// --trace-allocations writes the call stack of every allocation a measured frame of the busiest
// level makes to standard error, as bench_fight does.
#include "common/alloc_hooks.h"
#include "common/command_line.h"
#include "common/offscreen.h"
#include "content/gameplay/gameplay_scene.h"
#include "content/levels/story_loader.h"
#include "content/scenes/scene_list.h"
#include "core/auto_loader.h"
#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "levels/spawn_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/window/window.h"
#include "player/player_behaviour.h"
#include "progress/stored_keys.h"
#include "zombies/zombie_behaviour.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float FrameTime = 1.0f / 60.0f;
namespace Story = Content::Story;

struct Args {
  int levels = 20;
  int busiest = 20;
  int frames = 600;
  int warmup = 60;
  bool traceAllocations = false;
  int renderWidth = 0, renderHeight = 0;  // 0: headless
};

void AddOptions(CLI::App& cli, Args& a) {
  cli.add_option("--levels", a.levels, "Levels to load, from the first")->check(CLI::Range(1, 20));
  cli.add_option("--busiest", a.busiest, "The level whose frames are measured")->check(CLI::Range(1, 20));
  cli.add_option("--frames", a.frames, "Frames to measure")->check(CLI::Range(2, 10000000));
  cli.add_option("--warmup", a.warmup, "Frames run before measuring")->check(CLI::NonNegativeNumber);
  cli.add_flag("--trace-allocations", a.traceAllocations,
               "Print the call stack of every allocation a measured frame makes");
  Bench::AddScreenSize(cli, "--render", a.renderWidth, a.renderHeight, "Draw the frames offscreen at WxH");
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gunward-bench-level-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// Heals the player at every hit, so the fight goes on for the whole measurement.
class Medic : public Engine::Component {
 public:
  void Awake() override { Norvik::Events::PlayerChangedHP.Subscribe(this, &Medic::OnHP); }
  void OnDestroy() override { Norvik::Events::PlayerChangedHP.Unsubscribe(this, &Medic::OnHP); }
  void OnHP() {
    Gunward::PlayerBehaviour* p = Gunward::PlayerBehaviour::GetInstance();
    if (p && p->IsAlive()) p->FullHP();
  }
};

// A runtime with the program's facilities (no window, audio on the loopback device).
struct Game {
  std::unique_ptr<Engine::Runtime> runtime;
  explicit Game(const std::filesystem::path& store) {
    Engine::RuntimeConfig config;
    config.fixedDeltaTime = 0.02f;
    runtime = std::make_unique<Engine::Runtime>(config);
    Engine::Store::Open(store);
    Engine::Input::Install(*runtime);
    Engine::Physics::Install(*runtime);
    Engine::Tweens::Install(*runtime);
    Engine::Navigation::Install(*runtime);
    Engine::Animation::Install(*runtime);
    Engine::EventSystem::Install(*runtime);
    Engine::Audio::Install(*runtime, true);
    if (Engine::Window::HasContext()) Engine::Render::Install(*runtime);
    Content::InstallBuildList();
    Norvik::Core::AutoLoader::Register();
    runtime->RunStartupHooks();
  }
  ~Game() {
    runtime.reset();
    Engine::Store::Close();
  }
  // Loads level n; the seconds it took, or a negative value when it did not come up.
  double Load(int n) {
    SpawnController::Spawnerlocation = 0;
    SpawnController::StoryStart1 = 0;
    StoredKeys::startstory1.Set(1);
    StoredKeys::spanwer.Set(n);
    StoredKeys::LevelNumberUI.Set(n - 1);
    const auto t0 = std::chrono::steady_clock::now();
    Engine::SceneManager::LoadSceneAsync(Content::SceneIndex("Gameplay"));
    for (int f = 0; f < 2000000; ++f) {
      runtime->Step(FrameTime);
      const SpawnController* c = SpawnController::instance1.Get();
      if (c && c->CurrentLevel() == n)
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    return -1;
  }
};

template <class T>
void Collect(Engine::GameObject& g, std::vector<T*>& out) {
  if (T* c = g.GetComponent<T>()) out.push_back(c);
  for (int i = 0; i < g.GetTransform().ChildCount(); ++i)
    Collect(g.GetTransform().Child(i)->GetGameObject(), out);
}

template <class T>
int Living() {
  std::vector<T*> all;
  if (Engine::Scene* s = Engine::SceneManager::GetActiveScene())
    for (Engine::GameObject* root : s->Roots())
      if (root && !root->IsDestroyed()) Collect(*root, all);
  return static_cast<int>(std::count_if(all.begin(), all.end(), [](T* t) { return t->IsAlive(); }));
}

// Each level drawn offscreen: the busiest frame's draw calls and triangles and the frame times.
int RenderBudget(const Args& args) {
  if (!Bench::OpenDrawingContext(args.renderWidth, args.renderHeight)) {
    std::fprintf(stderr, "bench_level: no offscreen GL context for --render\n");
    return 1;
  }
  int worstCalls = 0, worstCallsLevel = 0, worstTrianglesLevel = 0;
  uint64_t worstTriangles = 0;
  for (int n = 1; n <= args.levels; ++n) {
    TempDir store, cache;
    Content::Gameplay::SetNavigationCacheFolder(cache.path);
    Game game(store.path);
    if (game.Load(n) < 0) {
      std::fprintf(stderr, "bench_level: level %d did not load\n", n);
      return 1;
    }
    Engine::GameObject::Create("Medic")->AddComponent<Medic>();
    for (int i = 0; i < args.warmup; ++i) game.runtime->Step(FrameTime);
    std::vector<double> ms;
    int calls = 0;
    uint64_t triangles = 0;
    for (int i = 0; i < args.frames; ++i) {
      if (i == args.frames / 2) {
        // The second half from the middle of the hostile area, where the fight is.
        const Story::LevelData* level = Story::Story().Level(n);
        Gunward::PlayerBehaviour* player = Gunward::PlayerBehaviour::GetInstance();
        if (level && player) {
          const Engine::Vec2 c = level->area.Centre();
          Engine::NavMeshHit hit;
          Engine::Vec3 place{c.x, 0, c.y};
          if (Engine::Navigation::SamplePosition(place, hit, 6)) place = hit.position;
          player->GetTransform().SetPosition(place + Engine::Vec3{0, 0.1f, 0});
        }
      }
      // The view sweeps around: a steady turn of the mouse.
      Engine::Input::InjectMouseMove(24, 0);
      const auto t0 = std::chrono::steady_clock::now();
      game.runtime->Step(FrameTime);
      Engine::Render::Finish();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      calls = std::max(calls, Engine::Render::Stats().drawCalls);
      triangles = std::max(triangles, Engine::Render::Stats().triangles);
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (double m : ms) mean += m;
    mean /= static_cast<double>(ms.size());
    std::printf(
        "level_render level=%d W=%d H=%d frames=%d max_draw_calls=%d max_triangles=%llu mean_ms=%.2f "
        "p95_ms=%.2f\n",
        n, args.renderWidth, args.renderHeight, args.frames, calls,
        static_cast<unsigned long long>(triangles), mean, sorted[sorted.size() * 95 / 100]);
    if (calls > worstCalls) worstCalls = calls, worstCallsLevel = n;
    if (triangles > worstTriangles) worstTriangles = triangles, worstTrianglesLevel = n;
  }
  const bool within = worstCalls <= 200 && worstTriangles <= 300000;
  std::printf(
      "level_render levels=%d max_draw_calls=%d (level %d) max_triangles=%llu (level %d) budget=200/300000 "
      "%s\n",
      args.levels, worstCalls, worstCallsLevel, static_cast<unsigned long long>(worstTriangles),
      worstTrianglesLevel, within ? "within" : "OVER");
  Engine::Window::Close();
  return within ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  CLI::App cli{"Each story level loaded and played headless or drawn offscreen"};
  AddOptions(cli, args);
  CLI11_PARSE(cli, argc, argv);
  Engine::Log::SetEchoLevel(Engine::LogLevel::Warning);
  if (args.renderWidth > 0) return RenderBudget(args);
  std::printf("level load_first_ms load_cached_ms\n");
  for (int n = 1; n <= args.levels; ++n) {
    TempDir store, cache;
    Content::Gameplay::SetNavigationCacheFolder(cache.path);
    double first = 0, cached = 0;
    {
      Game game(store.path);
      first = game.Load(n);
    }
    {
      Game game(store.path);
      cached = game.Load(n);
    }
    std::printf("%5d %13.0f %14.0f\n", n, first * 1000, cached * 1000);
  }

  // The busiest level: the player in the middle of the hostile area, every fighter after it.
  TempDir store, cache;
  Content::Gameplay::SetNavigationCacheFolder(cache.path);
  Game game(store.path);
  if (game.Load(args.busiest) < 0) {
    std::fprintf(stderr, "bench_level: level %d did not load\n", args.busiest);
    return 1;
  }
  const Story::LevelData* level = Story::Story().Level(args.busiest);
  Gunward::PlayerBehaviour* player = Gunward::PlayerBehaviour::GetInstance();
  if (!level || !player) return 1;
  Engine::GameObject::Create("Medic")->AddComponent<Medic>();
  const Engine::Vec2 c = level->area.Centre();
  Engine::NavMeshHit hit;
  Engine::Vec3 place{c.x, 0, c.y};
  if (Engine::Navigation::SamplePosition(place, hit, 6)) place = hit.position;
  player->GetTransform().SetPosition(place + Engine::Vec3{0, 0.1f, 0});
  for (int i = 0; i < args.warmup; ++i) game.runtime->Step(FrameTime);
  const int soldiersAtStart = Living<Gunward::EnemyBehaviour>(),
            zombiesAtStart = Living<Gunward::ZombieBehaviour>();
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(args.frames));
  uint64_t allocs = 0, allocatingFrames = 0;
  if (args.traceAllocations) {
    // Switching tracing on the first time loads the unwinder, which allocates: not in a frame.
    Bench::TraceAllocations(true);
    Bench::TraceAllocations(false);
  }
  for (int i = 0; i < args.frames; ++i) {
    const uint64_t before = Bench::Allocations();
    const auto t0 = std::chrono::steady_clock::now();
    if (args.traceAllocations) Bench::TraceAllocations(true);
    game.runtime->Step(FrameTime);
    if (args.traceAllocations) Bench::TraceAllocations(false);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const uint64_t after = Bench::Allocations();
    allocs += after - before;
    allocatingFrames += after != before;
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= static_cast<double>(ms.size());
  std::printf(
      "busiest level=%d soldiers=%d zombies=%d mean_ms=%.3f p95_ms=%.3f max_ms=%.3f allocs_per_frame=%.2f "
      "allocating_frames=%llu of %d (%s)\n",
      args.busiest, soldiersAtStart, zombiesAtStart, mean, sorted[sorted.size() * 95 / 100], sorted.back(),
      static_cast<double>(allocs) / static_cast<double>(args.frames),
      static_cast<unsigned long long>(allocatingFrames), args.frames,
      Bench::CountsMalloc() ? "operator new and malloc" : "operator new only");
  std::printf("  living at the end: soldiers=%d zombies=%d player=%s\n", Living<Gunward::EnemyBehaviour>(),
              Living<Gunward::ZombieBehaviour>(), player->IsAlive() ? "alive" : "dead");
  return 0;
}
