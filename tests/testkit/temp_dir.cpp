// Unique test directories.
#include "testkit/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace Testkit {

TempDir::TempDir(const std::string& prefix) {
  // mkdtemp replaces the six X's in place, so the pattern must be writable and afterwards holds
  // the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing, which in a destructor would
  // end the process.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace Testkit
