// The campaign benchmark: runs `gunward --headless --autopilot` on a fresh store (a temporary data
// directory, the clock stopped at a fixed moment, no internet) and prints, from the program's summary
// lines, each play of a level with its game and real seconds, then the real seconds of the whole run.
// Pin it to one core to measure the one-core figure: taskset -c 0 bench_campaign.
//
//   bench_campaign [--until-level N] [--seed S] [--program PATH]
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

namespace {

struct Args {
  int until = 20;
  uint64_t seed = 1;
  std::string program = GUNWARD_BIN;
};

void AddOptions(CLI::App& cli, Args& a) {
  cli.add_option("--until-level", a.until, "Play until this level is won (0: the menu only)")
      ->check(CLI::Range(0, 20));
  cli.add_option("--seed", a.seed, "The pilot's random seed");
  cli.add_option("--program", a.program, "The game program to run")->check(CLI::ExistingFile);
}

// The value of "key=" in a summary line, or empty.
std::string Field(const std::string& line, const std::string& key) {
  std::string tag(1, ' ');
  tag.append(key).append(1, '=');
  const size_t at = line.find(tag);
  if (at == std::string::npos) return {};
  const size_t from = at + tag.size();
  return line.substr(from, line.find(' ', from) - from);
}

// The machine's load over the last minute, as uptime shows it (the timing's context).
std::string LoadAverage() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return "unknown";
  char text[64] = {};
  const bool ok = std::fscanf(f, "%63s", text) == 1;
  std::fclose(f);
  return ok ? text : "unknown";
}

// Only characters a shell leaves alone go into the command line.
bool Plain(const std::string& s) {
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+", c))) return false;
  return !s.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  CLI::App cli{"The whole campaign played by the autopilot from a fresh store"};
  AddOptions(cli, a);
  CLI11_PARSE(cli, argc, argv);
  std::string pattern = (std::filesystem::temp_directory_path() / "gunward-bench-campaign-XXXXXX").string();
  if (!mkdtemp(pattern.data()) || !Plain(pattern) || !Plain(a.program)) {
    std::fprintf(stderr, "bench_campaign: no usable temporary directory or program path\n");
    return 1;
  }
  std::string command = a.program;
  command.append(" --headless --autopilot --offline --clock 2026-06-01T12:00:00+00:00 --until-level ")
      .append(std::to_string(a.until))
      .append(" --seed ")
      .append(std::to_string(a.seed))
      .append(" --data-dir ")
      .append(pattern)
      .append(" 2>/dev/null");
  const std::string loadBefore = LoadAverage();
  const auto start = std::chrono::steady_clock::now();
  std::FILE* out = popen(command.c_str(), "r");
  if (!out) {
    std::fprintf(stderr, "bench_campaign: could not start %s\n", a.program.c_str());
    return 1;
  }
  // The level lines come first, then the real time of each level, then the campaign's line.
  struct Play {
    int level;
    std::string game, deaths;
  };
  std::vector<Play> plays;
  // A level played twice (given up once) has a line of each kind per play, in order.
  std::map<int, std::vector<std::pair<std::string, std::string>>> wall;
  std::string summary, hash;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, out)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind("autopilot level=", 0) == 0) {
      const int level = std::atoi(Field(line.substr(9), "level").c_str());
      plays.push_back({level, Field(line, "time_s"),
                       Field(line, "deaths") + (Field(line, "won") == "yes" ? "" : " (not won)")});
    } else if (line.rfind("autopilot wall ", 0) == 0) {
      wall[std::atoi(Field(line, "level").c_str())].push_back(
          {Field(line, "wall_s"), Field(line, "load_wall_s")});
    } else if (line.rfind("autopilot campaign ", 0) == 0) {
      summary = line;
    } else if (line.rfind("autopilot hash=", 0) == 0) {
      hash = line;
    } else if (line.rfind("autopilot check ", 0) == 0) {
      std::printf("%s\n", line.c_str());
    }
  }
  std::printf("| level | game s | deaths | real s | of which loading |\n| --- | --- | --- | --- | --- |\n");
  std::map<int, size_t> seen;
  for (const Play& p : plays) {
    const int level = p.level;
    const size_t k = seen[level]++;
    const auto& w = wall[level];
    const std::pair<std::string, std::string> times =
        k < w.size() ? w[k] : std::pair<std::string, std::string>{};
    std::printf("| %d | %s | %s | %s | %s |\n", level, p.game.c_str(), p.deaths.c_str(), times.first.c_str(),
                times.second.c_str());
  }
  const int status = pclose(out);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  std::printf("\n%s\n%s\n", summary.c_str(), hash.c_str());
  // The processor time of the run is steadier than its real time on a shared machine.
  rusage used{};
  getrusage(RUSAGE_CHILDREN, &used);
  const double cpu = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
  std::printf(
      "campaign: levels won %s, real time %.1f s for the whole program run (%.1f s of processor "
      "time), exit status %d, load %s before and %s after\n",
      Field(summary, "levels_won").c_str(), seconds, cpu, WEXITSTATUS(status), loadBefore.c_str(),
      LoadAverage().c_str());
  return summary.empty() || WEXITSTATUS(status) != 0 ? 1 : 0;
}
