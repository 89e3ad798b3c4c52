#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it. Extra arguments go to the game
# (for example --headless --frames 600).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
gunward_install_deps
cmake --preset release >/dev/null
cmake --build --preset release --target gunward
exec ./build/release/app/gunward "$@"
