#!/usr/bin/env bash
# The restore of one large file beside borg 1.2 (zstd level 5, repokey encryption):
# into a folder (the restored file compared with the source) and to nowhere (torvik's
# restore type 1, borg's "extract --stdout > /dev/null"), in runs taken in turn
# (torvik, borg, torvik, ...) so that both meet the same load of a shared machine,
# every one under "nice -n 10 ionice -c2 -n7" (the engine's own priority).
# The file is made of PIECE-MiB pieces whose kinds are taken in turn from KINDS
# (r random, t text, z zeros): "64 rt" is random and text blocks of 64 MiB, "16 rtz"
# adds zero pieces.
# Prints per step and side the median wall time, the median CPU time (user+sys from
# /usr/bin/time), the cores used (CPU time over wall time, median of the runs), the
# highest peak memory and the median load average at the runs' starts, then borg's wall
# time over torvik's (median of the pairs; higher is better for torvik). On a loaded
# machine the CPU time is the steady figure: quote it beside the ratios.
# QUARN_TORVIK names the torvik to measure (default: the build's); with
# QUARN_TORVIK_BASE set to another one (a build before a change), each round also runs
# that one, and its rows are printed as "base". The vault is written once, by the
# torvik measured.
# Usage: bench/large_restore_cores.sh [MiB] [piece-MiB] [kinds] [runs]
#   defaults 2048 64 rt 3.
# QUARN_BENCH_DIR keeps the generated file between calls; the vaults are made anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
mib=${1:-2048}
piece=${2:-64}
kinds=${3:-rt}
runs=${4:-3}
command -v borg > /dev/null || { echo "borg is not installed (Debian package borgbackup)"; exit 1; }
if [ -n "${QUARN_BENCH_DIR:-}" ]; then
  work=$QUARN_BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
cleanup() {
  local rc=$?
  rm -rf "$work/vault" "$work/borg" "$work/borg-home" "$work/out" "$work/restore-rows"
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

# timed ROW SIDE CMD...: one run; appends "wall cpu peak-KB load" to the row's file.
timed() {
  local row=$1 side=$2 load
  shift 2
  sync
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" > "$work/last.log" 2>&1 || { cat "$work/last.log"; exit 1; }
  awk -v l="$load" '{ printf "%s %.2f %d %s\n", $1, $2 + $3, $4, l }' "$work/time" >> "$work/restore-rows/$row.$side"
}

name=one-$mib-$piece-$kinds
src=$work/$name
if [ ! -f "$work/$name.done" ]; then
  echo "generating $mib MiB of $piece MiB pieces ($kinds)" >&2
  rm -rf "$src"
  mkdir -p "$src"
  python3 "$root/bench/gen_tree.py" pieces "$src/file.bin" $((mib * 1024 * 1024)) "$piece" "$kinds"
  touch "$work/$name.done"
fi

rm -rf "$work/vault" "$work/borg" "$BORG_BASE_DIR"
tv new engine init > /dev/null
tv new engine backup -c bench -- "$(printf %s "$src" | base64 -w0)" > "$work/last.log" 2>&1
snap=$(sed -n 's/^CONTROL SNAPSHOTID //p' "$work/last.log")
[ -n "$snap" ] || { cat "$work/last.log"; exit 1; }
"${PRIO[@]}" borg init --encryption=repokey "$work/borg" > /dev/null 2>&1
"${PRIO[@]}" borg create --compression zstd,5 "$work/borg::one" "$src"

same_file() {  # restored copy
  cmp -s "$src/file.bin" "$1" || { echo "restored file differs from the source: $1"; exit 1; }
}

mkdir -p "$work/restore-rows"
rm -f "$work"/restore-rows/*
for ((i = 0; i < runs; i++)); do
  for s in "${sides[@]}"; do
    rm -rf "$work/out"
    timed folder "$s" env -C "$build/torvik" "${PRIO[@]}" "${bin[$s]}" engine restore -RestoreDestPath "$work/out" -- "$snap"
    same_file "$work/out/$name/file.bin"
  done
  rm -rf "$work/out"
  mkdir -p "$work/out"
  timed folder borg sh -c 'cd "$1" && shift && exec "$@"' sh "$work/out" "${PRIO[@]}" borg extract "$work/borg::one"
  same_file "$work/out$src/file.bin"
  rm -rf "$work/out"
  for s in "${sides[@]}"; do
    timed nowhere "$s" env -C "$build/torvik" "${PRIO[@]}" "${bin[$s]}" engine restore -RestoreType 1 -- "$snap"
  done
  timed nowhere borg sh -c 'exec "$@" > /dev/null' sh "${PRIO[@]}" borg extract --stdout "$work/borg::one"
done

report() {  # row
  local row=$1 s
  for s in "${sides[@]}" borg; do
    awk -v row="$row" -v side="$s" '
      function med(a, k,   i, j, t) { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
      { k++; w[k] = $1; c[k] = $2; u[k] = $2 / ($1 > 0.01 ? $1 : 0.01); if ($3 > pk) pk = $3; l[k] = $4 }
      END { printf "%-8s %-5s | %7.2f | %7.2f | %5.2f | %7.1f | %5.1f\n", row, side, med(w, k), med(c, k), med(u, k), pk / 1024, med(l, k) }' \
      "$work/restore-rows/$row.$s"
  done
}

ratio() {  # row side: the median over the pairs of borg's wall time over the side's
  paste -d' ' "$work/restore-rows/$1.$2" "$work/restore-rows/$1.borg" | awk -v row="$1" -v side="$2" '
    { k++; r[k] = $5 / ($1 > 0.01 ? $1 : 0.01) }
    END { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (r[j] < r[i]) { t = r[i]; r[i] = r[j]; r[j] = t }
      printf "%s %s: borg wall over torvik wall %.2fx\n", row, side, k % 2 ? r[(k + 1) / 2] : (r[k / 2] + r[k / 2 + 1]) / 2 }'
}

echo "$(nproc) cores; $mib MiB file of $piece MiB pieces ($kinds); $runs runs per side; $(borg --version); all under: ${PRIO[*]}"
echo "every restored file was identical to the source"
printf '%-8s %-5s | %7s | %7s | %5s | %7s | %5s\n' step side "wall s" "cpu s" cores "peak MB" load
for r in folder nowhere; do report "$r"; done
for r in folder nowhere; do
  for s in "${sides[@]}"; do ratio "$r" "$s"; done
done
