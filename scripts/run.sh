#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DTARVIK_TESTS=OFF
BUILD=${TARVIK_BUILD_DIR:-$(pwd)/build}
if [ -x "$BUILD/app/tarvik" ]; then
  exec "$BUILD/app/tarvik" "$@"
else
  echo "Built every library. The program itself (app/tarvik) is not part of the build yet."
fi
