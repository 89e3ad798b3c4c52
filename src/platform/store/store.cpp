// The key-value store on SQLite: opening with integrity check and recovery, the write-through
// cache, single writes, all-or-nothing batches and the last good copy.
#include "platform/store/store.h"

#include "platform/core/log.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Owns one prepared statement; parameters are always bound, never formatted into the SQL text,
// because keys come from outside (the drive protocol, level data, player names).
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* Get() const { return stmt_; }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  void BindText(int i, std::string_view s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  void Finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs a statement that returns no rows; true on success. Always leaves it reset.
bool RunDone(Statement& s) {
  int rc = sqlite3_step(s.Get());
  s.Reset();
  return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs PRAGMA quick_check; true when the file reads as a sound database.
bool QuickCheck(sqlite3* db, std::string& reason) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return false;
  }
  bool ok = false;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    ok = text && std::string_view(text) == "ok";
    if (!ok) reason = text ? text : "integrity check failed";
  } else {
    reason = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return ok;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

constexpr const char* SideFiles[] = {"-wal", "-shm"};

// SQLite removes (and may first truncate) the -wal and -shm files of a database it failed to read
// when the connection closes, so they are copied to "<side>.keep" before the first open: if the file
// proves damaged they go aside with it untouched. A copy, not a link, because a link shares the
// truncation.
void KeepSideFiles(const fs::path& file) {
  std::error_code ec;
  for (const char* side : SideFiles) {
    fs::path from = file.string() + side, keep = from.string() + ".keep";
    fs::remove(keep, ec);
    if (!fs::exists(from, ec)) continue;
    fs::copy_file(from, keep, ec);
  }
}

void DropKeptSideFiles(const fs::path& file) {
  std::error_code ec;
  for (const char* side : SideFiles) fs::remove(file.string() + side + ".keep", ec);
}

// Renames the file and its -wal and -shm side files to "<name>.damaged-<timestamp>[-n]" so nothing
// is ever deleted; returns the new name of the main file.
fs::path MoveAside(const fs::path& file) {
  std::string base = file.string() + ".damaged-" + Timestamp();
  std::string chosen = base;
  std::error_code ec;
  for (int n = 2; fs::exists(chosen, ec); ++n) chosen = base + "-" + std::to_string(n);
  fs::rename(file, chosen, ec);
  if (ec) Log::Errorf("Store: could not move {} aside: {}", file.string(), ec.message());
  for (const char* side : SideFiles) {
    fs::path from = file.string() + side, keep = from.string() + ".keep";
    if (fs::exists(keep, ec)) {
      fs::rename(keep, chosen + side, ec);
      fs::remove(from, ec);  // the same file under its old name, or what SQLite made of it
    } else if (fs::exists(from, ec)) {
      fs::rename(from, chosen + side, ec);
    }
  }
  return chosen;
}

bool ValidKind(int kind) {
  return kind >= 0 && kind <= 2;
}

}  // namespace

struct KeyValueStore::Impl {
  sqlite3* db = nullptr;
  Statement upsert, erase, eraseAll, begin, commit, rollback;

  ~Impl() { CloseDb(); }

  void CloseDb() {
    upsert.Finalize();
    erase.Finalize();
    eraseAll.Finalize();
    begin.Finalize();
    commit.Finalize();
    rollback.Finalize();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  // Opens the file, checks it, switches on the journal and loads every key. On failure the reason
  // is set and the connection is closed again.
  bool OpenFile(const fs::path& path, decltype(KeyValueStore::cache_)& cache, std::string& reason) {
    cache.clear();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      reason = db ? sqlite3_errmsg(db) : "out of memory";
      CloseDb();
      return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    if (!QuickCheck(db, reason)) {
      CloseDb();
      return false;
    }
    // WAL with synchronous=NORMAL: a commit has been written into the -wal file (the operating
    // system's cache) before the call returns, so it survives the process being killed at any
    // moment; only a power cut can lose the last commits, and never corrupts the file. FULL would
    // add an fsync per write (about five times slower) for power-loss durability the game does not
    // need on phones, where the system keeps running when the game dies.
    if (!Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "PRAGMA synchronous=NORMAL") ||
        !Exec(
            db,
            "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")) {
      reason = sqlite3_errmsg(db);
      CloseDb();
      return false;
    }
    if (!Load(cache, reason) ||
        !upsert.Prepare(db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)") ||
        !erase.Prepare(db, "DELETE FROM kv WHERE key = ?1") || !eraseAll.Prepare(db, "DELETE FROM kv") ||
        !begin.Prepare(db, "BEGIN IMMEDIATE") || !commit.Prepare(db, "COMMIT") ||
        !rollback.Prepare(db, "ROLLBACK")) {
      if (reason.empty()) reason = sqlite3_errmsg(db);
      cache.clear();
      CloseDb();
      return false;
    }
    return true;
  }

