// The fault-injecting SQLite file layer: a copy of the default VFS whose files wrap the real ones.
#include "fault_vfs.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace FaultVfs {
namespace {

struct State {
  bool armed = false;
  Op op = Op::Read;
  int nth = 0;
  int error = SQLITE_IOERR;
  bool persistent = false;
  bool fired = false;
  std::array<int, 5> seen{};
};

State state;
sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;

// Counts an operation and says whether it must fail.
bool Fail(Op op) {
  const int n = ++state.seen[static_cast<size_t>(op)];
  if (!state.armed || state.op != op) return false;
  if (n == state.nth || (state.persistent && n > state.nth)) {
    state.fired = true;
    return true;
  }
  return false;
}

struct File {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* R(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->real;
}

int Close(sqlite3_file* f) {
  return R(f)->pMethods->xClose(R(f));
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  if (Fail(Op::Read)) return state.error;
  return R(f)->pMethods->xRead(R(f), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  if (Fail(Op::Write)) return state.error;
  return R(f)->pMethods->xWrite(R(f), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Fail(Op::Write)) return state.error;
  return R(f)->pMethods->xTruncate(R(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (Fail(Op::Sync)) return state.error;
  return R(f)->pMethods->xSync(R(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return R(f)->pMethods->xFileSize(R(f), size);
}
int Lock(sqlite3_file* f, int level) {
  if (Fail(Op::Lock)) return state.error;
  return R(f)->pMethods->xLock(R(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  return R(f)->pMethods->xUnlock(R(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return R(f)->pMethods->xCheckReservedLock(R(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return R(f)->pMethods->xFileControl(R(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return R(f)->pMethods->xSectorSize(R(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return R(f)->pMethods->xDeviceCharacteristics(R(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // SQLite reads a read-only answer here as "mapped read-only" and uses the mapping, so that one
  // is not injected into the index.
  if (Fail(Op::Write) && (state.error & 0xff) != SQLITE_READONLY) {
    *out = nullptr;  // as the real layer leaves it on failure
    return state.error;
  }
  return R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
}
// Index locks are not injected: SQLite retries a failed one about a hundred times with growing
// sleeps (seconds per fault), and file locks already cover a lock that is never granted.
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  R(f)->pMethods->xShmBarrier(R(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return R(f)->pMethods->xShmUnmap(R(f), deleteFlag);
}
// No memory-mapped reads: every read goes through Read, where faults land.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) {
  return SQLITE_OK;
}

int OpenFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  file->base.pMethods = nullptr;
  int exists = 0;
  if (Fail(Op::Open)) {
    // A read-only medium: the file opens for reading only, and nothing can be created (as the
    // real layer answers EROFS).
    if ((state.error & 0xff) != SQLITE_READONLY) return state.error;
    if (flags & SQLITE_OPEN_CREATE) {
      if (real->xAccess(real, name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || !exists)
        return SQLITE_CANTOPEN;
    }
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  const int rc = real->xOpen(real, name, file->real, flags, outFlags);
  if (file->real->pMethods) file->base.pMethods = &methods;
  return rc;
}

}  // namespace

void Install() {
  if (real) return;
  real = sqlite3_vfs_find(nullptr);
  vfs = *real;
  vfs.zName = "gunward-fault";
  vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
  vfs.xOpen = OpenFile;
  std::memset(&methods, 0, sizeof methods);
  methods.iVersion = 3;
  methods.xClose = Close;
  methods.xRead = Read;
  methods.xWrite = Write;
  methods.xTruncate = Truncate;
  methods.xSync = Sync;
  methods.xFileSize = FileSize;
  methods.xLock = Lock;
  methods.xUnlock = Unlock;
  methods.xCheckReservedLock = CheckReservedLock;
  methods.xFileControl = FileControl;
  methods.xSectorSize = SectorSize;
  methods.xDeviceCharacteristics = DeviceCharacteristics;
  methods.xShmMap = ShmMap;
  methods.xShmLock = ShmLock;
  methods.xShmBarrier = ShmBarrier;
  methods.xShmUnmap = ShmUnmap;
  methods.xFetch = Fetch;
  methods.xUnfetch = Unfetch;
  sqlite3_vfs_register(&vfs, 1);
}

void Arm(Op op, int nth, int error, bool persistent) {
  state = State{};
  state.armed = true;
  state.op = op;
  state.nth = nth;
  state.error = error;
  state.persistent = persistent;
}

void Disarm() {
  state.armed = false;
}

bool Fired() {
  return state.fired;
}

int Seen(Op op) {
  return state.seen[static_cast<size_t>(op)];
}

const char* Name(Op op) {
  switch (op) {
    case Op::Open:
      return "open";
    case Op::Read:
      return "read";
    case Op::Write:
      return "write";
    case Op::Sync:
      return "sync";
    case Op::Lock:
      return "lock";
  }
  return "?";
}

}  // namespace FaultVfs
