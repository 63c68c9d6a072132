#!/usr/bin/env bash
# A multi-stream backup of one large program output into a local vault: time and peak
# memory of the engine while the stream passes through (it is stored as it arrives,
# never held whole).
# Usage: bench/multistream_e2e.sh [MB]   (default 4096)
# The stream is incompressible, non-repeating data (AES-CTR of zeros), so every chunk
# is new and written to the vault; the vault needs that much free space.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
mb=${1:-4096}
bench_temp_work

cd "$build/torvik"
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
./torvik engine init >/dev/null
gen="head -c ${mb}M /dev/zero | openssl enc -aes-128-ctr -nosalt -K 000102030405060708090a0b0c0d0e0f -iv 00000000000000000000000000000000"
request=$(printf '{"Commands":[{"BinName":"sh","Args":["-c","%s"],"SaveAsName":"stream.bin"}]}' "$gen")
sync
printf '%s' "$request" |
  /usr/bin/time -f "%e %M" -o "$work/time" ./torvik engine backup --save-stdin-multi -c bench > "$work/backup.log" 2>&1 ||
  { cat "$work/backup.log"; exit 1; }
read -r secs kb < "$work/time"
grep -q '^CONTROL SNAPSHOTID ' "$work/backup.log" || { cat "$work/backup.log"; exit 1; }
printf 'multi-stream %d MB: %.2f s, %.1f MB/s, peak %d MB\n' "$mb" "$secs" \
  "$(awk -v m="$mb" -v s="$secs" 'BEGIN { print m * 1.048576 / s }')" $((kb / 1024))
