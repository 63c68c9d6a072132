#!/usr/bin/env bash
# A whole-snapshot restore as a server-tracked job beside the engine's restore alone.
# Usage: bench/restore_e2e.sh [total-MB] [small-files] [rounds]
#        (defaults: 2000 MB, 100000 small files, 3 rounds)
# Generates a tree, backs it up once with "torvik engine backup" into a local vault,
# then restores that snapshot into a new folder, in turn, with
#   torvik engine restore -RestoreDestPath DIR -- SNAPSHOT
#   torvik cmd -Action=restore -Source=S1 -Destination=V1 -RestoreAll -RestoreDestPath DIR ...
# (the job against the project's own test backup server on 127.0.0.1: profile fetch,
# snapshot listing, job creation, log and completion around the same engine restore),
# and prints each one's wall times, their medians and the ratio of the medians. Every
# restored folder, of either command, is compared with the source (diff -r) and removed
# before the next run (neither timed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
total_mb=${1:-2000}
small=${2:-100000}
rounds=${3:-3}
# QUARN_BENCH_DIR keeps the generated tree between runs; without it everything lives
# in a temporary folder.
if [ -n "${QUARN_BENCH_DIR:-}" ]; then
  work=$QUARN_BENCH_DIR
  rm -rf "$work/vault" "$work/restored" "$work/server"
else
  work=$(mktemp -d)
fi
src=$work/src
. "$root/bench/own_processes.sh"
coproc SERVER { exec "$build/tests/helpers/test_backup_server" --port 0 --dir "$work/server" 2> "$work/server.err"; }
server_pid=$SERVER_PID
cleanup() {
  local rc=$?
  kill "$server_pid" 2> /dev/null || true
  wait "$server_pid" 2> /dev/null || true
  [ -n "${QUARN_BENCH_DIR:-}" ] || rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
trap cleanup EXIT
read -r _ http_port <&"${SERVER[0]}" && read -r _ _ <&"${SERVER[0]}" && read -r _ _ <&"${SERVER[0]}" || {
  cat "$work/server.err" >&2
  exit 1
}

if [ -f "$work/src.done" ]; then
  echo "reusing the tree under $src"
else
  rm -rf "$src"
  mkdir -p "$src"
  echo "generating $small small files and $total_mb MB in all under $src"
  python3 "$root/bench/gen_tree.py" tree "$src" "$total_mb" "$small"
  touch "$work/src.done"
fi

cd "$build/torvik"
key=bench
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export QUARN_ENGINE1_PASSWORD=$key QUARN_DEVICE_ID=bench
./torvik engine init > /dev/null
./torvik engine backup -c S1 -- "$(printf %s "$src" | base64 -w0)" > "$work/backup.log"
id=$(awk '/^CONTROL SNAPSHOTID /{print $3}' "$work/backup.log")
unset QUARN_ENGINE1_REPOSITORY QUARN_ENGINE1_PASSWORD QUARN_DEVICE_ID

# The vault's key stands in the profile unsealed (format 0), as a vault made outside a
# job keeps it.
user=bench-user password=bench-password
profile="{\"Username\":\"$user\",\"Sources\":{\"S1\":{\"Engine\":\"engine1/file\",\"EngineProps\":{\"INCLUDE-1\":\"$src\"}}},
 \"Destinations\":{\"V1\":{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\",
 \"EncryptionKeyEncryptionMethod\":0,\"EncryptedEncryptionKey\":\"$key\"}}}"
curl -fsS -o /dev/null --data-urlencode "Username=$user" --data-urlencode "Password=$password" \
  --data-urlencode "Profile=$profile" "http://127.0.0.1:$http_port/__test/account"
export QUARN_EVENTLOG_FILE=$work/events.jsonl QUARN_REGISTRY_FILE=$work/registry.json

printf '%s\n' "$password" > "$work/password"
engine=(env "QUARN_ENGINE1_REPOSITORY={\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
  "QUARN_ENGINE1_PASSWORD=$key" QUARN_DEVICE_ID=bench
  ./torvik engine restore -RestoreDestPath "$work/restored" -- "$id")
job=(./torvik cmd -Action=restore -Source=S1 -Destination=V1 -RestoreType=0 -RestoreDestPath="$work/restored"
  -RestoreAll -Username="$user" -Server="http://127.0.0.1:$http_port/" -PasswordOnStdin)
timed() {  # name, command...: the wall seconds; standard input is the password line
  local name=$1
  shift
  rm -rf "$work/restored"
  sync
  /usr/bin/time -f "%e" -o "$work/time" "$@" < "$work/password" > "$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; exit 1; }
  diff -rq "$src" "$work/restored/src" > /dev/null || { echo "the $name restore differs from the source" >&2; exit 1; }
  cat "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

engine_times=() job_times=()
for ((i = 1; i <= rounds; i++)); do
  engine_times+=("$(timed engine "${engine[@]}")")
  job_times+=("$(timed job "${job[@]}")")
  grep -q '^CONTROL SET 100$' "$work/job.log" || { cat "$work/job.log" >&2; exit 1; }
done
echo "every restored tree was identical to the source"
e=$(printf '%s\n' "${engine_times[@]}" | median)
j=$(printf '%s\n' "${job_times[@]}" | median)
echo "engine restore (s): ${engine_times[*]}  median $e"
echo "restore job    (s): ${job_times[*]}  median $j"
awk -v e="$e" -v j="$j" 'BEGIN { printf "job / engine: %.3f (%+.1f %%)\n", j / e, (j / e - 1) * 100 }'
