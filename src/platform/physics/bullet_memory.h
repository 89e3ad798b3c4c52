// Bullet's heap: its allocations go through free lists by size class, so the short-lived ones of a
// step (the collision algorithms of a trigger's contact test, pair-cache growth) reuse memory
// instead of reaching the C allocator every frame.
#pragma once

namespace Engine::PhysicsDetail {

// Points Bullet's allocator at the free lists; done once before any Bullet object exists (by a
// static initialiser of the physics world), later calls do nothing.
void InstallBulletMemory();

}  // namespace Engine::PhysicsDetail
