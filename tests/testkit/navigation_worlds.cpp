// Small navigation test worlds as triangle soups.
#include "testkit/navigation_worlds.h"

namespace TestKit {

void AppendBox(std::vector<Engine::Vec3>& vertices, std::vector<int>& indices, Engine::Vec3 center,
               Engine::Vec3 size) {
  const Engine::Vec3 h = size * 0.5f;
  // Indices count from the vertices already present, so several boxes can share one pair of lists.
  const int base = static_cast<int>(vertices.size());
  // The bits of i choose the corner: bit 0 the x side, bit 1 y, bit 2 z. Corner 5 is therefore
  // (+x, -y, +z).
  for (int i = 0; i < 8; ++i)
    vertices.push_back(center +
                       Engine::Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  static constexpr int Faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 4, 6, 2},
                                      {1, 3, 7, 5}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  // Splits each face a, b, c, d into triangles a b c and a c d. The corner order makes the cross
  // product of (b - a) and (c - a) point out of the box; keep it when editing the table.
  for (const auto& f : Faces)
    for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
}

void AppendFloor(std::vector<Engine::Vec3>& vertices, std::vector<int>& indices, float size) {
  AppendBox(vertices, indices, {0, -0.5f, 0}, {size, 1, size});
}

void FloorWithWall(std::vector<Engine::Vec3>& vertices, std::vector<int>& indices) {
  AppendFloor(vertices, indices, 40);
  // Centred at y = 1 with height 2, the wall stands on the floor, and 20 - 12 = 8 m stay open at
  // each end.
  AppendBox(vertices, indices, {0, 1, 0}, {0.5f, 2, 24});
}

}  // namespace TestKit
