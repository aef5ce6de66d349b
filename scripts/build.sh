#!/usr/bin/env bash
# Configures and builds into ./build (or $TARVIK_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$(pwd)
BUILD=${TARVIK_BUILD_DIR:-$SRC/build}
export CCACHE_BASEDIR="$SRC"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
UNITY=OFF
if [ "${CI:-}" = "true" ]; then UNITY=ON; fi
cmake -S "$SRC" -B "$BUILD" -G Ninja -DTARVIK_UNITY=$UNITY "$@" >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
