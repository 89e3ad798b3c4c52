// The store against what a hostile or unlucky machine puts in its way: a lock held by another
// program, a disk that fills up, a read-only medium, another program's database, rows of the wrong
// kind, and links, directories, pipes and devices where the file should be.
#include "fault_vfs.h"
#include "platform/core/log.h"
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using Engine::KeyValueStore;
using Engine::LogCapture;
using Engine::LogLevel;
using FaultVfs::Op;

namespace {

// prefix followed by the number (appended: GCC 12 at -O3 warns falsely on "text" + std::to_string).
std::string Numbered(const char* prefix, long long n) {
  std::string out = prefix;
  out += std::to_string(n);
  return out;
}

// Each test gets its own fresh directory. The derived StoreHostileFileTest inherits the suite
// setup, so FaultVfs::Install runs more than once in a process that runs both suites and has to
// tolerate that.
class StoreHostileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FaultVfs::Install(); }
  void SetUp() override {
    KeyValueStore::SetLockWait(100);
    std::string pattern = (fs::temp_directory_path() / "gunward-hostile-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer,
    // and dir may only be taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // A fault armed as persistent lasts until it is disarmed, so without this it would reach the
    // tests that follow.
    FaultVfs::Disarm();
    KeyValueStore::SetLockWait(2000);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Names of the direct entries only. Comparing two of these sets shows a file created, removed or
  // renamed, but not one whose content changed; Bytes is for that.
  std::set<std::string> Names(const fs::path& d) const {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(d)) out.insert(e.path().filename().string());
    return out;
  }
  static std::string Bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs SQL on a file behind the store's back. sqlite3_open creates a file that does not exist,
  // which the test with the foreign database relies on.
  void Sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  fs::path dir;
};

TEST_F(StoreHostileTest, ALockHeldElsewhereRunsWithoutSavingAndReplacesNothing) {
  { KeyValueStore::Open(dir)->SetInt("cash", 300); }
  // Another program holds the file locked for writing the whole time.
  sqlite3* other = nullptr;
  // The store above was a temporary and is closed by now, so this connection can take the lock.
  ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &other), SQLITE_OK);
  // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode shuts
  // readers out as well.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Taken once the lock is held, so side files made by the other connection are already in the
  // set.
  const std::set<std::string> before = Names(dir);
  {
    LogCapture log;
    auto s = KeyValueStore::Open(dir);
    EXPECT_FALSE(s->IsSaving());
    EXPECT_NE(s->SavingDisabledReason().find("another program is using it"), std::string::npos)
        << s->SavingDisabledReason();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "progress cannot be saved"));
    // A locked file must not be taken for a damaged one, which would be moved aside.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "damaged"));
    // The run goes on from memory; the write says it was not saved.
    EXPECT_FALSE(s->SetInt("cash", 1));
    // Memory now holds 1 while the file keeps 300, the value read back at the end.
    EXPECT_EQ(s->GetInt("cash"), 1);
  }
  EXPECT_EQ(Names(dir), before) << "nothing was moved, copied or created";
  // The lock has to be gone before the last open, or that one would run without saving too.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(KeyValueStore::Open(dir)->GetInt("cash"), 300);
}

TEST_F(StoreHostileTest, ASecondCopyOfTheGameWaitsThenRunsWithoutSaving) {
  auto first = KeyValueStore::Open(dir);
  ASSERT_TRUE(first->SetInt("cash", 5));
  auto second = KeyValueStore::Open(dir);
  EXPECT_TRUE(first->IsSaving());
  EXPECT_FALSE(second->IsSaving());
  EXPECT_FALSE(second->SetInt("cash", 99));
  EXPECT_TRUE(first->SetInt("cash", 6));
  // The second store closes while the first is still open. The 6 read below shows that neither its
  // refused 99 nor its closing reached the file.
  second.reset();
  first.reset();
  EXPECT_EQ(KeyValueStore::Open(dir)->GetInt("cash"), 6);
}

