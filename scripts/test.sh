#!/usr/bin/env bash
# Installs what the tests need, builds, and runs the whole test suite through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install.sh"
build=${QUARN_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" "$build"
cd "$build"
ctest --output-on-failure -j "${QUARN_TEST_JOBS:-$(nproc)}" --timeout 600
