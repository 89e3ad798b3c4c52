// The memory report: /proc/self/smaps summed by kind, mallinfo2, the renderer's and the sound
// clips' own counts.
#include "memory_report.h"

#include "platform/audio/audio_clip.h"
#include "platform/render/render.h"

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace App {

namespace {

// Reads the process's mappings, the C allocator's figures and the engine's GPU and clip counts,
// then prints them as one line. ReadSmaps walks the kernel's text once, remembering the latest
// mapping's name so that each size line after it goes to the right sum. Two units meet in the
// report: the mapping sums are in kB and are divided by 1024 there, while byte counts go through
// this function.
double Mb(double bytes) {
  return bytes / (1024.0 * 1024.0);
}

struct Resident {
  double total = 0, heap = 0, anon = 0, driver = 0, files = 0, shared = 0;  // kB
};

// Sums the Rss lines of /proc/self/smaps by what each mapping is.
Resident ReadSmaps() {
  Resident r;
  std::ifstream in("/proc/self/smaps");
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.find('-') < line.find(' ') && line.find(':') > line.find(' ')) {
      // A mapping's header: "start-end perms offset dev inode [name]".
      std::istringstream header(line);
      std::string field;
      for (int i = 0; i < 5 && header >> field; ++i) {
      }
      // A nameless mapping gives getline nothing to read, and it then leaves the string as it was,
      // so without this clear the mapping would inherit the previous one's name.
      name.clear();
      std::getline(header >> std::ws, name);
      continue;
    }
    if (line.rfind("Rss:", 0) != 0) continue;
    // stod skips the padding and stops at the unit: "Rss:  2048 kB" gives 2048, later printed as
    // 2.0.
    const double kb = std::stod(line.substr(4));
    r.total += kb;
    // The exact heap test must come before the bracket test, which would otherwise take it;
    // [stack] lands in anon. One branch runs per Rss line, so the five sums add up to total.
    if (name == "[heap]")
      r.heap += kb;
    else if (name.empty() || name[0] == '[')
      r.anon += kb;
    else if (name.find("LLVM") != std::string::npos || name.find("/dri/") != std::string::npos ||
             name.find("libGL") != std::string::npos || name.find("libgallium") != std::string::npos)
      r.driver += kb;
    else if (name.find("SYSV") != std::string::npos || name.rfind("/dev/shm", 0) == 0 ||
             name.rfind("/memfd:", 0) == 0)
      r.shared += kb;
    else
      r.files += kb;
  }
  return r;
}

}  // namespace

bool WriteMemoryReport(const std::string& path) {
  const Resident r = ReadSmaps();
  const struct mallinfo2 m = mallinfo2();
  const Engine::Render::GpuMemory gpu = Engine::Render::GpuMemoryInUse();
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) {
    std::fprintf(stderr, "gunward: cannot write the memory report to %s\n", path.c_str());
    return false;
  }
  std::fprintf(out,
               "memory rss_mb=%.1f heap_mb=%.1f anon_mb=%.1f gl_driver_libs_mb=%.1f other_files_mb=%.1f "
               "shared_mb=%.1f malloc_in_use_mb=%.1f malloc_free_mb=%.1f malloc_mmap_mb=%.1f "
               "gpu_textures=%d gpu_texture_mb=%.1f largest_texture=%dx%d gpu_meshes=%d gpu_mesh_mb=%.1f "
               "clip_pcm_mb=%.2f\n",
               r.total / 1024, r.heap / 1024, r.anon / 1024, r.driver / 1024, r.files / 1024, r.shared / 1024,
               Mb(static_cast<double>(m.uordblks)), Mb(static_cast<double>(m.fordblks)),
               Mb(static_cast<double>(m.hblkhd)), gpu.textures, Mb(static_cast<double>(gpu.textureBytes)),
               gpu.largestTextureWidth, gpu.largestTextureHeight, gpu.meshes,
               Mb(static_cast<double>(gpu.meshBytes)),
               Mb(static_cast<double>(Engine::AudioClip::HeldBytes())));
  std::fclose(out);
  return true;
}

}  // namespace App
