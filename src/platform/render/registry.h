// Lists of the enabled render components, kept by the components themselves in OnEnable and
// OnDisable so the renderer walks only what is live (private to the renderer).
#pragma once

#include <vector>

namespace Engine {

class Camera;
class MeshRenderer;
class SkinnedMeshRenderer;
class Light;
class ParticleSystem;
class LineRenderer;
class WorldBar;
class ContactShadow;

namespace RenderInternal {

// Unordered; removal swaps the last entry into the hole and fixes its slot.
template <class T>
class Registry {
 public:
  void Add(T* item, int* slot) {
    if (*slot >= 0) return;
    *slot = static_cast<int>(entries_.size());
    entries_.push_back({item, slot});
  }
  void Remove(int* slot) {
    const int i = *slot;
    if (i < 0 || i >= static_cast<int>(entries_.size())) return;
    entries_[static_cast<size_t>(i)] = entries_.back();
    *entries_[static_cast<size_t>(i)].slot = i;
    entries_.pop_back();
    *slot = -1;
  }
  size_t Size() const { return entries_.size(); }
  T* At(size_t i) const { return entries_[i].item; }

 private:
  struct Entry {
    T* item;
    int* slot;
  };
  std::vector<Entry> entries_;
};

Registry<Camera>& Cameras();
Registry<MeshRenderer>& MeshRenderers();
Registry<SkinnedMeshRenderer>& SkinnedMeshRenderers();
Registry<ParticleSystem>& ParticleSystems();
Registry<LineRenderer>& LineRenderers();
Registry<WorldBar>& WorldBars();
Registry<ContactShadow>& ContactShadows();
// Lights in the order they were enabled (the first is the sun).
std::vector<Light*>& Lights();

}  // namespace RenderInternal
}  // namespace Engine
