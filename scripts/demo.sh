#!/usr/bin/env bash
# The main job as far as it goes today: the version, then a new encrypted Storage Vault
# in a local folder. Run after scripts/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$build/torvik"
./torvik version
export QUARN_ENGINE1_REPOSITORY="{\"DestinationType\":1002,\"LocalcopyPath\":\"$work/vault\"}"
export QUARN_ENGINE1_PASSWORD='demo password' QUARN_DEVICE_ID=demo-device
./torvik engine init
echo "Vault folders: $(cd "$work/vault" && echo *)"
