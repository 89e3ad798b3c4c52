// The bake cache: input keys, cache files and the load-or-bake path.
#include "platform/navigation/nav_mesh_cache.h"

#include "platform/core/log.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <system_error>

namespace Engine {
namespace {

// Bumped whenever the bake itself changes in a way that changes its output.
constexpr uint64_t BakeRevision = 2;

// A running 64-bit hash that xors each byte in before multiplying. It adds no separators, so the
// order and the width of what is put in are part of the key.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void Put(const T& v) {
    Bytes(&v, sizeof(T));
  }
};

}  // namespace

uint64_t NavMeshInputKey(const NavMeshGeometry& geometry, const NavMeshBuildSettings& s) {
  Hasher h;
  h.Put(BakeRevision);
  const uint64_t nv = geometry.vertices.size(), ni = geometry.indices.size();
  // The counts go in before the arrays, so that bytes cannot move from the vertices to the indices
  // and give the same stream.
  h.Put(nv);
  h.Put(ni);
  if (nv) h.Bytes(geometry.vertices.data(), nv * sizeof(Vec3));
  if (ni) h.Bytes(geometry.indices.data(), ni * sizeof(int));
  // Field by field: padding bytes must not reach the hash. The thread count does not change the
  // result, so it is left out.
  h.Put(s.cellSize);
  h.Put(s.cellHeight);
  h.Put(s.agentHeight);
  h.Put(s.agentRadius);
  h.Put(s.agentMaxClimb);
  h.Put(s.agentMaxSlope);
  h.Put(s.regionMinSize);
  h.Put(s.regionMergeSize);
  h.Put(s.edgeMaxLen);
  h.Put(s.edgeMaxError);
  h.Put(s.vertsPerPoly);
  h.Put(s.detailSampleDist);
  h.Put(s.detailSampleMaxError);
  h.Put(s.partition);
  h.Put(s.tileSize);
  // Zero is moved to 1 to keep the promise that a key is never 0.
  return h.h ? h.h : 1;
}

std::filesystem::path NavMeshCachePath(const std::filesystem::path& folder, uint64_t key) {
  return folder / fmt::format("navmesh-{:016x}.bin", key);
}

bool ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  bytes.resize(static_cast<size_t>(size));
  if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
  return static_cast<bool>(in);
}

// Both failure paths try to remove the temporary file and leave an existing target as it was. The
// temporary sits beside the target, which keeps the rename within one folder.
bool WriteFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                         std::string* error) {
  std::error_code ec;
  // The result needs no check of its own: without the folder, opening the temporary file fails too
  // and is reported below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out)
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes buffered bytes out before the stream is tested, so a failed write shows up
    // here; the end of the block then closes the file before the rename.
    out.flush();
    if (!out) {
      if (error) *error = fmt::format("cannot write {}", temp.string());
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    if (error) *error = fmt::format("cannot replace {}: {}", file.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// The mesh stays null only when the bake fails; cache trouble costs time but not the surface.
// errors can be filled beside a valid mesh, so callers should test mesh.
NavMeshLoadResult LoadOrBakeNavMesh(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                    const std::filesystem::path& cacheFolder) {
  NavMeshLoadResult result;
  const uint64_t key = NavMeshInputKey(geometry, settings);
  const bool useCache = !cacheFolder.empty();
  const std::filesystem::path file = useCache ? NavMeshCachePath(cacheFolder, key) : std::filesystem::path{};
  std::error_code ec;
  // Given an error code, exists returns false on failure instead of throwing, so an unreachable
  // cache simply leads to a bake.
  if (useCache && std::filesystem::exists(file, ec)) {
    std::vector<uint8_t> bytes;
    std::string why = "cannot be read";
    std::unique_ptr<NavMesh> loaded;
    // why keeps its initial text when the file cannot be read; otherwise Deserialize gets the
    // chance to put its own reason there.
    if (ReadWholeFile(file, bytes)) loaded = NavMesh::Deserialize(bytes, key, &why);
    if (loaded) {
      result.mesh = std::move(loaded);
      result.fromCache = true;
      return result;
    }
    result.errors.push_back(
        fmt::format("Navigation: cached surface {} rejected ({}); baking it again", file.string(), why));
  }

  std::string error;
  std::unique_ptr<NavMesh> baked = NavMesh::Bake(geometry, settings, &result.bake, &error);
  if (!baked) {
    result.errors.push_back(fmt::format("Navigation: bake failed: {}", error));
    return result;
  }
  result.mesh = std::move(baked);
  if (useCache) {
    // A failed write is only a warning, since the baked mesh is already in the result.
    if (WriteFileAtomically(file, result.mesh->Serialize(key), &error))
      result.cacheWritten = true;
    else
      result.warnings.push_back(fmt::format("Navigation: surface not cached: {}", error));
  }
  return result;
}

void NavMeshLoadResult::Report() const {
  for (const std::string& e : errors) Log::Error(e);
  for (const std::string& w : warnings) Log::Warning(w);
}

}  // namespace Engine
