#!/bin/sh
# Reading license.toml into the model, next to unzip -p of the same package, and the steps
# of building its metric list.
# Usage: sh run.sh BUILD_DIR CORPUS_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$1
corpus_dir=$2
tool="$build_dir/bench/license/license_read_record"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 1e3 1e4 1e5 1e6; do
  package="$corpus_dir/metrics-$size-deflate.zip"
  [ -f "$package" ] || { echo "license: $package missing, skipped"; continue; }
  unzip -p "$package" license.toml > "$work/license.toml"
  echo "-- metrics $size ($(wc -c < "$work/license.toml") bytes of TOML)"
  python3 "$here/../compare.py" --runs 10 \
    "unzip -p=unzip -p $package license.toml" \
    "cat=cat $work/license.toml" \
    "read+model=$tool $work/license.toml"
  # The steps of building the metric list, timed apart, with the peaks of memory.
  "$build_dir/bench/license/license_sort_names" "$work/license.toml" 5
done
