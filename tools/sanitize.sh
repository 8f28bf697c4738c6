#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UBSan into build-sanitize/ (or PEL_SANITIZE_DIR)
# and runs every test there; a memory error, a leak or undefined behaviour fails the test (the
# options, with the sanitizers' own exit status, are in tools/sanitizer.env: CTest gives them to
# every test of a sanitizer build, so `ctest` run there directly fails the same way).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEL_SANITIZE_DIR:-$root/build-sanitize}"
jobs="${PEL_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEL_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs"
cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
