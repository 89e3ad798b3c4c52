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

  static constexpr const char* OwnFileName = "gunward-progress.db";  // beside a foreign progress.db

  // Opens (or creates) progress.db in the directory, creating the directory and its parents. Only a
  // file that SQLite reports corrupt or not a database, twice on fresh connections, is damage: it is
  // renamed aside with its journal and the last good copy restored. Anything else (another program
  // holding the lock past the wait, a read-only or full disk, an I/O error, a link or a device in the
  // file's place) touches no file: the store runs without saving, with what could be read, and
  // SavingDisabledReason() says why. A database of another program is left alone and the store
  // lives in gunward-progress.db instead. Throws std::runtime_error only when the directory path
  // names something that is not a directory.
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& directory);
  // How long opening waits for a lock held by another connection (milliseconds; default 2000).
  static void SetLockWait(int milliseconds);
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

  // Each returns false (and logs) when the write could not be made durable; then nothing changed,
  // except while saving is disabled: then the value holds for this run only (still false).
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);  // non-finite values are refused
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Writes the last good copy (progress.backup.db) now; done at open and at close too.
  bool RefreshBackup();

  // Before play: room in the cache for this many keys written for the first time (their entries
  // are made now and wait), so that a first write while playing allocates nothing.
  void ReserveNewKeys(int count);

  // Empty while every write is being saved; otherwise one sentence for the player and the log
  // ("progress cannot be saved: the disk is full"). Set at open for the whole run, or by a write
  // that failed for lack of space or a read-only medium (cleared by the next write that lands).
  const std::string& SavingDisabledReason() const {
    return savingDisabled_.empty() ? lastWriteFault_ : savingDisabled_;
  }
  // False when the store runs from memory (nothing is written to disk for the whole run).
  bool IsSaving() const { return savingDisabled_.empty(); }

  const std::filesystem::path& Directory() const { return directory_; }
  // The file in use: progress.db, or gunward-progress.db beside another program's progress.db.
  std::filesystem::path FilePath() const { return directory_ / fileName_; }
  std::filesystem::path BackupPath() const;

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
  // True when writing the value would leave the file as it is (the key holds exactly this value).
  bool Holds(std::string_view key, const StoreValue& value) const;
  void CacheApply(const Change& change);
  bool OpenIn(const std::filesystem::path& directory, const std::string& fileName, bool allowOwnFile);
  void RunWithoutSaving(std::string reason);
  bool Write(std::string_view key, StoreValue value);
  bool WriteFailed(std::string_view what);
  bool MemoryOnly(const std::vector<Change>& changes);

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };

  std::filesystem::path directory_;
  std::string fileName_ = FileName;
  std::string savingDisabled_;
  std::string lastWriteFault_;
  bool toldNotSaving_ = false;
  std::unordered_map<std::string, StoreValue, KeyHash, KeyEqual> cache_;
  // Entries made ahead for keys not yet stored (ReserveNewKeys).
  std::vector<std::unordered_map<std::string, StoreValue, KeyHash, KeyEqual>::node_type> spareEntries_;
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
  // Empty while progress is being saved; otherwise why not, for the interface to show (for example
  // "progress cannot be saved: the data directory is read-only"). Empty before Open.
  static std::string SavingDisabledReason();
  // The open store, or null.
  static KeyValueStore* Instance();
  // Before play: SQLite's free lists filled and the cache's room for new keys made, so that a
  // counter written on a kill allocates nothing (the write still lands on disk at once).
  static void ReserveForPlay();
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
