#!/bin/sh
# Builds the libFuzzer targets build-fuzz/fuzz_modeltext and fuzz_definitions
# (see their sources for how to run them): the model and SQL libraries are built with clang in
# build-fuzz/libs, instrumented for the fuzzer, address and undefined-behaviour
# checks. Run from anywhere; the output goes to <repo>/build-fuzz.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/build-fuzz"
libs="$out/libs"
mkdir -p "$out"
CC=clang CXX=clang++ cmake -S "$root" -B "$libs" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_TESTS=OFF -DTARVIK_UNITY=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$libs" --target tarvik_dbms
qt=$(pkg-config --cflags --libs Qt6Core Qt6Gui 2>/dev/null || echo "-I/usr/include/x86_64-linux-gnu/qt6 -I/usr/include/x86_64-linux-gnu/qt6/QtCore -I/usr/include/x86_64-linux-gnu/qt6/QtGui -lQt6Gui -lQt6Core")
for target in fuzz_modeltext fuzz_definitions; do
  clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
      -DQT_NO_KEYWORDS -DQT_USE_QSTRINGBUILDER -DTARVIK_SOURCE_DIR="\"$root\"" -I"$root" -I"$root/tests" \
      "$here/$target.cpp" \
      "$libs/dbms/libtarvik_dbms.a" "$libs/model/libtarvik_model.a" \
      "$libs/foundation/gfx/libtarvik_foundation_gfx.a" "$libs/foundation/libtarvik_foundation.a" \
      $qt -o "$out/$target"
done
echo "$out/fuzz_modeltext $out/fuzz_definitions"
