// The 32 named physics layers and masks. Layer 0 is "Default" (mask 1); "Ignore Raycast" is the
// layer that ray queries skip; "UI" is the interface layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class LayerMask {
 public:
  static constexpr int Default = 0;
  static constexpr int IgnoreRaycast = 2;
  static constexpr int UI = 5;
  static constexpr uint32_t AllLayers = 0xFFFFFFFFu;

  // -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);  // empty when unnamed
  // Names a layer (game start-up); layers 0..31.
  static void SetLayerName(int layer, std::string name);
  // Mask of the named layers; unknown names are skipped.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);

  // Whether bodies on layers a and b collide (all pairs do unless switched off).
  static bool Collide(int a, int b);
  static void SetCollide(int a, int b, bool collide);
  static uint32_t CollisionMask(int layer);  // layers that collide with this one
};

}  // namespace Engine
