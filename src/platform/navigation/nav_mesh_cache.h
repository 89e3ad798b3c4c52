// The bake cache: a baked surface saved under a hash of its input geometry and settings, so a level
// whose geometry did not change loads its surface instead of baking it again.
#pragma once

#include "platform/navigation/nav_mesh.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A hash of the triangles, the settings (all but the thread count) and the byte format; never 0.
uint64_t NavMeshInputKey(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);

// The cache file for a key inside a folder: "navmesh-<16 hex digits>.bin".
std::filesystem::path NavMeshCachePath(const std::filesystem::path& folder, uint64_t key);

// What LoadOrBakeNavMesh did. Errors and warnings are collected, not logged, so a worker thread can
// run the load; Report() writes them to the log from the main thread.
struct NavMeshLoadResult {
  std::shared_ptr<NavMesh> mesh;  // null when the bake failed too
  bool fromCache = false;
  bool cacheWritten = false;
  NavMeshBakeStats bake;  // when it was baked
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  void Report() const;
};

// Loads the surface for this input from the cache folder, or bakes it and stores it there. A damaged,
// truncated or foreign cache file is rejected (an error) and replaced by a fresh bake. An empty
// folder path disables the cache. Touches no scene object; the file is replaced atomically.
NavMeshLoadResult LoadOrBakeNavMesh(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                    const std::filesystem::path& cacheFolder);

// Writes bytes to a file through a temporary file and a rename, so a crash never leaves half a file.
bool WriteFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                         std::string* error);
// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes);

}  // namespace Engine
