#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: build/app/tarvik,
# beside its run-time folders (definitions, sample models, ...). Arguments go
# to the program (a project file to open, "-generate" ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DTARVIK_TESTS=OFF
BUILD=${TARVIK_BUILD_DIR:-$(pwd)/build}
if [ ! -x "$BUILD/app/tarvik" ]; then
  echo "The build did not produce $BUILD/app/tarvik." >&2
  exit 1
fi
exec "$BUILD/app/tarvik" "$@"
