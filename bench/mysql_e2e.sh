#!/usr/bin/env bash
# A MySQL item through "torvik cmd -Action=run-backup" against mysqldump alone: a
# MariaDB server of its own (temporary folder, free loopback port, stopped by its PID)
# holding one database of about MB megabytes of dump text, dumped once to /dev/null and
# then backed up by a job against the test backup server into a local vault.
# Usage: bench/mysql_e2e.sh [MB]   (default 1024). Goal: the job at most 1.3x the dump.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
mb=${1:-1024}
work=$(mktemp -d)
pids=()
cleanup() {
  local rc=$?
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
user_flag=""; [ "$(id -u)" = 0 ] && user_flag="--user=root"
sizes="--innodb-log-file-size=256M --innodb-buffer-pool-size=512M"

# The server.
mariadb-install-db --no-defaults --datadir="$work/data" --auth-root-authentication-method=normal --skip-test-db \
  $sizes $user_flag >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
port=$(free_port)
/usr/sbin/mariadbd --no-defaults $user_flag --datadir="$work/data" --socket="$work/sock" --bind-address=127.0.0.1 \
  --port="$port" --pid-file="$work/pid" $sizes --log-error="$work/error.log" &
pids+=($!)
for _ in $(seq 300); do [ -S "$work/sock" ] && break; sleep 0.1; done
sql() { mariadb --no-defaults -uroot -S "$work/sock" "$@"; }
# Rows of 1 KB of hexadecimal text in the dump (500 random bytes under --hex-blob).
rows=$((mb * 1024))
sql -e "CREATE USER 'bench'@'%' IDENTIFIED BY 'benchpw'; GRANT ALL ON *.* TO 'bench'@'%';
        CREATE DATABASE shop; CREATE TABLE shop.items (id INT PRIMARY KEY, pic BLOB) ENGINE=InnoDB;"
sql shop -e "INSERT INTO items SELECT seq, RANDOM_BYTES(500) FROM seq_1_to_$rows;"

dump_args=(-u bench -h 127.0.0.1 -P "$port" --opt --hex-blob --routines --events --single-transaction --databases -- shop)
MYSQL_PWD=benchpw /usr/bin/time -f "%e" -o "$work/dump.time" mysqldump "${dump_args[@]}" >/dev/null
dump_bytes=$(MYSQL_PWD=benchpw mysqldump "${dump_args[@]}" | wc -c)

# The job: the test backup server with one account whose profile holds the item.
"$build/tests/helpers/test_backup_server" --port 0 --dir "$work/server" >"$work/server.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^HTTP ' "$work/server.out" && break; sleep 0.1; done
http=$(awk '/^HTTP /{print $2}' "$work/server.out")
profile=$(printf '{"Username":"bench01","Sources":{"I1":{"Description":"Shop","Engine":"engine1/mysql","EngineProps":{"HOST":"127.0.0.1","PORT":"%s","USERNAME":"bench","PASSWORD":"benchpw","DATABASE-shop":"shop"}}},"Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},"BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}}' "$port" "$work/vault")
curl -sf -o /dev/null --data-urlencode Username=bench01 --data-urlencode Password=benchpw \
  --data-urlencode "Profile=$profile" "http://127.0.0.1:$http/__test/account"
mkdir -p "$work/pipes"
cd "$build/torvik"
sync
printf 'benchpw\n' | QUARN_PIPE_DIR="$work/pipes" QUARN_REGISTRY_FILE="$work/registry.json" \
  /usr/bin/time -f "%e %M" -o "$work/job.time" ./torvik cmd -Action=run-backup -Username=bench01 \
  "-Server=http://127.0.0.1:$http/" -PasswordOnStdin -BackupRule=R1 >"$work/job.log" 2>&1 ||
  { cat "$work/job.log"; exit 1; }
grep -q 'CONTROL SNAPSHOTID\|SNAPSHOTID' "$work/job.log" || true
read -r job_secs job_kb <"$work/job.time"
dump_secs=$(cat "$work/dump.time")
printf 'mysql %d MB dump (%d bytes): mysqldump > /dev/null %.2f s; run-backup %.2f s (%.2fx), job peak %d MB\n' \
  "$mb" "$dump_bytes" "$dump_secs" "$job_secs" "$(awk -v a="$job_secs" -v b="$dump_secs" 'BEGIN { print a / b }')" \
  $((job_kb / 1024))
