#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh"
build="${PEL_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure --parallel "${PEL_JOBS:-$(nproc)}" "$@"
