#!/usr/bin/env bash
# Installs every Debian package of scripts/packages.txt, then the pinned npm packages of
# each tests/npm/*/ folder (test servers only). Safe to run again: it only calls apt-get
# when something is missing, and npm only when a lock file changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
mapfile -t pkgs < <(grep -v '^\s*#' "$here/packages.txt" | sed 's/\s.*//' | grep -v '^$')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The test servers from npm need Node.js; the machine image normally has it, else
# Debian's own.
if ! command -v npm >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
# A folder is installed again only when its lock file differs from the one npm last used.
for d in "$root"/tests/npm/*/; do
  [ -f "$d/package-lock.json" ] || continue
  if [ -f "$d/node_modules/.package-lock.json" ] && [ -f "$d/node_modules/.installed-lock" ] &&
     cmp -s "$d/package-lock.json" "$d/node_modules/.installed-lock"; then
    continue
  fi
  (cd "$d" && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.installed-lock)
done
