#!/usr/bin/env python3
"""Writes an 8-bit RGB PNG of WIDTH x HEIGHT with a pattern of stripes,
quickly and in little memory, for checks that need a picture that takes
seconds to decode.
Usage: make_big_png.py PATH WIDTH HEIGHT"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    # Rows are windows onto one long ramp, so neighbouring rows differ.
    ramp = bytes(range(256)) * (width * 3 // 256 + 4)
    packer = zlib.compressobj(1)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        for y in range(height):
            start = (y * 3) % 768
            data = packer.compress(b"\x00" + ramp[start:start + width * 3])
            if data:
                out.write(chunk(b"IDAT", data))
        out.write(chunk(b"IDAT", packer.flush()))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
