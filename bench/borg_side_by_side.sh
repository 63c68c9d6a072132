#!/usr/bin/env bash
# torvik beside borg 1.2 (zstd level 5, repokey encryption) on the same generated data,
# each against a local repository, in pairs run in turn (torvik, borg, torvik, ...), so
# that both meet the same load of a shared machine. Both sides run under
# "nice -n 10 ionice -c2 -n7": every engine verb lowers itself to that priority, and a
# borg left at the normal one would be measuring the scheduler of a loaded machine.
# Prints for each step the median and minimum wall time of each, their CPU time
# (user+sys), the highest peak memory of the runs, the median of the per-pair ratios borg/torvik (higher is
# better for torvik), also with torvik's 800 ms lock wait taken out, and the load
# average at the step's start. Every restore is compared with the source (diff -r).
# Trees: "tree" (small files of 100-8,000 B plus 64 MB files) and "home" (all of
# home-MB in home-files files of 1-100 KiB, log-uniform, half random and half text,
# like a user's home folder).
# Usage: bench/borg_side_by_side.sh [total-MB] [small-files] [many-small-files] [big-MiB] [runs] [home-MB] [home-files]
#   defaults 2000 100000 400000 4096 3 2000 100000; a 0 skips that workload.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
total_mb=${1:-2000}
small=${2:-100000}
many=${3:-400000}
big_mib=${4:-4096}
runs=${5:-3}
home_mb=${6:-2000}
home_files=${7:-100000}
lock_wait=0.8
command -v borg >/dev/null || { echo "borg is not installed (Debian package borgbackup)"; exit 1; }
# QUARN_BENCH_DIR keeps the generated data between calls; repositories are made anew.
if [ -n "${QUARN_BENCH_DIR:-}" ]; then
  work=$QUARN_BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
cleanup() {
  local rc=$?
  [ -n "${QUARN_BENCH_DIR:-}" ] || rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
trap cleanup EXIT
gen() {  # done-marker, generator arguments...
  local mark=$work/$1.done; shift
  [ -f "$mark" ] && return 0
  echo "generating: $*" >&2
  python3 "$root/bench/gen_tree.py" "$@"
  touch "$mark"
}

PRIO=(nice -n 10 ionice -c2 -n7)
torvik=$build/torvik/torvik
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
export BORG_PASSPHRASE=bench BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK=yes BORG_RELOCATED_REPO_ACCESS_IS_OK=yes
export BORG_BASE_DIR=$work/borg-home
# torvik runs in its build folder, where it finds its time-zone data.
TV=(env -C "$build/torvik" "${PRIO[@]}" "$torvik")
borg_bin=$(command -v borg)
borg() { "${PRIO[@]}" "$borg_bin" "$@"; }
BORG=("${PRIO[@]}" "$borg_bin")
tv() { "${TV[@]}" "$@"; }
b64() { printf %s "$1" | base64 -w0; }

export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
# A new empty repository (with no cache of borg's) for one side.
fresh_t() { rm -rf "$work/vault"; tv engine init >/dev/null; }
fresh_b() { rm -rf "$work/borg" "$BORG_BASE_DIR"; borg init --encryption=repokey "$work/borg" >/dev/null 2>&1; }

# timed NAME SIDE CMD...: one run; appends "wall cpu peak-KB load" to $work/NAME.SIDE.
timed() {
  local name=$1 side=$2; shift 2
  sync
  local load
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log"; exit 1; }
  awk -v l="$load" '{ printf "%s %.2f %d %s\n", $1, $2 + $3, $4, l }' "$work/time" >>"$work/$name.$side"
}

# report NAME: one line of figures from the runs recorded.
report() {
  local name=$1
  paste -d' ' "$work/$name.t" "$work/$name.b" | awk -v name="$name" -v lw="$lock_wait" '
    function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    function mn(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
    function mx(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] > m) m = a[i]; return m }
    { n++; tw[n] = $1; tc[n] = $2; tm[n] = $3; l[2 * n - 1] = $4; bw[n] = $5; bc[n] = $6; bm[n] = $7; l[2 * n] = $8
      r[n] = $5 / $1; d = $1 - lw; rx[n] = $5 / (d > 0.01 ? d : 0.01) }
    END { printf "%-28s %7.2f %7.2f %7.2f | %7.2f %7.2f %7.2f | %6.2f %6.2f | %5d %5d | %5.1f\n", name,
      med(tw, n), mn(tw, n), med(tc, n), med(bw, n), mn(bw, n), med(bc, n), med(r, n), med(rx, n),
      mx(tm, n) / 1024, mx(bm, n) / 1024, med(l, 2 * n) }'
}

