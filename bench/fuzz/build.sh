#!/bin/sh
# Builds the libFuzzer target build-fuzz/fuzz_sqlsplit (see fuzz_sqlsplit.cpp
# for how to run it). Run from anywhere; the output goes to <repo>/build-fuzz.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/build-fuzz"
mkdir -p "$out"
qtinc=$(pkg-config --cflags Qt6Core 2>/dev/null || echo "-I/usr/include/x86_64-linux-gnu/qt6 -I/usr/include/x86_64-linux-gnu/qt6/QtCore")
qtlib=$(pkg-config --libs Qt6Core 2>/dev/null || echo "-lQt6Core")
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DQT_NO_KEYWORDS -DQT_USE_QSTRINGBUILDER -I"$root" $qtinc \
    "$here/fuzz_sqlsplit.cpp" "$root/dbms/BRNTokenizer.cpp" "$root/dbms/BRNSQLScriptParser.cpp" \
    "$root/dbms/SQLTextUtils.cpp" $qtlib -o "$out/fuzz_sqlsplit"
echo "$out/fuzz_sqlsplit"
