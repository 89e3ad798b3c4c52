// Bullet's heap: its allocations go through free lists by size class, so the short-lived ones of a
// step (the collision algorithms of a trigger's contact test, pair-cache growth) reuse memory
// instead of reaching the C allocator every frame.
#pragma once

namespace Engine::PhysicsDetail {

// Points Bullet's allocator at the free lists; done once before any Bullet object exists (by a
// static initialiser of the physics world), later calls do nothing.
void InstallBulletMemory();

// Fills every size class's free list of this thread to a few dozen blocks (fewer for the large
// classes), so the allocations of new contacts and pairs while playing find memory waiting.
void ReserveBulletMemory();

}  // namespace Engine::PhysicsDetail
