"""Writes a copy of the orb image grown to an exact size, for the extraction benchmark.

The padding goes into a private ancillary chunk ("lmPd") before IEND, so the file is still a
valid PNG that the product loads and draws as usual. The padding bytes come from a seeded
generator: a file system that compresses or skips zeros would otherwise flatter the figures.

    make_large_flag.py SOURCE.png MEBIBYTES OUTPUT.png
"""
import random
import struct
import sys
import zlib

CHUNK_OVERHEAD = 12  # length, type and CRC around the data
PADDING_TYPE = b"lmPd"  # ancillary, private, safe to copy
IEND = b"\x00\x00\x00\x00IEND\xaeB`\x82"


def padding_chunk(data):
    return (struct.pack(">I", len(data)) + PADDING_TYPE + data
            + struct.pack(">I", zlib.crc32(PADDING_TYPE + data)))


def grown_png(source, size):
    if not source.endswith(IEND):
        raise SystemExit("the source image does not end with a plain IEND chunk")
    body = source[:-len(IEND)]
    padding = size - len(source) - CHUNK_OVERHEAD
    if padding < 0:
        raise SystemExit(f"{size} bytes is smaller than the source image")
    return body + padding_chunk(random.Random(size).randbytes(padding)) + IEND


def main(source_path, mebibytes, output_path):
    with open(source_path, "rb") as source:
        grown = grown_png(source.read(), int(mebibytes) * 1024 * 1024)
    with open(output_path, "wb") as output:
        output.write(grown)


if __name__ == "__main__":
    main(*sys.argv[1:])
