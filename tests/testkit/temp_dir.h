// A fresh, uniquely named directory for one test (mkdtemp), removed when the guard goes.
// Names never repeat across the test processes that ctest runs side by side.
#pragma once

#include <filesystem>
#include <string>

namespace Testkit {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "gunward-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace Testkit
