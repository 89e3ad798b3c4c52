#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (benchmarks included), runs the whole test suite with ctest, then builds the optimised tree too
# (program, benchmarks and tests), so code that only an optimising build rejects fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
gunward_install_deps
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
