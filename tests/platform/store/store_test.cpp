// The key-value store: typed values, durability across reopen, transactions, recovery of damaged files.
#include "platform/store/store.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;
using Engine::KeyValueStore;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Store;

namespace {

// A fresh directory per test, removed afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gunward-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // Runs after each test, also those that never opened the process-wide store, so Close has to
    // accept that. It comes before the directory is removed from under an open store.
    Store::Close();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A store keeps others from saving to its file while it is open, so tests end its scope or reset
  // it before they open the directory again.
  std::unique_ptr<KeyValueStore> Open() { return KeyValueStore::Open(dir); }
  void Overwrite(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // rfind at position 0 is a test for a prefix. "progress.db" therefore also finds the moved side
  // files, such as one ending in -wal, but not those of progress.backup.db.
  std::vector<fs::path> DamagedFiles(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(prefix + ".damaged-", 0) == 0) out.push_back(e.path());
    return out;
  }
  fs::path dir;
};

TEST_F(StoreTest, ValuesOfEveryTypeSurviveReopen) {
  {
    auto s = Open();
    EXPECT_TRUE(s->SetInt("cash", 1500));
    EXPECT_TRUE(s->SetFloat("TouchS", 0.35f));
    EXPECT_TRUE(s->SetString("PlayerName", "Ada Lovelace"));
    EXPECT_TRUE(s->SetInt("gone", 1));
    EXPECT_TRUE(s->DeleteKey("gone"));
    EXPECT_TRUE(s->SetInt("cash", 1600));  // overwrite
  }
  auto s = Open();
  EXPECT_EQ(s->GetInt("cash"), 1600);
  EXPECT_EQ(s->GetFloat("TouchS"), 0.35f);
  EXPECT_EQ(s->GetString("PlayerName"), "Ada Lovelace");
  EXPECT_FALSE(s->HasKey("gone"));
  // cash was written twice and counts once, gone was deleted; cash, TouchS and PlayerName remain.
  EXPECT_EQ(s->KeyCount(), 3u);
  EXPECT_TRUE(fs::exists(dir / "progress.db"));
  EXPECT_TRUE(fs::exists(dir / "progress.backup.db"));
}

TEST_F(StoreTest, RoomMadeForNewKeysIsInvisibleAndTheirFirstWritesLandAsAnyOther) {
  {
    auto s = Open();
    EXPECT_TRUE(s->SetInt("cash", 10));
    // Room for three, while four new keys follow: totalenemykills, best_time, the long key and
    // headshots. The fourth has to land without any room prepared for it.
    s->ReserveNewKeys(3);
    // The waiting entries are no keys: nothing reads, counts or stores them.
    EXPECT_EQ(s->KeyCount(), 1u);
    // The key is one zero byte, built by count because the literal "\0" would convert to the empty
    // string.
    EXPECT_FALSE(s->HasKey(std::string(1, '\0')));
    // More first writes than were made room for, of every type and a long key among them.
    const std::string longKey(100, 'k');
    EXPECT_TRUE(s->SetInt("totalenemykills", 1));
    EXPECT_TRUE(s->SetFloat("best_time", 12.5f));
    EXPECT_TRUE(s->SetString(longKey, "v"));
    EXPECT_TRUE(s->SetInt("headshots", 2));
    EXPECT_TRUE(s->SetInt("totalenemykills", 3));
    // cash and the four new keys; the second write to totalenemykills adds none.
    EXPECT_EQ(s->KeyCount(), 5u);
    EXPECT_EQ(s->GetString(longKey), "v");
  }
  auto s = Open();
  EXPECT_EQ(s->KeyCount(), 5u);
  EXPECT_EQ(s->GetInt("totalenemykills"), 3);
  EXPECT_EQ(s->GetFloat("best_time"), 12.5f);
  EXPECT_EQ(s->GetInt("headshots"), 2);
  EXPECT_EQ(s->GetString(std::string(100, 'k')), "v");
}

