# Sourced by every benchmark script, first thing: marks every process the script starts,
# and at its end names and stops any of them still running. The mark is a variable of
# the environment, so it follows a process that left its parent (a daemon, the child of
# a subshell) as well as the script's direct children.
export QUARN_BENCH_MARK="$$.${EPOCHREALTIME/./}"

# Sets bench_left to the processes still running that carry the mark, this shell and
# its subshells aside. Reads /proc with builtins only, so that the search itself starts
# nothing that would carry the mark.
bench_marked() {
  local f p kv
  bench_left=()
  for f in /proc/[0-9]*/environ; do
    p=${f#/proc/}
    p=${p%/environ}
    if [ "$p" = "$$" ] || [ "$p" = "$BASHPID" ]; then continue; fi
    { while IFS= read -r -d '' kv; do
        if [ "$kv" = "QUARN_BENCH_MARK=$QUARN_BENCH_MARK" ]; then bench_left+=("$p"); break; fi
      done < "$f"; } 2> /dev/null || true
  done
}

# Call at the very end (the EXIT trap, after the script stopped what it knows of):
# fails, naming them, when processes the script started are still running, and stops
# them. What is on its way out is given a few seconds first.
bench_check_left() {
  local i p
  for ((i = 0; i < 10; i++)); do
    bench_marked
    [ ${#bench_left[@]} -eq 0 ] && return 0
    sleep 0.3
  done
  for p in "${bench_left[@]}"; do
    echo "left running by this benchmark, now stopped: $p $(tr '\0' ' ' < "/proc/$p/cmdline" 2> /dev/null)" >&2
    kill "$p" 2> /dev/null || true
  done
  return 1
}

# Makes $work a new temporary folder that goes at the end, when the check above is made;
# call in place of setting the EXIT trap.
bench_temp_work() {
  work=$(mktemp -d)
  trap 'rc=$?; rm -rf "$work"; bench_check_left || rc=1; exit $rc' EXIT
}

# Sets work to QUARN_BENCH_DIR (made if missing), where a script keeps what it generates
# between calls, or else to a new temporary folder.
bench_work_dir() {
  if [ -n "${QUARN_BENCH_DIR:-}" ]; then
    work=$QUARN_BENCH_DIR
    mkdir -p "$work"
  else
    work=$(mktemp -d)
  fi
}
