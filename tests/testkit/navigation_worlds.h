// Small navigation test worlds as triangle soups (the same form the physics facility hands the bake).
#pragma once

#include "platform/core/math.h"

#include <vector>

namespace TestKit {

// Appends the 12 triangles of an axis-aligned box.
void AppendBox(std::vector<Engine::Vec3>& vertices, std::vector<int>& indices, Engine::Vec3 center,
               Engine::Vec3 size);

// A square floor of side `size` metres, 1 m thick with its top at y = 0, centred on the origin.
void AppendFloor(std::vector<Engine::Vec3>& vertices, std::vector<int>& indices, float size);

// A 40 m floor with one wall 2 m high and 0.5 m thick along x = 0, from z = -12 to z = 12: going from
// (-8, 0, 0) to (8, 0, 0) means walking round one of its ends.
void FloorWithWall(std::vector<Engine::Vec3>& vertices, std::vector<int>& indices);

}  // namespace TestKit
