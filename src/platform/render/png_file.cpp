// PNG files: encoded in memory, then written to a temporary file beside the target, synced and
// renamed, so a screenshot is either complete or absent and never lands on a device or a pipe.
#include "platform/render/png_file.h"

#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Encodes an RGBA image to PNG in memory and puts it on disk in one step. WritePngFile checks the
// target and the image first, so a refused request creates no file. Append collects the encoder's
// output, which then goes to a temporary file that is synced, closed and renamed over the target.
// The first failure is kept in why, later steps are skipped, and the temporary file is removed.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string* error) {
  if (path.empty()) return Fail(error, "no file name");
  const fs::path target(path);
  const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  if (!fs::is_directory(parent, ec)) return Fail(error, "no directory " + parent.string());
  // Looks at the path without following a link, so a link is refused as such. A missing target
  // passes and is created by the rename.
  const fs::file_status st = fs::symlink_status(target, ec);
  if (fs::exists(st) && !fs::is_regular_file(st))
    return Fail(error, path + " is not a plain file (a link, a directory, a device or a pipe)");
  // Widening before multiplying keeps large sizes from overflowing int; 1920 by 1080 needs
  // 8,294,400 bytes.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return Fail(error, "no image to write");

  std::vector<uint8_t> png;
  png.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (!stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4) || png.empty())
    return Fail(error, "the image could not be encoded");

  // Appended piece by piece: GCC 12 at -O3 warns falsely on a chain of string additions here.
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  // Stays in the target's directory because a rename is atomic only within one file system.
  // mkstemp replaces the X's in place, so temp then holds the real name.
  std::string temp = (parent / name).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Fail(error, "cannot write in " + parent.string() + ": " + std::strerror(errno));
  bool ok = true;
  std::string why;
  for (size_t done = 0; ok && done < png.size();) {
    // A write may take just part of the data, so the loop continues from what was accepted.
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      why = std::string("writing failed: ") + (n < 0 ? std::strerror(errno) : "nothing written");
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // mkstemp creates the file readable by its owner alone.
  if (ok && ::fchmod(fd, 0644) != 0) {
    ok = false;
    why = std::string("cannot set permissions: ") + std::strerror(errno);
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    why = std::string("syncing failed: ") + std::strerror(errno);
  }
  // Closes after a failure too, but keeps the earlier reason.
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::string("closing failed: ") + std::strerror(errno);
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = std::string("cannot put it in place: ") + std::strerror(errno);
  }
  if (!ok) {
    ::unlink(temp.c_str());  // our own unfinished file
    return Fail(error, path + ": " + why);
  }
  return true;
}

}  // namespace Engine
