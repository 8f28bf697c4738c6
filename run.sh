#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pelvarik from its program folder.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh"
build="${PEL_BUILD_DIR:-$root/build}"
cd "$build/bin"
exec ./Pelvarik "$@"
