#!/usr/bin/env bash
# Runs the whole-life simulation of a vault on demand, from the build folder
# (QUARN_BUILD_DIR, default build/; scripts/build.sh makes it):
#   scripts/simulate.sh --seed N --minutes M --computers K --store local
#   scripts/simulate.sh --seed N --minutes M --computers K --store s3 --leave-out clock
#   scripts/simulate.sh --seed N --events 30 --store sftp
#   scripts/simulate.sh --seed N --events 200 --shrink
#   scripts/simulate.sh --replay /tmp/quarn-simulate-XXXXXX/events.log --shrink
# A progress line per event goes to standard error; the summary of events, faults met
# and checks made to standard output. A failed check keeps the world's folder (vault,
# trees, fault journal) and its event log, and ends with exit code 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_BUILD_DIR:-$root/build}
bin=$build/tests/simulation
if [ ! -x "$bin" ]; then
  echo "no $bin: build first (scripts/build.sh)" >&2
  exit 2
fi
export QUARN_TEST_BIN_DIR=$build
exec "$bin" "$@"
