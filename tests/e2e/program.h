// Runs the gunward program as a child process: command-line runs and drive sessions.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace E2E {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the program with arguments and the given standard input; waits for it to end.
RunResult Run(const std::vector<std::string>& args, const std::string& input = {});

// Splits standard output into lines.
std::vector<std::string> Lines(const std::string& text);

// A fresh directory under the system's temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace E2E