TEST_F(StoreTest, AbsentOrMistypedKeysReadAsTheDefault) {
  auto s = Open();
  s->SetInt("i", 7);
  s->SetFloat("f", 2.5f);
  s->SetString("t", "seven");
  EXPECT_EQ(s->GetInt("missing"), 0);
  EXPECT_EQ(s->GetInt("missing", 5), 5);
  // A key of another type is not converted: 2.5 would give 2, so the -1 shows that the default
  // came back.
  EXPECT_EQ(s->GetInt("f", -1), -1);
  EXPECT_EQ(s->GetInt("t", -1), -1);
  EXPECT_EQ(s->GetFloat("i", 9.f), 9.f);
  EXPECT_EQ(s->GetFloat("t"), 0.f);
  EXPECT_EQ(s->GetString("i", "d"), "d");
  EXPECT_EQ(s->GetString("f"), "");
  // A key changes type when written with another one.
  s->SetString("i", "now text");
  // The text took the place of the integer 7 and did not join it under the same key, so the
  // integer read falls back to its default.
  EXPECT_EQ(s->GetInt("i", -3), -3);
  EXPECT_EQ(s->GetString("i"), "now text");
}

TEST_F(StoreTest, KeysAndTextsWithQuotesAndSqlRoundTrip) {
  // The last key has a zero byte inside. Its length of 10 is given explicitly (3 + 1 + 6), since
  // the literal alone would end at "nul".
  const std::vector<std::string> keys = {"it's", "\"quoted\"", "a'); DROP TABLE kv; --",      "%_*?",
                                         "",     "ключ ✓",     std::string("nul\0inside", 10)};
  {
    auto s = Open();
    for (size_t i = 0; i < keys.size(); ++i) {
      // Values start at 1 because 0 is what an absent key reads as; a lost first key would
      // otherwise go unnoticed.
      ASSERT_TRUE(s->SetInt(keys[i], static_cast<int>(i) + 1)) << i;
      ASSERT_TRUE(s->SetString(keys[i] + "#text", keys[i] + "'; --")) << i;
    }
  }
  auto s = Open();
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(s->GetInt(keys[i]), static_cast<int>(i) + 1) << i;
    EXPECT_EQ(s->GetString(keys[i] + "#text"), keys[i] + "'; --") << i;
  }
  // Would be true if a key were cut at its zero byte on the way to the file or back.
  EXPECT_FALSE(s->HasKey("nul"));
  EXPECT_EQ(s->KeyCount(), keys.size() * 2);
}

TEST_F(StoreTest, ExtremeNumbersRoundTripAndNonFiniteFloatsAreRefused) {
  {
    auto s = Open();
    s->SetInt("min", INT32_MIN);
    s->SetInt("max", INT32_MAX);
    // Below the smallest normal float, about 1.18e-38, so it is lost if subnormal values are
    // flushed to zero.
    s->SetFloat("tiny", 1e-38f);
    // Has no short decimal form; it comes back equal only if no digits are dropped in storage.
    s->SetFloat("third", 1.f / 3.f);
    LogCapture log;
    EXPECT_FALSE(s->SetFloat("nan", std::nanf("")));
    EXPECT_FALSE(s->SetFloat("inf", INFINITY));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "non-finite"));
  }
  auto s = Open();
  EXPECT_EQ(s->GetInt("min"), INT32_MIN);
  EXPECT_EQ(s->GetInt("max"), INT32_MAX);
  EXPECT_EQ(s->GetFloat("tiny"), 1e-38f);
  EXPECT_EQ(s->GetFloat("third"), 1.f / 3.f);
  EXPECT_FALSE(s->HasKey("nan"));
  EXPECT_FALSE(s->HasKey("inf"));
}

TEST_F(StoreTest, DeleteAllEmptiesTheStoreDurably) {
  {
    auto s = Open();
    s->SetInt("a", 1);
    s->SetString("b", "x");
    EXPECT_TRUE(s->DeleteAll());
    EXPECT_EQ(s->KeyCount(), 0u);
    // Written after the clearing and so not part of it: the reopened store holds this key and
    // nothing else.
    s->SetInt("after", 2);
  }
  auto s = Open();
  EXPECT_EQ(s->KeyCount(), 1u);
  EXPECT_EQ(s->GetInt("after"), 2);
}

