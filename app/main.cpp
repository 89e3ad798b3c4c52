// gunward: the program. Parses the command line, builds the runtime and its facilities, and runs
// the game in a window, headless on a fixed frame time, or under the drive protocol.
#include "autopilot/driver.h"
#include "content/scenes/scene_list.h"
#include "core/auto_loader.h"
#include "drive_session.h"
#include "input/input_mode.h"
#include "memory_report.h"
#include "monkey_run.h"
#include "options.h"
#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/render.h"
#include "platform/window/window.h"
#include "progress/stored_keys.h"
#include "services.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

int RunGame(const App::Options& opt, bool offscreen) {
  Gunward::InputMode::SetTouch(opt.touch);
  Engine::RuntimeConfig config;
  config.fixedDeltaTime = 0.02f;
  config.seed = opt.seed;
  Engine::Runtime runtime(config);
  // The drive protocol's log command reports everything since start-up, the store's recovery included.
  if (opt.drive) App::StartDriveLogJournal();
  if (!App::InstallServices(runtime, opt)) return 1;

  Content::InstallBuildList();
  Norvik::Core::AutoLoader::Register();
  runtime.RunStartupHooks();

  int first = 0;
  if (!opt.scene.empty()) {
    first = Content::SceneIndex(opt.scene);
    if (first < 0) {
      std::string names;
      for (const std::string& n : Content::SceneNames()) names += (names.empty() ? "" : ", ") + n;
      std::fprintf(stderr, "gunward: unknown scene '%s' (scenes: %s)\n", opt.scene.c_str(), names.c_str());
      App::ShutdownServices(runtime);
      return 2;
    }
  }
  if (opt.level > 0) {
    // As if chosen in the level list after level N-1 was won: the spawn number to set up (0 for
    // the first play of level 1, which opens with the cutscene) and the level's 0-based number.
    const bool firstPlay = opt.level == 1 && StoredKeys::startstory1.Get() == 0;
    StoredKeys::spanwer.Set(firstPlay ? 0 : opt.level);
    StoredKeys::LevelNumberUI.Set(opt.level - 1);
    first = Content::SceneIndex("Gameplay");
  }
  Engine::SceneManager::LoadScene(first);

  // The autopilot acts before each frame (its input is latched at the frame's start) and looks at
  // what the frame did after it.
  std::unique_ptr<Gunward::Autopilot::Driver> autopilot;
  if (opt.autopilot) {
    Gunward::Autopilot::Config pilot;
    pilot.level = opt.level;
    pilot.touch = opt.touch;
    pilot.seed = opt.seed;
    pilot.showStatus =
        !opt.headless || opt.drive || !opt.screenshotDir.empty();  // wherever a frame is seen or captured
    pilot.lastLevel = opt.untilLevel;
    autopilot = Gunward::Autopilot::MakeDriver(pilot);
    // Headless, the same seed and store give the same run: a load's frames do not follow its workers.
    if (opt.headless) Engine::SceneManager::SetJobsFinishWithinFrame(true);
  }
  auto step = [&](float seconds) {
    if (autopilot) autopilot->BeforeFrame();
    runtime.Step(seconds);
    if (autopilot) autopilot->AfterFrame();
  };
  auto playing = [&] { return !autopilot || !autopilot->Finished(); };
  // --screenshots: the screen as a PNG every few seconds of game time (shot-0001.png, ...), to look at
  // a run afterwards.
  double nextShotAt = 0;
  int shots = 0;
  auto shootIfDue = [&] {
    if (opt.screenshotDir.empty() || Engine::Render::ScreenshotPending()) return;
    const double now = Engine::Time::GameTime();
    if (now < nextShotAt) return;
    nextShotAt = now + opt.screenshotEvery;
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", ++shots);
    Engine::Render::RequestScreenshot((std::filesystem::path(opt.screenshotDir) / name).string());
  };

  int code = 0;
  if (opt.drive) {
    App::DriveSession::Get().SetStepper([&] { step(opt.frameTime); });
    code = App::RunDriveLoop(0, std::cout);
  } else if (opt.monkeySeconds > 0) {
    code = App::RunMonkey(runtime, opt);
  } else if (offscreen) {
    // Frames count from 1; the capture is written at the end of frame N.
    Engine::Render::RequestScreenshot(opt.screenshot, static_cast<uint64_t>(opt.atFrame));
    while (Engine::Render::ScreenshotPending() && !App::StopRequested()) step(opt.frameTime);
    const auto& shot = Engine::Render::LastScreenshot();
    if (!shot.ok) {
      std::fprintf(stderr, "gunward: the screenshot could not be written: %s\n", shot.error.c_str());
      code = 1;
    }
  } else if (opt.headless) {
    for (long long f = 0; (opt.frames < 0 || f < opt.frames) && !App::StopRequested() && playing(); ++f) {
      shootIfDue();
      step(opt.frameTime);
    }
  } else {
    // Ctrl-C or a kill ends the windowed game as the window's close button does.
    // A few frames after a scene has loaded (its programs compiled, its uploads done) the pages
    // the allocator holds free go back to the system.
    long long trimAt = 3, frame = 0;  // the first scene is loaded already
    const int trimListener =
        Engine::SceneManager::AddSceneLoadedListener([&](Engine::Scene&) { trimAt = frame + 3; });
    for (long long f = 0; (opt.frames < 0 || f < opt.frames) && !App::StopRequested() && playing() &&
                          Engine::Window::PumpEvents();
         ++f) {
      shootIfDue();
      step(Engine::Window::WaitForNextFrame());
      if (++frame == trimAt) malloc_trim(0);
    }
    Engine::SceneManager::RemoveSceneLoadedListener(trimListener);
  }
  if (!opt.memoryReport.empty()) App::WriteMemoryReport(opt.memoryReport);
  if (autopilot) {
    if (!autopilot->Finished())
      autopilot->Stop(App::StopRequested() ? "stopped by a signal" : "the program stopped before the end");
    // Under the drive protocol standard output carries only its replies.
    autopilot->Report(opt.drive ? stderr : stdout);
    if (code == 0) code = autopilot->ExitCode();
  }
  App::ShutdownServices(runtime);
  return code;
}

