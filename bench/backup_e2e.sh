#!/usr/bin/env bash
# End-to-end backup and restore timings against a local vault.
# Usage: bench/backup_e2e.sh [total-MB] [small-files]   (defaults: 2000 MB, 100000 files)
# Generates a tree (many small files and some large ones, half of the bytes
# compressible), then times with peak memory: a first backup, an unchanged re-backup,
# a re-backup with 1 % of the files changed, a restore to a folder and a restore to
# nowhere. The pipeline's own limits on all cores come from bench/pipeline_bench for a
# backup (chunking, SHA-256, zstd level 5, AES-256-CTR + Poly1305) and from
# bench/restore_bench for a restore (open sealed blobs: decrypt, verify, decompress,
# and write them to files); the first backup and the restores also show their
# throughput in MB/s of the tree's bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
trap 'rc=$?; bench_check_left || rc=1; exit $rc' EXIT
build=${QUARN_BUILD_DIR:-$root/build}
total_mb=${1:-2000}
small=${2:-100000}
# QUARN_BENCH_DIR keeps the generated tree between runs (the vault and restores are
# made anew each time); without it everything lives in a temporary folder.
if [ -n "${QUARN_BENCH_DIR:-}" ]; then
  work=$QUARN_BENCH_DIR
  rm -rf "$work/vault" "$work/restored"
else
  bench_temp_work
fi
src=$work/src
if [ -f "$work/src.done" ]; then
  echo "reusing the tree under $src"
else
rm -rf "$src"
mkdir -p "$src"
echo "generating $small small files and $total_mb MB in all under $src"
python3 "$root/bench/gen_tree.py" tree "$src" "$total_mb" "$small"
touch "$work/src.done"
fi

cd "$build/torvik"
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
./torvik engine init >/dev/null
arg=$(printf %s "$src" | base64 -w0)

tree_bytes=$(du -sb "$src" | awk '{print $1}')
run() {  # name, command...; with rate=1 also the tree's MB/s
  local name=$1; shift
  # The write-back of what the step before wrote (or removed) would otherwise land in
  # this step's time.
  sync
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/$name.log" 2>&1 || { cat "$work/$name.log"; exit 1; }
  read -r secs kb < "$work/time"
  printf '%-22s %8.2f s  peak %6d MB' "$name" "$secs" $((kb / 1024))
  if [ "${rate:-0}" = 1 ]; then
    awk -v b="$tree_bytes" -v s="$secs" 'BEGIN { printf "  %8.1f MB/s", b / 1e6 / s }'
  fi
  printf '\n'
}

rate=1 run first-backup ./torvik engine backup -c bench -- "$arg"
run unchanged-backup ./torvik engine backup -c bench -- "$arg"
python3 - "$src" <<'PY'
import os, sys
files = sorted(os.path.join(r, f) for r, _, fs in os.walk(sys.argv[1]) for f in fs)
for p in files[::100]:
    with open(p, "r+b") as f:
        f.write(os.urandom(64))
PY
run changed-1pct-backup ./torvik engine backup -c bench -- "$arg"
id=$(awk '/^CONTROL SNAPSHOTID /{print $3}' "$work/changed-1pct-backup.log")
rate=1 run restore-to-folder ./torvik engine restore -RestoreDestPath "$work/restored" -- "$id"
rate=1 run restore-to-nowhere ./torvik engine restore -RestoreType 1 -- "$id"
diff -rq "$src" "$work/restored/src" >/dev/null && echo "restored tree is identical"
# A benchmark's bytes_per_second on all cores, in MB/s.
limit() {  # program, benchmark name
  [ -x "$build/bench/$1" ] || return 0
  "$build/bench/$1" --benchmark_filter="$2/threads:$(nproc)/" 2>/dev/null |
    awk -v name="$2" '$0 ~ name { for (i = 1; i <= NF; i++) if ($i ~ /^bytes_per_second=/) {
      v = substr($i, 18); u = substr(v, length(v) - 2); n = v + 0
      if (u == "G/s") n *= 1073.741824; else if (u == "M/s") n *= 1.048576; else if (u == "k/s") n *= 0.001024
      printf "  %.1f MB/s\n", n } }' || true
}
echo "backup pipeline limit (chunking, SHA-256, zstd level 5, AES-256-CTR + Poly1305; $(nproc) threads):"
limit pipeline_bench ChunkHashCompressSeal
echo "restore pipeline limit (open sealed blobs and write them to files, $(nproc) threads):"
limit restore_bench OpenSealedAndWrite