header() {
  printf '%-28s %23s | %23s | %13s | %11s | %5s\n' "" "torvik s: median min cpu" "borg s: median min cpu" "borg/torvik" "peak MB" "load"
  printf '%-28s %23s | %23s | %6s %6s | %5s %5s |\n' "step" "" "" "ratio" "-lock" "tv" "borg"
}

same_tree() {  # source, restored copy
  diff -r "$1" "$2" >/dev/null || { echo "restored tree differs from $1: $2"; exit 1; }
}

# Backups of one source: a first backup into new repositories, then unchanged ones.
backups() {  # label, source, what to time: "first", "unchanged" or both
  local label=$1 src=$2 steps=$3 i
  rm -f "$work/$label"-*.t "$work/$label"-*.b
  if [[ $steps == *first* ]]; then
    for ((i = 0; i < runs; i++)); do
      fresh_t; timed "$label-first" t "${TV[@]}" engine backup -c bench -- "$(b64 "$src")"
      fresh_b; timed "$label-first" b "${BORG[@]}" create --compression zstd,5 "$work/borg::first" "$src"
    done
  else
    fresh_t; fresh_b
    tv engine backup -c bench -- "$(b64 "$src")" >/dev/null
    borg create --compression zstd,5 "$work/borg::first" "$src"
  fi
  if [[ $steps == *unchanged* ]]; then
    for ((i = 0; i < runs; i++)); do
      timed "$label-unchanged" t "${TV[@]}" engine backup -c bench -- "$(b64 "$src")"
      timed "$label-unchanged" b "${BORG[@]}" create --compression zstd,5 "$work/borg::u$i" "$src"
    done
  fi
}

# Restores of what backups() stored last: to a folder (compared) and to nowhere.
restores() {  # label, source
  local label=$1 src=$2 i id
  id=$(tv engine snapshots |
       python3 -c 'import json, sys; d = json.load(sys.stdin); print(max(d, key=lambda k: d[k]["time"]))')
  rm -f "$work/$label"-restore-*.t "$work/$label"-restore-*.b
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out"; sync
    timed "$label-restore-folder" t "${TV[@]}" engine restore -RestoreDestPath "$work/out" -- "$id"
    same_tree "$src" "$work/out/$(basename "$src")"
    rm -rf "$work/out"; mkdir -p "$work/out"; sync
    timed "$label-restore-folder" b sh -c 'cd "$1" && shift && exec "$@"' sh "$work/out" "${BORG[@]}" extract "$work/borg::first"
    same_tree "$src" "$work/out${src}"
  done
  rm -rf "$work/out"
  for ((i = 0; i < runs; i++)); do
    timed "$label-restore-nowhere" t "${TV[@]}" engine restore -RestoreType 1 -- "$id"
    timed "$label-restore-nowhere" b sh -c 'exec "$@" > /dev/null' sh "${BORG[@]}" extract --stdout "$work/borg::first"
  done
}

echo "$(nproc) cores; $runs pairs per step; $(borg --version); both sides under: ${PRIO[*]}"
steps=()
if [ "$total_mb" -gt 0 ]; then
  gen tree tree "$work/tree" "$total_mb" "$small"
  backups tree "$work/tree" first,unchanged
  steps+=(tree-first tree-unchanged)
fi
if [ "$home_mb" -gt 0 ]; then
  gen home home "$work/home" "$home_mb" "$home_files"
  backups home "$work/home" first,unchanged
  restores home "$work/home"
  steps+=(home-first home-unchanged home-restore-folder home-restore-nowhere)
fi
if [ "$many" -gt 0 ]; then
  gen many tree "$work/many" 0 "$many"
  backups many "$work/many" unchanged
  steps+=(many-unchanged)
fi
if [ "$big_mib" -gt 0 ]; then
  mkdir -p "$work/one"
  gen one file "$work/one/file.bin" $((big_mib * 1024 * 1024))
  backups one "$work/one" first
  restores one "$work/one"
  steps+=(one-first one-restore-folder one-restore-nowhere)
fi
header
for s in "${steps[@]}"; do report "$s"; done
echo "every restore was compared with its source and was identical"
