#!/usr/bin/env bash
# The cost of a deep verification, which reads and checks every blob of the vault and
# walks every snapshot's trees, beside "borg check --verify-data" (which reads and
# checks every chunk of its repository) on the same generated tree, each against a
# local repository holding one backup of it (torvik with its defaults, borg 1.2 with
# zstd level 5 and repokey encryption). Runs alternate (torvik, borg, torvik, ...)
# under "nice -n 10 ionice -c2 -n7", with the page cache of the repositories dropped
# by neither (both read what the backup just wrote, mostly from memory). Prints the
# median and minimum wall time and the median CPU time (user+sys) of each, the peak
# memory, the repository sizes and the median ratio borg/torvik (higher is better for
# torvik).
# Usage: bench/deepverify_vs_borg.sh [total-MB] [small-files] [runs]   (defaults 1000 50000 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
total_mb=${1:-1000}
small=${2:-50000}
runs=${3:-3}
command -v borg >/dev/null || { echo "borg is not installed (Debian package borgbackup)"; exit 1; }
# QUARN_BENCH_DIR keeps the generated tree between calls; repositories are made anew.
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

src=$work/src
if [ ! -f "$work/src.done" ]; then
  rm -rf "$src"
  mkdir -p "$src"
  echo "generating $small small files and $total_mb MB in all under $src" >&2
  python3 "$root/bench/gen_tree.py" tree "$src" "$total_mb" "$small"
  touch "$work/src.done"
fi

PRIO=(nice -n 10 ionice -c2 -n7)
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export BORG_PASSPHRASE=bench BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK=yes BORG_RELOCATED_REPO_ACCESS_IS_OK=yes
export BORG_BASE_DIR=$work/borg-home
TV=(env -C "$build/torvik" "${PRIO[@]}" "$build/torvik/torvik")
BORG=("${PRIO[@]}" "$(command -v borg)")

rm -rf "$work/vault" "$work/borg" "$BORG_BASE_DIR"
"${TV[@]}" engine init >/dev/null
"${TV[@]}" engine backup -c bench -- "$(printf %s "$src" | base64 -w0)" >/dev/null
borg init --encryption=repokey "$work/borg" >/dev/null 2>&1
borg create --compression zstd,5 "$work/borg::first" "$src"

# timed SIDE CMD...: one run; appends "wall cpu peak-KB" to $work/verify.SIDE. A
# verification that reports damage fails the benchmark.
timed() {
  local side=$1; shift
  sync
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >"$work/last.log" 2>"$work/last.err" || {
    cat "$work/last.log" "$work/last.err"; exit 1; }
  if [ "$side" = t ] && [ -s "$work/last.err" ]; then cat "$work/last.err"; exit 1; fi
  awk '{ printf "%s %.2f %d\n", $1, $2 + $3, $4 }' "$work/time" >>"$work/verify.$side"
}

rm -f "$work/verify.t" "$work/verify.b"
for ((i = 0; i < runs; i++)); do
  timed t "${TV[@]}" engine deepverify
  timed b "${BORG[@]}" check --verify-data "$work/borg"
done

printf 'tree: %s MB in %s files; torvik vault %s MB, borg repository %s MB\n' \
  "$(( $(du -sb "$src" | cut -f1) / 1000000 ))" "$(find "$src" -type f | wc -l)" \
  "$(( $(du -sb "$work/vault" | cut -f1) / 1000000 ))" "$(( $(du -sb "$work/borg" | cut -f1) / 1000000 ))"
printf '%-12s %23s | %23s | %11s | %11s\n' "" "torvik s: median min cpu" "borg s: median min cpu" "borg/torvik" "peak MB"
paste -d' ' "$work/verify.t" "$work/verify.b" | awk '
  function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function mn(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
  function mx(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] > m) m = a[i]; return m }
  { n++; tw[n] = $1; tc[n] = $2; tm[n] = $3; bw[n] = $4; bc[n] = $5; bm[n] = $6; r[n] = $4 / $1 }
  END { printf "%-12s %7.2f %7.2f %7.2f | %7.2f %7.2f %7.2f | %11.2f | %5d %5d\n", "deepverify",
    med(tw, n), mn(tw, n), med(tc, n), med(bw, n), mn(bw, n), med(bc, n), med(r, n), mx(tm, n) / 1024, mx(bm, n) / 1024 }'
