#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang-19 (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own, and runs them. Each
# target's parsers are compiled there with coverage and the sanitizers; the rest of the
# system is linked from the libraries of the normal g++ build (QUARN_BUILD_DIR, default
# build/), which this builds first. QUARN_FUZZ_FULL=1 instruments the whole system
# instead (a complete clang build: far slower to make).
# Usage: scripts/fuzz.sh --list
#        scripts/fuzz.sh TARGET|all [SECONDS] [libFuzzer options...]
# Each run starts from the target's seed and regression folders and keeps what it
# learns in build-fuzz/corpus/TARGET; a crash is written to build-fuzz/crashes/TARGET,
# from where it belongs in fuzz/regressions/TARGET under a name that says what it was.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=$(sed -n 's/^set(QUARN_FUZZ_TARGETS \(.*\))$/\1/p' "$root/fuzz/CMakeLists.txt")

if [ "${1:-}" = --list ] || [ $# -eq 0 ]; then
  for t in $targets; do echo "$t"; done
  exit 0
fi
which=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
if [ "$which" = all ]; then
  run=$targets
else
  case " $targets " in
    *" $which "*) run=$which ;;
    *) echo "unknown fuzz target '$which'; scripts/fuzz.sh --list names them" >&2; exit 2 ;;
  esac
fi

for tool in clang-19 clang++-19; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install.sh installs it" >&2; exit 2; }
done
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache} CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
else
  launcher=()
fi
libs=()
if [ "${QUARN_FUZZ_FULL:-0}" != 1 ]; then
  gbuild=${QUARN_BUILD_DIR:-$root/build}
  QUARN_BUILD_TARGETS="quarn_quarnc quarn_engine1_cmd quarn_engine1 quarn_machineid quarn_libquarn quarn_quarnd quarn_lib quarn_pellory_core quarn_pellory" \
    "$root/scripts/build.sh" "$gbuild"
  libs=(-DQUARN_FUZZ_LIBS_DIR="$gbuild")
fi
if [ ! -f "$build/build.ninja" ]; then
  # Optimised lightly, with line tables only: what fuzzing needs, and far quicker to build.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 "${launcher[@]}" \
    -DQUARN_FUZZ=ON -DQUARN_BENCH=OFF "${libs[@]}"
fi
cmake --build "$build" -j "${QUARN_JOBS:-$(nproc)}" --target $(for t in $run; do printf 'fuzz_%s ' "$t"; done)

status=0
for t in $run; do
  corpus=$build/corpus/$t
  crashes=$build/crashes/$t
  # A new target has no regression inputs yet, and libFuzzer stops at a missing folder.
  mkdir -p "$corpus" "$crashes" "$root/fuzz/regressions/$t"
  echo "== $t: $seconds s"
  # A parser may use at most 2 GB, and one input may take at most 10 s; a matcher, whose
  # inputs are a few kilobytes, at most 1 s, so that a blow-up with the input's length
  # shows as a hang and not as a slow run.
  timeout=10
  case $t in filters|patterns) timeout=1 ;; esac
  if ! ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0} \
     UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
     LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp} \
     "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout="$timeout" -print_final_stats=1 \
       -artifact_prefix="$crashes/" "$@" "$corpus" "$root/fuzz/seeds/$t" "$root/fuzz/regressions/$t" \
       2> "$build/$t.log"; then
    status=1
    echo "$t: found a fault; its input is in $crashes" >&2
  fi
  # Runs and coverage from libFuzzer's last status line and its final statistics.
  grep -E '^#[0-9]+.*(DONE|pulse|REDUCE|NEW|INITED)' "$build/$t.log" | tail -1 || true
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$t.log" || true
done
exit $status
