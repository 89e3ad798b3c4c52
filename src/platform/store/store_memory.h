// SQLite's heap for the store: free lists by size class that keep what SQLite frees, filled ahead
// of play so that a write while playing allocates nothing.
#pragma once

namespace Engine::StoreDetail {

// Points SQLite at the free lists; done before the store's first connection, later calls do
// nothing. Has no effect when SQLite was already used in the process.
void InstallStoreMemory();

// Fills each size class's free list to a few blocks (more for the small ones).
void ReserveStoreMemory();

}  // namespace Engine::StoreDetail
