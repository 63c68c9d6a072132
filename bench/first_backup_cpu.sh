#!/usr/bin/env bash
# A first backup's CPU time beside borg 1.2 (zstd level 5, repokey encryption) and
# beside "tar -cf - SRC | zstd -T0 -5 > /dev/null" (the compression alone, with no
# hashing, encryption or storing), on the same generated data, in runs taken in turn
# (torvik, borg, tar|zstd, torvik, ...) so that all meet the same load of a shared
# machine, every one under "nice -n 10 ionice -c2 -n7" (the engine's own priority).
# CPU time (user+sys from /usr/bin/time, the pipeline's two processes together) is the
# steady figure on a loaded machine; wall times are printed beside it.
# Data: "home" (all of home-MB in home-files files of 1-100 KiB, log-uniform, half
# random and half text) and "one" (one file of big-MiB: random first half, text after).
# Prints per data set and side the median wall time, the median and minimum CPU time,
# the highest peak memory, the median load average at the runs' starts, and torvik's
# median CPU over borg's and over tar|zstd's (lower is better for torvik).
# QUARN_TORVIK names the torvik to measure (default: the build's); with
# QUARN_TORVIK_BASE set to another one (a build before a change), each round also runs
# that one, and its rows and ratios are printed as "base".
# Usage: bench/first_backup_cpu.sh [home-MB] [home-files] [big-MiB] [runs]
#   defaults 2000 100000 4096 3; a 0 skips that data set.
# QUARN_BENCH_DIR keeps the generated data between calls; vaults are made anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
home_mb=${1:-2000}
home_files=${2:-100000}
big_mib=${3:-4096}
runs=${4:-3}
command -v borg > /dev/null || { echo "borg is not installed (Debian package borgbackup)"; exit 1; }
command -v zstd > /dev/null || { echo "zstd is not installed (Debian package zstd)"; exit 1; }
if [ -n "${QUARN_BENCH_DIR:-}" ]; then
  work=$QUARN_BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
cleanup() {
  local rc=$?
  rm -rf "$work/vault" "$work/borg" "$work/borg-home" "$work/cpu-rows"
  [ -n "${QUARN_BENCH_DIR:-}" ] || rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
trap cleanup EXIT

PRIO=(nice -n 10 ionice -c2 -n7)
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export BORG_PASSPHRASE=bench BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK=yes BORG_RELOCATED_REPO_ACCESS_IS_OK=yes
export BORG_BASE_DIR=$work/borg-home
sides=(new)
declare -A bin=([new]=${QUARN_TORVIK:-$build/torvik/torvik})
if [ -n "${QUARN_TORVIK_BASE:-}" ]; then
  sides+=(base)
  bin[base]=$QUARN_TORVIK_BASE
fi
for s in "${sides[@]}"; do [ -x "${bin[$s]}" ] || { echo "no torvik at ${bin[$s]}"; exit 1; }; done
# torvik runs in its build folder, where it finds its time-zone data.
tv() { env -C "$build/torvik" "${PRIO[@]}" "${bin[$1]}" "${@:2}"; }

gen() {  # done-marker, generator arguments...
  local mark=$work/$1.done
  shift
  [ -f "$mark" ] && return 0
  echo "generating: $*" >&2
  python3 "$root/bench/gen_tree.py" "$@"
  touch "$mark"
}

# timed ROW SIDE CMD...: one run; appends "wall cpu peak-KB load" to the row's file.
timed() {
  local row=$1 side=$2 load
  shift 2
  sync
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" > "$work/last.log" 2>&1 || { cat "$work/last.log"; exit 1; }
  awk -v l="$load" '{ printf "%s %.2f %d %s\n", $1, $2 + $3, $4, l }' "$work/time" >> "$work/cpu-rows/$row.$side"
}

first_backups() {  # row, source
  local row=$1 src=$2 i s
  for ((i = 0; i < runs; i++)); do
    for s in "${sides[@]}"; do
      rm -rf "$work/vault"
      tv "$s" engine init > /dev/null
      timed "$row" "$s" env -C "$build/torvik" "${PRIO[@]}" "${bin[$s]}" engine backup -c bench -- \
        "$(printf %s "$src" | base64 -w0)"
      grep -q '^CONTROL SNAPSHOTID ' "$work/last.log" || { cat "$work/last.log"; exit 1; }
    done
    rm -rf "$work/borg" "$BORG_BASE_DIR"
    "${PRIO[@]}" borg init --encryption=repokey "$work/borg" > /dev/null 2>&1
    timed "$row" borg "${PRIO[@]}" borg create --compression zstd,5 "$work/borg::first" "$src"
    # Both processes of the pipeline are the shell's children, so time counts them.
    timed "$row" tarzstd "${PRIO[@]}" sh -c 'tar -cf - -C "$(dirname "$1")" "$(basename "$1")" | zstd -q -T0 -5 > /dev/null' \
      sh "$src"
  done
  rm -rf "$work/vault" "$work/borg" "$BORG_BASE_DIR"
}

report() {  # row
  local row=$1 s
  for s in "${sides[@]}" borg tarzstd; do
    awk -v row="$row" -v side="$s" '
      function med(a, k,   i, j, t) { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
      { k++; w[k] = $1; c[k] = $2; if ($3 > pk) pk = $3; l[k] = $4; if (k == 1 || $2 < mn) mn = $2 }
      END { printf "%-6s %-8s | %7.2f | %7.2f %7.2f | %7.1f | %5.1f\n", row, side, med(w, k), med(c, k), mn, pk / 1024, med(l, k) }' \
      "$work/cpu-rows/$row.$s"
  done
}

cpu_median() {  # file
  awk '{ k++; c[k] = $2 } END { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (c[j] < c[i]) { t = c[i]; c[i] = c[j]; c[j] = t }
    print k % 2 ? c[(k + 1) / 2] : (c[k / 2] + c[k / 2 + 1]) / 2 }' "$1"
}

mkdir -p "$work/cpu-rows"
rm -f "$work"/cpu-rows/*
rows=()
if [ "$home_mb" -gt 0 ]; then
  gen "home-$home_mb-$home_files" home "$work/home-$home_mb-$home_files" "$home_mb" "$home_files"
  first_backups home "$work/home-$home_mb-$home_files"
  rows+=(home)
fi
if [ "$big_mib" -gt 0 ]; then
  mkdir -p "$work/one-$big_mib"
  gen "one-$big_mib" file "$work/one-$big_mib/file.bin" $((big_mib * 1024 * 1024))
  first_backups one "$work/one-$big_mib"
  rows+=(one)
fi
echo "$(nproc) cores; $runs runs per side; $(borg --version); $(zstd --version | head -1); all under: ${PRIO[*]}"
printf '%-6s %-8s | %7s | %7s %7s | %7s | %5s\n' data side "wall s" "cpu s" "min" "peak MB" load
for r in "${rows[@]}"; do report "$r"; done
for r in "${rows[@]}"; do
  b=$(cpu_median "$work/cpu-rows/$r.borg")
  z=$(cpu_median "$work/cpu-rows/$r.tarzstd")
  for s in "${sides[@]}"; do
    t=$(cpu_median "$work/cpu-rows/$r.$s")
    awk -v r="$r" -v s="$s" -v t="$t" -v b="$b" -v z="$z" 'BEGIN {
      printf "%s %s: CPU over borg %.2fx (goal below 1), over tar|zstd %.2fx (goal at most 1.2)\n", r, s, t / b, t / z }'
  done
done
