#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Only packages that are missing are installed (then as root, or with sudo);
# when everything is there it changes nothing and needs no root. Every name
# below is a real package, never a virtual one: dpkg never reports a virtual
# package installed, so asking for one would reinstall on every run.
set -euo pipefail

BUILD_PKGS=(
  build-essential cmake ninja-build ccache lld pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql
  libqt6sql6-mysql libqt6sql6-ibase libqt6sql6-odbc qt6-svg-dev
  libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev googletest
  libsqlite3-dev sqlite3 zlib1g-dev libzip-dev libgraphviz-dev libgif-dev unixodbc-dev unixodbc tdsodbc
  odbc-postgresql odbc-mariadb libsqliteodbc
  mdbtools mdbtools-dev
  fonts-dejavu-core fonts-liberation2
  poppler-utils pxlib-dev
  # Independent DBF, memo and index readers the xBase driver's tests check against.
  libdbd-xbase-perl python3-dbf
  # An independent diff the sequence difference's tests check against.
  libdtl-dev
)
# Servers for the live tests (started on loopback by scripts/live-servers.sh).
LIVE_PKGS=(
  postgresql mariadb-server mariadb-client firebird3.0-server-core firebird3.0-utils
)

# Parsers the import benchmark compares itself with (bench/import_bench).
BENCH_PKGS=(
  libpg-query-dev python3-sqlglot
)

want=("${BUILD_PKGS[@]}")
for arg in "$@"; do
  case $arg in
    --with-servers) want+=("${LIVE_PKGS[@]}") ;;
    --with-bench) want+=("${BENCH_PKGS[@]}") ;;
  esac
done

# One query for all of them (a package dpkg does not know prints no line).
declare -A installed=()
while IFS=$'\t' read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${want[@]}" 2>/dev/null || true)
missing=()
for p in "${want[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
# Firebird's package asks for a SYSDBA password through debconf; the embedded
# engine the tests use needs none, so let it take its default.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
