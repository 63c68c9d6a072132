#!/usr/bin/env bash
# Cleanup timings against a local vault, beside borg on the same states.
# Usage: bench/cleanup_e2e.sh [snapshots] [files]   (defaults: 200 snapshots, 100000 files)
# Generates a tree of about 10 KB a file, backs it up `snapshots` times with 1 % of the
# files rewritten between backups, into a vault of ours and into a borg repository.
# Then, min and median of 3 runs each (every run on a fresh copy of the vault, the copy
# not timed), with peak memory:
#   cleanup deleting the oldest half,   borg prune --keep-last (half) plus borg compact,
#   cleanup with nothing to delete,     a first cleanup that generates every pack index,
#   rebuild-index (when the engine has it).
# QUARN_ON_DISK_INDEXES=1 is set for our runs (the index in an on-disk store).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
trap 'rc=$?; bench_check_left || rc=1; exit $rc' EXIT
build=${QUARN_BUILD_DIR:-$root/build}
snaps=${1:-200}
files=${2:-100000}
runs=3
if [ -n "${QUARN_BENCH_DIR:-}" ]; then
  work=$QUARN_BENCH_DIR
  mkdir -p "$work"
else
  bench_temp_work
fi
src=$work/src
torvik="$build/torvik/torvik"
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench QUARN_ON_DISK_INDEXES=1
export BORG_PASSPHRASE=bench BORG_REPO=$work/borg BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK=yes
# borg's cache and security records belong with the repository's state: both are reset
# together before each timed run.
export BORG_BASE_DIR=$work/borgstate
arg=$(printf %s "$src" | base64 -w0)

if [ ! -f "$work/states.done" ]; then
  rm -rf "$src" "$work/vault" "$work/borg" "$work/ids"
  echo "generating $files files under $src"
  python3 - "$src" "$files" <<'PY'
import os, random, sys
src, n = sys.argv[1], int(sys.argv[2])
rnd = random.Random(1)
for i in range(n):
    d = os.path.join(src, "d%03d" % (i % 300), "e%02d" % (i % 31))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%06d.bin" % i), "wb") as f:
        f.write(os.urandom(rnd.randint(2000, 18000)))
PY
  (cd "$build/torvik" && "$torvik" engine init >/dev/null)
  borg init -e repokey "$BORG_REPO" >/dev/null 2>&1
  for s in $(seq 1 "$snaps"); do
    if [ "$s" -gt 1 ]; then
      python3 - "$src" "$s" <<'PY'
import os, random, sys
src, s = sys.argv[1], int(sys.argv[2])
paths = sorted(os.path.join(r, f) for r, _, fs in os.walk(src) for f in fs)
rnd = random.Random(s)
for p in rnd.sample(paths, max(1, len(paths) // 100)):
    with open(p, "wb") as f:
        f.write(os.urandom(rnd.randint(2000, 18000)))
PY
    fi
    (cd "$build/torvik" && "$torvik" engine backup -c bench -- "$arg") > "$work/backup.log" 2>&1 ||
      { cat "$work/backup.log"; exit 1; }
    awk '/^CONTROL SNAPSHOTID /{print $3}' "$work/backup.log" >> "$work/ids"
    borg create --compression zstd,3 "::s$s" "$src" >/dev/null 2>&1
    [ $((s % 20)) -eq 0 ] && echo "  $s snapshots"
  done
  # The pack indexes as the backups wrote them; a copy without them for the first run.
  cp -a "$work/vault" "$work/vault.orig"
  cp -a "$work/borg" "$work/borg.orig"
  touch "$work/states.done"
fi
if [ ! -d "$work/borgstate.orig" ]; then
  rm -rf "$work/borg" "$BORG_BASE_DIR" && cp -a "$work/borg.orig" "$work/borg"
  borg list "$work/borg" >/dev/null 2>&1
  cp -a "$BORG_BASE_DIR" "$work/borgstate.orig"
fi
echo "vault $(du -sh "$work/vault.orig" | cut -f1), borg $(du -sh "$work/borg.orig" | cut -f1), $(wc -l < "$work/ids") snapshots"

half=$((snaps / 2))
request=$(head -n "$half" "$work/ids" | python3 -c 'import json,sys; print(json.dumps({"ReallyDelete": True, "DeleteSnapshots": [l.strip() for l in sys.stdin], "ErrorIfLocked": True}))')

# name, reset command, command...: min and median wall seconds and the largest peak.
timed() {
  local name=$1 reset=$2; shift 2
  local t=()
  local peak=0
  for _ in $(seq 1 $runs); do
    eval "$reset"
    sync
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/$name.log" 2>&1 || { tail -20 "$work/$name.log"; exit 1; }
    read -r secs kb < "$work/time"
    t+=("$secs")
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  printf '%s\n' "${t[@]}" | sort -g | awk -v n="$name" -v p="$peak" '{ a[NR] = $1 } END {
    printf "%-34s min %8.2f s  median %8.2f s  peak %6d MB\n", n, a[1], a[int((NR + 1) / 2)], p / 1024 }'
}
fresh_vault='rm -rf "$work/vault" && cp -a "$work/vault.orig" "$work/vault"'
no_packindex='rm -rf "$work/vault" && cp -a "$work/vault.orig" "$work/vault" && rm -f "$work"/vault/packindex/*'
fresh_borg='rm -rf "$borg_work" "$BORG_BASE_DIR" && cp -a "$work/borg.orig" "$borg_work" && cp -a "$work/borgstate.orig" "$BORG_BASE_DIR"'
borg_work=$work/borg

cd "$build/torvik"
timed "cleanup deleting the oldest $half" "$fresh_vault" sh -c "printf %s '$request' | exec '$torvik' engine cleanup"
timed "borg prune --keep-last $half + compact" "$fresh_borg" \
  sh -c "borg prune --keep-last $half '$borg_work' && exec borg compact '$borg_work'"
timed "cleanup with nothing to delete" "$fresh_vault" \
  sh -c "printf %s '{\"ReallyDelete\":true}' | exec '$torvik' engine cleanup"
timed "first cleanup, every pack index made" "$no_packindex" \
  sh -c "printf %s '{\"ReallyDelete\":true}' | exec '$torvik' engine cleanup"
probe=$("$torvik" engine rebuild-index 2>&1 </dev/null || true)
if [[ $probe != *"not available"* ]]; then
  eval "$fresh_vault"
  timed "rebuild-index" "$fresh_vault" "$torvik" engine rebuild-index
fi
