#!/bin/sh
# Builds every libFuzzer target of bench/fuzz (fuzz_<name>.cpp) into
# <repo>/build-fuzz/bench/fuzz/fuzz_<name>: a clang build of the project with
# TARVIK_FUZZ on (see CMakeLists.txt here). Run from anywhere.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_FUZZ=ON -DTARVIK_TESTS=OFF -DTARVIK_PCH=OFF >/dev/null
CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 cmake --build "$out" -j3 --target fuzz_targets
find "$out/bench/fuzz" -maxdepth 1 -type f -name 'fuzz_*' | sort
