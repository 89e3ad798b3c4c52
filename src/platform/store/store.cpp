// The key-value store on SQLite: the write-through cache, single writes, all-or-nothing batches,
// the last good copy, and running from memory when the file cannot be written.
#include "platform/store/store.h"

#include "platform/core/log.h"
#include "platform/store/store_internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace Engine {
namespace fs = std::filesystem;
using namespace StoreDetail;

namespace StoreDetail {

Fault Classify(int code) {
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return Fault::None;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Fault::Damage;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Fault::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Fault::ReadOnly;
    case SQLITE_FULL:
      return Fault::Full;
    case SQLITE_IOERR:
      return Fault::Io;
    default:
      return Fault::Other;
  }
}

std::string Describe(Fault fault, int code) {
  switch (fault) {
    case Fault::Busy:
      return "another program is using it";
    case Fault::ReadOnly:
      return "it is on a read-only medium";
    case Fault::Full:
      return "the disk is full";
    case Fault::Io:
      return std::string("of an input/output error (") + sqlite3_errstr(code) + ")";
    case Fault::Damage:
      return "it is damaged";
    case Fault::None:
    case Fault::Other:
      break;
  }
  return std::string("of an error (") + sqlite3_errstr(code) + ")";
}

int QuickCheck(sqlite3* db, std::string& reason, int& code) {
  sqlite3_stmt* stmt = nullptr;
  code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (code != SQLITE_OK) {
    code = sqlite3_extended_errcode(db);
    reason = sqlite3_errmsg(db);
    return Classify(code) == Fault::Damage ? 0 : -1;
  }
  int result = -1;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    result = text && std::string_view(text) == "ok" ? 1 : 0;
    if (result == 0) reason = text ? text : "integrity check failed";
    code = SQLITE_OK;
  } else {
    code = sqlite3_extended_errcode(db);
    reason = sqlite3_errmsg(db);
    result = Classify(code) == Fault::Damage ? 0 : -1;
  }
  sqlite3_finalize(stmt);
  return result;
}

int Load(sqlite3* db, std::vector<std::pair<std::string, StoreValue>>& rows,
         std::vector<std::string>& problems, std::string& reason) {
  rows.clear();
  problems.clear();
  Statement select;
  if (!select.Prepare(db, "SELECT key, kind, value FROM kv")) {
    reason = sqlite3_errmsg(db);
    return sqlite3_extended_errcode(db);
  }
  int rc;
  while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
    sqlite3_stmt* s = select.Get();
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
      problems.push_back("Store: a row without a text key was ignored");
      continue;
    }
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    const int valueType = sqlite3_column_type(s, 2);
    const int64_t kind = sqlite3_column_type(s, 1) == SQLITE_INTEGER ? sqlite3_column_int64(s, 1) : -1;
    StoreValue v;
    if (kind == static_cast<int>(StoreType::Int)) {
      const int64_t raw = sqlite3_column_int64(s, 2);
      if (valueType != SQLITE_INTEGER) {
        problems.push_back(fmt::format("Store: integer key \"{}\" holds something else; ignored", key));
        continue;
      }
      if (raw < std::numeric_limits<int32_t>::min() || raw > std::numeric_limits<int32_t>::max()) {
        problems.push_back(
            fmt::format("Store: integer key \"{}\" holds {} which is out of range; ignored", key, raw));
        continue;
      }
      v.type = StoreType::Int;
      v.i = static_cast<int32_t>(raw);
    } else if (kind == static_cast<int>(StoreType::Float)) {
      const double raw = sqlite3_column_double(s, 2);
      if ((valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) || !std::isfinite(raw) ||
          std::fabs(raw) > std::numeric_limits<float>::max()) {
        problems.push_back(fmt::format("Store: float key \"{}\" is not a finite number; ignored", key));
        continue;
      }
      v.type = StoreType::Float;
      v.f = static_cast<float>(raw);
    } else if (kind == static_cast<int>(StoreType::Text)) {
      if (valueType != SQLITE_TEXT) {
        problems.push_back(fmt::format("Store: text key \"{}\" holds something else; ignored", key));
        continue;
      }
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      v.type = StoreType::Text;
      v.s.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
    } else {
      problems.push_back(fmt::format("Store: key \"{}\" has an unknown type; ignored", key));
      continue;
    }
    rows.emplace_back(std::move(key), std::move(v));
  }
  if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db);
    return sqlite3_extended_errcode(db);
  }
  return SQLITE_OK;
}

