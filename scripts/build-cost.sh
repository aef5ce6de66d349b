#!/usr/bin/env bash
# Prints what the last build of a build folder cost, from ninja's log
# (.ninja_log): the seconds of compiling (precompiled header included) and of
# linking, summed over every step. Each step runs one single-threaded process,
# so the sum is its CPU time when the machine had a core free for each step;
# on a busy machine waiting for a core counts too, so measure on an idle one or
# with -j no higher than the free cores.
#
#   scripts/build-cost.sh [build folder, default ./build]
#
# For a clean build with ccache bypassed (the figure the build is held to):
#   rm -rf build-clean && CCACHE_DISABLE=1 TARVIK_BUILD_DIR=$PWD/build-clean \
#     bash scripts/build.sh -DTARVIK_TESTS=ON && scripts/build-cost.sh build-clean
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-${TARVIK_BUILD_DIR:-$(pwd)/build}}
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
