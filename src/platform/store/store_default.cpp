// The process-wide store behind Store's static functions, and the all-or-nothing transaction.
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "platform/store/store_memory.h"

#include <cmath>
#include <cstdlib>

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Never destroyed by static teardown: closing writes the backup and may log, and the log may be
// gone by then. The program closes the store itself at a clean exit; without that (a crash) the
// journal still holds every write and the next open recovers it.
std::unique_ptr<KeyValueStore>& DefaultStore() {
  // Built on the first call, so code that runs during another file's static initialization still
  // gets a valid slot holding null. Closing empties the slot with reset(); the slot itself stays
  // for the life of the process.
  static auto* store = new std::unique_ptr<KeyValueStore>();
  return *store;
}

// Using the store before it is opened is a start-up mistake; say so once, not every frame.
bool complainedClosed = false;

// Gives null while no store is open, and each caller turns that into its default or false. Only
// Open clears the flag, so one message covers the whole stretch until the next successful open.
KeyValueStore* OpenOrComplain() {
  KeyValueStore* s = DefaultStore().get();
  if (!s && !complainedClosed) {
    complainedClosed = true;
    Log::Error("Store: used before it was opened; reads give defaults and writes are dropped");
  }
  return s;
}

}  // namespace

void Store::Open(const fs::path& directory) {
  // The old store must go first: an open store holds its file's lock for its whole life, so
  // opening the same directory again beside it would find the file busy. If the open below throws,
  // because the path exists and is not a directory, the store stays closed.
  DefaultStore().reset();
  DefaultStore() = KeyValueStore::Open(directory);
  complainedClosed = false;
  // Never null here: KeyValueStore::Open throws or returns a store, even one that can only run
  // from memory.
  const KeyValueStore& s = *DefaultStore();
  Log::Infof("Store: {} open with {} keys{}", s.FilePath().string(), s.KeyCount(),
             s.IsSaving() ? "" : " (not saving)");
}

// Call after Open, which installs the free lists; until then ReserveStoreMemory returns at once,
// and there is no store to reserve keys in.
void Store::ReserveForPlay() {
  StoreDetail::ReserveStoreMemory();
  if (KeyValueStore* s = DefaultStore().get()) s->ReserveNewKeys(16);
}

// A closed store also gives an empty string, without logging, so an empty result alone does not
// prove that saving works.
std::string Store::SavingDisabledReason() {
  const KeyValueStore* s = DefaultStore().get();
  return s ? s->SavingDisabledReason() : std::string();
}

void Store::Close() {
  DefaultStore().reset();
}
bool Store::IsOpen() {
  return DefaultStore() != nullptr;
}
// The pointer is borrowed: Close or another Open destroys the store behind it.
KeyValueStore* Store::Instance() {
  return DefaultStore().get();
}

fs::path Store::DefaultDirectory() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is skipped: "/data" gives "/data/gunward", while "data" falls through
  // to HOME.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "gunward";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "gunward";
  // No home at all (a bare service account): keep the store beside the working directory.
  return fs::current_path() / "gunward-data";
}

int Store::GetInt(std::string_view key, int defaultValue) {
  KeyValueStore* s = OpenOrComplain();
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}

float Store::GetFloat(std::string_view key, float defaultValue) {
  KeyValueStore* s = OpenOrComplain();
  return s ? s->GetFloat(key, defaultValue) : defaultValue;
}

std::string Store::GetString(std::string_view key, std::string_view defaultValue) {
  KeyValueStore* s = OpenOrComplain();
  return s ? s->GetString(key, defaultValue) : std::string(defaultValue);
}

bool Store::HasKey(std::string_view key) {
  KeyValueStore* s = OpenOrComplain();
  return s && s->HasKey(key);
}

// False also means the store was closed; the write is then dropped, not queued for a later open.
bool Store::SetInt(std::string_view key, int value) {
  KeyValueStore* s = OpenOrComplain();
  return s && s->SetInt(key, value);
}

bool Store::SetFloat(std::string_view key, float value) {
  KeyValueStore* s = OpenOrComplain();
  return s && s->SetFloat(key, value);
}

bool Store::SetString(std::string_view key, std::string_view value) {
  KeyValueStore* s = OpenOrComplain();
  return s && s->SetString(key, value);
}

bool Store::DeleteKey(std::string_view key) {
  KeyValueStore* s = OpenOrComplain();
  return s && s->DeleteKey(key);
}

bool Store::DeleteAll() {
  KeyValueStore* s = OpenOrComplain();
  return s && s->DeleteAll();
}

// Transaction.

