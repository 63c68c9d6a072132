#!/usr/bin/env bash
# The real pellory opening a large account: 300 Protected Items, 60 Storage Vaults and
# 300 backup rules (each with a daily schedule) on the test backup server, with the real
# delegate and torvik for every child, on an X display (Xvfb when none is set).
# Usage: bench/gui_start_large.sh [runs]   (default 5)
# 1. start: the computer signed in and unlocked at the delegate; from the program's start
#    to its main window on the screen (goal: within 1 s).
# 2. sign-in: the delegate signed out; the sign-in window up with the account's name and
#    server, the password typed; from its Return to the main window (goal: within 1 s).
# For each: wall time of every run, the median, and the CPU seconds of pellory and all its
# children (live and ended) up to that moment; then the load average. One run before the
# timed ones warms the caches.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
runs=${1:-5}

if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"; fi

. "$root/bench/own_processes.sh"
. "$root/bench/test_server.sh"
bench_test_server --account user01 secret
url=http://127.0.0.1:$port/
python3 - "$work/profile.json" <<'EOF'
import json, sys
items, vaults, rules = {}, {}, {}
for v in range(60):
    vaults["VAULT-%04d" % v] = {"Description": "Vault %d" % v, "DestinationType": 1002,
                                "LocalcopyPath": "/srv/vault%d" % v, "RepoInitTimestamp": 1700000000,
                                "StorageLimitEnabled": v % 5 == 0, "StorageLimitBytes": 1 << 40,
                                "Statistics": {"ClientProvidedSize": {"Size": 1 << 38}}}
for i in range(300):
    items["ITEM-%04d" % i] = {"Engine": "engine1/file" if i % 3 else "engine1/mysql",
                              "Description": "Item %d" % i,
                              "EngineProps": {"INCLUDE-1": "/home/user/folder%d" % i},
                              "Statistics": {"LastBackupJob": {"Status": 5000 if i % 7 else 7002,
                                                               "StartTime": 1700000000 + i, "TotalSize": 123456789}}}
    rules["RULE-%04d" % i] = {"Description": "Rule %d" % i, "Source": "ITEM-%04d" % i,
                              "Destination": "VAULT-%04d" % (i % 60),
                              "Schedules": [{"FrequencyType": 1, "SecondsPast": 3600 * (i % 24), "Offset": 0}]}
json.dump({"Username": "user01", "LanguageCode": "en_US", "LocalTimezone": "Etc/UTC",
           "Sources": items, "Destinations": vaults, "BackupRules": rules},
          open(sys.argv[1], "w"))
EOF
curl -sf -o /dev/null --data-urlencode Username=user01 --data-urlencode "Profile@$work/profile.json" "${url}__test/profile"

# The installation folder, the working folder of every process.
install=$work/install
mkdir -p "$install" "$work/pipes" "$work/app" "$work/pd" "$work/data" "$work/home"
ln -s "$build/torvik/torvik" "$install/torvik"
ln -s "$build/torvik/vendor" "$install/vendor"
export QUARN_PIPE_DIR=$work/pipes QUARN_REGISTRY_FILE=$work/registry.json QUARN_EVENTLOG_FILE=$work/events.log
export APPDATA=$work/app PROGRAMDATA=$work/pd XDG_DATA_HOME=$work/data HOME=$work/home
env -C "$install" "$install/torvik" cmd -Action=delegate-server -ValidateConfig=false 2>"$work/delegate.err" &
pids+=($!)
until [ -e "$work/pipes/quarn.delegate.authentication.v1" ]; do sleep 0.05; done
torvik() { env -C "$install" "$install/torvik" cmd "$@"; }

# The CPU seconds of a process and of its children, live and ended.
cpu_of_tree() {
  local total=0 p
  for p in $(bench_tree "$1"); do
    total=$(awk -v t="$total" '{sub(/^.*\) /, ""); print t + $12 + $13 + $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo "$total")
  done
  echo "scale=3; $total / $(getconf CLK_TCK)" | bc
}
bench_tree() {
  local p=$1 c
  echo "$p"
  for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do bench_tree "$c"; done
}
now() { date +%s.%N; }
# The pellory windows on the screen whose title starts with the text.
window_of() { xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1; }

gui=
start_gui() {
  env -C "$install" "$build/pellory/pellory" >"$work/gui.out" 2>&1 &
  gui=$!
}
stop_gui() {
  kill "$gui" 2>/dev/null || true
  wait "$gui" 2>/dev/null || true
}
# The main window has an empty title; the sign-in's starts with "Sign in". A visible
# window of the GUI that is not the sign-in nor the tray is the main window: its size
# tells it apart from the tray icon's window.
wait_main_window() {
  local deadline=$(($(date +%s) + 60)) w
  while :; do
    for w in $(xdotool search --onlyvisible --pid "$gui" 2>/dev/null); do
      local name geometry
      name=$(xdotool getwindowname "$w" 2>/dev/null || true)
      geometry=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | awk -F= '/WIDTH/{w=$2} END{print w}')
      if [[ "$name" != Sign\ in* ]] && [ "${geometry:-0}" -gt 300 ]; then return 0; fi
    done
    [ "$(date +%s)" -lt "$deadline" ] || { echo "no main window; GUI said:" >&2; cat "$work/gui.out" >&2; return 1; }
    sleep 0.005
  done
}

# The run just ended, unless it was the warming one.
keep_run() {
  walls+=("$(echo "$t1 - $t0" | bc)")
  cpus+=("$cpu")
}
report() {
  echo "$1 (s): wall ${walls[*]}  median $(printf '%s\n' "${walls[@]}" | median)"
  echo "    CPU ${cpus[*]}  median $(printf '%s\n' "${cpus[@]}" | median)"
}
median() { sort -n | awk '{a[NR]=$1} END{print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# 1. Start to main window, signed in and unlocked at the delegate.
printf 'user01:secret\n' | torvik -Action=dispatch-proxy-assert-login -ValidateConfig=false -Server="$url" >/dev/null
printf 'secret\n' | torvik -Action=delegate-set-autologin -ValidateConfig=false -ExtraData false -PasswordOnStdin >/dev/null
walls=() cpus=()
for ((r = 0; r <= runs; r++)); do
  t0=$(now)
  start_gui
  wait_main_window
  t1=$(now)
  cpu=$(cpu_of_tree "$gui")
  stop_gui
  [ "$r" -eq 0 ] || keep_run
done
report "start to main window"

# 2. The typed sign-in: the delegate signed out, the name and server kept for the sign-in
#    as a sign-out keeps them, the password typed.
torvik -Action=unauth-delegate -ValidateConfig=false >/dev/null
walls=() cpus=()
for ((r = 0; r <= runs; r++)); do
  torvik -Action=unauth-delegate -ValidateConfig=false >/dev/null
  QUARN_SIGNIN_USERNAME=user01 QUARN_SIGNIN_SERVER=$url start_gui
  deadline=$(($(date +%s) + 60))
  until w=$(window_of "$gui" '^Sign in') && [ -n "$w" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { echo "no sign-in window" >&2; cat "$work/gui.out" >&2; exit 1; }
    sleep 0.02
  done
  sleep 0.3
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w"
  xdotool type --delay 0 --window "$w" secret
  cpu0=$(cpu_of_tree "$gui")
  t0=$(now)
  xdotool key --window "$w" Return
  wait_main_window
  t1=$(now)
  cpu=$(echo "$(cpu_of_tree "$gui") - $cpu0" | bc)
  stop_gui
  [ "$r" -eq 0 ] || keep_run
done
report "typed sign-in to main window"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)  ($(nproc) cores)"
