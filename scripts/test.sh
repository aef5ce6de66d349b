#!/usr/bin/env bash
# Installs what is missing (servers included), builds, starts PostgreSQL, MariaDB
# and Firebird on loopback for the live tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$(pwd)
BUILD=${TARVIK_BUILD_DIR:-$SRC/build}
t0=$(date +%s)
bash scripts/install-deps.sh --with-servers
t1=$(date +%s)
# The benchmark programs have their own command (scripts/bench.sh), which CI runs.
bash scripts/build.sh -DTARVIK_TESTS=ON -DTARVIK_BENCH=OFF
t2=$(date +%s)

# shellcheck source=live-servers.sh
source scripts/live-servers.sh
live_servers_start
trap live_servers_stop EXIT

# Every server was installed and started above: a live test that finds its
# server missing fails here instead of skipping.
export TARVIK_LIVE_REQUIRED=1
rc=0
ctest --test-dir "$BUILD" -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --output-on-failure || rc=$?
t3=$(date +%s)
echo "Times: install $((t1-t0)) s, build $((t2-t1)) s, tests $((t3-t2)) s"
exit $rc
