#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

Deterministic (fixed timestamps, fixed compressor levels): running it again gives the same
files. Inputs that once crashed a target are kept beside them as regression-* files, which
this script leaves alone. Needs the zstd command for the method-93 package.
"""
import io
import pathlib
import random
import runpy
import string
import struct
import subprocess
import warnings
import zipfile
import zlib

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
STAMP = (2024, 2, 1, 0, 0, 0)


# The records of the end-to-end fixtures seed the record targets too.
_FIXTURES = runpy.run_path(str(HERE.parent / "tests" / "e2e" / "fixtures" / "make_fixtures.py"))
RECORD = _FIXTURES["FULL"]
# The smallest record that reads: the fixtures' minimal one without its support start.
MINIMAL = _FIXTURES["MINIMAL"].replace('support_start = "2024-01-15"\n', "")

BASE = MINIMAL.replace('lid = "urn:uuid:00000000-0000-4000-8000-000000000000"\n', "")

# Each a full record with one line changed: the other forms each field accepts or refuses.
RECORD_VARIANTS = {
    "lid-plain": 'lid = "7c9e6679742540de944be07fc1f90ae7"',
    "lid-upper": 'lid = "7C9E6679-7425-40DE-944B-E07FC1F90AE7"',
    "lid-empty": 'lid = ""',
    "lid-integer": "lid = 5",
    "support-stop-inf": "support_stop = inf",
    "support-start-space": 'support_start = " 2024-01-15"',
    "valid-thru-date-literal": "valid_thru = 2024-01-15",
    "release-negative": "major_release = -1",
    "release-float": "major_release = 1.5",
    "metrics-inline": "metrics = { a = 1, b = inf, c = 4294967295 }",
    "metrics-bad-limit": "metrics = { a = -1 }",
    "unknown-key": 'comment = "x"',
    "upper-key": 'USER_NAME = "x"',
    "license-start-out-of-range": 'license_start = "2024-02-30"',
    "user-name-integer": "user_name = 5",
}

TOML = {
    "types": """\
# Every kind of value.
string = "a \\"quoted\\" \\u00e9 \\U0001F600 text"
literal = 'C:\\path'
multi = \"\"\"
first \\
  joined\"\"\"
multi-literal = '''
raw ''
'''
int = +99
hex = 0xDEAD_beef
oct = 0o755
bin = 0b1101
float = -3.14e-2
special = [inf, -inf, nan, +nan]
bool = true
odt = 1979-05-27T07:32:00.999999-07:00
ldt = 1979-05-27 07:32:00
ld = 1979-05-27
lt = 00:32:00.5
array = [1, [2, 3], "four", { five = 5 }]
inline = { a.b = 1, "c" = [] }
""",
    "tables": """\
[a]
x = 1
[a.b.c]
y = 2
[[list]]
n = 1
[[list]]
n = 2
[[list.sub]]
m = 3
[dotted]
k.l.m = 4
"quoted key" = 5
'' = 6
""",
    "crlf": "a = 1\r\n[t]\r\nb = \"x\"\r\n",
    "bom": "\ufeffkey = \"value\"\n",
    "error-duplicate": "a = 1\na = 2\n",
    "error-extend": "a = 1\na.b = 2\n",
    "error-inline": "t = { a = 1, }\n",
    "error-nesting": "a = " + "[" * 130 + "]" * 130 + "\n",
    "error-string": 'a = "unterminated\n',
    "record": RECORD,
}

FLUENT = {
    "features": """\
### Resource comment

## Group comment

# Message comment
hello = Hello, { $name }!
    .title = Greeting
-brand = { $case ->
    [nominative] Product
   *[other] Products
}
    .gender = neuter
