// The replies of one drive session, read in the order the script asked, for the end-to-end tests.
#pragma once

#include "program.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

namespace E2E {

class Replies {
 public:
  explicit Replies(const std::string& out) : lines_(Lines(out)) {}
  // The next reply's value (after "ok "); a failed reply fails the test and reads empty.
  std::string Next() {
    if (at_ >= lines_.size()) {
      ADD_FAILURE() << "the program answered only " << lines_.size() << " commands";
      return {};
    }
    const std::string& line = lines_[at_++];
    EXPECT_EQ(line.rfind("ok", 0), 0u) << "reply " << at_ << ": " << line;
    return line.size() > 3 ? line.substr(3) : std::string();
  }
  void Skip(int n) {
    for (int i = 0; i < n; ++i) Next();
  }
  // The next reply as a whole number; an empty or non-numeric reply fails the test and reads 0.
  int NextInt() {
    const std::string text = Next();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
      ADD_FAILURE() << "reply " << at_ << " is not a whole number: \"" << text << "\"";
      return 0;
    }
    return value;
  }
  // The next reply as a number; anything else fails the test and reads 0.
  float NextFloat() {
    std::istringstream in(Next());
    float v = 0;
    if (!(in >> v)) ADD_FAILURE() << "reply " << at_ << " is not a number";
    return v;
  }
  // The next reply as a position "x y z"; anything else fails the test and reads the origin.
  std::vector<float> NextVec() {
    std::istringstream in(Next());
    std::vector<float> v;
    for (float f; in >> f;) v.push_back(f);
    if (v.size() != 3) {
      ADD_FAILURE() << "not a position";
      v.assign(3, 0.0f);
    }
    return v;
  }

 private:
  std::vector<std::string> lines_;
  size_t at_ = 0;
};

}  // namespace E2E
