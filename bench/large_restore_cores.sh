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
# machine the CPU time is the steady figure: quote it beside the ratios. For torvik it
# also prints the cores the process was allowed, its loaders ("restore-load" tasks,
# one per allowed core, at most eight) and their busy share (their CPU time over their count times
# the wall time, sampled from /proc every 0.1 s, median of the runs): a low share with
# few cores used says the loaders wait (for the writer or the budget), not the cores.
# QUARN_PIN (a taskset list such as "0-2") pins every side, borg's too, to those cores.
# QUARN_TORVIK names the torvik to measure (default: the build's); with
# QUARN_TORVIK_BASE set to another one (a build before a change), each round also runs
# that one, and its rows are printed as "base". The vault is written once, by the
# torvik measured.
# The folder step also times `cp -a` of the file to the same disk (the goal is a restore
# within 1.5 times of it) and prints its wall time over torvik's.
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
if [ -n "${QUARN_PIN:-}" ]; then PRIO=(taskset -c "$QUARN_PIN" "${PRIO[@]}"); fi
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

# loaders PID: until PID ends, the CPU ticks of each of its "restore-load" tasks, last
# seen, into $work/loaders (one "tid ticks" line each), and the cores it may use into
# $work/allowed.
loaders() {
  local pid=$1 t tid comm stat
  declare -A seen=()
  : > "$work/allowed"
  while [ -d "/proc/$pid" ]; do
    [ -s "$work/allowed" ] || sed -n 's/^Cpus_allowed_list:\s*//p' "/proc/$pid/status" > "$work/allowed" 2> /dev/null || true
    for t in /proc/"$pid"/task/*; do
      read -r comm 2> /dev/null < "$t/comm" || continue
      [ "$comm" = restore-load ] || continue
      read -r stat 2> /dev/null < "$t/stat" || continue
      tid=${t##*/}
      # Fields after the name in parentheses: utime and stime are the 12th and 13th.
      stat=${stat##*) }
      seen[$tid]=$(awk '{ print $12 + $13 }' <<< "$stat")
    done
    sleep 0.1
  done
  : > "$work/loaders"
  for tid in "${!seen[@]}"; do echo "$tid ${seen[$tid]}" >> "$work/loaders"; done
}

# count the processors of a list such as "0-2,5"
count_cpus() { awk -F, '{ n = 0; for (i = 1; i <= NF; i++) { split($i, r, "-"); n += (r[2] == "" ? 1 : r[2] - r[1] + 1) } print n }'; }

# timed ROW SIDE CMD...: one run; appends "wall cpu peak-KB load allowed loaders busy"
# to the row's file (the last three "-" for borg).
timed() {
  local row=$1 side=$2 load tpid pid allowed=- nl=- busy=-
  shift 2
  sync
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" > "$work/last.log" 2>&1 &
  tpid=$!
  local own=1
  case $side in borg | cp) own=0 ;; esac
  if [ "$own" = 1 ]; then
    # The command execs its way (env, nice, ionice) into torvik: time's one child.
    for _ in $(seq 100); do pid=$(pgrep -P "$tpid" | head -1) && [ -n "$pid" ] && break; sleep 0.01; done
    [ -n "${pid:-}" ] && loaders "$pid"
  fi
  wait "$tpid" || { cat "$work/last.log"; exit 1; }
  if [ "$own" = 1 ] && [ -s "$work/loaders" ]; then
    allowed=$(count_cpus < "$work/allowed")
    nl=$(wc -l < "$work/loaders")
    busy=$(awk -v hz="$(getconf CLK_TCK)" -v n="$nl" -v w="$(cut -d' ' -f1 "$work/time")" \
      '{ t += $2 } END { printf "%.2f", t / hz / (n * (w > 0.01 ? w : 0.01)) }' "$work/loaders")
  fi
  awk -v l="$load" -v a="$allowed" -v n="$nl" -v b="$busy" \
    '{ printf "%s %.2f %d %s %s %s %s\n", $1, $2 + $3, $4, l, a, n, b }' "$work/time" >> "$work/restore-rows/$row.$side"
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
  # The machine's own copy of the file on the same disk, for scale.
  rm -rf "$work/out"
  mkdir -p "$work/out"
  timed folder cp "${PRIO[@]}" cp -a "$src/file.bin" "$work/out/file.bin"
  same_file "$work/out/file.bin"
  rm -rf "$work/out"
  for s in "${sides[@]}"; do
    timed nowhere "$s" env -C "$build/torvik" "${PRIO[@]}" "${bin[$s]}" engine restore -RestoreType 1 -- "$snap"
  done
  timed nowhere borg sh -c 'exec "$@" > /dev/null' sh "${PRIO[@]}" borg extract --stdout "$work/borg::one"
done

report() {  # row
  local row=$1 s
  for s in "${sides[@]}" borg cp; do
    [ -f "$work/restore-rows/$row.$s" ] || continue
    awk -v row="$row" -v side="$s" '
      function med(a, k,   i, j, t) { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
      { k++; w[k] = $1; c[k] = $2; u[k] = $2 / ($1 > 0.01 ? $1 : 0.01); if ($3 > pk) pk = $3; l[k] = $4; a = $5; n = $6
        if ($7 != "-") { nb++; b[nb] = $7 } }
      END { printf "%-8s %-5s | %7.2f | %7.2f | %5.2f | %7.1f | %5.1f | %7s | %7s | %s\n", row, side, med(w, k), med(c, k), med(u, k),
        pk / 1024, med(l, k), a, n, nb ? sprintf("%.2f", med(b, nb)) : "-" }' \
      "$work/restore-rows/$row.$s"
  done
}

ratio() {  # row side [peer]: the median over the pairs of the peer's wall time (borg's) over the side's
  local peer=${3:-borg}
  paste -d' ' "$work/restore-rows/$1.$2" "$work/restore-rows/$1.$peer" | awk -v row="$1" -v side="$2" -v peer="$peer" '
    { k++; r[k] = $8 / ($1 > 0.01 ? $1 : 0.01) }
    END { for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (r[j] < r[i]) { t = r[i]; r[i] = r[j]; r[j] = t }
      printf "%s %s: %s wall over torvik wall %.2fx\n", row, side, peer, k % 2 ? r[(k + 1) / 2] : (r[k / 2] + r[k / 2 + 1]) / 2 }'
}

echo "$(nproc) cores (${QUARN_PIN:+pinned to $QUARN_PIN, }allowed: $(taskset -c -p $$ | sed 's/.*: //')); $mib MiB file of $piece MiB pieces ($kinds); $runs runs per side; $(borg --version); all under: ${PRIO[*]}"
echo "every restored file was identical to the source"
printf '%-8s %-5s | %7s | %7s | %5s | %7s | %5s | %7s | %7s | %s\n' step side "wall s" "cpu s" cores "peak MB" load allowed loaders "loaders busy"
for r in folder nowhere; do report "$r"; done
for r in folder nowhere; do
  for s in "${sides[@]}"; do ratio "$r" "$s"; done
done
for s in "${sides[@]}"; do ratio folder "$s" cp; done
