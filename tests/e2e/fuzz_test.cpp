// Seeded fuzzing of the program's two inputs: random and mutated drive-protocol lines in every
// scene (one reply line per command, each "ok" or "error", no crash, no sanitizer report), and
// random and mutated command lines (a clean exit or a clear error, never a crash or a hang).
#include "program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// prefix followed by the number (appended: GCC 12 at -O3 warns falsely on "text" + std::to_string).
std::string Numbered(const char* prefix, long long n) {
  std::string out = prefix;
  out += std::to_string(n);
  return out;
}

// Starting lines for the fuzzer, drawn with equal chance and usually mutated before use. Every
// line must stay free of newlines, as each one is counted as one command. Two kinds do not reach
// the program as written here: Tame turns "load 0" into "log" and gives every "step" a new frame
// count.
const std::vector<std::string> Commands = {"step 1",
                                           "step 0",
                                           "step 3",
                                           "scene",
                                           "load 0",
                                           "log",
                                           "events",
                                           "sound",
                                           "store get cash int",
                                           "store set cash int 5",
                                           "store set name text hello  world",
                                           "store get name text",
                                           "store has cash",
                                           "store set f float 0.5",
                                           "store get f float",
                                           "raycast 0 1 0 0 -1 0",
                                           "key down 119",
                                           "key up w",
                                           "mouse move 10 -5",
                                           "mouse down 0",
                                           "mouse up 0",
                                           "touch down 1 100 100",
                                           "touch move 1 120 90",
                                           "touch up 1 120 90",
                                           "click Canvas/Button",
                                           "text Canvas",
                                           "active Player",
                                           "anim Player Speed",
                                           "get player.HP",
                                           "get player.Position",
                                           "get player.Forward",
                                           "get soldier[0].State",
                                           "get zombie[0].IsAlive",
                                           "get camera.Forward",
                                           "get weapon.BulletsInMag",
                                           "count soldier",
                                           "count zombie"};

// Values at the edges of parsing: 1e39 is above the largest float, 4294967296 is 2^32, and
// -2147483649 is one below the smallest 32-bit int. None holds a newline, which would split a
// command in two. The last entry passes its length, 8, because building it from the bare literal
// would stop at the zero byte.
const std::vector<std::string> Oddities = {"nan",
                                           "inf",
                                           "-inf",
                                           "1e39",
                                           "-1e39",
                                           "4294967296",
                                           "-2147483649",
                                           "99999999999999999999999",
                                           "",
                                           " ",
                                           "\t",
                                           "\\",
                                           "\"",
                                           "\x01",
                                           "\x7f",
                                           "\xff\xfe",
                                           "soldier[-1].State",
                                           "soldier[4294967296].State",
                                           "zombie[99999999].IsAlive",
                                           "[",
                                           "]",
                                           ".",
                                           "..",
                                           "/",
                                           "//",
                                           "%s%n",
                                           "0x10",
                                           "1e-45",
                                           "-0",
                                           "+5",
                                           "text",
                                           "int",
                                           "float",
                                           "get",
                                           "store",
                                           std::string(3000, 'a'),
                                           std::string("nul\0byte", 8)};

// Splits on spaces and tabs only and drops empty pieces, so runs of separators count as one. A
// carriage return stays in its word, which is why Tame also compares with "step\r".
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string w;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  // The last word has no separator after it, so the loop has not stored it yet.
  if (!w.empty()) out.push_back(w);
  return out;
}

// Returns line changed in one of seven equally likely ways. The result has no newline as long as
// line has none, and it may be empty.
std::string Mutate(std::string line, std::mt19937_64& rng) {
  // n must not be zero, as it is a divisor; callers that pick a position pass size() + 1, which
  // also makes the end of the line a valid choice.
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  switch (pick(7)) {
    case 0: {  // one word becomes an oddity
      std::vector<std::string> w = Words(line);
      // An empty or blank line has no word to replace, and pick(0) would divide by zero.
      if (w.empty()) return Oddities[pick(Oddities.size())];
      w[pick(w.size())] = Oddities[pick(Oddities.size())];
      std::string out;
      // Joins the words with single spaces. An empty oddity still leaves its separator, so "step
      // 1" can become "step "; in first place it vanishes, leaving "1".
      for (const auto& x : w) out += (out.empty() ? "" : " ") + x;
      return out;
    }
    case 1:  // a random byte somewhere (never a newline: that would make two commands)
      for (int k = 0; k < 3; ++k) {
        char c = static_cast<char>(rng() % 256);
        if (c == '\n') c = '\r';
        // The position is drawn afresh for each byte because the line grows by one each time.
        line.insert(line.begin() + static_cast<long>(pick(line.size() + 1)), c);
      }
      return line;
    case 2:  // cut short
      // The length kept runs from nothing to the whole line, so the result can be an empty command
      // or an unchanged one.
      return line.substr(0, pick(line.size() + 1));
    case 3:  // an oddity appended
      return line + (rng() % 2 ? " " : "\t") + Oddities[pick(Oddities.size())];
    case 4:  // two commands run together
      return line + " " + Commands[pick(Commands.size())];
    case 5:  // separators doubled and mixed
      for (char& c : line)
        if (c == ' ' && rng() % 2) c = '\t';
      // The trailing carriage return imitates a line that ends in CR LF once the caller adds its
      // newline.
      return "  " + line + " \r";
    default:  // pure noise
    {
      std::string noise;
      const size_t n = pick(40);
      for (size_t k = 0; k < n; ++k) {
        char c = static_cast<char>(rng() % 256);
        // Replacing the newline instead of skipping it keeps the noise at exactly n bytes, 0 to
        // 39.
        noise += c == '\n' ? ' ' : c;
      }
      return noise;
    }
  }
}

