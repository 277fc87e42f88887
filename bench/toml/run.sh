#!/bin/sh
# TOML reader benchmark: throughput against toml++ (10^3 to 10^6 entries), then whole-process
# time and peak memory for 10^5 and 10^6 entries. Usage: sh run.sh BUILD_DIR CORPUS_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$1
bin="$build_dir/bench/toml"
work="$build_dir/bench/toml/documents"
mkdir -p "$work"

"$bin/toml_throughput" --benchmark_min_time=0.5

for n in 100000 1000000; do
  file="$work/metrics-$n.toml"
  [ -f "$file" ] || "$bin/toml_make_document" "$n" "$file"
  echo "-- $n entries, $(wc -c < "$file") bytes"
  "$bin/toml_parse_file" read "$file"
  "$bin/toml_parse_file" ours "$file"
  "$bin/toml_parse_file" tomlpp "$file"
  python3 "$here/../compare.py" --runs 10 \
    "read=$bin/toml_parse_file read $file" \
    "ours=$bin/toml_parse_file ours $file" \
    "toml++=$bin/toml_parse_file tomlpp $file"
done
