// The persistent key-value store: typed integer, float and text values by key in one SQLite file
// per player profile, crash-safe, with a last good copy beside it for recovery.
//
// Game code uses the process-wide store through the static functions of Store:
//   int cash = Engine::Store::GetInt("cash");
//   Engine::Store::SetInt("cash", cash + 50);
//   Engine::Store::Transaction t;          // several keys that land whole or not at all
//   t.SetInt("cash", cash - 100);
//   t.SetInt("WEAPON3", 1);
//   t.Commit();                            // nothing is written unless this succeeds
//
// Tests and tools open their own KeyValueStore in a directory of their choice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

enum class StoreType : uint8_t { Int, Float, Text };

// One typed value as the store keeps it.
struct StoreValue {
  StoreType type = StoreType::Int;
  int32_t i = 0;
  float f = 0;
  std::string s;
};

// One store file. Reads come from an in-memory copy of every key (no SQL, no allocation for int and
// float); writes go to the file first and are visible and durable against a crash of the process
// when the call returns. Main thread only.
class KeyValueStore {
 public:
  static constexpr const char* FileName = "progress.db";
  static constexpr const char* BackupFileName = "progress.backup.db";

  // Opens (or creates) progress.db in the directory, creating the directory and its parents. A
  // damaged file is moved aside and the backup restored (logged as an error). Throws
  // std::runtime_error when the directory or the file cannot be used at all.
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& directory);
  // Closes cleanly (refreshes the backup).
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // A key stored with another type reads as the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;
  // Type of a stored key; false when absent.
  bool TypeOf(std::string_view key, StoreType& type) const;
  size_t KeyCount() const { return cache_.size(); }

  // Each returns false (and logs) when the write could not be made durable; then nothing changed.
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);  // non-finite values are refused
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Writes the last good copy (progress.backup.db) now; done at open and at close too.
  bool RefreshBackup();

  const std::filesystem::path& Directory() const { return directory_; }
  std::filesystem::path FilePath() const { return directory_ / FileName; }
  std::filesystem::path BackupPath() const { return directory_ / BackupFileName; }

  // One staged change of a transaction (public so the transaction can hand it over).
  struct Change {
    std::string key;
    bool erase = false;     // delete this key
    bool eraseAll = false;  // delete every key (applied in order with the others)
    StoreValue value;
  };
  // Applies the changes in one SQLite transaction: all of them or none.
  bool Apply(const std::vector<Change>& changes);

  struct Impl;

 private:
  KeyValueStore();
  const StoreValue* Find(std::string_view key) const;
  void CacheApply(const Change& change);

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };

  std::filesystem::path directory_;
  std::unordered_map<std::string, StoreValue, KeyHash, KeyEqual> cache_;
  std::unique_ptr<Impl> impl_;
};

// The process-wide store that game code reaches through static functions. Before Open (or after
// Close) reads give the defaults and writes fail, each logged as an error.
class Store {
 public:
  // Opens the process-wide store in a directory (the --data-dir option, or DefaultDirectory()).
  // Throws std::runtime_error when it cannot be opened. Reopening closes the previous one.
  static void Open(const std::filesystem::path& directory);
  // Closes cleanly (refreshes the backup). Call it at a clean exit: the process-wide store is not
  // closed by static destruction.
  static void Close();
  static bool IsOpen();
  // The open store, or null.
  static KeyValueStore* Instance();
  // The user's data directory: $XDG_DATA_HOME/gunward, else ~/.local/share/gunward.
  static std::filesystem::path DefaultDirectory();

  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static bool SetInt(std::string_view key, int value);
  static bool SetFloat(std::string_view key, float value);
  static bool SetString(std::string_view key, std::string_view value);
  static bool DeleteKey(std::string_view key);
  static bool DeleteAll();

  // Several writes that land whole or not at all. Changes are staged in memory, read back through
  // the transaction's own getters, and written by Commit; a transaction destroyed without a
  // successful Commit (abandoned, or unwound by an exception) writes nothing.
  class Transaction {
   public:
    // On the process-wide store, or on the given one.
    Transaction() = default;
    explicit Transaction(KeyValueStore& store) : store_(&store) {}
    ~Transaction() = default;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // The value as it will be after Commit (staged changes first, then the store).
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    // Writes every staged change at once; false (nothing written, logged) on failure. A transaction
    // commits once; later calls return false.
    bool Commit();
    // Drops the staged changes.
    void Rollback();
    bool Committed() const { return committed_; }
    size_t PendingCount() const { return changes_.size(); }

   private:
    KeyValueStore* Target() const;
    const KeyValueStore::Change* Staged(std::string_view key, bool& clearedAll) const;
    KeyValueStore* store_ = nullptr;
    std::vector<KeyValueStore::Change> changes_;
    bool committed_ = false;
    bool failed_ = false;  // a refused value (non-finite float): the commit fails as a whole
  };
};

}  // namespace Engine
