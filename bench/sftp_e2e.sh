#!/usr/bin/env bash
# torvik against an SFTP vault beside borg 1.2 (zstd level 5, repokey) over ssh:// and
# beside OpenSSH's own sftp client moving the same bytes, all through one OpenSSH
# server on loopback that this script starts (its own configuration, host key and
# client key in the work folder; stopped by its PID on exit).
#
# Rows, each run in pairs taken in turn so that both sides meet the same load:
#   first backup of the tree: torvik to the SFTP vault (key log-in) / borg create
#   restore of that snapshot to a folder: torvik / borg extract (each compared, diff -r)
#   the vault's pack files put and got with "sftp -B 261120 -R 64" (compared, diff -r),
#     the bound for what any SFTP transfer of those bytes can do here
#   and torvik's first backup to a local folder and its restore from there, in the same
#     rounds: what the SFTP vault costs torvik above a folder is the ratio of their CPU
#     seconds, taken pair by pair (sshd's own CPU is in neither).
# Every command of both sides runs under "nice -n 10 ionice -c2 -n7" (the engine's own
# priority), and each row shows the load average at its start. Figures: median and
# minimum wall seconds, median CPU seconds (user+sys), median voluntary context
# switches (thousands), and the median of the per-pair ratios borg/torvik.
#
# Usage: bench/sftp_e2e.sh [total-MB] [files] [runs]
#   defaults 2000 100000 3: the tree is TOTAL_MB in FILES files of 1-100 KiB,
#   log-uniform, half random and half text (bench/gen_tree.py home).
# QUARN_BENCH_DIR keeps the generated tree between calls.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/own_processes.sh"
build=${QUARN_BUILD_DIR:-$root/build}
total_mb=${1:-2000}
files=${2:-100000}
runs=${3:-3}
command -v borg > /dev/null || { echo "borg is not installed (Debian package borgbackup)"; exit 1; }
[ -x /usr/sbin/sshd ] || { echo "sshd is not installed (Debian package openssh-server)"; exit 1; }
. "$root/bench/remote_common.sh"

# ---- the server ----
sd=$work/sshd
rm -rf "$sd"
mkdir -p "$sd"
chmod 755 "$sd"
ssh-keygen -q -t ed25519 -N '' -f "$sd/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$sd/client_key"
cp "$sd/client_key.pub" "$sd/authorized_keys"
chmod 600 "$sd/authorized_keys" "$sd/client_key"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
user=$(id -un)
cat > "$sd/sshd_config" << EOF
Port $port
ListenAddress 127.0.0.1
HostKey $sd/host_key
PidFile $sd/sshd.pid
AuthorizedKeysFile $sd/authorized_keys
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
MaxStartups 100
LogLevel ERROR
Subsystem sftp internal-sftp
EOF
echo "[127.0.0.1]:$port $(cat "$sd/host_key.pub")" > "$sd/known_hosts"
cat > "$sd/ssh_config" << EOF
Host *
  User $user
  Port $port
  IdentityFile $sd/client_key
  IdentitiesOnly yes
  UserKnownHostsFile $sd/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
  LogLevel ERROR
EOF
# sshd refuses to start without its privilege-separation folder, which only a booted
# system's service manager makes.
mkdir -p /run/sshd
/usr/sbin/sshd -f "$sd/sshd_config" -E "$sd/sshd.log"
for _ in $(seq 100); do [ -s "$sd/sshd.pid" ] && break; sleep 0.1; done
sshd_pid=$(cat "$sd/sshd.pid")
cleanup() {
  local rc=$?
  kill "$sshd_pid" 2> /dev/null || true
  [ -n "${QUARN_BENCH_DIR:-}" ] || rm -rf "$work"
  bench_check_left || rc=1
  exit "$rc"
}
trap cleanup EXIT
ssh -F "$sd/ssh_config" 127.0.0.1 true || { cat "$sd/sshd.log"; exit 1; }

