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
#   PEL_RANDOM_REPLACE=0  another writer no longer replaces records (deleted and inserted again under
#                         the same rowid) nor renumbers lofts, as it does by default
#   PEL_RANDOM_FILE       "read-only" or "damaged": the club file cannot be written (every run must
#                         end by a way out, the file stays byte for byte as it was)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PEL_BUILD_DIR:-$root/build}"
events="${1:-100000}"
seed="${2:-$(date +%s)}"
jobs="${PEL_JOBS:-4}"
test="$build/tests/test_random_input"
# A folder per pass (its file state, seed and events), so that passes run side by side keep their logs.
logs="$build/random_pass/${PEL_RANDOM_FILE:-normal}-$seed-$events"
[ -x "$test" ] || "$root/tools/build.sh"
if grep -q '^PEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  source "$root/tools/sanitizer_env.sh"
fi
mkdir -p "$logs"
export PEL_RANDOM_EVENTS="$events" PEL_RANDOM_SEED="$seed"

pass=RandomInputTest.EveryWindowTakesAStreamOfKeysAndClicks
mapfile -t windows < <(cd "$build/tests" && PEL_RANDOM_LIST=1 "$root/tools/on_desktop.sh" "$test" --gtest_filter=$pass 2>/dev/null | sed -n 's/^random window: //p' \
  | { if [ -n "${PEL_RANDOM_WINDOWS:-}" ]; then grep -F -f <(tr ',' '\n' <<<"$PEL_RANDOM_WINDOWS"); else cat; fi; })
unset PEL_RANDOM_WINDOWS
echo "random pass: ${#windows[@]} windows, $events events each, pass seed $seed, ${PEL_RANDOM_FILE:-normal} club file, $jobs at a time; logs in $logs"
start=$(date +%s)
printf '%s\n' "${windows[@]}" | xargs -d '\n' -P "$jobs" -I{} sh -c '
  log="$1/$(printf %s "$2" | tr " /" "__").log"
  if (cd "$3/tests" && PEL_RANDOM_WINDOWS="$2" "$6/tools/on_desktop.sh" "$4" --gtest_filter="$5" >"$log" 2>&1); then
    grep -h "^random input: $2," "$log" || true
  else
    echo "FAILED: $2 (log $log)"; grep -h -A3 "random input:" "$log" | head -20
    grep -h -e "^SUMMARY: " -e "runtime error:" "$log" | head -5
  fi' _ "$logs" {} "$build" "$test" "$pass" "$root" | tee "$logs/summary.txt"
# The pass's figures: events sent, windows opened, writes, rows written (+) and removed (-) per table.
awk -F', ' '/^random input: / {
    for (i = 1; i <= NF; ++i) {
      if ($i ~ / events$/) events += $i + 0
      else if ($i ~ / windows opened$/) opened += $i + 0
      else if ($i ~ / writes$/) writes += $i + 0
      else if ($i ~ /^rows: /) {
        n = split(substr($i, 7), parts, "; ")
        for (j = 1; j <= n; ++j) if (match(parts[j], / \+[0-9]+ -[0-9]+$/)) {
          t = substr(parts[j], 1, RSTART - 1); split(substr(parts[j], RSTART + 1), f, " ")
          added[t] += f[1]; gone[t] += -f[2]
        }
      }
    }
  }
  END {
    printf "random pass: %d events sent, %d windows opened, %d writes; rows written:", events, opened, writes
    for (t in added) printf " %s +%d -%d", t, added[t], gone[t]
    printf "\n"
  }' "$logs/summary.txt" | tee -a "$logs/summary.txt"
echo "random pass: ${#windows[@]} windows, done in $(( $(date +%s) - start )) s"
! grep -q '^FAILED' "$logs/summary.txt"
