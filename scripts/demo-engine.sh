#!/usr/bin/env bash
# The engine alone, without a backup server: a sample folder backed up into a new
# encrypted Storage Vault in a local folder, restored elsewhere, and compared. Run after
# scripts/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$root/scripts/sample-folder.sh"
make_sample "$work/sample"

cd "$build/torvik"
./torvik version
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export QUARN_ENGINE1_PASSWORD='demo password' QUARN_DEVICE_ID=demo-device

echo "== torvik engine init"
./torvik engine init
echo "== torvik engine backup -c demo-item -- <base64 of $work/sample>"
./torvik engine backup -c demo-item -- "$(printf %s "$work/sample" | base64 -w0)" | tee "$work/backup.log" | grep -v '^CONTROL INFO'
id=$(awk '/^CONTROL SNAPSHOTID /{print $3}' "$work/backup.log")
echo "== torvik engine snapshots"
./torvik engine snapshots
echo
echo "== torvik engine restore -RestoreDestPath $work/restored -- $id"
./torvik engine restore -RestoreDestPath "$work/restored" -- "$id" | grep -v '^CONTROL INFO'
echo "== diff -r sample restored/sample"
diff -r --no-dereference "$work/sample" "$work/restored/sample"
echo "Restored copy is identical to the sample folder."
