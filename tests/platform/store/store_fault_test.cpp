// The store under injected faults: the Nth open, read, write, sync or lock fails (once, or from then
// on) during an open, a write, a transaction, a backup refresh and the recovery of a damaged file,
// for every N the operation reaches; afterwards the next open holds every acknowledged write and no
// file was moved aside unless it was damaged.
#include "fault_vfs.h"
#include "platform/core/log.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using Engine::KeyValueStore;
using Engine::Store;
using FaultVfs::Op;

namespace {

// prefix followed by the number (appended: GCC 12 at -O3 warns falsely on "text" + std::to_string).
std::string Numbered(const char* prefix, long long n) {
  std::string out = prefix;
  out += std::to_string(n);
  return out;
}

struct Fault {
  Op op;
  int error;
  bool persistent;
};

// Transient faults of every kind, and the lasting ones a real machine has: a full disk, a dead
// medium, a lock that is never released, a file that cannot be opened.
const Fault Faults[] = {
    {Op::Open, SQLITE_CANTOPEN, false},     {Op::Open, SQLITE_CANTOPEN, true},
    {Op::Read, SQLITE_IOERR_READ, false},   {Op::Read, SQLITE_IOERR_READ, true},
    {Op::Write, SQLITE_IOERR_WRITE, false}, {Op::Write, SQLITE_FULL, false},
    {Op::Write, SQLITE_FULL, true},         {Op::Write, SQLITE_READONLY, true},
    {Op::Sync, SQLITE_IOERR_FSYNC, false},  {Op::Sync, SQLITE_IOERR_FSYNC, true},
    {Op::Lock, SQLITE_BUSY, false},         {Op::Lock, SQLITE_BUSY, true},
    {Op::Lock, SQLITE_IOERR_LOCK, false},
};

using Acked = std::map<std::string, int>;

class StoreFaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FaultVfs::Install();
    KeyValueStore::SetLockWait(20);
  }
  static void TearDownTestSuite() { KeyValueStore::SetLockWait(2000); }
  void SetUp() override {
    Engine::Log::SetEcho(false);
    std::string pattern = (fs::temp_directory_path() / "gunward-fault-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    FaultVfs::Disarm();
    Engine::Log::SetEcho(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A fresh directory holding a store of 40 acknowledged keys whose last good copy holds only the
  // first 20, so a store wrongly restored from it shows as lost writes.
  void Baseline(Acked& acked) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    acked.clear();
    for (int session = 0; session < 2; ++session) {
      if (session == 1) fs::copy_file(dir / "progress.backup.db", dir / "older.db");
      auto s = KeyValueStore::Open(dir);
      for (int i = session * 20; i < session * 20 + 20; ++i) {
        const std::string key = Numbered("k", i);
        ASSERT_TRUE(s->SetInt(key, i));
        acked[key] = i;
      }
    }
    fs::rename(dir / "older.db", dir / "progress.backup.db");
  }

  // Every acknowledged value, read by a clean open; returns how many were lost.
  int Lost(const Acked& acked) {
    FaultVfs::Disarm();
    auto s = KeyValueStore::Open(dir);
    int lost = 0;
    for (const auto& [key, value] : acked)
      if (s->GetInt(key, -1) != value) ++lost;
    return lost;
  }

  int MovedAside() const {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) ++n;
    return n;
  }

  // Runs the action with the fault at N = 1, 2, ... until the action no longer reaches it; the action
  // calls arm() at the moment faults start counting. Returns the number of fault points tried.
  template <class Action>
  int EveryFaultPoint(const char* what, Action action) {
    int points = 0;
    int lostHere = 0;
    for (const Fault& f : Faults) {
      for (int n = 1; n < 400; ++n) {
        Acked acked;
        Baseline(acked);
        if (HasFailure()) return points;
        auto arm = [&] { FaultVfs::Arm(f.op, n, f.error, f.persistent); };
        action(acked, arm);
        const bool fired = FaultVfs::Fired();
        FaultVfs::Disarm();
        if (!fired) break;
        ++points;
        const int lost = Lost(acked);
        EXPECT_EQ(lost, 0) << what << ": " << FaultVfs::Name(f.op) << " #" << n << " error " << f.error
                           << (f.persistent ? " from then on" : " once");
        lostHere += lost;
        if (!damaged) {
          EXPECT_EQ(MovedAside(), 0) << what << ": nothing is damaged, nothing moves; "
                                     << FaultVfs::Name(f.op) << " #" << n;
        }
      }
    }
    std::printf("[ fault points ] %s: %d tried, %d acknowledged writes lost\n", what, points, lostHere);
    return points;
  }

  fs::path dir;
  bool damaged = false;
};

