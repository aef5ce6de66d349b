#!/usr/bin/env bash
# Builds the program and starts it: build/app/tarvik, beside its run-time
# folders (definitions, sample models, ...). Arguments go to the program.
#   scripts/run.sh                 start the program
#   scripts/run.sh model.tvk       open a project
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DTARVIK_TESTS=ON -DTARVIK_PCH=OFF
fi
# The program and the copies of its run-time folders beside it.
targets=(tarvik $(cmake --build build --target help | grep -o 'runtime_[A-Za-z0-9_]*' | sort -u))
CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 cmake --build build -j3 --target "${targets[@]}"
exec "$root/build/app/tarvik" "$@"
