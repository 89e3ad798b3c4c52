// Writing a PNG image to a file whole or not at all: only a plain file in a directory that exists,
// every write and the close checked, through a temporary name renamed into place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// RGBA rows top to bottom. False (with the reason in error) when nothing was written: the
// directory is missing, the path is a link, a directory, a device or a pipe, or a write failed.
bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string* error);

}  // namespace Engine