TEST_F(StoreTest, CommittedTransactionLandsWholeAndReadsItsOwnWrites) {
  {
    auto s = Open();
    s->SetInt("cash", 500);
    s->SetInt("obsolete", 1);
    Store::Transaction t(*s);
    // Nothing is staged yet, so this reads the store's 500 through the transaction. After the next
    // line the same read gives the staged 400, while the store itself still answers 500.
    int cash = t.GetInt("cash");
    t.SetInt("cash", cash - 100);
    t.SetInt("WEAPON3", 1);
    t.SetString("Weapon", "M4");
    t.DeleteKey("obsolete");
    EXPECT_EQ(t.GetInt("cash"), 400);
    // A staged delete hides the key from the transaction's own reads although the store still
    // holds it.
    EXPECT_FALSE(t.HasKey("obsolete"));
    EXPECT_EQ(s->GetInt("cash"), 500) << "nothing is visible before the commit";
    EXPECT_FALSE(s->HasKey("WEAPON3"));
    EXPECT_TRUE(t.Commit());
    EXPECT_EQ(s->GetInt("cash"), 400);
    EXPECT_FALSE(t.Commit()) << "a transaction commits once";
  }
  auto s = Open();
  EXPECT_EQ(s->GetInt("cash"), 400);
  EXPECT_EQ(s->GetInt("WEAPON3"), 1);
  EXPECT_EQ(s->GetString("Weapon"), "M4");
  EXPECT_FALSE(s->HasKey("obsolete"));
}

TEST_F(StoreTest, AbandonedOrFailedTransactionWritesNothing) {
  {
    auto s = Open();
    s->SetInt("cash", 500);
    // Unwound by an exception midway through a purchase.
    try {
      // The transaction lives inside the try block, so its destructor has run, without a commit,
      // before the handler is entered.
      Store::Transaction t(*s);
      t.SetInt("cash", 400);
      throw std::runtime_error("purchase interrupted");
    } catch (const std::runtime_error&) {
    }
    // Simply dropped.
    {
      Store::Transaction t(*s);
      t.SetInt("cash", 300);
      t.SetInt("WEAPON3", 1);
    }
    // Rolled back explicitly and then committed: writes only what was staged after.
    {
      Store::Transaction t(*s);
      t.SetInt("cash", 200);
      // Rollback drops the staged 200 but leaves the transaction usable, unlike Commit, after
      // which a second commit is refused.
      t.Rollback();
      t.SetInt("gold", 5);
      EXPECT_TRUE(t.Commit());
    }
    // One refused value fails the whole batch.
    {
      LogCapture log;
      Store::Transaction t(*s);
      t.SetInt("cash", 100);
      // The refused value spoils the whole batch: the valid cash of 100 is dropped with it, and
      // committing again does not help.
      t.SetFloat("bad", NAN);
      EXPECT_FALSE(t.Commit());
      EXPECT_FALSE(t.Commit());
      EXPECT_TRUE(log.Contains(LogLevel::Error, "transaction"));
    }
  }
  auto s = Open();
  // Each block staged its own amount, so a wrong value names the culprit: 400 the exception, 300
  // the dropped one, 200 the rollback, 100 the refused batch.
  EXPECT_EQ(s->GetInt("cash"), 500);
  EXPECT_FALSE(s->HasKey("WEAPON3"));
  EXPECT_EQ(s->GetInt("gold"), 5);
  EXPECT_FALSE(s->HasKey("bad"));
}

TEST_F(StoreTest, TransactionClearingEverythingReadsEmptyThenLands) {
  auto s = Open();
  s->SetInt("a", 1);
  Store::Transaction t(*s);
  t.DeleteAll();
  EXPECT_FALSE(t.HasKey("a"));
  // Staged after the clearing, so it survives it; the order of the two calls decides what lands.
  t.SetInt("b", 2);
  EXPECT_EQ(t.GetInt("b"), 2);
  EXPECT_TRUE(t.Commit());
  EXPECT_FALSE(s->HasKey("a"));
  EXPECT_EQ(s->GetInt("b"), 2);
}

