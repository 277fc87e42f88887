#!/bin/sh
# Runs every benchmark: each bench/<name>/run.sh, given the build directory and the
# corpus directory (generated once by ../shared/bench/make_corpus.py).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "${1:-build-bench}" && pwd)
corpus_dir="$build_dir/corpus"
generator="$here/../../shared/bench/make_corpus.py"
if [ ! -f "$corpus_dir/manifest.tsv" ]; then
  if [ -f "$generator" ]; then
    python3 "$generator" "$corpus_dir"
  else
    echo "bench: corpus generator $generator not found; corpus benchmarks will skip" >&2
  fi
fi
found=0
for script in "$here"/*/run.sh; do
  [ -f "$script" ] || continue
  found=1
  echo "== $(basename "$(dirname "$script")")"
  sh "$script" "$build_dir" "$corpus_dir"
done
[ "$found" = 1 ] || echo "no benchmarks yet"
