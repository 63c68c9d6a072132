#!/usr/bin/env bash
# The main job as the backup server manages it: the project's own test backup server
# on 127.0.0.1 holds an account whose profile names a sample folder (Protected Item
# S1), a new Storage Vault in a local folder (V1) and a backup rule between them (R1).
# torvik runs the rule's backup as a server-tracked job, then restores the newest
# snapshot of S1 as a second job, and the restored copy is compared with the sample.
# Everything stays in one folder, which the script names at the end. On a fresh
# machine it first installs what is missing and builds (both do nothing when done
# already); no outside server is needed.
#
# With --keep-server the test backup server keeps running afterwards (its profile and
# jobs live in its memory), and the script writes the user's commands with the real
# port, CA file, password and snapshot ID into commands.sh in that folder and prints
# them: each runs as written, in any shell, until the server is stopped with the
# "kill" command printed last.
set -euo pipefail
keep_server=0
case "${1:-}" in
  --keep-server) keep_server=1 ;;
  "") ;;
  *)
    echo "usage: $0 [--keep-server]" >&2
    exit 2
    ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
# QUARN_DEMO_BUILT=1 says that the build in QUARN_BUILD_DIR is made already, as the
# test suite's own runs of the demo do: they must not build while other tests run.
if [ "${QUARN_DEMO_BUILT:-0}" != 1 ]; then
  "$root/scripts/install.sh"
  "$root/scripts/build.sh" "$build"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quarn-demo.XXXXXX")
user=demo-user
password='demo password'

. "$root/scripts/sample-folder.sh"
make_sample "$work/sample"

# The backup server, on ports the system picks; it prints them and its CA once it
# listens.
coproc SERVER { exec "$build/tests/helpers/test_backup_server" --port 0 --dir "$work/server" 2> "$work/server.err"; }
server_pid=$SERVER_PID
stop_server() {
  kill "$server_pid" 2> /dev/null || true
  wait "$server_pid" 2> /dev/null || true
}
trap stop_server EXIT
read -r _ http_port <&"${SERVER[0]}" && read -r _ https_port <&"${SERVER[0]}" && read -r _ ca <&"${SERVER[0]}" || {
  echo "The test backup server did not start:" >&2
  cat "$work/server.err" >&2
  exit 1
}
control="http://127.0.0.1:$http_port/__test"
server="https://127.0.0.1:$https_port/"

profile=$(cat <<EOF
{"Username":"$user",
 "Sources":{"S1":{"Description":"Sample folder","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"$work/sample"}}},
 "Destinations":{"V1":{"Description":"Local vault","DestinationType":1002,"LocalcopyPath":"$work/vault"}},
 "BackupRules":{"R1":{"Description":"Sample folder to the local vault","Source":"S1","Destination":"V1"}}}
EOF
)
curl -fsS -o /dev/null --data-urlencode "Username=$user" --data-urlencode "Password=$password" \
  --data-urlencode "Profile=$profile" "$control/account"

export SSL_CERT_FILE=$ca QUARN_EVENTLOG_FILE=$work/events.jsonl QUARN_REGISTRY_FILE=$work/registry.json
cd "$build/torvik"

# Runs one torvik command with the password as its first input line; its output is
# kept in $work/NAME.out and .err and shown without the engine's progress lines.
run() {
  local name=$1
  shift
  echo "== torvik $* (password on standard input)"
  local rc=0
  printf '%s\n' "$password" | ./torvik "$@" > "$work/$name.out" 2> "$work/$name.err" || rc=$?
  grep -v -e '^CONTROL PROGRESS ' -e '^CONTROL INFO ' "$work/$name.out" || true
  cat "$work/$name.err" >&2
  return $rc
}
job_of() { awk '/^CONTROL JOBREF /{print $3; exit}' "$work/$1.out"; }
status_of() {
  grep -o "\"GUID\":\"$1\"[^}]*\"Status\":[0-9]*" "$work/jobs.json" | grep -o '[0-9]*$'
}

run run-backup cmd -Action=run-backup -BackupRule=R1 -Username="$user" -Server="$server" -PasswordOnStdin
run restore cmd -Action=restore -Source=S1 -Destination=V1 -RestoreType=0 -RestoreDestPath="$work/restored" \
  -RestoreAll -Username="$user" -Server="$server" -PasswordOnStdin

curl -fsS -o "$work/jobs.json" -X POST "$control/jobs"
backup_job=$(job_of run-backup)
restore_job=$(job_of restore)
backup_status=$(status_of "$backup_job")
restore_status=$(status_of "$restore_job")
echo "== jobs on the backup server"
echo "Backup job $backup_job: status $backup_status"
echo "Restore job $restore_job: status $restore_status"

echo "== diff -r sample restored/sample"
diff -r --no-dereference "$work/sample" "$work/restored/sample"
echo "Restored copy is identical to the sample folder."

if [ "$keep_server" = 1 ]; then
  run snapshots cmd -Action=destination-snapshot-list -Destination=V1 -Username="$user" -Server="$server" \
    -PasswordOnStdin > /dev/null
  snapshot=$(grep -o '"[0-9a-f]\{64\}"' "$work/snapshots.out" | head -1 | tr -d '"')
  q() { printf '%q' "$1"; }
  pw=$(q "$password")
  acct="-Username=$user -Server=$server -PasswordOnStdin"
  cat > "$work/commands.sh" <<EOF
cd $(q "$build/torvik")
export SSL_CERT_FILE=$(q "$ca") QUARN_REGISTRY_FILE=$(q "$work/registry.json")
printf '%s\n' $pw | ./torvik cmd -Action=run-backup -BackupRule=R1 $acct
printf '%s\n' $pw | ./torvik cmd -Action=restore -Source=S1 -Destination=V1 -RestoreType=0 -RestoreDestPath=$(q "$work/by-hand") -RestoreAll $acct
printf '%s\n' $pw | ./torvik cmd -Action=destination-snapshot-list -Destination=V1 $acct
printf '%s\n%s\n' $pw $snapshot | ./torvik cmd -Action=find -Destination=V1 -filename=a.txt -caseignore $acct
printf '%s\n%s\n' $pw sample/a.txt | ./torvik cmd -Action=remove -Source=S1 -Destination=V1 -Snapshotid=$snapshot $acct
EOF
  trap - EXIT
  echo "== the commands, with this server's port, CA file, password and the snapshot $snapshot"
  echo "   (also in $work/commands.sh):"
  sed 's/^/    /' "$work/commands.sh"
  echo "== the test backup server keeps running: stop it with"
  echo "    kill $server_pid"
  [ "$backup_status" = 5000 ] && [ "$restore_status" = 5000 ]
  exit
fi

stop_server
trap - EXIT
echo "== kept in $work"
echo "Jobs with their log lines: $work/jobs.json"
echo "Event log: $work/events.jsonl"
echo "Output of each command: $work/run-backup.out, $work/restore.out (and .err)"
[ "$backup_status" = 5000 ] && [ "$restore_status" = 5000 ]
