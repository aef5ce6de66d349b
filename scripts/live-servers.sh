#!/usr/bin/env bash
# Starts throw-away PostgreSQL and MariaDB servers on loopback in a temporary
# folder and prepares a folder for Firebird's embedded engine. Source this file,
# then call live_servers_start / live_servers_stop. The live tests read:
#   TARVIK_PG_HOST TARVIK_PG_PORT TARVIK_PG_USER TARVIK_PG_PASSWORD
#   TARVIK_MYSQL_HOST TARVIK_MYSQL_PORT TARVIK_MYSQL_SOCKET TARVIK_MYSQL_USER TARVIK_MYSQL_PASSWORD
#   TARVIK_FB_DIR TARVIK_FB_USER TARVIK_FB_PASSWORD
# A server that cannot start leaves its variables unset; its tests then skip.

_free_port() {
  local p
  for _ in $(seq 1 200); do
    # Below the kernel's ephemeral range (32768 and up), where client sockets
    # of the tests themselves may hold a port without listening on it.
    p=$((20000 + RANDOM % 12000))
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then echo $p; return 0; fi
  done
  return 1
}

live_servers_start() {
  LIVE_DIR=$(mktemp -d /tmp/tarvik-live.XXXXXX)
  chmod 755 "$LIVE_DIR"
  export LIVE_DIR

  # PostgreSQL: initdb and pg_ctl as the user postgres.
  local pgbin
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -n "$pgbin" ] && id postgres >/dev/null 2>&1; then
    local pgport; pgport=$(_free_port)
    mkdir -p "$LIVE_DIR/pg" "$LIVE_DIR/pgsock"
    chown postgres "$LIVE_DIR/pg" "$LIVE_DIR/pgsock"
    local pwfile="$LIVE_DIR/pgpw"
    echo "tarvik" > "$pwfile"; chown postgres "$pwfile"
    local pgstarted=1
    if runuser -u postgres -- "$pgbin/initdb" -D "$LIVE_DIR/pg/data" -U postgres \
         --auth=scram-sha-256 --pwfile="$pwfile" -E UTF8 >"$LIVE_DIR/pg-init.log" 2>&1; then
      # A port taken between the check and the start: try another one.
      for _ in 1 2 3; do
        if runuser -u postgres -- "$pgbin/pg_ctl" -D "$LIVE_DIR/pg/data" -l "$LIVE_DIR/pg/server.log" -w \
             -o "-k $LIVE_DIR/pgsock -c listen_addresses=127.0.0.1 -p $pgport -c fsync=off" start >/dev/null 2>&1; then
          pgstarted=0; break
        fi
        pgport=$(_free_port)
      done
    fi
    if [ $pgstarted -eq 0 ]; then
      export TARVIK_PG_HOST=127.0.0.1 TARVIK_PG_PORT=$pgport TARVIK_PG_USER=postgres TARVIK_PG_PASSWORD=tarvik
      export PGBIN=$pgbin
      echo "PostgreSQL on 127.0.0.1:$pgport"
    else
      echo "PostgreSQL did not start (live PostgreSQL tests skip):"; tail -n 5 "$LIVE_DIR/pg/server.log" 2>/dev/null || true
    fi
  fi

  # MariaDB
  if command -v mariadbd >/dev/null 2>&1 || [ -x /usr/sbin/mariadbd ]; then
    local myport; myport=$(_free_port)
    local mydata="$LIVE_DIR/my"
    mkdir -p "$mydata"
    if mariadb-install-db --no-defaults --datadir="$mydata" --user=root --auth-root-authentication-method=socket \
         >"$LIVE_DIR/my-init.log" 2>&1; then
      /usr/sbin/mariadbd --no-defaults --datadir="$mydata" --socket="$LIVE_DIR/my.sock" --port="$myport" \
        --bind-address=127.0.0.1 --user=root --pid-file="$LIVE_DIR/my.pid" --skip-log-bin \
        --innodb-flush-log-at-trx-commit=0 >"$LIVE_DIR/my.log" 2>&1 &
      for _ in $(seq 1 60); do
        [ -S "$LIVE_DIR/my.sock" ] && mariadb --no-defaults -S "$LIVE_DIR/my.sock" -uroot -e "select 1" >/dev/null 2>&1 && break
        sleep 0.5
      done
      if mariadb --no-defaults -S "$LIVE_DIR/my.sock" -uroot -e \
          "CREATE USER 'tarvik'@'localhost' IDENTIFIED BY 'tarvik'; CREATE USER 'tarvik'@'127.0.0.1' IDENTIFIED BY 'tarvik';
           GRANT ALL ON *.* TO 'tarvik'@'localhost' WITH GRANT OPTION; GRANT ALL ON *.* TO 'tarvik'@'127.0.0.1' WITH GRANT OPTION;" 2>"$LIVE_DIR/my-user.log"; then
        export TARVIK_MYSQL_HOST=127.0.0.1 TARVIK_MYSQL_PORT=$myport TARVIK_MYSQL_SOCKET="$LIVE_DIR/my.sock"
        export TARVIK_MYSQL_USER=tarvik TARVIK_MYSQL_PASSWORD=tarvik
        echo "MariaDB on 127.0.0.1:$myport"
      else
        echo "MariaDB did not start (live MariaDB tests skip):"; tail -n 5 "$LIVE_DIR/my.log" 2>/dev/null || true
      fi
    fi
  fi

  # Firebird: the embedded engine opens database files by path; no server.
  if command -v isql-fb >/dev/null 2>&1; then
    mkdir -p "$LIVE_DIR/fb"
    export TARVIK_FB_DIR="$LIVE_DIR/fb" TARVIK_FB_USER=SYSDBA TARVIK_FB_PASSWORD=masterkey
    echo "Firebird embedded in $LIVE_DIR/fb"
  fi
}

live_servers_stop() {
  [ -n "${LIVE_DIR:-}" ] || return 0
  if [ -n "${PGBIN:-}" ] && [ -d "$LIVE_DIR/pg/data" ]; then
    runuser -u postgres -- "$PGBIN/pg_ctl" -D "$LIVE_DIR/pg/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  if [ -f "$LIVE_DIR/my.pid" ]; then
    kill "$(cat "$LIVE_DIR/my.pid")" 2>/dev/null || true
    for _ in $(seq 1 20); do [ -f "$LIVE_DIR/my.pid" ] || break; sleep 0.25; done
  fi
  rm -rf "$LIVE_DIR"
}
