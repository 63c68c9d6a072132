#!/usr/bin/env bash
# Configures (once) and builds the project with Ninja and ccache.
# Usage: scripts/build.sh [build-dir] [extra cmake args...]
# QUARN_SANITIZE=1 makes an ASan+UBSan build, QUARN_TSAN=1 a ThreadSanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
args=(-G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo})
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # One cache for every checkout and build folder: paths under the source tree are
  # hashed relative to it and the build folder is left out of the hash (only the
  # debug info's compile folder is then shared between checkouts).
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
if [ "${QUARN_SANITIZE:-0}" = 1 ]; then args+=(-DQUARN_SANITIZE=ON); fi
if [ "${QUARN_TSAN:-0}" = 1 ]; then args+=(-DQUARN_TSAN=ON); fi
# The suite's build honours the settings that only tests use; QUARN_RELEASE=1 makes a
# build without them.
hooks=ON
if [ "${QUARN_RELEASE:-0}" = 1 ]; then hooks=OFF; fi
args+=(-DQUARN_TEST_HOOKS=$hooks)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" "${args[@]}" "$@"
elif ! grep -q "^QUARN_TEST_HOOKS:BOOL=$hooks\$" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DQUARN_TEST_HOOKS=$hooks
fi
# QUARN_BUILD_TARGETS: build just these targets (the fuzzers use the libraries alone).
targets=()
for t in ${QUARN_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "${QUARN_JOBS:-$(nproc)}" "${targets[@]}"
