// Name hashing shared by animator parameters, state names and clip events.
#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {

// 32-bit FNV-1a of a name: stable across runs and builds, so ids can be computed once and kept.
constexpr int32_t AnimHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

}  // namespace Engine
