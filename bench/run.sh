#!/bin/sh
# Runs every benchmark built in the given build directory.
set -eu
build_dir=${1:-build-bench}
echo "no benchmarks yet (build directory $build_dir)"
