#!/bin/sh
# The package reader alone (zip_read_entry) against `unzip -p` on the same archives.
# Usage: sh run.sh BUILD_DIR CORPUS_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$1
corpus_dir=$2
reader="$build_dir/bench/zip/zip_read_entry"
compare="$here/../compare.py"
runs=${ZIP_BENCH_RUNS:-20}
large="$build_dir/zip-large"
if [ ! -f "$large/large-zstd.zip" ]; then
  python3 "$here/make_large.py" "$large"
fi

pair() {
  # pair LABEL READER_ARCHIVE UNZIP_ARCHIVE
  if [ ! -f "$2" ] || [ ! -f "$3" ]; then
    echo "-- $1: missing $2 or $3, skipped"
    return
  fi
  echo "-- $1"
  python3 "$compare" --runs "$runs" \
    "unzip-p=unzip -p $3 license.toml" \
    "zip_read_entry=$reader $2 license.toml"
}

pair "typical package" "$corpus_dir/typical.zip" "$corpus_dir/typical.zip"
pair "65,535-byte comment" "$corpus_dir/comment-64k.zip" "$corpus_dir/comment-64k.zip"
pair "65,536 entries, license.toml last" "$corpus_dir/entries-65535.zip" \
  "$corpus_dir/entries-65535.zip"
pair "10 MB entry, deflate" "$large/large-deflate.zip" "$large/large-deflate.zip"
pair "10 MB entry, bzip2" "$large/large-bzip2.zip" "$large/large-bzip2.zip"
pair "10 MB entry, zstd (unzip: the deflate archive)" "$large/large-zstd.zip" \
  "$large/large-deflate.zip"

# The ZIP64 end record behind 3 GiB of prepended data (a sparse file): the reader searches
# forwards through the whole prefix.
stub="$build_dir/zip-large/zip64-behind-3gib.zip"
if [ ! -f "$stub" ]; then
  python3 "$here/make_zip64_stub.py" "$stub" "$here/../../examples/license.toml" 3
fi
echo "-- ZIP64 end record behind 3 GiB of prepended data"
python3 "$compare" --runs 5 "zip_read_entry=$reader $stub license.toml"
