#!/usr/bin/env bash
# Configures (once) and builds the whole project into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEL_BUILD_DIR:-$root/build}"
jobs="${PEL_JOBS:-$(nproc)}"
launcher=()
# ccache, when the machine has it, makes rebuilds of unchanged units nearly free.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Configure every time: folders that gained a CMakeLists.txt are picked up, and it is quick.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs"
