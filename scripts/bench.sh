#!/usr/bin/env bash
# Builds the benchmark programs of bench/ in Release into ./build-bench (or
# $TARVIK_BENCH_DIR) and runs them, each printing its figures beside its aim.
#
#   bash scripts/bench.sh            build, then run every benchmark at its own sizes
#   bash scripts/bench.sh --quick    build, then run every benchmark once at small sizes
#                                    (CI: shows that each still builds and runs)
#   bash scripts/bench.sh --build    build only
#
# A benchmark that exits with 1 or prints a figure OVER its aim is named in
# the closing list "Over an aim or with an error" and makes a full run exit
# with 1; a quick run (small sizes on a CI machine that may be loaded) lists
# it without failing. An exit of 2 or more (a crash) fails every run.
#
# The reverse-engineering benchmarks need the live servers: started here
# (scripts/live-servers.sh) unless TARVIK_PG_HOST is set already.
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$(pwd)
MODE=${1:---run}
case $MODE in --run|--quick|--build) ;; *) echo "Usage: $0 [--run|--quick|--build]" >&2; exit 2 ;; esac
BUILD=${TARVIK_BENCH_DIR:-$SRC/build-bench}
bash scripts/install-deps.sh --with-bench
TARVIK_BUILD_DIR=$BUILD bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF -DTARVIK_BENCH=ON
[ "$MODE" = "--build" ] && exit 0

if [ -z "${TARVIK_PG_HOST:-}" ]; then
  # shellcheck source=live-servers.sh
  source scripts/live-servers.sh
  live_servers_start
  trap live_servers_stop EXIT
fi
export QT_QPA_PLATFORM=offscreen

# Each benchmark with its small sizes (--quick); without --quick it takes its own.
declare -A QUICK=(
  [clipboard_bench]="200"
  [commands_bench]="1000 200"
  [compare_bench]="100 1000"
  [connection_frame_bench]="1"
  [createscript_bench]="2000"
  [diagram_bench]="100"
  [diagram_view_bench]="200"
  [generate_dialog_bench]="200 50"
  [editing_bench]=""
  [editor_pages_bench]="100"
  [import_bench]="500"
  [import_run_bench]="100 1000"
  [entity_editor_bench]="100 100"
  [input_growth_bench]="2000"
  [layout_bench]="100 500"
  [model_bench]="500"
  [model_tools_bench]="50 100"
  [mysql_sqlite_reverse_engineer]="$BUILD/app 100"
  [object_list_bench]="200"
  [objectbrowser_bench]="1000"
  [open_generate_bench]="1000 2000"
  [pg_reverse_engineer]="200"
  [preferences_bench]="100 20"
  [print_bench]="100"
  [project_bench]="200"
  [project_versions_bench]="200"
  [querybuilder_bench]="10"
  [search_bench]="100 500"
  [templatefill_bench]=""
  [ui_foundation_bench]=""
  [ui_lists_bench]=""
  [undo_bench]="200"
  [xbase_bench]="6 1000 1"
)
failed=()
missed=()
output=$(mktemp)
for src in bench/*.cpp; do
  name=$(basename "$src" .cpp)
  args=()
  if [ "$MODE" = "--quick" ]; then read -r -a args <<<"${QUICK[$name]-}"; fi
  echo "== $name ${args[*]}"
  rc=0
  "$BUILD/bench/$name" "${args[@]}" | tee "$output" || rc=${PIPESTATUS[0]}
  # A figure printed OVER its aim counts even when the benchmark exits with 0.
  if [ $rc -eq 0 ] && grep -qw OVER "$output"; then rc=1; fi
  if [ $rc -ge 2 ]; then failed+=("$name (exit $rc)"); elif [ $rc -ne 0 ]; then missed+=("$name"); fi
done
rm -f "$output"
if [ ${#missed[@]} -gt 0 ]; then
  echo "Over an aim or with an error (exit 1): ${missed[*]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
if [ "$MODE" = "--run" ] && [ ${#missed[@]} -gt 0 ]; then exit 1; fi
exit 0