// Damage to the main file: garbage, a cut-off file, an empty file.
struct Damage {
  const char* name;
  // Runs on the closed main file only; the backup beside it stays as the close left it.
  void (*apply)(const fs::path&);
};

// A fixed pattern, so a failure repeats exactly: the bytes start 0, 239, 222 (7919 is 239 modulo
// 256) and do not form the text an SQLite file begins with.
void WriteGarbage(const fs::path& f) {
  std::ofstream out(f, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 8192; ++i) out.put(static_cast<char>((i * 7919) & 0xFF));
}
// The start of the file, header included, stays intact, so the damage only shows when the missing
// pages are looked for.
void TruncateHalf(const fs::path& f) {
  fs::resize_file(f, fs::file_size(f) / 2);
}
// SQLite itself takes a file of zero length for a valid empty database, so an open that trusted
// that alone would silently lose everything.
void TruncateToNothing(const fs::path& f) {
  fs::resize_file(f, 0);
}
// Opened for reading and writing without truncation: the first 29 bytes change, which covers the
// 16-byte SQLite signature, and the pages behind them stay whole.
void SmashHeader(const fs::path& f) {
  std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(0);
  io << "this is not a database at all";
}

class StoreDamageTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(StoreDamageTest, DamagedFileIsMovedAsideAndTheLastGoodCopyRestored) {
  {
    auto s = Open();
    // Enough keys that the file spans several pages.
    for (int i = 0; i < 300; ++i) s->SetString("key" + std::to_string(i), std::string(40, 'a' + i % 26));
    s->SetInt("cash", 777);
  }  // clean close: checkpointed into the main file and copied to the backup
  GetParam().apply(dir / "progress.db");

  LogCapture log;
  auto s = Open();
  EXPECT_EQ(s->GetInt("cash"), 777);
  // 299 % 26 is 13, so the text is forty times 'n'. The last key written proves that the copy is
  // complete and not just its beginning.
  EXPECT_EQ(s->GetString("key299"), std::string(40, 'a' + 299 % 26));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "restored"));
  EXPECT_EQ(DamagedFiles("progress.db").size(), 1u) << "the damaged file is kept, never deleted";
  // The restored store works and keeps writing.
  EXPECT_TRUE(s->SetInt("cash", 778));
  // Closed first so that the next open can have the file; the 778 it reads shows that the restored
  // store became the main file.
  s.reset();
  EXPECT_EQ(Open()->GetInt("cash"), 778);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreDamageTest,
                         ::testing::Values(Damage{"Garbage", WriteGarbage},
                                           Damage{"TruncatedHalf", TruncateHalf},
                                           Damage{"TruncatedEmpty", TruncateToNothing},
                                           Damage{"SmashedHeader", SmashHeader}),
                         [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST_F(StoreTest, DamagedFileWithoutBackupStartsEmptyAndSaysSo) {
  // No store was ever opened in this directory, so there is no last good copy to fall back on.
  WriteGarbage(dir / "progress.db");
  Overwrite(dir / "progress.db-wal", "junk wal");
  LogCapture log;
  auto s = Open();
  EXPECT_EQ(s->KeyCount(), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "empty store"));
  auto damaged = DamagedFiles("progress.db");
  ASSERT_GE(damaged.size(), 2u) << "the file and its -wal side file are kept";
  int wal = 0;
  // The side file keeps its -wal ending after the move, which tells it from the main file under
  // the same prefix.
  for (const fs::path& p : damaged) wal += p.string().ends_with("-wal") ? 1 : 0;
  EXPECT_EQ(wal, 1);
  EXPECT_TRUE(s->SetInt("fresh", 1));
}