TEST_F(StoreFaultTest, OpenUnderEveryFaultLosesNothingAndMovesNothing) {
  const int points = EveryFaultPoint("open", [&](Acked& acked, auto arm) {
    arm();
    auto s = KeyValueStore::Open(dir);
    if (s->SetInt("after", 7)) acked["after"] = 7;
  });
  EXPECT_GT(points, 50);
}

TEST_F(StoreFaultTest, SingleWritesUnderEveryFaultLoseNothing) {
  const int points = EveryFaultPoint("write", [&](Acked& acked, auto arm) {
    auto s = KeyValueStore::Open(dir);
    arm();
    for (int i = 0; i < 3; ++i) {
      const std::string key = Numbered("w", i);
      if (s->SetInt(key, 100 + i)) acked[key] = 100 + i;
    }
    if (s->SetString("name", "after the fault")) acked.erase("name");
    if (s->SetInt("k0", -5)) acked["k0"] = -5;
  });
  EXPECT_GT(points, 20);
}

TEST_F(StoreFaultTest, TransactionsUnderEveryFaultLandWholeOrNotAtAll) {
  const int points = EveryFaultPoint("transaction", [&](Acked& acked, auto arm) {
    auto s = KeyValueStore::Open(dir);
    arm();
    Store::Transaction t(*s);
    t.SetInt("k1", 1001);
    t.SetInt("k2", 1002);
    t.DeleteKey("k3");
    t.SetInt("bought", 1);
    if (t.Commit()) {
      acked["k1"] = 1001;
      acked["k2"] = 1002;
      acked.erase("k3");
      acked["bought"] = 1;
    }
    // Whatever the commit said, the file holds all four changes or none of them.
    s.reset();
    FaultVfs::Disarm();
    auto again = KeyValueStore::Open(dir);
    const bool landed = again->GetInt("bought") == 1;
    EXPECT_EQ(again->GetInt("k1"), landed ? 1001 : 1);
    EXPECT_EQ(again->GetInt("k2"), landed ? 1002 : 2);
    EXPECT_EQ(again->HasKey("k3"), !landed);
  });
  EXPECT_GT(points, 20);
}

TEST_F(StoreFaultTest, BackupRefreshUnderEveryFaultKeepsAGoodCopy) {
  const int points = EveryFaultPoint("backup refresh", [&](Acked& acked, auto arm) {
    auto s = KeyValueStore::Open(dir);
    ASSERT_TRUE(s->SetInt("newer", 1));
    acked["newer"] = 1;
    arm();
    s->RefreshBackup();
    FaultVfs::Disarm();
    // The last good copy on disk is the old one or the new one, and sound either way.
    fs::path copy = dir / "copy";
    fs::create_directories(copy);
    fs::copy_file(dir / "progress.backup.db", copy / "progress.db");
    auto restored = KeyValueStore::Open(copy);
    EXPECT_EQ(restored->GetInt("k19", -1), 19);
    EXPECT_FALSE(fs::exists(dir / "progress.backup.db.tmp"));
    restored.reset();
    fs::remove_all(copy);
  });
  EXPECT_GT(points, 20);
}

TEST_F(StoreFaultTest, RecoveryOfADamagedFileUnderEveryFaultLosesNothing) {
  damaged = true;
  const int points = EveryFaultPoint("recovery", [&](Acked& acked, auto arm) {
    // What only the damaged file held stays in it, aside; the last good copy holds the rest.
    for (int i = 20; i < 40; ++i) acked.erase(Numbered("k", i));
    {
      std::ofstream out(dir / "progress.db", std::ios::binary | std::ios::trunc);
      for (int i = 0; i < 8192; ++i) out.put(static_cast<char>((i * 7919) & 0xFF));
    }
    arm();
    auto s = KeyValueStore::Open(dir);
    // The damaged file is renamed aside at most once, or left in place when the fault came first.
    EXPECT_LE(MovedAside(), 1);
  });
  EXPECT_GT(points, 20);
}

}  // namespace