// Keeps a fuzz run short and inside its directory: long steps, aiming, screenshots (which write
// files) and quitting are replaced by harmless commands.
std::string Tame(const std::string& line, std::mt19937_64& rng) {
  std::string trimmed = line;
  // Trailing blanks and carriage returns are removed for the quit test alone, so that "quit\r" is
  // caught too. A quit that got through would end the program early, and the replies would be
  // fewer than the commands counted.
  while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' ' || trimmed.back() == '\t'))
    trimmed.pop_back();
  if (trimmed == "quit" || trimmed.rfind("quit ", 0) == 0) return "scene";
  const std::vector<std::string> w = Words(line);
  // A blank line goes out as it is, and the test still expects a reply to it. The return also
  // protects w[0] below.
  if (w.empty()) return line;
  // The whole line is replaced, so "step 4294967296" becomes a step of 0 to 3 frames. The 250
  // lines of a round can therefore add at most 750 frames this way.
  if (w[0] == "step" || w[0] == "step\r") return Numbered("step ", rng() % 4);
  // Dropping "load" keeps the run in the scene its SceneRun chose.
  if (w[0] == "aim" || w[0].rfind("screenshot", 0) == 0 || w[0] == "load") return "log";
  return line;
}

// Searches for the marks that the address, undefined-behaviour and leak sanitizers print in their
// reports; "runtime error:" is the undefined-behaviour one.
bool CleanOfSanitizerReports(const std::string& err) {
  return err.find("AddressSanitizer") == std::string::npos &&
         err.find("runtime error:") == std::string::npos && err.find("LeakSanitizer") == std::string::npos;
}

struct SceneRun {
  // Feeds the random seed and becomes the end of the test's name, so it must be unique and made of
  // letters and digits.
  const char* name;
  std::vector<std::string> args;
  const char* first;  // a command run first (entering the scene), or empty
};

class DriveFuzz : public ::testing::TestWithParam<SceneRun> {};

