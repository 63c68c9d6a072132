#!/usr/bin/env bash
# torvik against the HTTP storage vaults beside curl moving the same bytes, each
# service on loopback, started by this script in its work folder and stopped by its PID:
#   s3       s3rver (tests/npm/s3rver; it takes any signature)
#   azure    Azurite's blob service (tests/npm/azurite), kept on disk, the emulator's
#            published development account; curl signs with an account SAS
#   server   the server's storage API as the project's test storage server serves it
#            (build/tests/helpers/storage_server_helper, the test backup server's
#            storage side, which takes any bucket here)
#   local    for scale: a local-folder vault, beside cp copying the same pack files;
#            what torvik itself needs for the tree, the floor of every remote row
# Rows for each service, in pairs taken in turn so that both sides meet the same load:
#   backup   torvik's first backup of the tree into a new vault / curl putting the pack
#            files of that backup with 8 connections
#   restore  torvik's restore of that snapshot to a folder (compared, diff -r) / curl
#            getting the same pack files with 8 connections (compared, diff -r)
# Every command of both sides runs under "nice -n 10 ionice -c2 -n7" (the engine's own
# priority); each row shows the load average at its start. Figures: median and minimum
# wall seconds, median CPU seconds (user+sys) of each side, and the median of the
# per-pair ratios torvik/curl (the goal is at most 1.3), also with torvik's 800 ms lock
# wait taken out. curl's CPU does not count the service's, and neither does torvik's:
# the service's own CPU during torvik's run is the last column. Below the table, each
# remote restore against the local-folder restore of the same tree (the goal is at
# most 1.5).
#
# Usage: bench/http_e2e.sh [total-MB] [files] [runs] [services]
#   defaults 2000 100000 3 "local s3 azure server": the tree is TOTAL_MB in FILES files of
#   1-100 KiB, log-uniform, half random and half text (bench/gen_tree.py home).
# QUARN_BENCH_DIR keeps the generated tree between calls.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
total_mb=${1:-2000}
files=${2:-100000}
runs=${3:-3}
services=${4:-local s3 azure server}
# Every engine verb waits this long after writing its lock file (the lock protocol);
# the "-lock" column is the ratio with that wait taken out of torvik's time.
lock_wait=0.8
. "$root/bench/remote_common.sh"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
wait_port() {  # port, pid
  for _ in $(seq 600); do
    (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null && return 0
    kill -0 "$2" 2> /dev/null || return 1
    sleep 0.05
  done
  return 1
}
pids=()
cleanup() {
  local rc=$?
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null || true; done
  [ -n "${QUARN_BENCH_DIR:-}" ] || rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
trap cleanup EXIT

# CPU seconds the running service (svc_pid) has used so far; 0 for the local folder.
service_cpu() {
  [ -n "${svc_pid:-}" ] || { echo 0; return; }
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15) / hz }' "/proc/$svc_pid/stat"
}
timed() {  # NAME SIDE CMD...: appends "wall cpu load service-cpu" to $work/NAME.SIDE
  local name=$1 side=$2 load s0 s1
  shift 2
  sync
  load=$(cut -d' ' -f1 /proc/loadavg)
  s0=$(service_cpu)
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" > "$work/last.log" 2>&1 || { cat "$work/last.log"; exit 1; }
  s1=$(service_cpu)
  awk -v l="$load" -v s="$(awk -v a="$s0" -v b="$s1" 'BEGIN { printf "%.2f", b - a }')" \
    '{ printf "%s %.2f %s %s\n", $1, $2 + $3, l, s }' "$work/time" >> "$work/$name.$side"
}
report() {
  local name=$1
  paste -d' ' "$work/$name.t" "$work/$name.c" | awk -v name="$name" -v lock="$lock_wait" '
    function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    function mn(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
    { n++; tw[n] = $1; tc[n] = $2; ld[n] = $3; sc[n] = $4; cw[n] = $5; cc[n] = $6; d = ($5 > 0.01 ? $5 : 0.01)
      r[n] = $1 / d; rl[n] = ($1 - lock) / d }
    END { printf "%-16s %6.1f %6.1f %6.1f | %6.1f %6.1f %6.1f | %5.2f | %6.2f | %5.1f | %6.1f\n", name,
      med(tw, n), mn(tw, n), med(tc, n), med(cw, n), mn(cw, n), med(cc, n), med(r, n), med(rl, n), med(ld, n), med(sc, n) }'
}

# ---- the services ----
start_local() { rm -rf "$work/local"; mkdir -p "$work/local"; svc_pid=; }
start_s3() {
  s3_port=$(free_port)
  rm -rf "$work/s3rver"
  mkdir -p "$work/s3rver"
  "$root/tests/npm/s3rver/node_modules/.bin/s3rver" -d "$work/s3rver" -a 127.0.0.1 -p "$s3_port" --silent \
    > "$work/s3rver.log" 2>&1 &
  pids+=($!)
  svc_pid=$!
  wait_port "$s3_port" $! || { cat "$work/s3rver.log"; exit 1; }
}
start_azure() {
  az_port=$(free_port)
  rm -rf "$work/azurite"
  mkdir -p "$work/azurite"
  "$root/tests/npm/azurite/node_modules/.bin/azurite-blob" --blobHost 127.0.0.1 --blobPort "$az_port" \
    --location "$work/azurite" --disableTelemetry --silent > "$work/azurite.log" 2>&1 &
  pids+=($!)
  svc_pid=$!
  wait_port "$az_port" $! || { cat "$work/azurite.log"; exit 1; }
}
start_server() {
  rm -rf "$work/storage"
  mkdir -p "$work/storage"
  coproc STORE { exec "$build/tests/helpers/storage_server_helper" "$work/storage" 2> "$work/storage.log"; }
  pids+=("$STORE_PID")
  svc_pid=$STORE_PID
  read -r _ server_port <&"${STORE[0]}" || { cat "$work/storage.log"; exit 1; }
}
az_account=devstoreaccount1
az_key=Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw==
# An account SAS of the development account, for curl.
az_sas() {
  python3 - "$az_account" "$az_key" << 'EOF'
import base64, hashlib, hmac, sys, urllib.parse
account, key = sys.argv[1], sys.argv[2]
f = {"sv": "2021-08-06", "ss": "b", "srt": "sco", "sp": "rwdlac", "se": "2099-01-01T00:00:00Z", "spr": "http"}
text = "\n".join([account, f["sp"], f["ss"], f["srt"], "", f["se"], "", f["spr"], f["sv"], "", ""])
f["sig"] = base64.b64encode(hmac.new(base64.b64decode(key), text.encode(), hashlib.sha256).digest()).decode()
print(urllib.parse.urlencode(f))
EOF
}

# The vault of each service, named by the run.
repo_of() {  # service, run
  case $1 in
    s3) printf '{"DestinationType":1000,"S3Server":"127.0.0.1:%s","S3UsesTLS":false,"S3AccessKey":"S3RVER","S3SecretKey":"S3RVER","S3BucketName":"vault-%s","S3Subdir":"v","S3UsesV2Signing":false}' "$s3_port" "$2" ;;
    azure) printf '{"DestinationType":1005,"AZBAccountName":"%s","AZBAccountKey":"%s","AZBContainer":"vault-%s","AZBRealm":"http://localhost:%s","AZBPrefix":"v"}' "$az_account" "$az_key" "$2" "$az_port" ;;
    local) printf '{"DestinationType":1002,"LocalcopyPath":"%s"}' "$work/local/vault-$2" ;;
    server) printf '{"DestinationType":1003,"QuarnServer":"http://127.0.0.1:%s/","QuarnBucket":"vault-%s","QuarnBucketKey":"vault-key"}' "$server_port" "$2" ;;
  esac
}

