// Private plumbing between the core's objects and the runtime (not for use outside the core).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine {

class GameObject;
class Component;

namespace Internal {

// Called by Transform::SetParent before the link changes: moves the object between scene roots.
void OnReparent(GameObject& object, GameObject* newParent);
int RootSiblingIndex(const GameObject& object);
void SetRootSiblingIndex(GameObject& object, int index);

// Lifecycle transitions of one component, run by the runtime with its bookkeeping.
void ActivateComponent(Component& c);    // Awake if due, OnEnable, lists, Start queue
void DeactivateComponent(Component& c);  // OnDisable, lists
// Whether hooks of new objects wait (a scene being built, or a template being instantiated).
bool HooksDeferred(const GameObject& object);
void RememberDeferred(GameObject& object);
void StopRoutinesOf(Component& c);
void QueueDestroy(GameObject& object, float delay);
void QueueDestroy(Component& component);
// Room in the object table for this many slots, and for all of them to be free at once.
void ReserveObjectSlots(std::size_t slots);
// At least this many waiting routine frames of each small pooled size on this thread (a quarter as
// many of the larger sizes).
void ReserveRoutineFrames(std::size_t perClass);

}  // namespace Internal
}  // namespace Engine
