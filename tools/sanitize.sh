#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UBSan into build-sanitize/ (or PEL_SANITIZE_DIR)
# and runs every test there; a memory error, a leak or undefined behaviour fails the test.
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
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