std::string ImmutableUri(const fs::path& path) {
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
      uri += static_cast<char>(c);
    else
      uri += fmt::format("%{:02X}", c);
  }
  return uri + "?immutable=1";
}

bool SyncDirectory(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace StoreDetail

namespace {

bool RunDone(Statement& s) {
  int rc = sqlite3_step(s.Get());
  s.Reset();
  return rc == SQLITE_DONE;
}

}  // namespace

void KeyValueStore::Impl::CloseDb() {
  upsert.Finalize();
  erase.Finalize();
  eraseAll.Finalize();
  begin.Finalize();
  commit.Finalize();
  rollback.Finalize();
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

bool KeyValueStore::Impl::PrepareStatements() {
  return upsert.Prepare(db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)") &&
         erase.Prepare(db, "DELETE FROM kv WHERE key = ?1") && eraseAll.Prepare(db, "DELETE FROM kv") &&
         begin.Prepare(db, "BEGIN IMMEDIATE") && commit.Prepare(db, "COMMIT") &&
         rollback.Prepare(db, "ROLLBACK");
}

bool KeyValueStore::Impl::WriteValue(std::string_view key, const StoreValue& v) {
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

bool KeyValueStore::Impl::EraseKey(std::string_view key) {
  erase.BindText(1, key);
  return RunDone(erase);
}

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

KeyValueStore::~KeyValueStore() {
  if (!impl_->db) return;
  std::string reason;
  int code = 0;
  if (QuickCheck(impl_->db, reason, code) == 1) {
    RefreshBackup();
  } else {
    Log::Errorf("Store: {} did not pass its check at close ({}); the last good copy is kept",
                FilePath().string(), reason);
  }
  impl_->CloseDb();
}

fs::path KeyValueStore::BackupPath() const {
  return directory_ / (fileName_ == FileName ? std::string(BackupFileName)
                                             : fs::path(fileName_).stem().string() + ".backup.db");
}

void KeyValueStore::RunWithoutSaving(std::string reason) {
  impl_->CloseDb();
  savingDisabled_ = "progress cannot be saved: " + reason;
  Log::Errorf("Store: {}; the game runs on, and changes hold for this run only", savingDisabled_);
}

bool KeyValueStore::MemoryOnly(const std::vector<Change>& changes) {
  for (const Change& c : changes) CacheApply(c);
  if (!toldNotSaving_) {
    toldNotSaving_ = true;
    Log::Warningf("Store: a change was kept for this run only ({})", savingDisabled_);
  }
  return false;
}

bool KeyValueStore::WriteFailed(std::string_view what) {
  const int code = impl_->LastCode();
  Log::Errorf("Store: {} failed: {}", what, sqlite3_errmsg(impl_->db));
  const Fault fault = Classify(code);
  if (fault == Fault::Full || fault == Fault::ReadOnly || fault == Fault::Io || fault == Fault::Busy)
    lastWriteFault_ = "progress cannot be saved: " + Describe(fault, code);
  return false;
}

namespace {

// Everything a restore from a copy brings back, in a form two databases compare by: the schema
// and every row of kv, each value with its storage class and bytes. False when it cannot be read.
bool Contents(sqlite3* db, std::string& out) {
  out.clear();
  for (const char* sql : {"SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name",
                          "SELECT key, kind, value FROM kv ORDER BY key"}) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return false;
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
        const int type = sqlite3_column_type(stmt, i);
        out += static_cast<char>(type);
        if (type == SQLITE_INTEGER) {
          const sqlite3_int64 v = sqlite3_column_int64(stmt, i);
          out.append(reinterpret_cast<const char*>(&v), sizeof v);
        } else if (type == SQLITE_FLOAT) {
          const double v = sqlite3_column_double(stmt, i);
          out.append(reinterpret_cast<const char*>(&v), sizeof v);
        } else if (type != SQLITE_NULL) {
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, i));
          const int length = sqlite3_column_bytes(stmt, i);
          out.append(reinterpret_cast<const char*>(&length), sizeof length);
          if (bytes) out.append(bytes, static_cast<size_t>(length));
        }
      }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return false;
  }
  return true;
}

