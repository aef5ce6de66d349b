#!/usr/bin/env bash
# Configures and builds into ./build (or $TARVIK_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$(pwd)
BUILD=${TARVIK_BUILD_DIR:-$SRC/build}
export CCACHE_BASEDIR="$SRC"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# Unity build unless TARVIK_UNITY=OFF is set (one file a translation unit,
# slower but handy to see a missing include).
UNITY=${TARVIK_UNITY:-ON}
cmake -S "$SRC" -B "$BUILD" -G Ninja -DTARVIK_UNITY="$UNITY" "$@" >/dev/null
cmake --build "$BUILD" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
