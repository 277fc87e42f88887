#!/usr/bin/env python3
"""Packs examples/license.toml into examples/license.zip (DEFLATE, fixed timestamp,
so the package is the same byte for byte on every run)."""
import pathlib
import zipfile

here = pathlib.Path(__file__).resolve().parent
info = zipfile.ZipInfo("license.toml", date_time=(2024, 2, 1, 0, 0, 0))
info.compress_type = zipfile.ZIP_DEFLATED
info.external_attr = 0o644 << 16
with zipfile.ZipFile(here / "license.zip", "w") as archive:
    archive.writestr(info, (here / "license.toml").read_bytes())
