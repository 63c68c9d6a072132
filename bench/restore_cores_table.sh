#!/usr/bin/env bash
# Restores by the cores allowed: one large file and a home-like tree, each into a
# folder and to nowhere (torvik's restore type 1, borg's "extract --stdout"), beside
# borg 1.2 (zstd level 5, repokey) and, into a folder, `cp -a` of the same data to the
# same disk. Every side runs pinned alike (taskset -c 0..N-1) under
# "nice -n 10 ionice -c2 -n7", in turn (torvik, base, borg, cp, torvik, ...), so that
# all meet the same load of a shared machine.
# Prints one row per cores × work × side: the median wall time, the median CPU time
# (user+sys), the highest peak memory, the median load average at the runs' starts, and
# the median over the runs of the comparator's wall time over this side's (borg's, and
# cp's into a folder; higher is better for the side). On a loaded machine the CPU time
# is the steady figure.
# QUARN_TORVIK names the torvik to measure (default: the build's); QUARN_TORVIK_BASE, a
# torvik to run beside it (a build before a change), printed as "base".
# Usage: bench/restore_cores_table.sh [cores-list] [file-MiB] [home-MB] [home-files] [runs]
#   defaults "1 2 4 8 14" 4096 2000 100000 3; a 0 size skips that work.
# QUARN_BENCH_DIR keeps the generated data between calls; the vaults are made anew.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
cores_list=${1:-1 2 4 8 14}
mib=${2:-4096}
home_mb=${3:-2000}
home_files=${4:-100000}
runs=${5:-3}
command -v borg > /dev/null || { echo "borg is not installed (Debian package borgbackup)"; exit 1; }
bench_work_dir
cleanup() {
  local rc=$?
  rm -rf "$work/vault-"* "$work/borg-repo-"* "$work/borg-home" "$work/out" "$work/rows"
  [ -n "${QUARN_BENCH_DIR:-}" ] || rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
trap cleanup EXIT

export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
export BORG_PASSPHRASE=bench BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK=yes BORG_RELOCATED_REPO_ACCESS_IS_OK=yes
export BORG_BASE_DIR=$work/borg-home
sides=(new)
declare -A bin=([new]=${QUARN_TORVIK:-$build/torvik/torvik})
if [ -n "${QUARN_TORVIK_BASE:-}" ]; then
  sides+=(base)
  bin[base]=$QUARN_TORVIK_BASE
fi
for s in "${sides[@]}"; do [ -x "${bin[$s]}" ] || { echo "no torvik at ${bin[$s]}"; exit 1; }; done

PRIO=(nice -n 10 ionice -c2 -n7)
pin=()
# torvik runs in its build folder, where it finds its time-zone data.
# tv WORK SIDE: the command that starts that side's torvik on the work's vault, in TV.
tv() {
  TV=(env -C "$build/torvik" "QUARN_ENGINE1_REPOSITORY={\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault-$1\"}"
    "${pin[@]}" "${PRIO[@]}" "${bin[$2]}")
}

# timed ROW CMD...: one run; appends "wall cpu peak-KB load" to $work/rows/ROW.
timed() {
  local row=$1 load
  shift
  sync
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" > "$work/last.log" 2>&1 || { cat "$work/last.log"; exit 1; }
  awk -v l="$load" '{ printf "%s %.2f %d %s\n", $1, $2 + $3, $4, l }' "$work/time" >> "$work/rows/$row"
}

declare -A src=() snap=()
works=()
if [ "$mib" -gt 0 ]; then
  works+=(file)
  src[file]=$work/one-$mib
  if [ ! -f "$work/one-$mib.done" ]; then
    rm -rf "${src[file]}" && mkdir -p "${src[file]}"
    python3 "$root/bench/gen_tree.py" pieces "${src[file]}/file.bin" $((mib * 1024 * 1024)) 64 rt
    touch "$work/one-$mib.done"
  fi
fi
if [ "$home_mb" -gt 0 ]; then
  works+=(home)
  src[home]=$work/home-$home_mb-$home_files
  if [ ! -f "${src[home]}.done" ]; then
    rm -rf "${src[home]}"
    python3 "$root/bench/gen_tree.py" home "${src[home]}" "$home_mb" "$home_files"
    touch "${src[home]}.done"
  fi
fi
rm -rf "$work/vault-"* "$work/borg-repo-"* "$BORG_BASE_DIR" "$work/rows"
mkdir -p "$work/rows"
for w in "${works[@]}"; do
  tv "$w" new
  "${TV[@]}" engine init > /dev/null
  "${TV[@]}" engine backup -c bench -- "$(printf %s "${src[$w]}" | base64 -w0)" > "$work/last.log" 2>&1
  snap[$w]=$(sed -n 's/^CONTROL SNAPSHOTID //p' "$work/last.log")
  [ -n "${snap[$w]}" ] || { cat "$work/last.log"; exit 1; }
  "${PRIO[@]}" borg init --encryption=repokey "$work/borg-repo-$w" > /dev/null 2>&1
  "${PRIO[@]}" borg create --compression zstd,5 "$work/borg-repo-$w::one" "${src[$w]}"
done

same() {  # source copy
  diff -r -q "$1" "$2" > /dev/null || { echo "the restored copy differs from the source: $2"; exit 1; }
}

for n in $cores_list; do
  pin=(taskset -c "0-$((n - 1))")
  for w in "${works[@]}"; do
    for ((i = 0; i < runs; i++)); do
      for s in "${sides[@]}"; do
        rm -rf "$work/out"
        tv "$w" "$s"
        timed "$n.$w.folder.$s" "${TV[@]}" engine restore -RestoreDestPath "$work/out" -- "${snap[$w]}"
        same "${src[$w]}" "$work/out/${src[$w]##*/}"
      done
      rm -rf "$work/out" && mkdir -p "$work/out"
      timed "$n.$w.folder.borg" sh -c 'cd "$1" && shift && exec "$@"' sh "$work/out" "${pin[@]}" "${PRIO[@]}" \
        borg extract "$work/borg-repo-$w::one"
      same "${src[$w]}" "$work/out${src[$w]}"
      rm -rf "$work/out" && mkdir -p "$work/out"
      timed "$n.$w.folder.cp" "${pin[@]}" "${PRIO[@]}" cp -a "${src[$w]}" "$work/out/"
      rm -rf "$work/out"
      for s in "${sides[@]}"; do
        tv "$w" "$s"
        timed "$n.$w.nowhere.$s" "${TV[@]}" engine restore -RestoreType 1 -- "${snap[$w]}"
      done
      timed "$n.$w.nowhere.borg" sh -c 'exec "$@" > /dev/null' sh "${pin[@]}" "${PRIO[@]}" \
        borg extract --stdout "$work/borg-repo-$w::one"
    done
  done
done

med() { sort -g | awk '{ a[NR] = $1 } END { print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
# ratio ROW PEER: the median over the runs of the peer's wall time over the row's.
ratio() {
  [ -f "$work/rows/$2" ] || { echo -; return; }
  paste -d' ' "$work/rows/$1" "$work/rows/$2" | awk '{ printf "%.2f\n", $5 / ($1 > 0.01 ? $1 : 0.01) }' | med
}

echo "$(nproc) cores; file $mib MiB (64 MiB pieces, random and text), home $home_mb MB in $home_files files;" \
  "$runs runs per side; $(borg --version); all under: taskset -c 0..N-1 ${PRIO[*]}"
echo "every restored copy was identical to the source"
printf '%5s | %-4s | %-7s | %-5s | %7s | %7s | %7s | %5s | %9s | %9s\n' cores work to side "wall s" "cpu s" "peak MB" load "borg/side" "cp/side"
for n in $cores_list; do
  for w in "${works[@]}"; do
    for to in folder nowhere; do
      for s in "${sides[@]}" borg cp; do
        row=$n.$w.$to.$s
        [ -f "$work/rows/$row" ] || continue
        wall=$(cut -d' ' -f1 "$work/rows/$row" | med)
        cpu=$(cut -d' ' -f2 "$work/rows/$row" | med)
        peak=$(cut -d' ' -f3 "$work/rows/$row" | sort -g | tail -1)
        load=$(cut -d' ' -f4 "$work/rows/$row" | med)
        vb=-
        vc=-
        case $s in borg | cp) ;; *)
          vb=$(ratio "$row" "$n.$w.$to.borg")
          [ "$to" = folder ] && vc=$(ratio "$row" "$n.$w.$to.cp")
          ;;
        esac
        printf '%5s | %-4s | %-7s | %-5s | %7.2f | %7.2f | %7.1f | %5.1f | %9s | %9s\n' "$n" "$w" "$to" "$s" \
          "$wall" "$cpu" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$load" "$vb" "$vc"
      done
    done
  done
done
