#!/usr/bin/env bash
# Builds every test program with AddressSanitizer and UndefinedBehaviorSanitizer
# (Debug, into ./build-asan or $TARVIK_ASAN_DIR) and runs each of them.
#
#   bash scripts/sanitize.sh                 build, then run every test program
#   bash scripts/sanitize.sh test_model ...  build and run only the named ones
#
# Any sanitizer finding stops the program and fails the run. A test that asks
# for an impossible amount of memory gets a null pointer back
# (allocator_may_return_null=1) so the program's own check is what is tested.
# Leaks inside system libraries (fontconfig, graphviz, ...) are suppressed by
# scripts/sanitize.supp; a leak of our own code is reported.
# Live tests skip here unless the servers run (see scripts/live-servers.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$(pwd)
BUILD=${TARVIK_ASAN_DIR:-$SRC/build-asan}
export CCACHE_BASEDIR="$SRC"
export CCACHE_NOHASHDIR=1
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_TESTS=ON \
    -DTARVIK_BENCH=OFF >/dev/null
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
if [ $# -gt 0 ]; then
  # The tests read the definitions and other run-time folders copied beside
  # the program.
  runtime=$(ninja -C "$BUILD" -t targets all 2>/dev/null | sed -n 's/^\(runtime_[A-Za-z0-9_]*\): phony$/\1/p')
  # shellcheck disable=SC2086
  cmake --build "$BUILD" -j "$jobs" --target "$@" $runtime
else
  cmake --build "$BUILD" -j "$jobs"
fi

export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1:halt_on_error=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$SRC/scripts/sanitize.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen

if [ $# -gt 0 ]; then
  programs=()
  for name in "$@"; do
    programs+=("$(find "$BUILD/tests" "$BUILD/bench" -type f -name "$name" -perm -u+x | head -n 1)")
  done
else
  mapfile -t programs < <(find "$BUILD/tests" -type f -name 'test_*' -perm -u+x | sort)
fi

failed=()
for program in "${programs[@]}"; do
  [ -n "$program" ] || continue
  name=$(basename "$program")
  log="$BUILD/sanitize-$name.log"
  if "$program" --gtest_brief=1 >"$log" 2>&1; then
    echo "ok      $name"
  else
    echo "FAILED  $name (see $log)"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "${#failed[@]} of ${#programs[@]} programs failed: ${failed[*]}"
  exit 1
fi
echo "All ${#programs[@]} programs passed under the sanitizers."
