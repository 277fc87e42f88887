#!/bin/sh
# Catalogue benchmarks: in-process timings, then whole processes against an empty one.
# Usage: sh run.sh BUILD_DIR CORPUS_DIR (the corpus is not used here).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$1
"$build_dir/bench/i18n/i18n_bench" --benchmark_min_time=0.2
LANG=ru_RU.UTF-8 python3 "$here/../compare.py" --runs 200 \
  "empty=$build_dir/bench/i18n/i18n_empty_main" \
  "catalogue=$build_dir/bench/i18n/i18n_startup"
