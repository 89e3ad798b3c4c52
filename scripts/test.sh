#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (benchmarks included), and runs the whole test suite with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
gunward_install_deps
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
