#!/usr/bin/env python3
"""make_large.py OUTDIR: a ~10 MB license.toml as deflate, bzip2 and Zstandard archives.

The text comes from the shared corpus generator, so it looks like the other packages.
"""
import os
import random
import shutil
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "..", "shared", "bench"))
import make_corpus  # noqa: E402


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    text = make_corpus.license_text(365000, random.Random(20240201))
    for label, method in (("deflate", zipfile.ZIP_DEFLATED), ("bzip2", zipfile.ZIP_BZIP2)):
        with zipfile.ZipFile(os.path.join(outdir, "large-%s.zip" % label), "w",
                             compression=method) as zf:
            info = zipfile.ZipInfo("license.toml", date_time=(2024, 2, 1, 0, 0, 0))
            info.compress_type = method
            zf.writestr(info, text)
    make_corpus.write_single_entry_zip(os.path.join(outdir, "large-zstd.zip"), "license.toml",
                                       text, 93, shutil.which("zstd"))
    print("large entry: %d bytes" % len(text))


if __name__ == "__main__":
    main()
