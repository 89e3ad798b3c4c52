// Internal to the store: the SQLite connection, its prepared statements and the helpers shared by
// opening, recovery and writing. No other facility includes this.
#pragma once

#include "platform/store/store.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::StoreDetail {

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

// What an SQLite result code means for the player's data.
enum class Fault {
  None,
  Damage,    // the file is corrupt or not a database
  Busy,      // another connection holds the lock
  ReadOnly,  // the file or its directory cannot be written
  Full,      // no space left
  Io,        // an input/output error
  Other,
};
Fault Classify(int code);
// A short phrase for the player and the log ("the disk is full").
std::string Describe(Fault fault, int code);

using Cache = std::unordered_map<std::string, StoreValue, std::hash<std::string>>;

// Reads every row of the kv table. Rows of an unknown kind, or whose value does not fit their kind,
// are left out and described in problems (one line each, with the key). Returns an SQLite code.
int Load(sqlite3* db, std::vector<std::pair<std::string, StoreValue>>& rows,
         std::vector<std::string>& problems, std::string& reason);

// Runs PRAGMA quick_check: 1 sound, 0 damaged (reason holds SQLite's finding), -1 could not run
// (code holds the error).
int QuickCheck(sqlite3* db, std::string& reason, int& code);

// The path as an SQLite URI with immutable=1: read without a lock or a shared-memory index, the
// file alone (for a directory that cannot hold the index, or a copy that has no journal).
std::string ImmutableUri(const std::filesystem::path& path);

// fsync of a directory, so a rename in it survives a power cut; false on failure.
bool SyncDirectory(const std::filesystem::path& directory);

}  // namespace Engine::StoreDetail

namespace Engine {

struct KeyValueStore::Impl {
  sqlite3* db = nullptr;
  StoreDetail::Statement upsert, erase, eraseAll, begin, commit, rollback;

  ~Impl() { CloseDb(); }
  void CloseDb();
  bool PrepareStatements();
  bool WriteValue(std::string_view key, const StoreValue& v);
  bool EraseKey(std::string_view key);
  int LastCode() const { return db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE; }
};

}  // namespace Engine
