// Decal storage: a ring of the newest decals, cleared when a scene loads.
#include "platform/render/decals.h"

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/decal_store.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

struct Store {
  std::vector<RenderInternal::DecalInstance> ring;
  size_t next = 0;
  int capacity = 256;
  uint32_t spins = 0;
  const void* listeningRuntime = nullptr;  // the runtime whose scene loads clear the decals
};

Store& S() {
  static Store s;
  return s;
}

void ListenForScenes() {
  auto& s = S();
  if (!Runtime::Exists() || s.listeningRuntime == &Runtime::Get()) return;
  // A new runtime (a new program run or test world) starts with no decals of the old one.
  Decals::Clear();
  s.listeningRuntime = &Runtime::Get();
  SceneManager::AddSceneLoadedListener([](Scene&) { Decals::Clear(); });
}

}  // namespace

namespace RenderInternal {
const std::vector<DecalInstance>& DecalList() {
  return S().ring;
}
}  // namespace RenderInternal

void Decals::Spawn(Vec3 point, Vec3 normal, DecalKind kind, float size, float lifetime, Color tint) {
  auto& s = S();
  ListenForScenes();
  const float len = glm::length(normal);
  if (!(len > 1e-6f) || !(size > 0) || !(lifetime > 0) || !std::isfinite(point.x + point.y + point.z)) return;
  const Vec3 n = normal / len;
  // Any vector off the normal gives a tangent; then turn it by a repeatable pseudo-random angle.
  const Vec3 ref = std::fabs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  Vec3 t = glm::normalize(glm::cross(ref, n));
  const float angle = static_cast<float>((++s.spins * 2654435761u) >> 8 & 0xFFFF) / 65535.0f * 6.2831853f;
  t = t * std::cos(angle) + glm::cross(n, t) * std::sin(angle);
  const float now = Time::GameTime();
  RenderInternal::DecalInstance d{point, n, t, kind, size, now, now + lifetime, tint};
  if (s.ring.size() < static_cast<size_t>(s.capacity)) {
    // The whole ring at once: growing it a decal at a time would allocate again and again in play.
    if (s.ring.capacity() < static_cast<size_t>(s.capacity)) s.ring.reserve(static_cast<size_t>(s.capacity));
    s.ring.push_back(d);
  } else {
    s.ring[s.next] = d;
    s.next = (s.next + 1) % s.ring.size();
  }
}

void Decals::Reserve() {
  auto& s = S();
  ListenForScenes();
  if (s.ring.capacity() < static_cast<size_t>(s.capacity)) s.ring.reserve(static_cast<size_t>(s.capacity));
}

void Decals::Clear() {
  auto& s = S();
  s.ring.clear();
  s.next = 0;
}

int Decals::Count() {
  const float now = Time::GameTime();
  return static_cast<int>(
      std::count_if(S().ring.begin(), S().ring.end(),
                    [now](const RenderInternal::DecalInstance& d) { return d.expiry > now; }));
}

int Decals::Capacity() {
  return S().capacity;
}

void Decals::SetCapacity(int capacity) {
  auto& s = S();
  s.capacity = std::clamp(capacity, 1, 4096);
  if (s.ring.size() > static_cast<size_t>(s.capacity)) {
    // Keep the newest ones.
    std::rotate(s.ring.begin(), s.ring.begin() + static_cast<std::ptrdiff_t>(s.next), s.ring.end());
    s.ring.erase(s.ring.begin(), s.ring.end() - s.capacity);
  } else if (s.next != 0) {
    std::rotate(s.ring.begin(), s.ring.begin() + static_cast<std::ptrdiff_t>(s.next), s.ring.end());
  }
  s.next = 0;
}

}  // namespace Engine
