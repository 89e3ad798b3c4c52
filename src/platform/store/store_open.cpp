// Opening the store: what counts as damage, renaming a damaged file aside, restoring the last good
// copy, and the cases that touch no file at all (a held lock, a read-only or full disk, an I/O error,
// a link or device in the file's place, another program's database).
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "platform/store/store_internal.h"
#include "platform/store/store_memory.h"

#include <unistd.h>

#include <ctime>
#include <stdexcept>
#include <system_error>

namespace Engine {
namespace fs = std::filesystem;
using namespace StoreDetail;

namespace {

int lockWaitMs = 2000;

constexpr const char* SideFiles[] = {"-wal", "-shm"};

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// "a symbolic link", "a directory"... for a path that exists and is not a plain file; empty otherwise.
std::string NotPlainFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st) || fs::is_regular_file(st)) return {};
  if (fs::is_symlink(st)) return "a symbolic link";
  if (fs::is_directory(st)) return "a directory";
  if (fs::is_fifo(st)) return "a named pipe";
  if (fs::is_block_file(st) || fs::is_character_file(st)) return "a device";
  if (fs::is_socket(st)) return "a socket";
  return "not a plain file";
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

struct Probe {
  enum Kind { Ours, NoTables, Foreign, Damaged, Unreadable } kind = Unreadable;
  int code = SQLITE_OK;
  std::string reason;
  std::vector<std::pair<std::string, StoreValue>> rows;
  std::vector<std::string> problems;
};

// Reads a file without ever writing it: read-only, no checkpoint at close (so a journal it cannot
// make sense of is never folded in or removed), never created.
Probe ProbeOnce(const fs::path& file, bool immutable) {
  Probe p;
  sqlite3* db = nullptr;
  const std::string name = immutable ? ImmutableUri(file) : file.string();
  int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | (immutable ? SQLITE_OPEN_URI : 0);
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  auto fail = [&](int code, std::string reason) {
    p.code = code;
    p.reason = std::move(reason);
    p.kind = Classify(code) == Fault::Damage ? Probe::Damaged : Probe::Unreadable;
    sqlite3_close_v2(db);
    return p;
  };
  if (rc != SQLITE_OK)
    return fail(db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : "out of memory");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, lockWaitMs);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::string reason;
  int code = 0;
  const int check = QuickCheck(db, reason, code);
  if (check == 0) {
    p.kind = Probe::Damaged;
    p.code = code ? code : SQLITE_CORRUPT;
    p.reason = reason;
    sqlite3_close_v2(db);
    return p;
  }
  if (check < 0) return fail(code, reason);
  sqlite3_stmt* stmt = nullptr;
  std::string tables;
  bool hasKv = false;
  int count = 0;
  rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      const std::string table = t ? t : "";
      hasKv = hasKv || table == "kv";
      if (++count <= 5) tables += (tables.empty() ? "" : ", ") + table;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) return fail(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  if (count == 0) {
    p.kind = Probe::NoTables;
    sqlite3_close_v2(db);
    return p;
  }
  if (!hasKv) {
    p.kind = Probe::Foreign;
    p.reason = "its tables are " + tables + (count > 5 ? ", ..." : "");
    sqlite3_close_v2(db);
    return p;
  }
  rc = Load(db, p.rows, p.problems, reason);
  if (rc != SQLITE_OK) {
    if ((rc & 0xff) == SQLITE_ERROR) {  // a kv table of another shape: somebody else's
      p.kind = Probe::Foreign;
      p.reason = "its kv table is not the game's (" + reason + ")";
      sqlite3_close_v2(db);
      return p;
    }
    return fail(rc, reason);
  }
  p.kind = Probe::Ours;
  sqlite3_close_v2(db);
  return p;
}

Probe ProbeFile(const fs::path& file) {
  Probe p = ProbeOnce(file, false);
  // A read-only directory cannot hold the index a reader needs; with no journal beside the file,
  // reading the file alone is exact.
  const Fault f = Classify(p.code);
  if (p.kind == Probe::Unreadable && (f == Fault::ReadOnly || (p.code & 0xff) == SQLITE_CANTOPEN) &&
      !Exists(file.string() + "-wal"))
    p = ProbeOnce(file, true);
  return p;
}