TEST_F(StoreTest, DamagedBackupIsKeptAsideTooAndTheStoreStartsEmpty) {
  { Open()->SetInt("cash", 5); }
  WriteGarbage(dir / "progress.db");
  WriteGarbage(dir / "progress.backup.db");
  LogCapture log;
  auto s = Open();
  EXPECT_EQ(s->KeyCount(), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "last good copy is damaged"));
  EXPECT_EQ(DamagedFiles("progress.db").size(), 1u);
  EXPECT_EQ(DamagedFiles("progress.backup.db").size(), 1u);
  // The store is still open here, so the fresh copy was written while opening and not at close.
  EXPECT_TRUE(fs::exists(dir / "progress.backup.db")) << "a fresh backup is written for the new store";
}

// The last good copy is written again at open and at close unless it already holds exactly what
// the store holds; a copy that differs in any way, or that is damaged, is replaced.
TEST_F(StoreTest, ACurrentLastGoodCopyIsLeftAloneAndAnyOtherIsWrittenAgain) {
  const fs::path backup = dir / "progress.backup.db";
  // A second name for the copy as it is now: while it names the same file, the copy was not replaced.
  const fs::path held = dir / "held";
  // Points held at the present copy, dropping the link of the round before. To be called only
  // while no store is open, since opening or closing one may replace the copy.
  auto hold = [&] {
    std::error_code ec;
    fs::remove(held, ec);
    fs::create_hard_link(backup, held);
  };
  // Compares the identity of the files, not their content. It sees a copy that was swapped for a
  // new file; one rewritten in place would still count as the same.
  auto replaced = [&] { return !fs::equivalent(backup, held); };
  auto sql = [&](const char* statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(backup.c_str(), &db), SQLITE_OK);
    // EXPECT and not ASSERT, so the connection is closed even when the statement fails.
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    sqlite3_close(db);
  };
  {
    auto s = Open();
    ASSERT_TRUE(s->SetInt("cash", 5));
    ASSERT_TRUE(s->SetString("name", "Ada"));
    ASSERT_TRUE(s->SetFloat("speed", 0.5f));
  }
  hold();
  {
    auto s = Open();
    EXPECT_EQ(s->GetInt("cash"), 5);
    EXPECT_TRUE(s->SetInt("cash", 5)) << "a value the key holds is a write that changes nothing";
    // The same through a batch: name already holds this text.
    EXPECT_TRUE(s->Apply({{"name", false, false, {Engine::StoreType::Text, 0, 0, "Ada"}}}));
  }
  // Checked after the scope has ended, so it covers both the open and the close.
  EXPECT_FALSE(replaced()) << "nothing changed, so the copy is not written again";

  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  // The cases run in turn on one directory, each starting from the copy the round before put
  // right. The second one shows that the kind of a stored value counts too: the text '5' is not
  // the number 5.
  const Case cases[] = {
      {"a value differs", [&] { sql("UPDATE kv SET value = 6 WHERE key = 'cash'"); }},
      {"the same number held as text", [&] { sql("UPDATE kv SET value = '5' WHERE key = 'cash'"); }},
      {"a key more", [&] { sql("INSERT INTO kv VALUES ('extra', 0, 1)"); }},
      {"a key fewer", [&] { sql("DELETE FROM kv WHERE key = 'speed'"); }},
      {"a table more", [&] { sql("CREATE TABLE other (x)"); }},
      {"damaged",
       [&] {
         std::fstream f(backup, std::ios::in | std::ios::out | std::ios::binary);
         // Starts at byte 4104, so the first 4096 bytes with the database header stay as they were
         // and the damage lies deeper in the file.
         f.seekp(4096 + 8);
         f << std::string(64, '\xAB');
       }},
      {"a journal beside it", [&] { Overwrite(backup.string() + "-wal", ""); }},
  };
  for (const Case& c : cases) {
    c.spoil();
    // Linked after the spoiling, so held names the spoiled file and any replacement is the store's
    // doing.
    hold();
    { auto s = Open(); }
    EXPECT_TRUE(replaced()) << c.what << ": the copy is written again";
    std::error_code ec;
    // Clears the journal one case leaves, so that it cannot touch later ones; the error code is
    // ignored because mostly there is none.
    fs::remove(backup.string() + "-wal", ec);
    const fs::path copy = dir / "copy";
    fs::create_directories(copy);
    // Opened as the main file of a directory with no backup of its own, so the values can only
    // come from the copy itself.
    fs::copy_file(backup, copy / "progress.db", fs::copy_options::overwrite_existing);
    auto restored = KeyValueStore::Open(copy);
    EXPECT_EQ(restored->GetInt("cash"), 5) << c.what;
    EXPECT_EQ(restored->GetString("name"), "Ada") << c.what;
    EXPECT_EQ(restored->GetFloat("speed"), 0.5f) << c.what;
    // Three keys exactly: the 'extra' row of one case must be gone and the deleted speed of
    // another must be back.
    EXPECT_EQ(restored->KeyCount(), 3u) << c.what;
    restored.reset();
    fs::remove_all(copy);
  }
}

