#!/usr/bin/env bash
# The dispatcher at rest and under a burst of jobs, against the test backup server.
# Usage: bench/dispatcher_idle.sh [idle-seconds]   (default 60)
# 1. The dispatcher connected for the idle time with no commands: its CPU time from
#    /proc/<pid>/stat as a share of one core (goal: below 1 %).
# 2. 200 "RUN BACKUP" commands at once to a fake child that exits at once, until their
#    200 JOBEND lines are out, beside 200 plain starts of the same child one after the
#    other (goal: within 2x), in 5 pairs run in turn (burst, plain, burst, ...): the
#    median of each and of the per-pair ratios, with the load average.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
idle=${1:-60}
jobs=200

if [ "${1:-}" = burst ] || [ "${1:-}" = plain ]; then
  # One timed run, with the state the set-up exported.
  if [ "$1" = burst ]; then
    before=$(grep -c '^DCONTROL JOBEND ' "$BENCH_OUT" || true)
    curl -sf -o /dev/null --data-urlencode "Message=RUN BACKUP R1" --data "Count=$jobs" "$BENCH_URL/__test/ws-send"
    while [ "$(grep -c '^DCONTROL JOBEND ' "$BENCH_OUT" || true)" -lt $((before + jobs)) ]; do sleep 0.005; done
  else
    cd "$BENCH_WORK"
    for ((i = 0; i < jobs; i++)); do
      printf secret | ./torvik cmd -Action run-backup -BackupRule R1 -Username user01 -Server "$BENCH_URL/" -PasswordOnStdin
    done
  fi
  exit 0
fi

. "$root/bench/own_processes.sh"
. "$root/bench/test_server.sh"
bench_test_server --account user01 secret
url=http://127.0.0.1:$port
curl -sf -o /dev/null --data-urlencode Username=user01 \
  --data-urlencode 'Profile={"Username":"user01","Sources":{"S1":{"Engine":"engine1/file"}},"BackupRules":{"R1":{"Source":"S1","Destination":"D1"}}}' \
  "$url/__test/profile"

ln -s "$build/tests/helpers/fake_torvik" "$work/torvik"
ln -s "$build/torvik/vendor" "$work/vendor"
export QUARN_PIPE_DIR=$work/pipes QUARN_REGISTRY_FILE=$work/registry.json
mkdir -p "$QUARN_PIPE_DIR"
# Started so that $! is torvik itself (env replaces itself with it), not a subshell
# around it: that is the process whose CPU is read and which is stopped at the end.
printf secret >"$work/password"
env -C "$work" "$build/torvik/torvik" cmd -Action=dispatch -Username=user01 -Server="$url/" \
  -PasswordOnStdin <"$work/password" >"$work/dispatch.out" 2>"$work/dispatch.err" &
dpid=$!
pids+=("$dpid")
until curl -sf --data '' "$url/__test/ws-sessions" | grep -q 'APPPLATFORM windows'; do
  kill -0 "$dpid" 2>/dev/null || { cat "$work/dispatch.err"; exit 1; }
  sleep 0.05
done

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$dpid/stat"; }
c0=$(cpu)
t0=$(date +%s.%N)
sleep "$idle"
c1=$(cpu)
t1=$(date +%s.%N)
awk -v c="$((c1 - c0))" -v hz="$ticks" -v a="$t0" -v b="$t1" \
  'BEGIN { printf "idle: %.3f s of CPU in %.1f s connected: %.3f %% of one core (goal below 1 %%)\n", c/hz, b-a, 100*c/hz/(b-a) }'

export BENCH_OUT=$work/dispatch.out BENCH_URL=$url BENCH_WORK=$work
for ((i = 0; i < 5; i++)); do
  load=$(cut -d' ' -f1 /proc/loadavg)
  for side in burst plain; do
    /usr/bin/time -f "%e" -o "$work/time" "$0" "$side" >"$work/$side.log" 2>&1 || { cat "$work/$side.log"; exit 1; }
    printf '%s ' "$(cat "$work/time")" >>"$work/pairs"
  done
  echo "$load" >>"$work/pairs"
done
awk 'function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
       return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
     { n++; b[n] = $1; p[n] = $2; r[n] = $1 / ($2 > 0.001 ? $2 : 0.001); l[n] = $3 }
     END { printf "burst of %d jobs: median %.2f s; %d plain starts: median %.2f s; burst/plain %.2f (goal at most 2); load %.1f\n",
       '"$jobs"', med(b, n), '"$jobs"', med(p, n), med(r, n), med(l, n) }' "$work/pairs"