about = About { -brand(case: "nominative") } and { -brand.gender }
count = { $count ->
    [0] none
    [one] one item
   *[other] { NUMBER($count, minimumFractionDigits: 2) } items
}
escapes = { "\\u00e9\\"\\\\" } { 1.50 } { -3 }
multi =
    First line
      indented line
    Last line
ref = { hello } { hello.title }
cycle-a = { cycle-b }
cycle-b = { cycle-a }
attrs-only =
    .a = A
""",
    "junk": """\
good = fine
bad = { $
oops
-term-no-value =
= nothing
also-good = still { "ok" }
sel = { $x ->
    [a] A
}
""",
    "crlf": "a = one\r\nb =\r\n    two\r\n",
}

LOCALE = {
    "posix": "ru_RU.UTF-8",
    "posix-latin": "sr_RS@latin",
    "posix-valencia": "ca_ES.UTF-8@valencia",
    "posix-saaho": "aa_ER.UTF-8@saaho",
    "posix-unknown-variant": "de_DE@phonebookorder",
    "c-locale": "C.UTF-8",
    "range": "EN-latn-us-Valencia",
    "range-wildcard": "*-Latn-*",
    "list": "ru,messages=en-US,de,*",
    "env-lang": "LANG=ru_RU.UTF-8",
    "env-accept": "HTTP_ACCEPT_LANGUAGE=ru-RU,ru;q=0.9\nLANG=en_US.UTF-8",
    "env-lc-all-empty": "LC_ALL=\nLANG=ru_RU.UTF-8",
    "env-categories": "LANG=en_US.UTF-8\nLC_MESSAGES=ru_RU.UTF-8\nLC_TIME=C\nLANGUAGE=ru:de_DE::C",
    "identifier": "sr_Latn_RS_ijekavsk_1994",
}

CLI = {
    "path": ["license-summary", "-p", "pkg.zip"],
    "long-path": ["/usr/local/bin/tool", "--license-path", "-p"],
    "bare": ["/usr/local/bin/tool"],
    "help": ["./bin/tool", "--help"],
    "help-trailing": ["tool", "help", "-p", "x"],
    "ended": ["tool", "--", "--help"],
    "path-is-help": ["tool", "-p", "--help"],
    "duplicate": ["tool", "-p", "a", "--license-path", "b"],
    "missing-value": ["tool", "-p"],
    "odd-names": ["a/..", "-px", ""],
}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data if isinstance(data, bytes) else data.encode())


def zip_with(entries, method=zipfile.ZIP_DEFLATED, comment=b"", force_zip64=False):
    """An archive made by Python's zipfile, as bytes."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=STAMP)
            info.compress_type = method
            info.external_attr = 0o644 << 16
            with archive.open(info, "w", force_zip64=force_zip64) as out:
                out.write(data)
        archive.comment = comment
    return buffer.getvalue()


def hand_made_zip(name, method, data, compressed, flags=0, extra=b"", declared=None):
    """One entry written record by record (APPNOTE 4.3), for what zipfile cannot write;
    `declared` overrides the uncompressed size written."""
    crc = zlib.crc32(data) & 0xFFFFFFFF
    size = len(data) if declared is None else declared
    date = (2024 - 1980) << 9 | 2 << 5 | 1
    local = struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", 63, flags, method, 0, date, crc,
                        len(compressed), size, len(name), len(extra))
    central = struct.pack("<4sHHHHHHIIIHHHHHII", b"PK\x01\x02", 63, 63, flags, method, 0, date,
                          crc, len(compressed), size, len(name), len(extra), 0, 0, 0, 0, 0)
    local_all = local + name + extra + compressed
    central_all = central + name + extra
    end = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, 1, 1, len(central_all), len(local_all), 0)
    return local_all + central_all + end


def patch_central(data, offset, fmt, value):
    data = bytearray(data)
    position = data.index(b"PK\x01\x02")
    struct.pack_into(fmt, data, position + offset, value)
    return bytes(data)


def zstd_of(data, level=19):
    return subprocess.run(["zstd", "-q", "-%d" % level, "-c", "--no-check"], input=data,
                          capture_output=True, check=True).stdout


def skippable_frame(payload):
    return struct.pack("<II", 0x184D2A50, len(payload)) + payload


def deflate_of(data):
    compressor = zlib.compressobj(6, zlib.DEFLATED, -zlib.MAX_WBITS)
    return compressor.compress(data) + compressor.flush()


def bzip2_of(data):
    return subprocess.run(["bzip2", "-9", "-c"], input=data, capture_output=True,
                          check=True).stdout


def large_record(metrics):
    """A valid record with `metrics` metrics of random names: its streams are larger than
    64 KiB compressed, where DEFLATE is decoded in one call."""
    rng = random.Random(20240201)
    lines = "".join("%s = %d\n" % ("".join(rng.choice(string.ascii_lowercase) for _ in range(20)),
                                   rng.randrange(1, 100000)) for _ in range(metrics))
    return (MINIMAL.replace("metrics = {}\n", "") + "[metrics]\n" + lines).encode()


