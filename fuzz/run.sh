#!/bin/sh
# Runs the fuzz targets for SECONDS each, one after another, on scratch copies of their
# seed corpora (BUILD_DIR/fuzz-corpus/<target>), so the repository is never written to.
# Usage: sh fuzz/run.sh BUILD_DIR SECONDS [TARGET...]    (default: every target)
# Fails when a target finds a crash, a leak, a timeout or runs out of memory; the input
# is left in BUILD_DIR/fuzz-artifacts/<target>/. The scratch corpora grow from run to run;
# FUZZ_SEED, when set, fixes libFuzzer's random seed and starts from the seeds alone, so
# that a run repeats the mutations of an earlier one.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "${1:?usage: run.sh BUILD_DIR SECONDS [TARGET...]}" && pwd)
seconds=${2:?usage: run.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
targets=${*:-toml record unpack unpack-large decode fluent locale cli}

# Longest input per target: enough for a record or a small package, short for tags and argv.
# unpack-large runs the unpack target again on packages of up to 256 KiB, and the decoder
# target takes as much: DEFLATE is decoded in one call only from 64 KiB of input.
max_len() {
  case $1 in
    unpack) echo 8192 ;;
    unpack-large | decode) echo 262144 ;;
    locale | cli) echo 512 ;;
    *) echo 4096 ;;
  esac
}

# The fuzz binary of a run: unpack-large is the unpack target with long inputs.
binary_of() {
  case $1 in
    unpack-large) echo unpack ;;
    *) echo "$1" ;;
  esac
}

# Seed folders of a run: the long-input run starts from the short packages too.
seed_dirs() {
  case $1 in
    unpack-large) echo "unpack unpack-large" ;;
    *) echo "$1" ;;
  esac
}

# The record target mutates TOML too, so it gets the TOML tokens besides its own.
dictionaries() {
  case $1 in
    record) echo "toml record" ;;
    unpack-large) echo "unpack" ;;
    *) echo "$1" ;;
  esac
}

failed=""
for target in $targets; do
  binary="$build_dir/fuzz/$(binary_of "$target")_fuzz"
  if [ ! -x "$binary" ]; then
    echo "fuzz: no target for '$target'" >&2
    exit 2
  fi
  for seeds in $(seed_dirs "$target"); do
    if [ ! -d "$here/corpus/$seeds" ]; then
      echo "fuzz: no seed corpus $seeds for '$target'" >&2
      exit 2
    fi
  done
  work="$build_dir/fuzz-corpus/$target"
  artifacts="$build_dir/fuzz-artifacts/$target"
  log="$build_dir/fuzz-logs/$target.log"
  if [ -n "${FUZZ_SEED:-}" ]; then rm -rf "$work"; fi
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  for seeds in $(seed_dirs "$target"); do cp "$here/corpus/$seeds"/* "$work"/; done
  dict="$build_dir/fuzz-logs/$target.dict"
  : > "$dict"
  for d in $(dictionaries "$target"); do
    if [ -f "$here/dict/$d.dict" ]; then cat "$here/dict/$d.dict" >> "$dict"; fi
  done

  echo "fuzz: $target for ${seconds}s"
  status=0
  dict_option=""
  if [ -s "$dict" ]; then dict_option="-dict=$dict"; fi
  seed_option=""
  if [ -n "${FUZZ_SEED:-}" ]; then seed_option="-seed=$FUZZ_SEED"; fi
  # shellcheck disable=SC2086
  "$binary" "$work" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    $dict_option $seed_option -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" \
    -print_final_stats=1 > "$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  corpus=$(ls "$work" | wc -l)
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz: $target FAILED (status $status); input in $artifacts, log in $log" >&2
    failed="$failed $target"
  else
    echo "fuzz: $target ok: ${runs:-?} runs, corpus of $corpus inputs"
  fi
done

if [ -n "$failed" ]; then
  echo "fuzz: failed:$failed" >&2
  exit 1
fi
