// Purchases and payouts survive the process being killed at any moment: the program buys through
// the menu (the store's offers, weapons and skins) and claims the daily reward while it is killed
// with SIGKILL after a chosen number of replies; the store it leaves always balances exactly, the
// money spent matching the goods held, nothing granted without its price and nothing twice.
#include "platform/store/store.h"
#include "program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Weapon {
  const char* tag;
  const char* owned;
  int price;
  const char* skin;
  const char* applied;
  int skinPrice;
};
const std::array<Weapon, 9> Weapons{{{"MP5", nullptr, 0, "MP5Skin1", "weaponskinsMP5", 1000},
                                     {"AK47", "buyak", 5000, "AKSkin1", "weaponskinsAk47", 1500},
                                     {"ScarL", "buyscarl", 8000, "ScarlSkin1", "weaponskinsScarl", 2000},
                                     {"M416", "buym4", 10000, "M4Skin1", "weaponskinsM416", 2500},
                                     {"CS805", "buycs805", 12000, "Cs805Skin1", "weaponskinsCs805", 3000},
                                     {"AS50", "buyas50", 15000, "As50Skin1", "weaponskinsAs50", 3200},
                                     {"MSR", "buymsr", 16000, "MSRSkin1", "weaponskinsMSR", 3500},
                                     {"M24", "buym24", 18000, "M24Skin1", "weaponskinsM24", 3500},
                                     {"AWM", "buyawm", 20000, "AWMSkin1", "weaponskinsAWM", 4000}}};
constexpr int Cash0 = 1000000, Gold0 = 10000;

// The operations: the daily claim, 180 store purchases, then every weapon and skin.
std::string Operations(int& count) {
  std::string s =
      "step 2\nclick Canvas/Menu/Daily\nclick Canvas/Daily/Frame/Claim\nclick Canvas/Daily/Frame/Close\n";
  count = 1;
  s += "click Canvas/Menu/Shop\n";
  const char* offers[4] = {"EnergyForCash", "EnergyForGold", "Kits", "Grenades"};
  for (int i = 0; i < 180; ++i, ++count)
    s += std::string("click Canvas/Store/Frame/BuyPage/") + offers[i % 4] + "/Buy\n";
  s += "click Canvas/Store/Frame/Close\nclick Canvas/Menu/Play\nstep 2\n";
  for (const Weapon& w : Weapons) {
    s += std::string("click Canvas/WeaponChoose/") + w.tag + "\n";
    if (w.owned) {
      s += std::string("click Canvas/WeaponChoose/Info_") + w.tag + "/Buy\n";
      ++count;
    }
    s += std::string("click Canvas/WeaponChoose/Info_") + w.tag + "/Skin\n";
    ++count;
  }
  return s + "quit\n";
}

// Starts the program on the operations and kills it after `replies` lines of output; returns the
// number of replies read.
int RunAndKill(const std::vector<std::string>& args, const std::string& input, int replies) {
  int in[2], out[2];
  if (pipe(in) || pipe(out)) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    std::vector<char*> argv;
    std::string bin = GUNWARD_BIN;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // The whole script goes in at once: the program works through it as fast as it can, so the kill
  // lands wherever it happens to be.
  size_t written = 0;
  while (written < input.size()) {
    const ssize_t w = write(in[1], input.data() + written, input.size() - written);
    if (w <= 0) break;
    written += static_cast<size_t>(w);
  }
  close(in[1]);
  int lines = 0;
  char c;
  while (lines < replies && read(out[0], &c, 1) == 1)
    if (c == '\n') ++lines;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  return lines;
}

// The store as the killed program left it, opened as the next start would open it.
std::map<std::string, int> ReadStore(const std::filesystem::path& dir) {
  std::vector<std::string> keys = {"cash",  "gold",   "energy", "healthkits", "grenades", "totalweaponsbuy",
                                   "DAY01", "NEXTDAY"};
  for (const Weapon& w : Weapons) {
    if (w.owned) keys.push_back(w.owned);
    keys.push_back(w.skin);
    keys.push_back(w.applied);
  }
  std::map<std::string, int> values;
  auto store = Engine::KeyValueStore::Open(dir);
  for (const std::string& k : keys) values[k] = store->GetInt(k);
  return values;
}

}  // namespace

TEST(MenuKill, AKilledProcessNeverLeavesMoneySpentWithoutGoodsOrGoodsTwice) {
  int operations = 0;
  const std::string script = Operations(operations);
  std::mt19937 pick(20261225);
  std::uniform_int_distribution<int> at(4, 200);
  const int runs = 8;
  int killedMidway = 0;
  for (int run = 0; run < runs; ++run) {
    E2E::TempDir dir;
    const std::vector<std::string> args = {
        "--headless",           "--drive",    "--offline",        "--clock",
        "2026-06-01T12:00:00Z", "--data-dir", dir.Path().string()};
    {
      auto store = Engine::KeyValueStore::Open(dir.Path());
      store->SetInt("welcomes", 1);
      store->SetInt("cash", Cash0);
      store->SetInt("gold", Gold0);
      store->SetInt("totalweaponsbuy", 1);
    }
    const int replies = at(pick);
    const int read = RunAndKill(args, script, replies);
    if (read == replies) ++killedMidway;

    const auto v = ReadStore(dir.Path());
    SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(read) + " replies");
    const int daily = v.at("DAY01") == -1 ? 1 : 0;
    EXPECT_EQ(v.at("NEXTDAY"), daily ? 2 : 0);
    ASSERT_EQ((Gold0 - v.at("gold")) % 10, 0);
    const int energyForGold = (Gold0 - v.at("gold")) / 10;
    ASSERT_EQ(v.at("energy") % 100, 0);
    const int energyForCash = v.at("energy") / 100 - energyForGold;
    EXPECT_GE(energyForCash, 0);
    ASSERT_EQ(v.at("healthkits") % 2, 0);
    ASSERT_EQ(v.at("grenades") % 2, 0);
    int spent = 200 * energyForCash + 500 * (v.at("healthkits") / 2 + v.at("grenades") / 2);
    int weapons = 0;
    for (const Weapon& w : Weapons) {
      if (w.owned && v.at(w.owned) == 1) {
        spent += w.price;
        ++weapons;
      }
      if (v.at(w.skin) == 1) {
        spent += w.skinPrice;
        EXPECT_EQ(v.at(w.applied), 1) << w.tag;  // a bought skin is applied in the same write
        if (w.owned) {
          EXPECT_EQ(v.at(w.owned), 1) << w.tag;
        }
      }
    }
    EXPECT_EQ(v.at("totalweaponsbuy"), 1 + weapons);
    EXPECT_EQ(Cash0 + 200 * daily - v.at("cash"), spent);
  }
  std::printf("%d kill runs of %d purchases and payouts, %d killed part way\n", runs, operations,
              killedMidway);
}
