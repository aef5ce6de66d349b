#!/usr/bin/env bash
# Prints what the last build of a build folder cost, from ninja's log
# (.ninja_log): the seconds of compiling (precompiled header included) and of
# linking, summed over every step. Each step runs one single-threaded process,
# so the sum is its CPU time when the machine had a core free for each step;
# on a busy machine the waiting for a core counts too.
#
#   scripts/build-cost.sh [build folder, default ./build]
#
# With --clean it first makes a clean build of the tests' configuration (as
# scripts/test.sh configures it) in the folder, default ./build-clean, with
# ccache bypassed, and prints its wall time and the CPU seconds the compilers
# and linkers really used (which do not depend on the machine's load):
#
#   scripts/build-cost.sh --clean [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--clean" ]; then
  BUILD=${2:-$(pwd)/build-clean}
  rm -rf "$BUILD"
  cmake -S . -B "$BUILD" -G Ninja -DTARVIK_UNITY="${TARVIK_UNITY:-ON}" -DTARVIK_TESTS=ON -DTARVIK_BENCH=OFF >/dev/null
  start=$(date +%s)
  CCACHE_DISABLE=1 cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$BUILD/build-cost.log" 2>&1 || {
    tail -n 20 "$BUILD/build-cost.log" >&2
    exit 1
  }
  wall=$(($(date +%s) - start))
  # The user and system CPU time of the finished child processes (second line
  # of "times"), i.e. of every compiler and linker the build ran.
  # (times writes to a file: in a pipeline it would run in a subshell,
  # whose finished children are none.)
  times >"$BUILD/times.txt"
  sed -n 2p "$BUILD/times.txt" | awk -v wall="$wall" '{
    n = split($1 " " $2, t, /[ms ]+/)
    cpu = t[1] * 60 + t[2] + t[3] * 60 + t[4]
    printf "clean build: %d s wall, %.0f CPU-seconds (user and system, every process)\n", wall, cpu }'
else
  BUILD=${1:-${TARVIK_BUILD_DIR:-$(pwd)/build}}
fi
LOG="$BUILD/.ninja_log"
if [ ! -f "$LOG" ]; then
  echo "No build log $LOG: build first." >&2
  exit 1
fi
# Ninja appends a line per output of each step it ran; a step with several
# outputs shares its times, and a later run of the same output replaces the
# earlier one. Executables are told apart by the build folder's files.
awk -v build="$BUILD" '
  /^#/ { next }
  { last[$4] = $1 " " $2 }
  END {
    for (out in last) {
      split(last[out], t, " ")
      ms = t[2] - t[1]
      kind = "other"
      if (out ~ /\.(o|obj|gch|pch)$/) kind = "compile"
      else if (out ~ /\.(a|so)$/) kind = "link"
      else if (out !~ /\.[A-Za-z0-9_]+$/ && out !~ /(^|\/)(CMakeFiles|timestamp)/) kind = "maybe-link"
      step = kind " " t[1] " " t[2]
      if (step in seen) continue
      seen[step] = 1
      print kind, ms, out
    }
  }' "$LOG" | while read -r kind ms out; do
  if [ "$kind" = "maybe-link" ]; then
    if [ -f "$BUILD/$out" ] && [ -x "$BUILD/$out" ]; then kind=link; else kind=other; fi
  fi
  echo "$kind $ms"
done | awk '
  { sum[$1] += $2; n[$1]++ }
  END {
    printf "compile %8.1f s (%d steps)\n", sum["compile"] / 1000, n["compile"]
    printf "link    %8.1f s (%d steps)\n", sum["link"] / 1000, n["link"]
    printf "total   %8.1f s (aim for a clean build of the tests: at most 1200 s)\n", (sum["compile"] + sum["link"]) / 1000
    printf "other   %8.1f s (copies, code generators)\n", sum["other"] / 1000
  }'
