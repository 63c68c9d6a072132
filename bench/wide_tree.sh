#!/usr/bin/env bash
# What the readers of a vault hold for one folder of many entries: a vault whose only
# snapshot is a root with the folder "wide" of ENTRIES file entries (written by
# bench/wide_tree_writer, as any writer of the vault could), then wall seconds and peak
# memory of ls, restore to nowhere, find (a name no entry has, and one every entry has)
# and deepverify, and the infoserver's listing of the folder (as the GUI asks for it),
# with the load average beside each. At the bound a tree may hold
# (2,000,000 entries, engine1/tree.h) every reader reads the folder; beyond it each
# refuses the tree and ends, the backup's own writer never stores one.
# Usage: bench/wide_tree.sh [ENTRIES]   (default 2000000)
# With WIDE_TREE_FOLDERS=N the root holds N such folders ("wide-00", …), whose nodes do
# not say how many entries they hold: what a walk loads ahead of itself at once.
# With WIDE_TREE_VMEM_KB set, each reader (not the writer) runs under that bound of
# address space, as `ulimit -v` sets it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
bench_temp_work
entries=${1:-2000000}

export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
cd "$build/torvik"
./torvik engine init >/dev/null
/usr/bin/time -f "%e %M" -o "$work/time" "$build/bench/wide_tree_writer" "$work/vault" "$entries" ${WIDE_TREE_FOLDERS:-} > "$work/snapshot"
read -r secs kb < "$work/time"
snap=$(cat "$work/snapshot")
printf 'wrote %d entries (x %d folders) in %.1f s (writer peak %d MB); stored %s\n' "$entries" "${WIDE_TREE_FOLDERS:-1}" "$secs" $((kb / 1024)) \
  "$(du -sh "$work/vault/data" | cut -f1)"

run() {  # name, command...
  local name=$1 rc=0; shift
  local load
  load=$(cut -d' ' -f1 /proc/loadavg)
  local bound=()
  if [ -n "${WIDE_TREE_VMEM_KB:-}" ]; then bound=(prlimit --as=$((WIDE_TREE_VMEM_KB * 1024)) --); fi
  local input=/dev/null
  if [ -f "$work/$name.in" ]; then input=$work/$name.in; fi
  /usr/bin/time -f "%e %M" -o "$work/time" "${bound[@]}" "$@" < "$input" > "$work/$name.out" 2> "$work/$name.err" || rc=$?
  read -r secs kb < <(tail -1 "$work/time")
  printf '%-18s exit %d  %8.2f s  peak %6d MB  load %s\n' "$name" "$rc" "$secs" $((kb / 1024)) "$load"
  if [ "$rc" != 0 ]; then head -c 300 "$work/$name.err" | sed 's/^/    /'; echo; fi
}
run ls ./torvik engine ls "$snap"
run restore-nowhere ./torvik engine restore -RestoreType 1 -- "$snap"
run find-none ./torvik engine find --snapshotId "$snap" --filename no-such-name
run find-all ./torvik engine find --snapshotId "$snap" --filename file-
run deepverify ./torvik engine deepverify
# The first folder's tree, as the GUI finds it: the snapshot's root, then its listing.
reply() { ./torvik engine infoserver <<< "$1" | base64 -d; }
rootTree=$(reply "S $snap" | jq -r .Response.tree)
wideTree=$(reply "T $rootTree" | jq -r '.Response[0].subtree')
echo "T $wideTree" > "$work/infoserver.in"
run infoserver ./torvik engine infoserver