// True when the last good copy already holds exactly what the store holds: no journal beside it
// (the file alone is the copy), sound by SQLite's check, the same schema and the same rows. Any
// doubt, a read that fails included, answers false and the copy is written again.
bool BackupIsCurrent(sqlite3* db, const fs::path& backup) {
  std::error_code ec;
  for (const char* side : {"-wal", "-journal"})
    if (fs::exists(fs::symlink_status(backup.string() + side, ec))) return false;
  std::string current;
  if (!Contents(db, current)) return false;
  sqlite3* copy = nullptr;
  bool same = false;
  // Read as immutable: no lock, no index file made beside it, nothing written.
  if (sqlite3_open_v2(ImmutableUri(backup).c_str(), &copy,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
    std::string reason, held;
    int code = 0;
    same = QuickCheck(copy, reason, code) == 1 && Contents(copy, held) && held == current;
  }
  sqlite3_close_v2(copy);
  return same;
}

}  // namespace

bool KeyValueStore::RefreshBackup() {
  if (!impl_->db) return false;
  const fs::path target = BackupPath();
  const fs::path temp = target.string() + ".tmp";
  std::error_code ec;
  // A link, directory or device in the backup's place is never written through or replaced.
  const fs::file_status st = fs::symlink_status(target, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    Log::Errorf("Store: {} is not a plain file; the last good copy is not refreshed", target.string());
    return false;
  }
  // A copy that already holds exactly this store is left as it is: writing it again would make the
  // same file at the cost of its syncs (a start and an exit with no change in between).
  if (fs::exists(st) && BackupIsCurrent(impl_->db, target)) return true;
  fs::remove(temp, ec);
  sqlite3* dest = nullptr;
  bool ok = false;
  // The backup interface copies a consistent snapshot that includes what still sits in the -wal
  // file; writing to a temporary name (synced by its commit) and renaming keeps the previous copy
  // intact until the new one is complete.
  if (sqlite3_open_v2(temp.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) == SQLITE_OK) {
    // No journal for the temporary copy: an unfinished one is removed and never renamed into place,
    // so only its final sync matters (a journal added five syncs and a directory sync of its own).
    sqlite3_exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", impl_->db, "main")) {
      const int rc = sqlite3_backup_step(b, -1);
      const int finish = sqlite3_backup_finish(b);
      ok = rc == SQLITE_DONE && finish == SQLITE_OK;
    }
  }
  if (!ok)
    Log::Errorf("Store: could not write {}: {}", target.string(),
                dest ? sqlite3_errmsg(dest) : "cannot open");
  if (sqlite3_close(dest) != SQLITE_OK) ok = false;
  if (ok) {
    fs::rename(temp, target, ec);
    if (ec) {
      Log::Errorf("Store: could not replace {}: {}", target.string(), ec.message());
      ok = false;
    } else {
      SyncDirectory(directory_);
    }
  }
  if (!ok) fs::remove(temp, ec);  // only our own unfinished copy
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
    auto it = cache_.find(std::string_view(c.key));
    if (it != cache_.end())
      it->second = c.value;
    else
      cache_.emplace(c.key, c.value);
  }
}

