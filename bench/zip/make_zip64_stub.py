#!/usr/bin/env python3
"""make_zip64_stub.py OUT TEXT_FILE [PREFIX_GIB]: a ZIP64 archive holding TEXT_FILE as
license.toml (stored) behind PREFIX_GIB GiB (default 3) of prepended zeros.

The prefix is a hole in a sparse file, so the archive takes a few KB of disk. The ZIP64
locator names the end record's offset within the archive, as a tool that packed it
before the prefix was added would: a reader finds the record by searching forwards
through the whole prefix.
"""
import struct
import sys
import zlib


def archive(name, data):
    crc = zlib.crc32(data)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, 0, 0, crc, len(data), len(data),
                        len(name), 0) + name + data
    zip64_extra = struct.pack("<HHQQQ", 0x0001, 24, len(data), len(data), 0)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, 0, 0, crc,
                          0xFFFFFFFF, 0xFFFFFFFF, len(name), len(zip64_extra), 0, 0, 0, 0,
                          0xFFFFFFFF) + name + zip64_extra
    directory_offset = len(local)
    end64_offset = directory_offset + len(central)
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(central),
                        directory_offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, end64_offset, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return local + central + end64 + locator + end


def main():
    out, text_file = sys.argv[1], sys.argv[2]
    prefix = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with open(text_file, "rb") as f:
        data = f.read()
    with open(out, "wb") as f:
        f.seek(prefix << 30)
        f.write(archive(b"license.toml", data))


if __name__ == "__main__":
    main()
