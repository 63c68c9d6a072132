# Sourced by benchmark scripts that run against the test backup server, after
# own_processes.sh: bench_test_server ARGS... makes the temporary folder $work, stops
# every process named in pids (and removes $work) when the script ends, starts the
# server with ARGS and waits until it serves; its port is then in $port.
bench_test_server() {
  work=$(mktemp -d)
  pids=()
  trap bench_test_server_cleanup EXIT
  "$build/tests/helpers/test_backup_server" --port 0 "$@" >"$work/server.out" &
  pids+=($!)
  until grep -q '^CA ' "$work/server.out" 2>/dev/null; do sleep 0.05; done
  port=$(awk '/^HTTP /{print $2}' "$work/server.out")
}

bench_test_server_cleanup() {
  local rc=$?
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