TEST_F(StoreTest, MissingFileIsRestoredFromTheLastGoodCopy) {
  { Open()->SetInt("cash", 42); }
  // The backup stays, which is what tells a lost file from a first start: it is restored and
  // reported as an error.
  fs::remove(dir / "progress.db");
  LogCapture log;
  EXPECT_EQ(Open()->GetInt("cash"), 42);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "missing"));
}

TEST_F(StoreTest, OpenCreatesNestedDirectoriesAndFailsCleanlyOnAFile) {
  fs::path nested = dir / "a" / "b" / "c";
  { KeyValueStore::Open(nested)->SetInt("x", 1); }
  EXPECT_EQ(KeyValueStore::Open(nested)->GetInt("x"), 1);
  Overwrite(dir / "plainfile", "x");
  // With a plain file where the directory should be, Open throws; it does not hand back a store
  // that runs without saving, as it does for a locked file.
  EXPECT_THROW(KeyValueStore::Open(dir / "plainfile"), std::runtime_error);
}

TEST_F(StoreTest, ProcessWideStoreAndItsTransactions) {
  {
    LogCapture log;
    // Before Open a read gives the caller's default and a write reports false; neither one throws.
    EXPECT_EQ(Store::GetInt("cash", 3), 3);
    EXPECT_FALSE(Store::SetInt("cash", 1));
    EXPECT_EQ(log.Count(LogLevel::Error, "before it was opened"), 1) << "said once, not on every call";
  }
  Store::Open(dir);
  EXPECT_TRUE(Store::SetInt("cash", 10));
  EXPECT_TRUE(Store::SetFloat("TouchS", 0.5f));
  EXPECT_TRUE(Store::SetString("Weapon", "AK"));
  {
    // Without an argument the transaction works on the process-wide store. It reads cash as 10 and
    // stages 6, the value found after the reopen.
    Store::Transaction t;
    t.SetInt("cash", Store::GetInt("cash") - 4);
    t.SetInt("WEAPON2", 1);
    EXPECT_TRUE(t.Commit());
  }
  Store::Close();
  EXPECT_FALSE(Store::IsOpen());
  Store::Open(dir);
  EXPECT_EQ(Store::GetInt("cash"), 6);
  EXPECT_EQ(Store::GetInt("WEAPON2"), 1);
  EXPECT_EQ(Store::GetFloat("TouchS"), 0.5f);
  EXPECT_EQ(Store::GetString("Weapon"), "AK");
  EXPECT_TRUE(Store::HasKey("cash"));
  EXPECT_TRUE(Store::DeleteKey("cash"));
  EXPECT_FALSE(Store::HasKey("cash"));
}

TEST(StoreDirectory, FollowsXdgDataHomeThenHome) {
  // Copied into strings at once, since the pointer getenv returns may no longer be valid after
  // setenv.
  std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(Store::DefaultDirectory(), fs::path("/data/xdg/gunward"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Store::DefaultDirectory(), fs::path("/home/player/.local/share/gunward"));
  // A relative path in XDG_DATA_HOME is ignored and the directory under HOME is used, as if the
  // variable were not set.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(Store::DefaultDirectory(), fs::path("/home/player/.local/share/gunward"));
  // The environment belongs to the whole process, so it is put back for later tests. The checks
  // above are EXPECTs, so a failing one still gets here.
  if (savedXdg.empty())
    unsetenv("XDG_DATA_HOME");
  else
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
