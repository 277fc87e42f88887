#!/bin/sh
# Times the whole tool on the corpus, side by side with a do-nothing static program
# (the floor of any run) and with `unzip -p PKG license.toml`.
set -eu
build_dir=$1
corpus_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
tool="$build_dir/license-summary"
floor="$build_dir/bench/tool/bench_floor"
compare="python3 $here/../compare.py --touched $build_dir/bench/tool/bench_touched"
[ -f "$corpus_dir/manifest.tsv" ] || { echo "tool bench: no corpus in $corpus_dir" >&2; exit 1; }

for name in typical comment-64k entries-65535 \
            metrics-1e3-deflate metrics-1e3-zstd metrics-1e4-deflate metrics-1e4-zstd \
            metrics-1e5-deflate metrics-1e5-zstd metrics-1e6-deflate metrics-1e6-zstd; do
  pkg="$corpus_dir/$name.zip"
  [ -f "$pkg" ] || continue
  # A short run is a couple of milliseconds on a shared machine whose speed drifts:
  # hundreds of interleaved runs keep its medians steady, at a second or two each.
  case $name in
    metrics-1e6-*) runs=10 ;;
    metrics-1e5-*) runs=20 ;;
    metrics-1e4-*) runs=60 ;;
    *) runs=200 ;;
  esac
  echo "-- $name"
  # The floor is timed in a group of its own with the tool: whichever command ran right
  # after `unzip -p` (a larger, dynamically linked process) was slowed by about a fifth
  # here, which no order of three commands spreads fairly over two-millisecond runs.
  case $name in
    *-zstd)
      deflate="$corpus_dir/${name%-zstd}-deflate.zip"
      $compare --runs $runs "tool=$tool -p $pkg" "tool-deflate=$tool -p $deflate" ;;
    typical | comment-*)
      $compare --runs $runs "tool=$tool -p $pkg" "floor=$floor"
      $compare --runs $runs "tool=$tool -p $pkg" "unzip=unzip -p $pkg license.toml" ;;
    *)
      $compare --runs $runs "tool=$tool -p $pkg" "unzip=unzip -p $pkg license.toml" ;;
  esac
done
