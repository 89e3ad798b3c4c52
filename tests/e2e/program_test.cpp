// The program's command line and the drive protocol's base commands, run as a player's tools would.
#include "program.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using E2E::Lines;

// The frame limit is what ends this run, since a headless run without it goes on until a signal.
// Standard output must stay empty when no drive session is asked for.
TEST(Program, HeadlessRunOfSixHundredFramesExitsZero) {
  E2E::TempDir dir;
  auto r = E2E::Run({"--headless", "--frames", "600", "--data-dir", dir.Path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// SDL and OpenAL are loaded when a window, an offscreen context or a sound device is first opened:
// a headless run starts without them (and the tens of libraries they bring), a screenshot loads
// SDL for its offscreen context and still no sound. The loader's own trace says what was loaded.
TEST(Program, SdlAndOpenAlAreLoadedOnlyWhenAContextOrASoundDeviceIsOpened) {
  struct Case {
    std::vector<std::string> args;
    bool sdl;
  };
  E2E::TempDir dir;
  const std::string data = dir.Path().string();
  const std::string shot = (dir.Path() / "menu.png").string();
  for (const Case& c : {Case{{"--headless", "--frames", "3", "--data-dir", data}, false},
                        Case{{"--screenshot", shot, "--at-frame", "2", "--data-dir", data}, true}}) {
    // Run's child inherits the environment, so the variable is set in the test process just before
    // the call and removed right after it; left set, it would fill the standard error of later
    // runs with loader lines. The glibc loader writes this trace to standard error, which Run
    // captures in err.
    setenv("LD_DEBUG", "libs", 1);
    auto r = E2E::Run(c.args);
    unsetenv("LD_DEBUG");
    EXPECT_EQ(r.exitCode, 0) << c.args[0];
    // This is the control for the checks below: an empty trace would also contain no SDL and no
    // OpenAL, and the headless case would pass without proving anything.
    EXPECT_NE(r.err.find("libfmt.so"), std::string::npos) << "no loader trace: " << r.err.substr(0, 200);
    // Comparing with the flag tests both directions: SDL must be absent from the headless trace
    // and present in the screenshot's.
    EXPECT_EQ(r.err.find("libSDL2-2.0.so.0") != std::string::npos, c.sdl) << c.args[0];
    EXPECT_EQ(r.err.find("libopenal.so.1"), std::string::npos) << c.args[0];
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(shot));
}

// The list covers an unknown option, a value that is no number, a size without its height, a
// negative time and an option whose value is missing.
TEST(Program, MalformedOrUnknownOptionsSayWhatIsWrongAndFail) {
  for (auto args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--frames", "x"}, {"--size", "10x"}, {"--frame-time", "-1"}, {"--seed"}}) {
    auto r = E2E::Run(args);
    EXPECT_NE(r.exitCode, 0) << args[0];
    EXPECT_FALSE(r.err.empty()) << args[0];
  }
}

TEST(Program, HelpListsTheOptions) {
  auto help = E2E::Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option :
       {"--headless", "--drive", "--scene", "--data-dir", "--screenshot", "--autopilot", "--monkey"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// --level N opens the gameplay scene as if the level had been chosen after winning the one before:
// it runs without an error line, the drive sees the level and its count, and the store holds the
// spawn number and the level's 0-based number (spawn 0 for a first play of level 1).
TEST(Program, LevelStartsTheStoryLevelAsIfChosenInTheLevelList) {
  E2E::TempDir dir;
  const std::vector<std::string> base = {"--headless", "--data-dir", dir.Path().string()};
  auto quiet = base;
  // This run has no drive session, so its standard error is the place where a fault in 120 frames
  // of the level would show.
  quiet.insert(quiet.end(), {"--level", "4", "--frames", "120"});
  auto r = E2E::Run(quiet);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
  auto drive = base;
  drive.insert(drive.end(), {"--drive", "--level", "10"});
  auto d = E2E::Run(
      drive,
      "step 5\nlevel\nget checker.opponentsLeft\nstore get spanwer int\nstore get LevelNumberUI int\n");
  EXPECT_EQ(d.exitCode, 0);
  // The replies follow the script in order: 5 steps done, level 10, 12 opponents left, spawn
  // number 10, and 9 as the 0-based form of level 10.
  EXPECT_EQ(d.out, "ok 5\nok 10\nok 12\nok 10\nok 9\n");
  auto first = base;
  first.insert(first.end(), {"--drive", "--level", "1"});
  auto f = E2E::Run(first, "store get spanwer int\nstore get LevelNumberUI int\n");
  EXPECT_EQ(f.out, "ok 0\nok 0\n");
  auto menu = base;
  menu.insert(menu.end(), {"--drive"});
  // The directory is the one used above, so the store already holds a level number; the menu must
  // still answer none, because the reply depends on the level being played and not on the stored
  // value.
  EXPECT_EQ(E2E::Run(menu, "level\n").out, "ok none\n");
}

TEST(Program, TheMenuWeaponIsDrawnAtTheStartAndAnUncarriedOneChangesNothing) {
  struct Case {
    const char* stored;  // the menu's weapon tag
    const char* drawn;   // what the player holds after the start
    bool logged;         // whether the start says the tag names no carried weapon
    bool touch;          // on the phone's controls, whose fire panel shows with a drawn weapon
  };
  // AK47 is the case that falls back: a fresh store does not carry it, so the player starts with
  // the MP5 and the log says so. ScarL is drawn as stored, which shows that the MP5 is not simply
  // given every time.
  for (const Case& c :
       {Case{"MP5", "MP5", false, false}, Case{"ScarL", "ScarL", false, false},
        Case{"AK47", "MP5", true, false}, Case{"", "MP5", false, false}, Case{"MP5", "MP5", false, true}}) {
    E2E::TempDir dir;
    const std::vector<std::string> args = {"--headless", "--drive", "--data-dir", dir.Path().string()};
    // The tag is written by one process and read by the next, with the data directory as the link
    // between them. End of input closes the first session, so no quit is needed.
    ASSERT_EQ(E2E::Run(args, std::string("store set Weapon text ") + c.stored + "\n").exitCode, 0);
    std::vector<std::string> arena = args;
    arena.insert(arena.end(), {"--scene", "arena"});
    if (c.touch) arena.push_back("--touch");
    auto r = E2E::Run(arena,
                      "step 200\nget player.CurrentWeapon\nlog\nactive "
                      "PlayerControls/PlayerWeaponMobileInput/FireButton\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = Lines(r.out);
    // Four commands give four replies, and the log comes back as one line, so the fixed indices
    // below hold. The assertion stops the test before a short reply list is indexed out of range.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[1], std::string("ok ") + c.drawn) << c.stored;
    EXPECT_EQ(lines[2].find("is not carried") != std::string::npos, c.logged) << c.stored << ": " << lines[2];
    // The button is queried in each case to keep the reply count the same, but its state is
    // checked just for touch.
    if (c.touch) {
      EXPECT_EQ(lines[3], "ok true") << "the fire button shows";
    }
  }
}

TEST(Program, DriveAnswersOneLinePerCommandAndEndOfInputQuits) {
  E2E::TempDir dir;
  auto r = E2E::Run({"--headless", "--drive", "--data-dir", dir.Path().string()},
                    "scene\nstep 3\nbogus command\nload 1\nscene\nstep x\nstore has nothing\n");
  EXPECT_EQ(r.exitCode, 0);
  auto lines = Lines(r.out);
  // Seven commands, seven lines: a bad command is answered with an error line and the session
  // carries on, so replies stay matched to commands by position.
  ASSERT_EQ(lines.size(), 7u) << r.out;
  EXPECT_EQ(lines[0], "ok 0 MainMenu_UI");
  EXPECT_EQ(lines[1], "ok 3");
  // rfind with position 0 can match just at the start of the line, so this reads as "starts with
  // error".
  EXPECT_EQ(lines[2].rfind("error", 0), 0u);
  EXPECT_EQ(lines[3].rfind("ok ", 0), 0u);
  EXPECT_EQ(lines[4], "ok 1 Gameplay");
  EXPECT_EQ(lines[5].rfind("error", 0), 0u);
  // Here "nothing" is the key being asked for; a key that is not in the store gives a normal false
  // and not an error.
  EXPECT_EQ(lines[6], "ok false");
}

TEST(Program, StoredValuesReachTheNextProcessAndTextKeepsItsSpaces) {
  E2E::TempDir dir;
  // One space after the type ends the command's fixed part and the rest of the line is the value.
  // The text stored is therefore " two  spaces ", with its leading, double and trailing spaces,
  // and the reply puts "ok " in front of it.
  auto r1 = E2E::Run(
      {"--headless", "--drive", "--data-dir", dir.Path().string()},
      "store set cash int 250\nstore set name text  two  spaces \nstore set ratio float 0.1\nquit\n");
  ASSERT_EQ(r1.exitCode, 0);
  auto r2 =
      E2E::Run({"--headless", "--drive", "--data-dir", dir.Path().string()},
               "store get cash int\nstore get name text\nstore get ratio float\nstore get absent int\n");
  auto lines = Lines(r2.out);
  ASSERT_EQ(lines.size(), 4u) << r2.out;
  EXPECT_EQ(lines[0], "ok 250");
  EXPECT_EQ(lines[1], "ok  two  spaces ");
  EXPECT_EQ(lines[2], "ok 0.1");
  // Reading a key that was never set gives 0 without an error.
  EXPECT_EQ(lines[3], "ok 0");
}

TEST(Program, AGarbageStoreIsReportedAndTheLastGoodDataIsKept) {
  E2E::TempDir dir;
  ASSERT_EQ(E2E::Run({"--headless", "--drive", "--data-dir", dir.Path().string()}, "store set gold int 9\n")
                .exitCode,
            0);
  // A second clean start refreshes the last good copy.
  ASSERT_EQ(E2E::Run({"--headless", "--frames", "1", "--data-dir", dir.Path().string()}).exitCode, 0);
  {
    // Truncating first replaces the whole database, so the value 9 can come back just from the
    // copy kept by the earlier starts.
    std::ofstream f(dir.Path() / "progress.db", std::ios::binary | std::ios::trunc);
    f << "this is not a database at all, just garbage written over it";
  }
  auto r =
      E2E::Run({"--headless", "--drive", "--data-dir", dir.Path().string()}, "store get gold int\nlog\n");
  auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], "ok 9");
  EXPECT_NE(lines[1].find("damaged"), std::string::npos);
  // The damaged file must be moved aside and not deleted. The name is matched by its beginning
  // alone, so whatever follows "damaged" in it is left open.
  bool keptAside = false;
  for (auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().filename().string().find("progress.db.damaged") == 0) keptAside = true;
  EXPECT_TRUE(keptAside);
}

}  // namespace

namespace {

TEST(Program, CommandLineMistakesGetOneReadableSentence) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // The whole-number limits are those of 64-bit integers: 2^63-1 for frames and 2^64-1 for the
  // seed, so the seed ending in 616 is exactly one too large. The texts "nan" and "inf" do parse
  // as numbers, which is why they are answered with the range and not with "not a number".
  const Case cases[] = {
      {{"--frames", "abc"}, "--frames: not a number: abc"},
      {{"--frames", "-1"}, "--frames: must be a whole number from 0 to 9223372036854775807"},
      {{"--frames", "99999999999999999999"}, "--frames: must be a whole number from 0"},
      {{"--frame-time", "1e7"}, "--frame-time: must be between 0.0001 and 1"},
      {{"--frame-time", "nan"}, "--frame-time: must be between 0.0001 and 1"},
      {{"--frame-time", "inf"}, "--frame-time: must be between 0.0001 and 1"},
      {{"--frame-time", "0"}, "--frame-time: must be between 0.0001 and 1"},
      {{"--seed", "-1"}, "--seed: must be a whole number from 0 to 18446744073709551615"},
      {{"--seed", "18446744073709551616"}, "--seed: must be a whole number from 0 to 18446744073709551615"},
      {{"--seed", "x1"}, "--seed: not a number: x1"},
      {{"--screenshots", "shots", "--screenshot-every", "0"},
       "--screenshot-every: must be between 0.1 and 3600"},
      {{"--screenshots", "shots", "--screenshot-every", "often"}, "--screenshot-every: not a number: often"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = E2E::Run(args);
    EXPECT_NE(r.exitCode, 0) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 400u) << "one sentence, not a 309-digit range: " << r.err;
  }
  E2E::TempDir dir;
  // The upper limits themselves are accepted: a frame time of 1 and the largest seed run normally.
  EXPECT_EQ(E2E::Run({"--headless", "--frames", "2", "--frame-time", "1", "--seed", "18446744073709551615",
                      "--data-dir", dir.Path().string()})
                .exitCode,
            0);
}

TEST(Program, TextsComeBackExactlyOnOneLineAndOutOfRangeIndicesAreErrors) {
  E2E::TempDir dir;
  // The tab after "text" serves as the separator, so it is not part of the first value. The second
  // value is x, a backslash, y, the byte 1 and z; its line ends in \r\n and the \r is dropped.
  // 4294967296 is 2^32, which would turn into 0 if cut to 32 bits, and the query of soldier[0]
  // shows that such a mistake would find a real soldier. 1000001 is one step above the accepted
  // maximum.
  auto r = E2E::Run({"--headless", "--drive", "--scene", "fight", "--data-dir", dir.Path().string()},
                    "store set a text\tafter a tab\n"
                    "store get a text\n"
                    "store set b text x\\y\x01z\r\n"
                    "store get b text\n"
                    "get soldier[4294967296].State\n"
                    "get soldier[0].State\n"
                    "step 1000001\n");
  auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 7u) << r.out;
  EXPECT_EQ(lines[1], "ok after a tab");
  EXPECT_EQ(lines[3], "ok x\\\\y\\u0001z");
  EXPECT_EQ(lines[4].rfind("error bad index", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("ok ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6].rfind("error usage: step N", 0), 0u) << lines[6];
}

TEST(Program, ALongStepEndsWithTheInput) {
  E2E::TempDir dir;
  // Run closes the pipe once this line is written, so the input ends while the steps are still
  // going. The command must notice that, answer once and let the program exit with 0.
  auto r = E2E::Run({"--headless", "--drive", "--data-dir", dir.Path().string()}, "step 1000000\n");
  auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(lines[0].rfind("error interrupted after", 0), 0u) << lines[0];
  EXPECT_EQ(r.exitCode, 0);
}

TEST(Program, ScreenshotsGoOnlyToPlainFilesInDirectoriesThatExist) {
  E2E::TempDir dir;
  const std::string shot = (dir.Path() / "shot.png").string();
  auto r =
      E2E::Run({"--headless", "--drive", "--data-dir", dir.Path().string()},
               "screenshot /dev/null\nscreenshot /dev/stdout\nscreenshot " + dir.Path().string() +
                   "/missing/dir/x.png\nscreenshot " + dir.Path().string() + "\nscreenshot " + shot + "\n");
  auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  // The four refused targets are two devices, a file in a missing directory and a path that is
  // itself a directory.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].rfind("error ", 0), 0u) << i << ": " << lines[i];
  EXPECT_EQ(lines[4], "ok " + shot);
  std::ifstream png(shot, std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  // A PNG file starts with a byte outside ASCII followed by these three letters, hence the offset
  // of 1.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing")) << "no directory is created";
  // The command line's capture fails the run when the file cannot be written whole.
  auto bad = E2E::Run(
      {"--screenshot", (dir.Path() / "nowhere" / "x.png").string(), "--data-dir", dir.Path().string()});
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("screenshot"), std::string::npos) << bad.err;
  // A run's screenshots every so many game seconds: 200 frames of 1/60 s, one a second from the start.
  const std::filesystem::path shots = dir.Path() / "shots";
  std::filesystem::create_directory(shots);
  // 200 frames last about 3.3 seconds, so pictures fall at 0, 1, 2 and 3 seconds: four files, and
  // a fifth would need the run to reach 4 seconds.
  auto run = E2E::Run({"--headless", "--frames", "200", "--screenshots", shots.string(), "--screenshot-every",
                       "1", "--data-dir", dir.Path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  for (const char* name : {"shot-0001.png", "shot-0004.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(shots / name)) << name;
  EXPECT_FALSE(std::filesystem::exists(shots / "shot-0005.png"));
}

// Ctrl-C or a kill ends the game cleanly whichever loop it runs: the headless one and the
// window's (on SDL's offscreen video driver, so no display is needed).
TEST(Program, AStopSignalEndsTheGameInTheWindowAsHeadless) {
  for (const bool windowed : {false, true}) {
    for (const int sig : {SIGINT, SIGTERM}) {
      E2E::TempDir dir;
      // E2E::Run returns after the program has ended, so it gives no chance to signal it; this
      // test forks by itself to have the process id. No frame limit is passed, which leaves the
      // signal as the expected end.
      const pid_t pid = fork();
      if (pid == 0) {
        if (windowed) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        std::string bin = GUNWARD_BIN, data = dir.Path().string();
        std::vector<std::string> args = {bin, "--size", "640x360", "--data-dir", data};
        if (!windowed) args.push_back("--headless");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // _exit skips destructors, so a child whose execv failed does not remove the directory the
        // parent is using. The code 127 then fails the exit status check.
        _exit(127);
      }
      ASSERT_GT(pid, 0);
      // The program needs time to start and reach its loop; a signal that arrives before it
      // handles signals would kill it by the default action.
      std::this_thread::sleep_for(std::chrono::seconds(2));
      kill(pid, sig);
      int status = 0;
      bool ended = false;
      // With WNOHANG waitpid returns 0 while the child runs, so this polls for about a minute, 600
      // times 100 ms, and stops as soon as the child is reaped.
      for (int i = 0; i < 600 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      // A child that ignored the signal is killed and reaped here, so it does not outlive the test
      // or keep using the directory about to be removed.
      if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      EXPECT_TRUE(ended) << (windowed ? "window" : "headless") << " ignored signal " << sig;
      // Dying from the signal is not enough: the program must catch it and leave through a normal
      // exit with code 0.
      EXPECT_TRUE(WIFEXITED(status)) << "signal " << sig;
      EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << sig;
    }
  }
}

}  // namespace