# curl's config for moving every pack file of list (relative paths under base) with
# one transfer each: put from base, or get into dir.
curl_config() {  # service, put|get, base-or-dir, run
  local svc=$1 way=$2 dir=$3 run=$4 f url
  while read -r f; do
    case $svc in
      s3) url="http://127.0.0.1:$s3_port/copy-$run/$f" ;;
      azure) url="http://127.0.0.1:$az_port/$az_account/copy-$run/$f?$sas" ;;
      server) url="http://127.0.0.1:$server_port/api/v1/bucket/$way" ;;
    esac
    echo "url = \"$url\""
    if [ "$way" = put ]; then
      echo "upload-file = \"$dir/$f\""
      echo 'output = "/dev/null"'
      echo 'header = "Expect:"'
      [ "$svc" = azure ] && echo 'header = "x-ms-blob-type: BlockBlob"'
    else
      echo "output = \"$dir/$f\""
      echo "create-dirs"
    fi
    if [ "$svc" = server ]; then
      echo "header = \"X-Quarn-Bucket: copy-$run\""
      echo 'header = "X-Quarn-BucketKey: vault-key"'
      echo "header = \"X-Quarn-Path: $f\""
      echo 'header = "X-Quarn-Offset: 0"'
      echo 'header = "X-Quarn-Length: -1"'
      echo 'header = "Content-Type: application/octet-stream"'
      [ "$way" = put ] && echo 'request = "POST"'
      [ "$way" = get ] && { echo 'request = "POST"'; echo 'data = ""'; }
    fi
    echo "fail"
    echo "silent"
  done < "$work/packs.list" | sed '1!s/^url = /next\nurl = /' 
}
CURL=("${PRIO[@]}" curl -s --parallel --parallel-max 8 --parallel-immediate)