int Run(const App::Options& opt) {
  const bool offscreen = !opt.screenshot.empty();
  const bool windowed = !opt.headless && !offscreen;
  if (windowed) {
    if (auto message = Engine::DetectNoDisplay()) {
      std::fprintf(stderr, "gunward: %s\n", message->c_str());
      return 2;
    }
    // The GL driver's and the game's threads share two allocator arenas rather than one each (a
    // software renderer starts a thread per core): the pages each arena keeps free are not
    // multiplied by the thread count. Little is allocated while playing, so they seldom meet.
    mallopt(M_ARENA_MAX, 2);
  }
  Engine::WindowConfig window;
  window.width = opt.width;
  window.height = opt.height;
  window.mode = offscreen ? Engine::WindowMode::Offscreen
                          : (opt.headless ? Engine::WindowMode::None : Engine::WindowMode::Window);
  if (!Engine::Window::Open(window)) {
    std::fprintf(stderr, "gunward: could not open the %s\n", offscreen ? "offscreen GL context" : "window");
    return 1;
  }
  int code = RunGame(opt, offscreen);  // the runtime and its GL objects go before the window
  Engine::Window::Close();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  App::InstallStopSignals();
  App::Options opt;
  CLI::App cli{"Gunward: a third-person shooter"};
  cli.add_flag("--headless", opt.headless,
               "Run without a window, sound device or GL context, on a fixed frame time");
  cli.add_flag("--drive", opt.drive, "Read the drive protocol on standard input (frames advance on 'step')");
  cli.add_flag("--touch", opt.touch, "Use the on-screen touch controls instead of keyboard and mouse");
  cli.add_flag("--autopilot", opt.autopilot,
               "Let the autopilot play through the player's input: with --level N that level, else the "
               "campaign from the menu; exits 0 when it won");
  cli.add_flag("--offline", opt.offline, "Act as if the internet were unreachable (links, sharing, videos)");
  cli.add_option("--clock", opt.clock,
                 "Stop the game's clock at an ISO-8601 date-time (timers, daily rewards)");
  // Numbers are taken as text and checked by the game's own parsers, so every mistake gets one
  // plain sentence ("--frames: not a number: abc") instead of the library's generic range text.
  std::string framesText, frameTimeText, seedText, atFrameText;
  cli.add_option("--frames", framesText, "Run this many frames, then exit");
  cli.add_option("--frame-time", frameTimeText,
                 "Seconds per frame when headless (default 1/60, 0.0001 to 1)");
  std::string monkeyText;
  cli.add_option("--monkey", monkeyText,
                 "Let a seeded random player (--seed) press anything for SECONDS of play: frames x the "
                 "fixed frame time, also in the window; stops at the first broken invariant")
      ->type_name("SECONDS");
  std::string size;
  cli.add_option("--size", size, "Logical screen size WxH (default 1920x1080)");
  cli.add_option("--data-dir", opt.dataDir, "Directory of the player's stored progress");
  cli.add_option("--seed", seedText,
                 "Seed of the game's random source (default 1, 0 to 18446744073709551615)");
  std::string sceneNames;
  for (const std::string& n : Content::SceneNames()) sceneNames += (sceneNames.empty() ? "" : ", ") + n;
  cli.add_option("--scene", opt.scene,
                 "Open a scene by name: " + sceneNames + " (showcase is the look scene of the game's art)");
  cli.add_option("--level", opt.level, "Start straight in a story level (1-20)")->check(CLI::Range(1, 20));
  cli.add_option("--until-level", opt.untilLevel,
                 "With --autopilot and no --level: end the campaign once this level is won (default 20; 0: "
                 "only into the next level and home)")
      ->check(CLI::Range(0, 20));
  cli.add_option("--memory-report", opt.memoryReport,
                 "After the last frame, write what the process holds (resident set by kind, the "
                 "allocator, GPU textures and meshes, sound clips) to FILE")
      ->type_name("FILE");
  auto* shot = cli.add_option("--screenshot", opt.screenshot, "Render offscreen and write frame N as a PNG");
  cli.add_option("--at-frame", atFrameText, "Frame to capture with --screenshot (from 1)")->needs(shot);
  std::string everyText;
  auto* shots = cli.add_option("--screenshots", opt.screenshotDir,
                               "Write the screen as a PNG into this existing directory every few seconds of "
                               "game time (shot-0001.png, ...), in the window or headless")
                    ->excludes(shot);
  cli.add_option("--screenshot-every", everyText, "Game seconds between --screenshots (default 3)")
      ->needs(shots);
  try {
    cli.parse(argc, argv);
    App::ParseNumberOptions(framesText, frameTimeText, seedText, atFrameText, opt);
    App::ParseMonkeySeconds(monkeyText, opt);
    App::ParseScreenshotEvery(everyText, opt);
    if (opt.monkeySeconds > 0 && (opt.drive || opt.autopilot || !opt.screenshot.empty()))
      throw CLI::ValidationError("--monkey",
                                 "plays on its own: not with --drive, --autopilot or --screenshot");
    if (!size.empty()) {
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
          w < 64 || h < 64 || w > 16384 || h > 16384)
        throw CLI::ValidationError("--size", "expected WxH with each side 64..16384, got '" + size + "'");
      opt.width = w;
      opt.height = h;
    }
    if (!opt.clock.empty()) {
      int64_t moment = 0;
      if (!Engine::Clock::ParseIso8601(opt.clock, moment))
        throw CLI::ValidationError("--clock", "expected an ISO-8601 date-time, got '" + opt.clock + "'");
      Engine::Clock::Set(moment);
    }
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  try {
    return Run(opt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gunward: %s\n", e.what());
    return 1;
  }
}