// While saving, the cache holds only what is on disk (a write reaches it after it landed, a row
// that did not load is absent), so a value equal to the cached one is already stored.
bool KeyValueStore::Holds(std::string_view key, const StoreValue& value) const {
  const StoreValue* held = Find(key);
  if (!held || held->type != value.type) return false;
  switch (value.type) {
    case StoreType::Int:
      return held->i == value.i;
    case StoreType::Float:
      return std::memcmp(&held->f, &value.f, sizeof value.f) == 0;  // 0 and -0 are stored apart
    case StoreType::Text:
      return held->s == value.s;
  }
  return false;
}

bool KeyValueStore::Write(std::string_view key, StoreValue v) {
  if (!impl_->db) {
    Change c;
    c.key = key;
    c.value = std::move(v);
    return MemoryOnly({c});
  }
  // Writing a value the key already holds would change nothing on disk but cost a commit (and, the
  // first time in a run, the journal's syncs). After a failed write, the next one is tried for real.
  if (lastWriteFault_.empty() && Holds(key, v)) return true;
  if (!impl_->WriteValue(key, v)) return WriteFailed(fmt::format("writing \"{}\"", key));
  lastWriteFault_.clear();
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    it->second = std::move(v);
  } else if (!spareEntries_.empty()) {
    auto entry = std::move(spareEntries_.back());
    spareEntries_.pop_back();
    entry.key().assign(key);
    entry.mapped() = std::move(v);
    cache_.insert(std::move(entry));
  } else {
    cache_.emplace(std::string(key), std::move(v));
  }
  return true;
}

void KeyValueStore::ReserveNewKeys(int count) {
  count = std::max(count, 0);
  cache_.reserve(cache_.size() + static_cast<size_t>(count));
  spareEntries_.reserve(static_cast<size_t>(count));
  while (spareEntries_.size() < static_cast<size_t>(count)) {
    // A key no caller uses, taken out again at once: only the entry's memory is kept.
    auto made = cache_.emplace(std::string(1, '\0'), StoreValue{});
    if (!made.second) break;
    auto entry = cache_.extract(made.first);
    entry.key().reserve(64);
    spareEntries_.push_back(std::move(entry));
  }
}

bool KeyValueStore::SetInt(std::string_view key, int value) {
  StoreValue v;
  v.type = StoreType::Int;
  v.i = value;
  return Write(key, std::move(v));
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Errorf("Store: refused to write a non-finite number to \"{}\"", key);
    return false;
  }
  StoreValue v;
  v.type = StoreType::Float;
  v.f = value;
  return Write(key, std::move(v));
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
  StoreValue v;
  v.type = StoreType::Text;
  v.s = value;
  return Write(key, std::move(v));
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  Change c;
  c.key = key;
  c.erase = true;
  if (!impl_->db) return MemoryOnly({c});
  if (!impl_->EraseKey(key)) return WriteFailed(fmt::format("deleting \"{}\"", key));
  lastWriteFault_.clear();
  CacheApply(c);
  return true;
}

bool KeyValueStore::DeleteAll() {
  Change c;
  c.eraseAll = true;
  if (!impl_->db) return MemoryOnly({c});
  if (!RunDone(impl_->eraseAll)) return WriteFailed("deleting every key");
  lastWriteFault_.clear();
  cache_.clear();
  return true;
}

bool KeyValueStore::Apply(const std::vector<Change>& changes) {
  if (changes.empty()) return true;
  if (!impl_->db) return MemoryOnly(changes);
  if (lastWriteFault_.empty() && std::all_of(changes.begin(), changes.end(), [&](const Change& c) {
        return !c.erase && !c.eraseAll && Holds(c.key, c.value);
      }))
    return true;  // every key already holds its value: nothing on disk would change
  Impl& impl = *impl_;
  if (!RunDone(impl.begin)) return WriteFailed("beginning a transaction");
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
    WriteFailed(fmt::format("a transaction of {} changes (rolled back)", changes.size()));
    if (!sqlite3_get_autocommit(impl.db)) RunDone(impl.rollback);
    return false;
  }
  lastWriteFault_.clear();
  for (const Change& c : changes) CacheApply(c);
  return true;
}

}  // namespace Engine