// Renames the file and its side files to "<name>.damaged-<timestamp>[-n]"; nothing is copied,
// truncated or deleted. All or nothing: a rename that fails puts back the ones done before it.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& error) {
  const std::string base = file.string() + ".damaged-" + Timestamp();
  std::string chosen = base;
  for (int n = 2; Exists(chosen) || Exists(chosen + "-wal"); ++n) chosen = base + "-" + std::to_string(n);
  std::vector<std::pair<fs::path, fs::path>> done;
  std::error_code ec;
  // An empty journal holds nothing and the index never holds data: they go along only with a
  // journal that holds something.
  std::error_code sizeError;
  const bool journal = Exists(file.string() + "-wal") && fs::file_size(file.string() + "-wal", sizeError) > 0;
  for (const char* suffix : {"-wal", "-shm", ""}) {
    const fs::path from = file.string() + suffix;
    if (!Exists(from) || (*suffix && !journal)) continue;
    const fs::path to = chosen + suffix;
    fs::rename(from, to, ec);
    if (ec) {
      error = ec.message();
      for (auto it = done.rbegin(); it != done.rend(); ++it) fs::rename(it->second, it->first, ec);
      return false;
    }
    done.emplace_back(from, to);
  }
  SyncDirectory(file.parent_path());
  aside = chosen;
  return true;
}

// Copies a sound database into place through SQLite's backup interface: written under a temporary
// name, synced, then renamed over the target, so a failed copy leaves nothing half-written.
bool CopyDatabase(const fs::path& from, const fs::path& to, std::string& error) {
  const fs::path temp = to.string() + ".restoring";
  std::error_code ec;
  if (!NotPlainFile(temp).empty()) {
    error = temp.string() + " is not a plain file";
    return false;
  }
  fs::remove(temp, ec);
  sqlite3* src = nullptr;
  sqlite3* dest = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) ==
          SQLITE_OK &&
      sqlite3_open_v2(temp.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) == SQLITE_OK) {
    sqlite3_db_config(src, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(dest, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main")) {
      const int rc = sqlite3_backup_step(b, -1);
      const int finish = sqlite3_backup_finish(b);
      ok = rc == SQLITE_DONE && finish == SQLITE_OK;
    }
    if (!ok) error = sqlite3_errmsg(dest);
  } else {
    error = dest ? sqlite3_errmsg(dest) : src ? sqlite3_errmsg(src) : "out of memory";
  }
  sqlite3_close_v2(src);
  if (sqlite3_close(dest) != SQLITE_OK && ok) {
    ok = false;
    error = "closing the copy failed";
  }
  if (ok) {
    fs::rename(temp, to, ec);
    if (ec) {
      ok = false;
      error = ec.message();
    }
  }
  if (!ok) {
    fs::remove(temp, ec);  // our own unfinished copy
    for (const char* side : SideFiles) fs::remove(temp.string() + side, ec);
    fs::remove(temp.string() + "-journal", ec);
    return false;
  }
  SyncDirectory(to.parent_path());
  return true;
}

}  // namespace

void KeyValueStore::SetLockWait(int milliseconds) {
  lockWaitMs = milliseconds < 0 ? 0 : milliseconds;
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const fs::path& directory) {
  StoreDetail::InstallStoreMemory();
  std::unique_ptr<KeyValueStore> store(new KeyValueStore());
  store->directory_ = directory;
  std::error_code ec;
  const fs::file_status st = fs::status(directory, ec);
  if (fs::exists(st) && !fs::is_directory(st))
    throw std::runtime_error("the data directory " + directory.string() + " is not a directory");
  if (!fs::exists(st)) {
    fs::create_directories(directory, ec);
    if (ec || !fs::is_directory(directory, ec)) {
      store->RunWithoutSaving("the data directory " + directory.string() + " cannot be created (" +
                              ec.message() + ")");
      return store;
    }
  }
  store->OpenIn(directory, FileName, true);
  if (store->impl_->db) store->RefreshBackup();
  return store;
}