  bool Load(decltype(KeyValueStore::cache_)& cache, std::string& reason) {
    Statement select;
    if (!select.Prepare(db, "SELECT key, kind, value FROM kv")) {
      reason = sqlite3_errmsg(db);
      return false;
    }
    int rc;
    while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
      sqlite3_stmt* s = select.Get();
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      int kind = sqlite3_column_int(s, 1);
      StoreValue v;
      if (!ValidKind(kind)) {
        Log::Errorf("Store: key \"{}\" has an unknown type {}; ignored", key, kind);
        continue;
      }
      v.type = static_cast<StoreType>(kind);
      if (v.type == StoreType::Int) {
        int64_t raw = sqlite3_column_int64(s, 2);
        if (raw < std::numeric_limits<int32_t>::min() || raw > std::numeric_limits<int32_t>::max()) {
          Log::Errorf("Store: integer key \"{}\" holds {} which is out of range; ignored", key, raw);
          continue;
        }
        v.i = static_cast<int32_t>(raw);
      } else if (v.type == StoreType::Float) {
        double raw = sqlite3_column_double(s, 2);
        if (!std::isfinite(raw)) {
          Log::Errorf("Store: float key \"{}\" is not a finite number; ignored", key);
          continue;
        }
        v.f = static_cast<float>(raw);
      } else {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        v.s.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
      }
      cache.insert_or_assign(std::move(key), std::move(v));
    }
    if (rc != SQLITE_DONE) {
      reason = sqlite3_errmsg(db);
      return false;
    }
    return true;
  }

  bool WriteValue(std::string_view key, const StoreValue& v) {
    upsert.BindText(1, key);
    sqlite3_bind_int(upsert.Get(), 2, static_cast<int>(v.type));
    switch (v.type) {
      case StoreType::Int:
        sqlite3_bind_int(upsert.Get(), 3, v.i);
        break;
      case StoreType::Float:
        sqlite3_bind_double(upsert.Get(), 3, v.f);
        break;
      case StoreType::Text:
        upsert.BindText(3, v.s);
        break;
    }
    return RunDone(upsert);
  }

  bool EraseKey(std::string_view key) {
    erase.BindText(1, key);
    return RunDone(erase);
  }
};

// A file is usable as a source of recovery when it opens read-only, checks sound and has our table.
static bool VerifyFile(const fs::path& path, std::string& reason) {
  sqlite3* db = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      QuickCheck(db, reason)) {
    sqlite3_stmt* stmt = nullptr;
    ok = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      ok = rc == SQLITE_DONE;
    }
    if (!ok) reason = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
  } else if (reason.empty()) {
    reason = db ? sqlite3_errmsg(db) : "cannot open";
  }
  sqlite3_close_v2(db);
  return ok;
}

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

KeyValueStore::~KeyValueStore() {
  if (!impl_->db) return;
  std::string reason;
  if (QuickCheck(impl_->db, reason)) {
    RefreshBackup();
  } else {
    Log::Errorf("Store: {} failed its check at close ({}); the last good copy is kept", FilePath().string(),
                reason);
  }
  impl_->CloseDb();
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const fs::path& directory) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec || !fs::is_directory(directory, ec))
    throw std::runtime_error("cannot create the data directory " + directory.string() + ": " + ec.message());

  std::unique_ptr<KeyValueStore> store(new KeyValueStore());
  store->directory_ = directory;
  const fs::path file = store->FilePath();
  const fs::path backup = store->BackupPath();
  Impl& impl = *store->impl_;

  bool needRestore = false;
  std::string reason;
  if (fs::exists(file, ec)) {
    KeepSideFiles(file);
    // A store file is never empty once written (the header is written when the journal is set), so
    // an empty one was cut short and is handled as damaged rather than read as a new store.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 &&
        !fs::exists(file.string() + "-wal")) {
      reason = "the file is empty (truncated)";
    } else if (impl.OpenFile(file, store->cache_, reason)) {
      DropKeptSideFiles(file);
      store->RefreshBackup();
      return store;
    }
    fs::path aside = MoveAside(file);
    Log::Errorf("Store: {} is damaged ({}); moved it to {}", file.string(), reason, aside.string());
    needRestore = true;
  } else if (fs::exists(backup, ec)) {
    Log::Errorf("Store: {} is missing; trying its last good copy", file.string());
    needRestore = true;
  }

  if (needRestore) {
    std::string backupReason;
    if (fs::exists(backup, ec) && VerifyFile(backup, backupReason)) {
      fs::copy_file(backup, file, fs::copy_options::overwrite_existing, ec);
      std::string again;
      if (!ec && impl.OpenFile(file, store->cache_, again)) {
        Log::Errorf("Store: restored {} from its last good copy {} ({} keys)", file.string(), backup.string(),
                    store->cache_.size());
        store->RefreshBackup();
        return store;
      }
      Log::Errorf("Store: restoring from {} failed ({})", backup.string(), ec ? ec.message() : again);
      if (fs::exists(file, ec)) MoveAside(file);
    } else if (fs::exists(backup, ec)) {
      fs::path aside = MoveAside(backup);
      Log::Errorf("Store: the last good copy is damaged too ({}); moved it to {}", backupReason,
                  aside.string());
    }
    Log::Errorf("Store: no usable last good copy; starting with an empty store in {}", file.string());
  }

  std::string freshReason;
  if (!impl.OpenFile(file, store->cache_, freshReason))
    throw std::runtime_error("cannot open the store " + file.string() + ": " + freshReason);
  store->RefreshBackup();
  return store;
}

