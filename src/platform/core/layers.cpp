// Layer names and the collision matrix.
#include "platform/core/layers.h"

#include <array>

namespace Engine {
namespace {

struct LayerTable {
  std::array<std::string, 32> names;
  std::array<uint32_t, 32> collide;
  LayerTable() {
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    collide.fill(0xFFFFFFFFu);
  }
};

LayerTable& Table() {
  static LayerTable t;
  return t;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  auto& t = Table();
  // Unnamed slots are skipped, so an empty name gives -1 and not the first unnamed layer.
  for (int i = 0; i < 32; ++i)
    if (!t.names[static_cast<size_t>(i)].empty() && t.names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
  static const std::string empty;
  if (layer < 0 || layer > 31) return empty;
  return Table().names[static_cast<size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer > 31) return;
  Table().names[static_cast<size_t>(layer)] = std::move(name);
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names) {
    int l = NameToLayer(n);
    // An unknown name's -1 must not become a shift count. "Default" and "UI" together give 1 | 32
    // = 33.
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

bool LayerMask::Collide(int a, int b) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (Table().collide[static_cast<size_t>(a)] >> b) & 1u;
}

void LayerMask::SetCollide(int a, int b, bool c) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = Table().collide;
  if (c) {
    m[static_cast<size_t>(a)] |= 1u << b;
    m[static_cast<size_t>(b)] |= 1u << a;
  } else {
    m[static_cast<size_t>(a)] &= ~(1u << b);
    m[static_cast<size_t>(b)] &= ~(1u << a);
  }
}

uint32_t LayerMask::CollisionMask(int layer) {
  if (layer < 0 || layer > 31) return 0;
  return Table().collide[static_cast<size_t>(layer)];
}

}  // namespace Engine
