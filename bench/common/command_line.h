// Command-line pieces the benchmarks share. Every bench reads its options with CLI11, so an unknown
// option or a value out of range ends the run with the usage instead of printing figures for a run
// other than the one asked for.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace Bench {

// --NAME WxH: a screen size, each side 16 to 8192 pixels, written to width and height.
inline CLI::Option* AddScreenSize(CLI::App& cli, const std::string& name, int& width, int& height,
                                  const std::string& help) {
  return cli.add_option_function<std::string>(
      name,
      [name, &width, &height](const std::string& size) {
        int w = 0, h = 0;
        char rest = 0;
        if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 16 || h < 16 || w > 8192 ||
            h > 8192)
          throw CLI::ValidationError(name, "'" + size + "' is not a size WxH from 16x16 to 8192x8192");
        width = w;
        height = h;
      },
      help);
}

}  // namespace Bench