// The disk fills while the game writes (a 512 KB data directory in the field): the writes that got
// their acknowledgement live in the journal; quitting and starting again on the still-full disk, and
// once more after space was freed, keeps every one of them and moves nothing.
TEST_F(StoreHostileTest, AFullDiskKeepsEveryAcknowledgedWriteAcrossRestarts) {
  FaultVfs::Install();
  std::vector<int> acked;
  {
    auto s = KeyValueStore::Open(dir);
    // Armed only after the open, so the store starts out saving; the 25th write counted from here
    // fails and so does each one after it.
    FaultVfs::Arm(Op::Write, 25, SQLITE_FULL, true);
    for (int i = 0; i < 40; ++i) {
      if (!s->SetString(Numbered("key", i), std::string(200, 'x'))) break;
      acked.push_back(i);
    }
    // With all 40 acknowledged the fault would never have struck and the checks below would prove
    // nothing.
    ASSERT_LT(acked.size(), 40u) << "the disk filled up";
    EXPECT_NE(s->SavingDisabledReason().find("the disk is full"), std::string::npos);
  }
  // The first pass runs with the fault still armed, the second after Disarm. Each pass closes its
  // store at the end, so the second also reads what a close on the full disk left behind.
  for (bool spaceFreed : {false, true}) {
    if (spaceFreed) FaultVfs::Disarm();
    auto s = KeyValueStore::Open(dir);
    for (int i : acked) EXPECT_TRUE(s->HasKey(Numbered("key", i))) << i << (spaceFreed ? " freed" : " full");
  }
  for (const std::string& n : Names(dir)) EXPECT_EQ(n.find("damaged"), std::string::npos) << n;
}

TEST_F(StoreHostileTest, AReadOnlyMediumIsReadAndSaysProgressCannotBeSaved) {
  { KeyValueStore::Open(dir)->SetInt("cash", 40); }
  const std::string bytes = Bytes(dir / "progress.db");
  LogCapture log;
  FaultVfs::Arm(Op::Open, 1, SQLITE_READONLY, true);
  auto s = KeyValueStore::Open(dir);
  EXPECT_EQ(s->GetInt("cash"), 40);
  EXPECT_FALSE(s->IsSaving());
  EXPECT_NE(s->SavingDisabledReason().find("read-only"), std::string::npos) << s->SavingDisabledReason();
  EXPECT_EQ(log.Count(LogLevel::Error, "progress cannot be saved"), 1) << "one clear line";
  // Closed before Disarm, so closing runs under the fault as well. The bytes compared below then
  // cover the whole life of the store.
  s.reset();
  FaultVfs::Disarm();
  EXPECT_EQ(Bytes(dir / "progress.db"), bytes);
}

TEST_F(StoreHostileTest, AnotherProgramsDatabaseIsLeftAloneAndTheGameKeepsItsOwnFile) {
  // A sound SQLite database with a table that is not the store's, so nothing about it counts as
  // damage.
  Sql(dir / "progress.db",
      "CREATE TABLE contacts (name TEXT, phone TEXT); INSERT INTO contacts VALUES ('a', '1')");
  const std::string bytes = Bytes(dir / "progress.db");
  {
    LogCapture log;
    auto s = KeyValueStore::Open(dir);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "belongs to another program"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "gunward-progress.db"));
    EXPECT_EQ(s->FilePath().filename(), "gunward-progress.db");
    EXPECT_TRUE(s->IsSaving());
    EXPECT_TRUE(s->SetInt("cash", 12));
  }
  EXPECT_EQ(Bytes(dir / "progress.db"), bytes) << "the foreign file is untouched";
  // progress.db is still the foreign file here, so this open has to arrive at the second name
  // again instead of starting empty.
  EXPECT_EQ(KeyValueStore::Open(dir)->GetInt("cash"), 12) << "and the game's own file is found again";
  for (const std::string& n : Names(dir)) EXPECT_EQ(n.find("damaged"), std::string::npos) << n;
}