TEST_P(DriveFuzz, EveryRandomOrMutatedLineGetsExactlyOneReplyLine) {
  const SceneRun& scene = GetParam();
  // The name's hash adds 0 to 999 to the base, giving scenes their own sequences. The generator
  // lives outside the round loop, so the second round continues the sequence instead of repeating
  // the first. Standard libraries may hash differently, so a failure is sure to repeat only with
  // the same one.
  std::mt19937_64 rng(0x5eed0000u + std::hash<std::string>{}(scene.name) % 1000);
  for (int round = 0; round < 2; ++round) {
    E2E::TempDir dir;
    std::vector<std::string> args = {"--headless", "--drive", "--data-dir", dir.Path().string()};
    args.insert(args.end(), scene.args.begin(), scene.args.end());
    std::string input;
    int commands = 0;
    // Reads the first character, so first must be "" and not null when there is nothing to run.
    // The command skips Tame, which would turn "load 1" into "log".
    if (*scene.first) {
      input += std::string(scene.first) + "\n";
      ++commands;
    }
    for (int i = 0; i < 250; ++i) {
      std::string line = Commands[rng() % Commands.size()];
      if (rng() % 3 != 0) line = Mutate(line, rng);
      // This draw is independent of the one above: a quarter of the lines (1/3 × 3/4) stay
      // unmutated and a sixth (2/3 × 1/4) are mutated twice.
      if (rng() % 4 == 0) line = Mutate(line, rng);
      // Tame comes last because a mutation can itself produce a long step.
      input += Tame(line, rng) + "\n";
      ++commands;
    }
    const E2E::RunResult r = E2E::Run(args, input);
    // The script has no quit, so reaching the end of the input must also end the program with 0.
    EXPECT_EQ(r.exitCode, 0) << scene.name << " round " << round << "\n" << r.err.substr(0, 2000);
    EXPECT_TRUE(CleanOfSanitizerReports(r.err)) << r.err.substr(0, 4000);
    const std::vector<std::string> lines = E2E::Lines(r.out);
    // Stops here on a mismatch, since the reply numbers reported below would no longer match the
    // commands.
    ASSERT_EQ(static_cast<int>(lines.size()), commands) << scene.name << " round " << round;
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool framed = lines[i] == "ok" || lines[i] == "error" || lines[i].rfind("ok ", 0) == 0 ||
                          lines[i].rfind("error ", 0) == 0;
      EXPECT_TRUE(framed) << "reply " << i << ": " << lines[i].substr(0, 200);
      // The byte is read as unsigned because UTF-8 bytes from 0x80 up would be negative in a
      // signed char and fail the comparison.
      for (unsigned char c : lines[i]) ASSERT_GE(c, 0x20) << "a control character in reply " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, DriveFuzz,
                         ::testing::Values(SceneRun{"MainMenu", {}, ""}, SceneRun{"Gameplay", {}, "load 1"},
                                           SceneRun{"Arena", {"--scene", "arena"}, ""},
                                           SceneRun{"Fight", {"--scene", "fight"}, ""},
                                           SceneRun{"Showcase", {"--scene", "showcase"}, ""}),
                         [](const ::testing::TestParamInfo<SceneRun>& p) {
                           return std::string(p.param.name);
                         });

// Random and mutated command lines: every run ends by itself with 0 or a clear message, never by a
// signal or a sanitizer report. Runs stay headless and short (at most a few frames) and keep their
// files in a directory of their own.
TEST(CommandLineFuzz, RandomAndMutatedOptionsExitCleanlyWithAMessage) {
  const std::vector<std::string> options = {"--frames", "--frame-time", "--seed",      "--scene", "--level",
                                            "--size",   "--touch",      "--autopilot", "--bogus", "-x",
                                            "--",       "--frames=",    "--seed=1",    "--help"};
  // Drawn independently of the option, so mismatched pairs such as "--size nan" are common. The
  // long numbers sit at integer limits: 2^64 - 1, 2^64 and 2^63.
  const std::vector<std::string> values = {"0",
                                           "1",
                                           "2",
                                           "-1",
                                           "abc",
                                           "1e7",
                                           "1e-9",
                                           "0.0001",
                                           "1",
                                           "nan",
                                           "inf",
                                           "18446744073709551615",
                                           "18446744073709551616",
                                           "-0",
                                           "9223372036854775808",
                                           "64x64",
                                           "10x",
                                           "x",
                                           "",
                                           "arena",
                                           "fight",
                                           "showcase",
                                           "nothing",
                                           "21",
                                           "0x10",
                                           std::string(500, '9')};
  std::mt19937_64 rng(0xc11);
  int runs = 0;
  for (int i = 0; i < 40; ++i) {
    E2E::TempDir dir;
    std::vector<std::string> args = {"--headless", "--data-dir", dir.Path().string()};
    bool framesGiven = false;
    const int n = static_cast<int>(rng() % 5);
    for (int k = 0; k < n; ++k) {
      std::string opt = options[rng() % options.size()];
      std::string value = values[rng() % values.size()];
      // Overwrites one character with a printable one, codes 33 to 126; an empty value has no
      // position to draw.
      if (rng() % 4 == 0 && !value.empty()) value[rng() % value.size()] = static_cast<char>(rng() % 94 + 33);
      // A run with many frames would only be slow, not wrong: frames stay at three or fewer.
      if (opt == "--frames") {
        long long f = 0;
        // Only the leading integer counts: "64x64" reads as 64 and becomes "3", "1e7" reads as 1
        // and stays, and "abc" gives no number and stays.
        if (std::sscanf(value.c_str(), "%lld", &f) == 1 && f > 3) value = "3";
        framesGiven = true;
      }
      args.push_back(opt);
      // One time in five the value is left out, so the next option, or the end of the line,
      // follows directly.
      if (rng() % 5 != 0) args.push_back(value);
    }
    if (!framesGiven) args.insert(args.end(), {"--frames", "2"});
    const E2E::RunResult r = E2E::Run(args);
    ++runs;
    std::string line;
    for (const auto& a : args) line += a + " ";
    // By the shell's convention a death by signal N is reported as 128 + N, for example 139 for a
    // segmentation fault (11).
    EXPECT_LT(r.exitCode, 128) << "ended by a signal: " << line << "\n" << r.err.substr(0, 2000);
    EXPECT_TRUE(CleanOfSanitizerReports(r.err)) << line << "\n" << r.err.substr(0, 4000);
    if (r.exitCode != 0) {
      EXPECT_FALSE(r.err.empty() && r.out.empty()) << "a failure says why: " << line;
    }
  }
  EXPECT_EQ(runs, 40);
}

}  // namespace