# ---- the two sides ----
export BORG_PASSPHRASE=bench BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK=yes BORG_RELOCATED_REPO_ACCESS_IS_OK=yes
export BORG_BASE_DIR=$work/borg-home BORG_RSH="ssh -F $sd/ssh_config"
borg_repo=ssh://127.0.0.1$work/borg
vault=$work/sftp-vault
sftp_repo=$(python3 -c 'import json, sys
print(json.dumps({"DestinationType": 1001, "SFTPServer": "127.0.0.1:" + sys.argv[1], "SFTPUsername": sys.argv[2],
  "SFTPRemotePath": sys.argv[3], "SFTPAuthMode": 2, "SFTPPrivateKey": open(sys.argv[4]).read(),
  "SFTPCustomAuth_UseKnownHostsFile": True, "SFTPCustomAuth_KnownHostsFile": sys.argv[5]}))' \
  "$port" "$user" "$vault" "$sd/client_key" "$sd/known_hosts")
local_repo="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/local-vault\"}"
# torvik runs in its build folder, where it finds its time-zone data.
TS=(env -C "$build/torvik" "QUARN_ENGINE1_REPOSITORY=$sftp_repo" "${PRIO[@]}" "$torvik")
TL=(env -C "$build/torvik" "QUARN_ENGINE1_REPOSITORY=$local_repo" "${PRIO[@]}" "$torvik")

# timed NAME SIDE CMD...: one run; appends "wall cpu voluntary-switches load" to $work/NAME.SIDE.
timed() {
  local name=$1 side=$2 load
  shift 2
  sync
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f "%e %U %S %w" -o "$work/time" "$@" > "$work/last.log" 2>&1 || { cat "$work/last.log"; exit 1; }
  awk -v l="$load" '{ printf "%s %.2f %d %s\n", $1, $2 + $3, $4, l }' "$work/time" >> "$work/$name.$side"
}
report() {  # name, label of the second side
  local name=$1
  paste -d' ' "$work/$name.t" "$work/$name.b" | awk -v name="$name" '
    function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    function mn(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
    { n++; tw[n] = $1; tc[n] = $2; tx[n] = $3; ld[n] = $4; bw[n] = $5; bc[n] = $6; bx[n] = $7; r[n] = $5 / $1 }
    END { printf "%-22s %6.1f %6.1f %6.1f %6.0f | %6.1f %6.1f %6.1f %6.0f | %5.2f | %5.1f\n", name,
      med(tw, n), mn(tw, n), med(tc, n), med(tx, n) / 1000, med(bw, n), mn(bw, n), med(bc, n), med(bx, n) / 1000,
      med(r, n), med(ld, n) }'
}

rm -f "$work"/*.t "$work"/*.b
for ((i = 0; i < runs; i++)); do
  rm -rf "$vault" "$work/local-vault" "$work/borg" "$BORG_BASE_DIR"
  "${TS[@]}" engine init > /dev/null
  "${TL[@]}" engine init > /dev/null
  "${PRIO[@]}" borg init --encryption=repokey "$borg_repo" > /dev/null 2>&1
  timed backup t "${TS[@]}" engine backup -c bench -- "$(b64 "$src")"
  timed backup b "${PRIO[@]}" borg create --compression zstd,5 "$borg_repo::first" "$src"
  timed local-backup t "${TL[@]}" engine backup -c bench -- "$(b64 "$src")"
  cp "$work/local-backup.t" "$work/local-backup.b"
done
latest() { "$@" engine snapshots | python3 -c 'import json, sys; d = json.load(sys.stdin); print(max(d, key=lambda k: d[k]["time"]))'; }
id=$(latest "${TS[@]}")
local_id=$(latest "${TL[@]}")
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/out"
  timed restore t "${TS[@]}" engine restore -RestoreDestPath "$work/out" -- "$id"
  same_tree "$src" "$work/out/$(basename "$src")"
  rm -rf "$work/out"
  timed local-restore t "${TL[@]}" engine restore -RestoreDestPath "$work/out" -- "$local_id"
  same_tree "$src" "$work/out/$(basename "$src")"
  cp "$work/local-restore.t" "$work/local-restore.b"
  rm -rf "$work/out"
  mkdir -p "$work/out"
  timed restore b sh -c 'cd "$1" && shift && exec "$@"' sh "$work/out" "${PRIO[@]}" borg extract "$borg_repo::first"
  same_tree "$src" "$work/out$src"
done
rm -rf "$work/out"

# OpenSSH's client moving the vault's pack files, put then got, with the buffer and the
# requests in flight of a tuned transfer. The buffer is the largest write that the
# server states (limits@openssh.com): 9.2's client refuses a put with 262144.
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/put" "$work/got"
  mkdir -p "$work/got"
  printf 'put -r %s %s\n' "$vault/data" "$work/put" > "$work/put.batch"
  printf 'get -r %s %s\n' "$work/put" "$work/got/data" > "$work/get.batch"
  timed sftp-put t "${PRIO[@]}" sftp -F "$sd/ssh_config" -B 261120 -R 64 -b "$work/put.batch" 127.0.0.1
  timed sftp-get t "${PRIO[@]}" sftp -F "$sd/ssh_config" -B 261120 -R 64 -b "$work/get.batch" 127.0.0.1
  same_tree "$vault/data" "$work/got/data"
  cp "$work/sftp-put.t" "$work/sftp-put.b"
  cp "$work/sftp-get.t" "$work/sftp-get.b"
done
packs=$(du -sm --apparent-size "$vault/data" | cut -f1)
rm -rf "$work/put" "$work/got"

echo "$(nproc) cores; $runs pairs per row; $(borg --version); $(ssh -V 2>&1)"
echo "tree: $files files, $(du -sm --apparent-size "$src" | cut -f1) MB; the vault's packs: $packs MB"
echo "both sides under: ${PRIO[*]}"
printf '%-22s %-29s | %-29s | %5s | %5s\n' "" "torvik: s med, min, cpu, kcsw" "borg: s med, min, cpu, kcsw" "b/t" "load"
report backup
report restore
echo "the same bytes with OpenSSH's sftp -B 261120 -R 64 (both columns are the one run):"
report sftp-put
report sftp-get
echo "torvik with a local folder for a vault, in the same rounds (both columns are the one run):"
report local-backup
report local-restore
# cpu_ratio NAME: the median of the per-round ratios of torvik's CPU seconds, SFTP vault
# over local folder, and the load averages at the starts of the SFTP runs.
cpu_ratio() {
  paste -d' ' "$work/$1.t" "$work/local-$1.t" | awk -v name="$1" '
    function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    { n++; s[n] = $2; l[n] = $6; r[n] = $6 > 0 ? $2 / $6 : 0; ld = ld (n > 1 ? " " : "") $4 }
    END { printf "  %-8s SFTP %6.1f CPU-s, local folder %6.1f CPU-s: %5.2fx (load %s)\n", name, med(s, n), med(l, n), med(r, n), ld }'
}
echo "torvik's CPU, SFTP vault over local folder (median of the per-round ratios):"
cpu_ratio backup
cpu_ratio restore
echo "every restore and every copy was compared with its source and was identical"
