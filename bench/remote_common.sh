# Shared by the remote-vault benchmarks (sourced, not run): the work folder, the home-folder
# tree and the small helpers. Expects root, total_mb and files to be set.

# QUARN_BENCH_DIR keeps the generated tree between calls; without it everything lives
# in a temporary folder.
if [ -n "${QUARN_BENCH_DIR:-}" ]; then
  work=$QUARN_BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
src=$work/home-$total_mb-$files
if [ ! -f "$src.done" ]; then
  rm -rf "$src"
  echo "generating $files files, $total_mb MB in all, under $src" >&2
  python3 "$root/bench/gen_tree.py" home "$src" "$total_mb" "$files"
  touch "$src.done"
fi

PRIO=(nice -n 10 ionice -c2 -n7)
# QUARN_TORVIK names another torvik to measure (a build before a change).
torvik=${QUARN_TORVIK:-$build/torvik/torvik}
export QUARN_ENGINE1_PASSWORD=bench QUARN_DEVICE_ID=bench
b64() { printf %s "$1" | base64 -w0; }
same_tree() { diff -r "$1" "$2" > /dev/null || { echo "the copy differs from $1: $2"; exit 1; }; }
