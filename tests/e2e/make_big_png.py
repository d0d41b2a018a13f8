#!/usr/bin/env python3
"""Writes a PNG of WIDTH x HEIGHT that is slow to decode for its size,
quickly and into a small file, for checks that need a picture that takes
seconds to decode: 16-bit RGB, interlaced in seven passes, every row
Paeth-filtered (the slowest filter to undo), over a pattern that packs well.
Usage: make_big_png.py PATH WIDTH HEIGHT"""
import struct
import sys
import zlib

# Adam7: first column and row, and the steps between them, of each pass.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
BYTES_PER_PIXEL = 6
PAETH = b"\x04"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    # Rows are windows onto one long ramp, so neighbouring rows differ.
    ramp = bytes(range(256)) * (width * BYTES_PER_PIXEL // 256 + 4)
    packer = zlib.compressobj(1)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, 2, 0, 0, 1)))
        for x0, y0, dx, dy in PASSES:
            row_bytes = (width - x0 + dx - 1) // dx * BYTES_PER_PIXEL
            if row_bytes <= 0:
                continue
            for y in range(y0, height, dy):
                start = (y * BYTES_PER_PIXEL) % 768
                data = packer.compress(PAETH + ramp[start:start + row_bytes])
                if data:
                    out.write(chunk(b"IDAT", data))
        out.write(chunk(b"IDAT", packer.flush()))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