// One attempt at a file name; true when the store is settled (open for writing, or running from
// memory with the reason set).
bool KeyValueStore::OpenIn(const fs::path& directory, const std::string& fileName, bool allowOwnFile) {
  fileName_ = fileName;
  const fs::path file = directory / fileName;
  const fs::path backup = BackupPath();
  Impl& impl = *impl_;

  const bool shmExisted = Exists(file.string() + "-shm");
  auto adopt = [&](std::vector<std::pair<std::string, StoreValue>>& rows,
                   const std::vector<std::string>& problems) {
    cache_.clear();
    for (auto& [k, v] : rows) cache_.insert_or_assign(std::move(k), std::move(v));
    for (const std::string& p : problems) Log::Error(p);
  };
  // Opens the file for writing with the lock held for the whole run, so no other process writes
  // behind the cache's back. Returns the SQLite code (SQLITE_OK: open, keys loaded).
  auto openWritable = [&](bool create, std::string& reason) -> int {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(file.c_str(), &impl.db, flags, nullptr);
    auto fail = [&](int code) {
      reason =
          impl.db && sqlite3_errcode(impl.db) != SQLITE_OK ? sqlite3_errmsg(impl.db) : sqlite3_errstr(code);
      // Closing without folding the journal in: a file that failed here is left as it was.
      if (impl.db) sqlite3_db_config(impl.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      impl.CloseDb();
      return code;
    };
    if (rc != SQLITE_OK) return fail(impl.db ? sqlite3_extended_errcode(impl.db) : rc);
    // SQLite quietly opens a file it may not write for reading only.
    if (sqlite3_db_readonly(impl.db, "main") == 1) return fail(SQLITE_READONLY);
    sqlite3_extended_result_codes(impl.db, 1);
    sqlite3_busy_timeout(impl.db, lockWaitMs);
    // WAL with synchronous=NORMAL: a commit has been written into the -wal file (the operating
    // system's cache) before the call returns, so it survives the process being killed at any
    // moment; only a power cut can lose the last commits, and never corrupts the file. Exclusive
    // locking keeps the index in memory (no -shm file) and keeps a second copy of the game out.
    sqlite3_stmt* mode = nullptr;
    bool wal = false;
    if (sqlite3_exec(impl.db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(impl.db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
      const char* m = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
      wal = m && std::string_view(m) == "wal";
    }
    int code = sqlite3_extended_errcode(impl.db);
    sqlite3_finalize(mode);
    if (!wal) return fail(code == SQLITE_OK || code == SQLITE_ROW ? SQLITE_READONLY : code);
    if (sqlite3_exec(impl.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(
            impl.db,
            "BEGIN EXCLUSIVE; CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
            "NOT NULL, value); COMMIT",
            nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail(sqlite3_extended_errcode(impl.db));
    int checkCode = 0;
    const int check = QuickCheck(impl.db, reason, checkCode);
    if (check <= 0) return fail(check == 0 ? SQLITE_CORRUPT : checkCode);
    std::vector<std::pair<std::string, StoreValue>> rows;
    std::vector<std::string> problems;
    rc = Load(impl.db, rows, problems, reason);
    if (rc != SQLITE_OK) return fail(rc);
    if (!impl.PrepareStatements()) return fail(sqlite3_extended_errcode(impl.db));
    adopt(rows, problems);
    // The index a reader made while checking the file is unused under the exclusive lock; only one
    // made by this open is removed (with the lock held, nobody else can be using it).
    std::error_code ec;
    if (!shmExisted) fs::remove(file.string() + "-shm", ec);
    return SQLITE_OK;
  };
  auto why = [&](int code) {
    Fault f = Classify(code);
    if ((code & 0xff) == SQLITE_CANTOPEN && access(directory.c_str(), W_OK) != 0) f = Fault::ReadOnly;
    if (f == Fault::ReadOnly && access(directory.c_str(), W_OK) != 0)
      return "the data directory " + directory.string() + " is read-only";
    return file.string() + " cannot be written because " + Describe(f, code);
  };
  // Opens for writing; when that fails for a reason other than damage, runs from what was read.
  auto settle = [&](Probe& read, bool create) {
    std::string reason;
    const int code = openWritable(create, reason);
    if (code == SQLITE_OK) return true;
    adopt(read.rows, read.problems);
    RunWithoutSaving(why(code) + " (" + reason + ")");
    return true;
  };

  // Links, directories, pipes and devices are never opened, followed or replaced.
  for (const fs::path& p : {file, fs::path(file.string() + "-wal"), fs::path(file.string() + "-shm")}) {
    const std::string what = NotPlainFile(p);
    if (what.empty()) continue;
    RunWithoutSaving(p.string() + " is " + what +
                     ", which the game refuses to use; nothing is written there");
    return true;
  }

  bool restore = false;
  if (Exists(file)) {
    std::error_code ec;
    Probe probe;
    if (fs::file_size(file, ec) == 0 && !ec && !Exists(file.string() + "-wal")) {
      // A store file is never empty once written (its header lands with the journal setting), so
      // an empty one was cut short; with no last good copy it simply becomes a new store.
      probe.kind = Exists(backup) ? Probe::Damaged : Probe::NoTables;
      probe.reason = "the file is empty (truncated)";
    } else {
      probe = ProbeFile(file);
      // Damage is confirmed by a second check on a fresh connection: a read that failed once is
      // not damage.
      if (probe.kind == Probe::Damaged) {
        Probe again = ProbeFile(file);
        if (again.kind != Probe::Damaged) probe = std::move(again);
      }
    }
    switch (probe.kind) {
      case Probe::Ours:
      case Probe::NoTables:
        return settle(probe, false);
      case Probe::Foreign:
        if (allowOwnFile) {
          Log::Errorf(
              "Store: {} belongs to another program ({}); it is left alone and the game keeps its "
              "progress in {}",
              file.string(), probe.reason, (directory / OwnFileName).string());
          return OpenIn(directory, OwnFileName, false);
        }
        RunWithoutSaving(file.string() + " belongs to another program (" + probe.reason + ")");
        return true;
      case Probe::Unreadable: {
        // A reader may need room or rights a writer holding the lock does not (the index beside a
        // journal on a full disk); a held lock is not waited for twice.
        std::string reason;
        if (Classify(probe.code) != Fault::Busy && openWritable(false, reason) == SQLITE_OK) return true;
        RunWithoutSaving(why(probe.code) + " (" + probe.reason + ")");
        return true;
      }
      case Probe::Damaged:
        break;
    }
    fs::path aside;
    std::string error;
    if (!MoveAside(file, aside, error)) {
      Log::Errorf("Store: {} is damaged ({}); it could not be moved aside ({}) and is left where it is",
                  file.string(), probe.reason, error);
      Probe last = Exists(backup) && NotPlainFile(backup).empty() ? ProbeFile(backup) : Probe{};
      if (last.kind == Probe::Ours) {
        adopt(last.rows, last.problems);
        RunWithoutSaving(
            "the store is damaged and could not be moved aside; running from its last good copy");
      } else {
        RunWithoutSaving("the store is damaged and could not be moved aside");
      }
      return true;
    }
    Log::Errorf("Store: {} is damaged ({}); moved it to {}", file.string(), probe.reason, aside.string());
    restore = true;
  } else if (Exists(backup)) {
    Log::Errorf("Store: {} is missing; trying its last good copy", file.string());
    restore = true;
  }

  if (restore && Exists(backup)) {
    const std::string what = NotPlainFile(backup);
    Probe last = what.empty() ? ProbeFile(backup) : Probe{};
    if (!what.empty()) last.reason = "it is " + what;
    if (last.kind == Probe::Damaged) {
      Probe again = ProbeFile(backup);
      if (again.kind != Probe::Damaged) last = std::move(again);
    }
    if (last.kind == Probe::Ours) {
      std::string error;
      if (!CopyDatabase(backup, file, error)) {
        Log::Errorf("Store: restoring {} from {} failed ({})", file.string(), backup.string(), error);
        adopt(last.rows, last.problems);
        RunWithoutSaving("the last good copy could not be put back (" + error + "); running from it");
        return true;
      }
      std::string reason;
      const int code = openWritable(false, reason);
      if (code != SQLITE_OK) {
        adopt(last.rows, last.problems);
        RunWithoutSaving(why(code) + " (" + reason + ")");
        return true;
      }
      Log::Errorf("Store: restored {} from its last good copy {} ({} keys)", file.string(), backup.string(),
                  cache_.size());
      return true;
    }
    if (last.kind == Probe::Damaged) {
      fs::path aside;
      std::string error;
      if (!MoveAside(backup, aside, error)) {
        Log::Errorf("Store: the last good copy is damaged too ({}); it could not be moved aside ({})",
                    last.reason, error);
        RunWithoutSaving("the store and its last good copy are damaged and could not be moved aside");
        return true;
      }
      Log::Errorf("Store: the last good copy is damaged too ({}); moved it to {}", last.reason,
                  aside.string());
    } else {
      // Unreadable for now (or not a plain file): it may be the only good copy, so it must not be
      // overwritten by the backup refresh of an empty store.
      RunWithoutSaving("the last good copy " + backup.string() + " cannot be read (" + last.reason + ")");
      return true;
    }
  }
  if (restore)
    Log::Errorf("Store: no usable last good copy; starting with an empty store in {}", file.string());
  Probe none;
  return settle(none, true);
}

}  // namespace Engine
