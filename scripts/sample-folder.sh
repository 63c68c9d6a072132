# Sourced by the demos. make_sample DIR makes the sample folder DIR: small and large
# files, an empty folder, a symbolic link.
make_sample() {
  mkdir -p "$1/docs/notes" "$1/empty"
  echo "hello" > "$1/a.txt"
  seq 1 200000 > "$1/docs/numbers.txt"
  head -c 3000000 /dev/urandom > "$1/docs/random.bin"
  printf 'note %s\n' one two three > "$1/docs/notes/n.txt"
  ln -s a.txt "$1/link"
}
