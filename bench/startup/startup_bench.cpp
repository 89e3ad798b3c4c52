// Start-up and resident memory of the whole program, measured as separate processes: the time from
// starting gunward to the end of its first frame and its exit (--frames 1), headless, in the empty
// main menu and in the fight scene; and, with --memory, the largest resident set of the windowed
// game after a few seconds in each (a display is needed: run it under xvfb-run), with the game's
// own breakdown of what it holds at the end (gunward --memory-report).
//
//   bench_startup [--runs N] [--program PATH] [--memory] [--memory-frames N] [--width W --height H]
//
// Each case first runs once untimed with its own data directory, so the caches a first start fills
// (the navigation surface of the fight's map, the stored progress) are in place, as on a player's
// second start; the figures are the median and the fastest of the timed runs.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

extern char** environ;

namespace {

struct Args {
  int runs = 5;
  std::string program = GUNWARD_PROGRAM;
  bool memory = false;
  int memoryFrames = 300;
  int width = 1920, height = 1080;
};

void AddOptions(CLI::App& cli, Args& a) {
  cli.add_option("--runs", a.runs, "Timed runs of each scene")->check(CLI::Range(1, 1000));
  cli.add_option("--program", a.program, "The game program to start")->check(CLI::ExistingFile);
  cli.add_flag("--memory", a.memory, "Also measure the windowed game's resident memory");
  cli.add_option("--memory-frames", a.memoryFrames, "Frames of the windowed run")
      ->check(CLI::Range(1, 100000));
  cli.add_option("--width", a.width, "Window width")->check(CLI::Range(16, 8192));
  cli.add_option("--height", a.height, "Window height")->check(CLI::Range(16, 8192));
}

// A data directory of its own, removed at the end.
struct DataDir {
  std::filesystem::path path;
  DataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gunward-bench-startup-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~DataDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

struct Run {
  bool ok = false;
  double ms = 0;    // wall time from the spawn to the exit
  long peakKb = 0;  // largest resident set
  int exitCode = -1;
};

// Runs the program with the arguments, its output thrown away.
Run Spawn(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  Run r;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int err = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (err != 0) {
    std::fprintf(stderr, "bench_startup: cannot start %s: %s\n", program.c_str(), std::strerror(err));
    return r;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  r.peakKb = usage.ru_maxrss;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.ok = r.exitCode == 0;
  return r;
}

struct Case {
  const char* name;
  std::vector<std::string> args;  // besides the data directory
};

}  // namespace

int main(int argc, char** argv) {
  Args args;
  CLI::App cli{"Start-up of the game as whole processes, and its memory in a window"};
  AddOptions(cli, args);
  CLI11_PARSE(cli, argc, argv);
  // Timings on a shared machine swing with its load: print it beside them.
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  if (access(args.program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bench_startup: %s is not a program that can be run\n", args.program.c_str());
    return 1;
  }
  const std::vector<Case> cases = {{"menu", {}}, {"fight", {"--scene", "fight"}}};
  int failures = 0;
  for (const Case& c : cases) {
    DataDir data;
    if (data.path.empty()) {
      std::fprintf(stderr, "bench_startup: cannot create a temporary data directory\n");
      return 1;
    }
    std::vector<std::string> headless = {"--headless", "--frames", "1", "--data-dir", data.path.string()};
    headless.insert(headless.end(), c.args.begin(), c.args.end());
    const Run first = Spawn(args.program, headless);
    std::vector<Run> runs;
    for (int i = 0; i < args.runs; ++i) runs.push_back(Spawn(args.program, headless));
    const bool ok = first.ok && std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.ok; });
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    const Run& median = runs[runs.size() / 2];
    std::printf("startup scene=%s headless median_ms=%.1f min_ms=%.1f first_ms=%.1f peak_rss_mb=%.1f%s\n",
                c.name, median.ms, runs.front().ms, first.ms, static_cast<double>(median.peakKb) / 1024.0,
                ok ? "" : " FAILED");
    failures += !ok;
    if (!args.memory) continue;
    // The windowed game for a few seconds of frames; the peak resident set.
    std::vector<std::string> windowed = {
        "--frames",   std::to_string(args.memoryFrames),
        "--size",     std::to_string(args.width) + "x" + std::to_string(args.height),
        "--data-dir", data.path.string()};
    windowed.insert(windowed.end(), c.args.begin(), c.args.end());
    const std::string report = (data.path / "memory-report.txt").string();
    windowed.insert(windowed.end(), {"--memory-report", report});
    const Run w = Spawn(args.program, windowed);
    std::printf("memory scene=%s windowed=%dx%d frames=%d peak_rss_mb=%.1f%s\n", c.name, args.width,
                args.height, args.memoryFrames, static_cast<double>(w.peakKb) / 1024.0,
                w.ok ? "" : " FAILED");
    if (std::FILE* f = std::fopen(report.c_str(), "r")) {
      char line[1024];
      if (std::fgets(line, sizeof line, f)) std::printf("  at the end: %s", line);
      std::fclose(f);
    }
    failures += !w.ok;
  }
  return failures ? 1 : 0;
}