rm -f "$work"/*.t "$work"/*.c
for svc in $services; do
  "start_$svc"
  [ "$svc" = azure ] && sas=$(az_sas)
  for ((i = 0; i < runs; i++)); do
    repo=$(repo_of "$svc" "$i")
    TV=(env -C "$build/torvik" "QUARN_ENGINE1_REPOSITORY=$repo" "${PRIO[@]}" "$torvik")
    "${TV[@]}" engine init > /dev/null 2>&1
    timed "$svc-backup" t "${TV[@]}" engine backup -c bench -- "$(b64 "$src")"
    id=$("${TV[@]}" engine snapshots 2> /dev/null |
      python3 -c 'import json, sys; d = json.load(sys.stdin); print(max(d, key=lambda k: d[k]["time"]))')
    # The pack files of this backup, as torvik stored them, from the service's folder
    # (a local copy of each, so that curl reads them as a file).
    rm -rf "$work/packs" "$work/got"
    mkdir -p "$work/packs"
    case $svc in
      s3) pdir=$work/s3rver/vault-$i/v/data ;;
      server) pdir=$work/storage/vault-$i/data ;;
      local) pdir=$work/local/vault-$i/data ;;
      azure) pdir= ;;
    esac
    if [ -n "$pdir" ]; then
      (cd "$pdir" && find . -type f ! -name '*.uploading' | sed 's|^\./||; s|\._S3rver_object$||' | grep -v '\._S3rver_' |
        sort) > "$work/packs.list"
      while read -r f; do
        mkdir -p "$work/packs/$(dirname "$f")"
        if [ -f "$pdir/$f._S3rver_object" ]; then cp "$pdir/$f._S3rver_object" "$work/packs/$f"; else cp "$pdir/$f" "$work/packs/$f"; fi
      done < "$work/packs.list"
    else
      # Azurite keeps blobs in extents of its own: the packs are taken from the
      # service with curl, which is not timed.
      curl -fsS "http://127.0.0.1:$az_port/$az_account/vault-$i?restype=container&comp=list&prefix=v/data/&maxresults=5000&$sas" |
        python3 -c 'import re, sys; print("\n".join(n[7:] for n in re.findall(r"<Name>([^<]*)</Name>", sys.stdin.read())))' |
        sort > "$work/packs.list"
      while read -r f; do
        curl -fsS --create-dirs -o "$work/packs/$f" "http://127.0.0.1:$az_port/$az_account/vault-$i/v/data/$f?$sas"
      done < "$work/packs.list"
    fi
    [ "$svc" = s3 ] && curl -fsS -X PUT "http://127.0.0.1:$s3_port/copy-$i" > /dev/null
    [ "$svc" = azure ] && curl -fsS -X PUT "http://127.0.0.1:$az_port/$az_account/copy-$i?restype=container&$sas" > /dev/null
    if [ "$svc" = local ]; then
      PUT=("${PRIO[@]}" cp -r "$work/packs" "$work/local/copy-$i")
      GET=("${PRIO[@]}" cp -r "$work/local/copy-$i" "$work/got")
    else
      curl_config "$svc" put "$work/packs" "$i" > "$work/put.cfg"
      curl_config "$svc" get "$work/got" "$i" > "$work/get.cfg"
      PUT=("${CURL[@]}" -K "$work/put.cfg")
      GET=("${CURL[@]}" -K "$work/get.cfg")
    fi
    timed "$svc-backup" c "${PUT[@]}"

    rm -rf "$work/out"
    timed "$svc-restore" t "${TV[@]}" engine restore -RestoreDestPath "$work/out" -- "$id"
    same_tree "$src" "$work/out/$(basename "$src")"
    rm -rf "$work/out"
    timed "$svc-restore" c "${GET[@]}"
    same_tree "$work/packs" "$work/got"
    du -sm --apparent-size "$work/packs" | cut -f1 > "$work/$svc.packs-mb"
    rm -rf "$work/packs" "$work/got"
    # This run's vault and copy are not read again: their room is given back.
    case $svc in
      local) rm -rf "$work/local/vault-$i" "$work/local/copy-$i" ;;
      s3) rm -rf "$work/s3rver/vault-$i" "$work/s3rver/copy-$i" ;;
      server) rm -rf "$work/storage/vault-$i" "$work/storage/copy-$i" ;;
    esac
  done
done

echo "$(nproc) cores; $runs pairs per row; copy: $(curl --version | head -1 | cut -d' ' -f1-2) -Z with 8 connections, cp -r for the local folder"
echo "tree: $files files, $(du -sm --apparent-size "$src" | cut -f1) MB; both sides under: ${PRIO[*]}"
printf '%-16s %-20s | %-20s | %5s | %6s | %5s | %6s\n' "" "torvik: s med, min, cpu" "copy: s med, min, cpu" "t/c" "-lock" "load" "svc-cpu"
for svc in $services; do
  echo "$svc (packs: $(cat "$work/$svc.packs-mb") MB)"
  report "$svc-backup"
  report "$svc-restore"
done
# Each remote restore against the local-folder one (the goal is at most 1.5): the
# ratio of the median walls, with the service's own CPU beside it, which on a service
# that serves one request at a time on one thread is time torvik waits.
med_wall() { cut -d' ' -f1 "$work/$1.t" | sort -n | awk '{ a[NR] = $1 } END { print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
if [[ " $services " == *" local "* ]]; then
  local_restore=$(med_wall local-restore)
  for svc in $services; do
    [ "$svc" = local ] && continue
    awk -v s="$svc" -v t="$(med_wall "$svc-restore")" -v l="$local_restore" \
      'BEGIN { printf "%-6s restore / local-folder restore: %.1f / %.1f s = %.2f\n", s, t, l, t / l }'
  done
fi
echo "svc-cpu: the service's own CPU seconds during torvik's run (median); the local folder has none"
echo "every restore and every copy was compared with its source and was identical"