bool KeyValueStore::RefreshBackup() {
  if (!impl_->db) return false;
  const fs::path target = BackupPath();
  const fs::path temp = target.string() + ".tmp";
  std::error_code ec;
  fs::remove(temp, ec);
  sqlite3* dest = nullptr;
  bool ok = false;
  // The backup interface copies a consistent snapshot that includes what still sits in the -wal
  // file; writing to a temporary name and renaming keeps the previous copy intact until the new one
  // is complete.
  if (sqlite3_open_v2(temp.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
      SQLITE_OK) {
    if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", impl_->db, "main")) {
      int rc = sqlite3_backup_step(b, -1);
      ok = rc == SQLITE_DONE && sqlite3_backup_finish(b) == SQLITE_OK;
      if (rc != SQLITE_DONE) sqlite3_backup_finish(b);
    }
  }
  if (!ok)
    Log::Errorf("Store: could not write {}: {}", target.string(),
                dest ? sqlite3_errmsg(dest) : "cannot open");
  sqlite3_close_v2(dest);
  if (ok) {
    fs::rename(temp, target, ec);
    if (ec) {
      Log::Errorf("Store: could not replace {}: {}", target.string(), ec.message());
      ok = false;
    }
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

const StoreValue* KeyValueStore::Find(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const StoreValue* v = Find(key);
  return v && v->type == StoreType::Int ? v->i : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const StoreValue* v = Find(key);
  return v && v->type == StoreType::Float ? v->f : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const StoreValue* v = Find(key);
  return v && v->type == StoreType::Text ? v->s : std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const {
  return Find(key) != nullptr;
}

bool KeyValueStore::TypeOf(std::string_view key, StoreType& type) const {
  const StoreValue* v = Find(key);
  if (v) type = v->type;
  return v != nullptr;
}

void KeyValueStore::CacheApply(const Change& c) {
  if (c.eraseAll) {
    cache_.clear();
  } else if (c.erase) {
    auto it = cache_.find(std::string_view(c.key));
    if (it != cache_.end()) cache_.erase(it);
  } else {
    cache_.insert_or_assign(c.key, c.value);
  }
}

bool KeyValueStore::SetInt(std::string_view key, int value) {
  StoreValue v;
  v.type = StoreType::Int;
  v.i = value;
  if (!impl_->WriteValue(key, v)) {
    Log::Errorf("Store: writing \"{}\" failed: {}", key, sqlite3_errmsg(impl_->db));
    return false;
  }
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    it->second.type = StoreType::Int;
    it->second.i = value;
  } else {
    cache_.emplace(std::string(key), v);
  }
  return true;
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Errorf("Store: refused to write a non-finite number to \"{}\"", key);
    return false;
  }
  StoreValue v;
  v.type = StoreType::Float;
  v.f = value;
  if (!impl_->WriteValue(key, v)) {
    Log::Errorf("Store: writing \"{}\" failed: {}", key, sqlite3_errmsg(impl_->db));
    return false;
  }
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    it->second.type = StoreType::Float;
    it->second.f = value;
  } else {
    cache_.emplace(std::string(key), v);
  }
  return true;
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
  StoreValue v;
  v.type = StoreType::Text;
  v.s = value;
  if (!impl_->WriteValue(key, v)) {
    Log::Errorf("Store: writing \"{}\" failed: {}", key, sqlite3_errmsg(impl_->db));
    return false;
  }
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    it->second = std::move(v);
  } else {
    cache_.emplace(std::string(key), std::move(v));
  }
  return true;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  if (!impl_->EraseKey(key)) {
    Log::Errorf("Store: deleting \"{}\" failed: {}", key, sqlite3_errmsg(impl_->db));
    return false;
  }
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  return true;
}

bool KeyValueStore::DeleteAll() {
  if (!RunDone(impl_->eraseAll)) {
    Log::Errorf("Store: deleting every key failed: {}", sqlite3_errmsg(impl_->db));
    return false;
  }
  cache_.clear();
  return true;
}

bool KeyValueStore::Apply(const std::vector<Change>& changes) {
  if (changes.empty()) return true;
  Impl& impl = *impl_;
  if (!RunDone(impl.begin)) {
    Log::Errorf("Store: could not begin a transaction: {}", sqlite3_errmsg(impl.db));
    return false;
  }
  bool ok = true;
  for (const Change& c : changes) {
    if (c.eraseAll)
      ok = RunDone(impl.eraseAll);
    else if (c.erase)
      ok = impl.EraseKey(c.key);
    else
      ok = impl.WriteValue(c.key, c.value);
    if (!ok) break;
  }
  if (ok) ok = RunDone(impl.commit);
  if (!ok) {
    Log::Errorf("Store: a transaction of {} changes failed and was rolled back: {}", changes.size(),
                sqlite3_errmsg(impl.db));
    if (!sqlite3_get_autocommit(impl.db)) RunDone(impl.rollback);
    return false;
  }
  for (const Change& c : changes) CacheApply(c);
  return true;
}

}  // namespace Engine
