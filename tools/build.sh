#!/usr/bin/env bash
# Configures (once) and builds the whole project into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEL_BUILD_DIR:-$root/build}"
# Configure every time: folders that gained a CMakeLists.txt are picked up, and it is quick.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