KeyValueStore* Store::Transaction::Target() const {
  // Without a store of its own, the transaction looks up the default one on each call, so Commit
  // writes to whichever store is open at that moment.
  return store_ ? store_ : OpenOrComplain();
}

void Store::Transaction::SetInt(std::string_view key, int value) {
  KeyValueStore::Change c;
  c.key = key;
  c.value.type = StoreType::Int;
  c.value.i = value;
  changes_.push_back(std::move(c));
}

void Store::Transaction::SetFloat(std::string_view key, float value) {
  // Failing the whole batch keeps it all-or-nothing; skipping just this value would let Commit
  // write the rest.
  if (!std::isfinite(value)) {
    Log::Errorf("Store: refused to stage a non-finite number for \"{}\"; the transaction will fail", key);
    failed_ = true;
    return;
  }
  KeyValueStore::Change c;
  c.key = key;
  c.value.type = StoreType::Float;
  c.value.f = value;
  changes_.push_back(std::move(c));
}

void Store::Transaction::SetString(std::string_view key, std::string_view value) {
  KeyValueStore::Change c;
  c.key = key;
  c.value.type = StoreType::Text;
  c.value.s = value;
  changes_.push_back(std::move(c));
}

void Store::Transaction::DeleteKey(std::string_view key) {
  KeyValueStore::Change c;
  c.key = key;
  c.erase = true;
  changes_.push_back(std::move(c));
}

// Changes staged earlier stay in the list but are hidden from reads. After SetInt("a", 1),
// DeleteAll, SetInt("b", 2), reading "a" gives the default and "b" gives 2.
void Store::Transaction::DeleteAll() {
  KeyValueStore::Change c;
  c.eraseAll = true;
  changes_.push_back(std::move(c));
}

// Walks from newest to oldest, so the last change to a key wins. Null with clearedAll false means
// the store decides; null with it true means the key is gone. The pointer leads into changes_, so
// staging or clearing changes can invalidate it.
const KeyValueStore::Change* Store::Transaction::Staged(std::string_view key, bool& clearedAll) const {
  clearedAll = false;
  for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
    if (it->eraseAll) {
      clearedAll = true;
      return nullptr;
    }
    if (it->key == key) return &*it;
  }
  return nullptr;
}

int Store::Transaction::GetInt(std::string_view key, int defaultValue) const {
  bool cleared;
  // A staged change of another type hides the stored value: with 5 in the store, SetFloat on the
  // same key makes GetInt return the default, not 5.
  if (const auto* c = Staged(key, cleared))
    return !c->erase && c->value.type == StoreType::Int ? c->value.i : defaultValue;
  KeyValueStore* s = cleared ? nullptr : Target();
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}

float Store::Transaction::GetFloat(std::string_view key, float defaultValue) const {
  bool cleared;
  if (const auto* c = Staged(key, cleared))
    return !c->erase && c->value.type == StoreType::Float ? c->value.f : defaultValue;
  KeyValueStore* s = cleared ? nullptr : Target();
  return s ? s->GetFloat(key, defaultValue) : defaultValue;
}

std::string Store::Transaction::GetString(std::string_view key, std::string_view defaultValue) const {
  bool cleared;
  if (const auto* c = Staged(key, cleared))
    return !c->erase && c->value.type == StoreType::Text ? c->value.s : std::string(defaultValue);
  KeyValueStore* s = cleared ? nullptr : Target();
  return s ? s->GetString(key, defaultValue) : std::string(defaultValue);
}

bool Store::Transaction::HasKey(std::string_view key) const {
  bool cleared;
  if (const auto* c = Staged(key, cleared)) return !c->erase;
  KeyValueStore* s = cleared ? nullptr : Target();
  return s && s->HasKey(key);
}

bool Store::Transaction::Commit() {
  if (committed_) {
    Log::Error("Store: a transaction was committed twice; the second commit is ignored");
    return false;
  }
  KeyValueStore* s = Target();
  // With no store open the staged changes are dropped, but failed_ is left alone, so the
  // transaction can be filled and committed again after an open.
  if (!s || failed_) {
    if (failed_)
      Log::Error("Store: a failed transaction (a refused value or a failed write) was not written");
    changes_.clear();
    return false;
  }
  bool ok = s->Apply(changes_);
  changes_.clear();
  // After a success this stays set, and even Rollback does not clear it: each transaction object
  // commits successfully at most once.
  committed_ = ok;
  failed_ = !ok;  // a failed commit stays failed: retrying would write an empty batch as success
  return ok;
}

// The only way to reuse a transaction after a refused value or a failed write, since Commit leaves
// failed_ set.
void Store::Transaction::Rollback() {
  changes_.clear();
  failed_ = false;
}

}  // namespace Engine