def unpack_seeds():
    record = MINIMAL.encode()
    full = RECORD.encode()
    entry = [("license.toml", record)]
    seeds = {
        "stored": zip_with(entry, zipfile.ZIP_STORED),
        "deflate": zip_with([("license.toml", full)]),
        "bzip2": zip_with(entry, zipfile.ZIP_BZIP2),
        "zip64": zip_with(entry, zipfile.ZIP_STORED, force_zip64=True),
        "comment": zip_with(entry, comment=b"an archive comment"),
        "stub": b"#!/bin/sh\nexit 0\n" + zip_with(entry),
        "two-entries": zip_with([("license.toml", b"x = 1\n"), ("docs/readme.txt", b"hi\n"),
                                 ("license.toml", record)]),
        "missing-entry": zip_with([("LICENSE.TOML", record)]),
        "empty-entry": zip_with([("license.toml", b"")], zipfile.ZIP_STORED),
        "not-utf8": zip_with([("license.toml", b'user_name = "caf\xe9"\n')], zipfile.ZIP_STORED),
        "bad-record": zip_with([("license.toml", b"user_name = 5\n")], zipfile.ZIP_STORED),
    }
    seeds["zstd"] = hand_made_zip(b"license.toml", 93, record, zstd_of(record))
    seeds["unsupported-method"] = hand_made_zip(b"license.toml", 14, record, record)
    seeds["encrypted"] = patch_central(seeds["stored"], 8, "<H", 1)
    seeds["bad-crc"] = patch_central(seeds["stored"], 16, "<I", 0x12345678)
    aes = struct.pack("<HHHHBH", 0x9901, 7, 2, 0x4541, 3, 8)
    seeds["aes"] = hand_made_zip(b"license.toml", 99, record, record, flags=1, extra=aes)
    seeds["aes-flag-clear"] = hand_made_zip(b"license.toml", 99, record, record, extra=aes)
    # ZIP64 records that zipfile does not write, as the end-to-end fixtures hold them.
    for name in ("zip64-short-aes", "zip64-locator-disk"):
        seeds[name] = (HERE.parent / "tests" / "e2e" / "fixtures" / (name + ".zip")).read_bytes()
    # Zstandard beyond one frame of the declared size: the buffer decoded into again as it
    # grows, and frames after frames, a skippable one among them.
    seeds["zstd-understated"] = hand_made_zip(b"license.toml", 93, full, zstd_of(full),
                                              declared=10)
    half = len(full) // 2
    seeds["zstd-frames"] = hand_made_zip(
        b"license.toml", 93, full,
        zstd_of(full[:half]) + skippable_frame(b"skipped") + zstd_of(full[half:], 3))
    for name, data in seeds.items():
        write(CORPUS / "unpack" / name, data)

    # Packages of 64 KiB and more, for the run with long inputs.
    large = large_record(4500)
    # Named apart from the short packages, beside which that run copies them.
    large_seeds = {
        "large-deflate-whole": hand_made_zip(b"license.toml", 8, large, deflate_of(large)),
        "large-deflate-whole-understated": hand_made_zip(b"license.toml", 8, large,
                                                         deflate_of(large), declared=100),
        "large-zstd-understated": hand_made_zip(b"license.toml", 93, large, zstd_of(large, 3),
                                                declared=100),
        "large-bzip2": hand_made_zip(b"license.toml", 12, large, bzip2_of(large)),
    }
    for name, data in large_seeds.items():
        assert len(data) >= 64 * 1024, name
        write(CORPUS / "unpack-large" / name, data)


def decode_seeds():
    """Entry data for the decoder target: method (0 stored, 1 DEFLATE, 2 bzip2, 3 Zstandard),
    how the declared size relates to the decoded one (0 equal, 1 half, 2 none, 3 more), then
    the data itself."""
    text = RECORD.encode()
    large = large_record(4500)
    half = len(text) // 2
    seeds = {
        "stored": (0, 0, text),
        "deflate": (1, 0, deflate_of(text)),
        "bzip2": (2, 0, bzip2_of(text)),
        "zstd": (3, 0, zstd_of(text)),
        "zstd-understated": (3, 1, zstd_of(text)),
        "zstd-frames": (3, 0, zstd_of(text[:half]) + skippable_frame(b"skipped") +
                        zstd_of(text[half:], 3)),
        "deflate-large": (1, 0, deflate_of(large)),
        "deflate-large-undeclared": (1, 2, deflate_of(large)),
        "zstd-large-understated": (3, 1, zstd_of(large, 3)),
        "bzip2-large": (2, 3, bzip2_of(large)),
    }
    for name, (method, size_mode, data) in seeds.items():
        write(CORPUS / "decode" / name, bytes([method, size_mode]) + data)


def main():
    # The two-entries seed repeats a name on purpose.
    warnings.simplefilter("ignore", UserWarning)
    for name, text in TOML.items():
        write(CORPUS / "toml" / name, text)
    write(CORPUS / "record" / "full", RECORD)
    write(CORPUS / "record" / "minimal", MINIMAL)
    write(CORPUS / "record" / "crlf", RECORD.replace("\n", "\r\n"))
    write(CORPUS / "record" / "empty", "")
    for name, line in RECORD_VARIANTS.items():
        write(CORPUS / "record" / name, line + "\n" + BASE)
    for source in ("en", "ru"):
        write(CORPUS / "fluent" / source, (HERE.parent / "resources" / (source + ".ftl")).read_bytes())
    for name, text in FLUENT.items():
        write(CORPUS / "fluent" / name, text)
    for name, text in LOCALE.items():
        write(CORPUS / "locale" / name, text)
    for name, args in CLI.items():
        write(CORPUS / "cli" / name, "\0".join(args))
    write(CORPUS / "cli" / "not-utf8", b"tool\0-p\0caf\xe9")
    unpack_seeds()
    decode_seeds()


if __name__ == "__main__":
    main()