TEST_F(StoreHostileTest, RowsOfTheWrongKindAreReportedOnceWithTheirKey) {
  { KeyValueStore::Open(dir)->SetInt("good", 1); }
  // One broken rule per row: 7 is no known kind, 'abc' is no integer, a blob is no text, and 1e300
  // is far above the largest float, about 3.4e38.
  Sql(dir / "progress.db",
      "INSERT INTO kv VALUES ('oddkind', 7, 1); INSERT INTO kv VALUES ('textint', 0, 'abc');"
      "INSERT INTO kv VALUES ('blobtext', 2, x'00ff'); INSERT INTO kv VALUES ('hugefloat', 1, 1e300)");
  LogCapture log;
  auto s = KeyValueStore::Open(dir);
  EXPECT_EQ(s->GetInt("good"), 1);
  for (const char* key : {"oddkind", "textint", "blobtext", "hugefloat"}) {
    // A bad row reads as an absent key and does not keep the good row beside it from loading.
    EXPECT_FALSE(s->HasKey(key)) << key;
    EXPECT_EQ(log.Count(LogLevel::Error, std::string("\"") + key + "\""), 1) << key;
  }
}

struct Hostile {
  const char* name;
  const char* expected;  // in the reason
  // Puts the hostile thing at file; elsewhere is a directory outside the store's own that links
  // can point into. Returning false skips the test, for a machine or user that cannot create such
  // a thing.
  bool (*make)(const fs::path& file, const fs::path& elsewhere);
};

const Hostile HostileFiles[] = {
    {"SymbolicLink", "symbolic link",
     [](const fs::path& f, const fs::path& elsewhere) {
       std::ofstream(elsewhere / "target.db") << "";
       fs::create_symlink(elsewhere / "target.db", f);
       return true;
     }},
    {"DanglingLink", "symbolic link",
     [](const fs::path& f, const fs::path& elsewhere) {
       // Opening through this link with creation allowed would make nothing.db in elsewhere, which
       // the comparison of names would show.
       fs::create_symlink(elsewhere / "nothing.db", f);
       return true;
     }},
    {"Directory", "directory", [](const fs::path& f, const fs::path&) { return fs::create_directory(f); }},
    {"Fifo", "named pipe", [](const fs::path& f, const fs::path&) { return mkfifo(f.c_str(), 0600) == 0; }},
    {"Device", "device",
     [](const fs::path& f, const fs::path&) { return mknod(f.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
    {"LinkedJournal", "symbolic link",
     [](const fs::path& f, const fs::path& elsewhere) {
       // Leaves a sound, closed progress.db, so the link at its -wal name is the only thing to
       // refuse.
       KeyValueStore::Open(f.parent_path())->SetInt("x", 1);
       fs::create_symlink(elsewhere / "wal", f.string() + "-wal");
       return true;
     }},
};

class StoreHostileFileTest : public StoreHostileTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(StoreHostileFileTest, IsRefusedWithAClearMessageAndNothingIsCreatedElsewhere) {
  const fs::path elsewhere = dir / "elsewhere";
  const fs::path data = dir / "data";
  fs::create_directories(elsewhere);
  fs::create_directories(data);
  if (!GetParam().make(data / "progress.db", elsewhere)) GTEST_SKIP() << "cannot make one here";
  // Both sets are taken after make, so what it planted counts as already there.
  const std::set<std::string> elsewhereBefore = Names(elsewhere);
  const std::set<std::string> dataBefore = Names(data);
  LogCapture log;
  auto s = KeyValueStore::Open(data);
  EXPECT_FALSE(s->IsSaving());
  EXPECT_NE(s->SavingDisabledReason().find(GetParam().expected), std::string::npos)
      << s->SavingDisabledReason();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "refuses to use"));
  EXPECT_FALSE(s->SetInt("cash", 1));
  // Closing comes before the comparison, so a file created at close would show too.
  s.reset();
  EXPECT_EQ(Names(elsewhere), elsewhereBefore);
  EXPECT_EQ(Names(data), dataBefore);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, StoreHostileFileTest, ::testing::ValuesIn(HostileFiles),
                         [](const ::testing::TestParamInfo<Hostile>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
