// A test-only SQLite file layer over the real one that fails the Nth open, read, write, sync or lock
// with a chosen error, once or from then on: the store's fault-injection tests run an operation with
// the fault at every N until the operation no longer reaches it.
#pragma once

namespace FaultVfs {

enum class Op { Open, Read, Write, Sync, Lock };

// Registers the layer as SQLite's default (idempotent); every connection opened afterwards uses it.
void Install();
// Makes the Nth operation of this kind (counted from now, from 1) fail with the SQLite error code;
// persistent: that one and every later one of the kind.
void Arm(Op op, int nth, int error, bool persistent);
// No more faults.
void Disarm();
// Whether the armed fault has been reached since Arm.
bool Fired();
// Operations of each kind seen since Arm (or Disarm).
int Seen(Op op);

const char* Name(Op op);

}  // namespace FaultVfs
