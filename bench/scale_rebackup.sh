#!/usr/bin/env bash
# Unchanged re-backups of many tiny files at scale, in two shapes of the same count:
#   wide  folders of 1,000 files right under the source (a root of many big folders)
#   deep  folders of 20 files, 5 levels of folders below the source
# (bench/gen_tree.py wide/deep: 16-1,024 B each, half text and half random, seeded, so
# every call makes the same trees). For each count and shape: one first backup into a
# new local-folder vault, then unchanged backups of the same source under
# "nice -n 10 ionice -c2 -n7" (the engine's own priority); the first backup is measured
# too, as a row of its own ("first", one run). Prints, per row, the median
# and minimum wall time, the median CPU time (user+sys), the median time per file, the
# highest peak memory of the runs, and the load average at the row's start; then the
# time per file of each larger count against the first count, per shape.
# Goals: peak under 150 MB at 400,000 files and under 200 MB at 1,600,000 (first and
# unchanged backups), and time per
# file at 1,600,000 within 1.3x of that at 400,000.
# QUARN_TORVIK names the torvik to measure (default: the build's).
# With QUARN_TORVIK_BASE set to another torvik (a build before a change), each run of
# the build's torvik is paired with a run of that one, in turn, on the same vault, and
# rows for both are printed ("base" rows).
# Usage: bench/scale_rebackup.sh [counts] [runs] [shapes]
#   defaults "400000 1600000" 3 "wide deep"
# QUARN_BENCH_DIR keeps the generated trees between calls (they take minutes to make);
# vaults are made anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
counts=${1:-400000 1600000}
runs=${2:-3}
shapes=${3:-wide deep}
if [ -n "${QUARN_BENCH_DIR:-}" ]; then
  work=$QUARN_BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
cleanup() {
  local rc=$?
  rm -rf "$work/vault" "$work/rows"
  [ -n "${QUARN_BENCH_DIR:-}" ] || rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
trap cleanup EXIT

PRIO=(nice -n 10 ionice -c2 -n7)
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
sides=(new)
declare -A bin=([new]=${QUARN_TORVIK:-$build/torvik/torvik})
bin[first]=${bin[new]}
if [ -n "${QUARN_TORVIK_BASE:-}" ]; then
  sides+=(base)
  bin[base]=$QUARN_TORVIK_BASE
fi
# torvik runs in its build folder, where it finds its time-zone data.
tv() { env -C "$build/torvik" "${PRIO[@]}" "${bin[$1]}" "${@:2}"; }

timed() {  # row side source: one unchanged backup; appends "wall cpu peak-KB load"
  local row=$1 side=$2 src=$3 load
  sync
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" env -C "$build/torvik" "${PRIO[@]}" "${bin[$side]}" \
    engine backup -c bench -- "$(printf %s "$src" | base64 -w0)" > "$work/last.log" 2>&1 ||
    { cat "$work/last.log"; exit 1; }
  grep -q '^CONTROL SNAPSHOTID ' "$work/last.log" || { cat "$work/last.log"; exit 1; }
  awk -v l="$load" '{ printf "%s %.2f %d %s\n", $1, $2 + $3, $4, l }' "$work/time" >> "$work/rows/$row.$side"
}

mkdir -p "$work/rows"
rm -f "$work"/rows/*
echo "$(nproc) cores; $runs runs per row; torvik under: ${PRIO[*]}"
printf '%-9s %-5s %-4s | %7s %7s %7s | %8s | %7s | %5s\n' files shape side "median" min cpu "us/file" "peak MB" load
for n in $counts; do
  for shape in $shapes; do
    src=$work/$shape-$n
    if [ ! -f "$src.done" ]; then
      rm -rf "$src"
      echo "generating $n files ($shape) under $src" >&2
      case $shape in
        wide) python3 "$root/bench/gen_tree.py" wide "$src" "$n" 1000 ;;
        deep) python3 "$root/bench/gen_tree.py" deep "$src" "$n" 20 5 ;;
      esac
      touch "$src.done"
    fi
    rm -rf "$work/vault"
    tv new engine init > /dev/null
    # The first backup into the new vault, measured as a row of its own.
    timed "$n-$shape" first "$src"
    for ((i = 0; i < runs; i++)); do
      for side in "${sides[@]}"; do timed "$n-$shape" "$side" "$src"; done
    done
    for side in first "${sides[@]}"; do
      awk -v n="$n" -v shape="$shape" -v side="$side" '
        function med(a, k,   i, j, t) { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
          return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
        { k++; w[k] = $1; c[k] = $2; if ($3 > pk) pk = $3; l[k] = $4; if (k == 1 || $1 < mn) mn = $1 }
        END { m = med(w, k); printf "%-9d %-5s %-4s | %7.2f %7.2f %7.2f | %8.2f | %7.1f | %5.1f\n", n, shape, side,
          m, mn, med(c, k), m * 1e6 / n, pk / 1024, med(l, k) }' "$work/rows/$n-$shape.$side" | tee -a "$work/rows/table"
    done
    rm -rf "$work/vault"
  done
done
# Time per file of each count against the first, per shape and side.
awk '{ key = $2 " " $3; if (!(key in first)) { first[key] = $9; fn[key] = $1 } else
  printf "%s %s: us/file at %d against %d: %.2fx (goal at most 1.3x)\n", $2, $3, $1, fn[key], $9 / first[key] }' \
  "$work/rows/table"
