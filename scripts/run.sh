#!/usr/bin/env bash
# Builds an optimised program (RelWithDebInfo, in ./build-run or
# $TARVIK_RUN_BUILD_DIR) and starts it: build-run/app/tarvik, beside its
# run-time folders (definitions, sample models, ...). Arguments go to the
# program (a project file to open, "-generate" ...). Packages are installed
# only when one is missing; once everything is there nothing is installed and
# no root is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${TARVIK_RUN_BUILD_DIR:-$(pwd)/build-run}
TARVIK_BUILD_DIR="$BUILD" bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TESTS=OFF -DTARVIK_BENCH=OFF
if [ ! -x "$BUILD/app/tarvik" ]; then
  echo "The build did not produce $BUILD/app/tarvik." >&2
  exit 1
fi
exec "$BUILD/app/tarvik" "$@"
