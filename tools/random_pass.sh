#!/usr/bin/env bash
# The long random-input pass: every window of the program under a long stream of keys and clicks,
# one test process per window, a few at a time. A failure prints the window, its seed and the
# events that led to it; run that window again with the same figures to see it once more.
#
#   tools/random_pass.sh [events per window] [pass seed]
#   PEL_JOBS=4            windows run at once
#   PEL_RANDOM_WINDOWS    only these windows (comma-separated parts of their names)
#   PEL_BUILD_DIR         the build to run (default build/); a sanitizer build (build-sanitize/,
#                         made by tools/sanitize.sh) runs with the sanitizers' options, and a
#                         report fails its window
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEL_BUILD_DIR:-$root/build}"
events="${1:-100000}"
seed="${2:-$(date +%s)}"
jobs="${PEL_JOBS:-4}"
test="$build/tests/test_random_input"
logs="$build/random_pass"
[ -x "$test" ] || "$root/tools/build.sh"
if grep -q '^PEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  source "$root/tools/sanitizer_env.sh"
fi
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen PEL_RANDOM_EVENTS="$events" PEL_RANDOM_SEED="$seed"

pass=RandomInputTest.EveryWindowTakesAStreamOfKeysAndClicks
mapfile -t windows < <(cd "$build/tests" && PEL_RANDOM_LIST=1 "$test" --gtest_filter=$pass 2>/dev/null | grep -v '^\[' | grep -v '^$' \
  | { if [ -n "${PEL_RANDOM_WINDOWS:-}" ]; then grep -F -f <(tr ',' '\n' <<<"$PEL_RANDOM_WINDOWS"); else cat; fi; })
unset PEL_RANDOM_WINDOWS
echo "random pass: ${#windows[@]} windows, $events events each, pass seed $seed, $jobs at a time; logs in $logs"
start=$(date +%s)
printf '%s\n' "${windows[@]}" | xargs -d '\n' -P "$jobs" -I{} sh -c '
  log="$1/$(printf %s "$2" | tr " /" "__").log"
  if (cd "$3/tests" && PEL_RANDOM_WINDOWS="$2" "$4" --gtest_filter="$5" >"$log" 2>&1); then
    grep -h "^random input: $2," "$log" || true
  else
    echo "FAILED: $2 (log $log)"; grep -h -A3 "random input:" "$log" | head -20
    grep -h -e "^SUMMARY: " -e "runtime error:" "$log" | head -5
  fi' _ "$logs" {} "$build" "$test" "$pass" | tee "$logs/summary.txt"
echo "random pass: ${#windows[@]} windows, $(( ${#windows[@]} * events )) events, done in $(( $(date +%s) - start )) s"
! grep -q '^FAILED' "$logs/summary.txt"
