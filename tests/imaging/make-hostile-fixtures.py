#!/usr/bin/env python3
"""Writes tests/imaging/data/hostile/: tiny files that declare huge pictures,
one or more per reader. Each reader may allocate only what such a file's bytes
can fill at its format's largest expansion, plus a fixed allowance, so none of
them may cost more than a few dozen MiB. The JPEG and PNG ones are library
fixtures with their declared size raised."""
import pathlib
import struct
import zlib

here = pathlib.Path(__file__).resolve().parent
data = here / "data"
out = data / "hostile"


def bmp(width, height, bits, compression, palette, pixels):
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 0, 0, len(palette) // 4, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def targa(width, height, kind, bits, pixels):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, width, height, bits, 0) + pixels


def pcx(width, height, bits, planes, bytes_per_line, encoded, pixels):
    head = struct.pack("<BBBBHHHH", 0x0A, 5, 1 if encoded else 0, bits, 0, 0, width - 1, height - 1)
    head = head.ljust(65, b"\0") + struct.pack("<BH", planes, bytes_per_line)
    return head.ljust(128, b"\0") + pixels


def sun(width, height, depth, kind, pixels):
    return struct.pack(">8I", 0x59A66A95, width, height, depth, len(pixels), kind, 0, 0) + pixels


def gif(screen, frame_at, frame_size):
    head = b"GIF89a" + struct.pack("<HHBBB", *screen, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    descriptor = b"\x2C" + struct.pack("<HHHHB", *frame_at, *frame_size, 0)
    # Minimum code size 2: clear, index 0, end of information.
    return head + descriptor + bytes([2, 2, 0x44, 0x01, 0, 0x3B])


def with_png_size(name, width, height):
    png = bytearray((data / name).read_bytes())
    png[16:24] = struct.pack(">II", width, height)
    png[29:33] = struct.pack(">I", zlib.crc32(bytes(png[12:29])))
    return bytes(png)


def with_jpeg_size(name, width, height):
    jpeg = bytearray((data / name).read_bytes())
    frame = jpeg.index(b"\xFF\xC0")
    jpeg[frame + 5:frame + 9] = struct.pack(">HH", height, width)
    return bytes(jpeg)


FILES = {
    "plain-16384x16384.pbm": b"P1 16384 16384 0",
    "plain-16384x16384.ppm": b"P3 16384 16384 255\n1 2 3 4 5 6",
    "binary-one-row-256x1048576.pgm": b"P5 256 1048576 255\n" + b"\x80" * 256,
    "rle8-16384x16384.bmp": bmp(16384, 16384, 8, 1, b"\0\0\0\0", b"\xFF\0" * 3 + b"\0\1"),
    "rle4-16384x16384.bmp": bmp(16384, 16384, 4, 2, b"\0\0\0\0", b"\xFF\0" * 3 + b"\0\1"),
    "one-row-64x1000000.bmp": bmp(64, 1000000, 24, 0, b"", b"\x10" * 192),
    "frame-far-into-16384x16384.gif": gif((16384, 16384), (16383, 16383), (1, 1)),
    "frame-16384x16384.gif": gif((16384, 16384), (0, 0), (16384, 16384)),
    "rle-16384x16384.ras": sun(16384, 16384, 8, 2, b"\x80\xFF\0" * 64),
    "raw-one-row-256x1048576.ras": sun(256, 1048576, 8, 1, b"\0" * 256),
    "runs-16384x16384.pcx": pcx(16384, 16384, 1, 1, 2048, True, b"\xFF\0" * 261),
    "rle-16384x16384.tga": targa(16384, 16384, 10, 24, b"\xFF\0\0\0"),
    "mapped-rle-16384x16384.tga": struct.pack("<BBBHHBHHHHBB", 0, 1, 9, 0, 1, 24, 0, 0, 16384, 16384, 8, 0)
    + b"\0\0\0" + b"\xFF\0" * 4,
    "one-row-256x1048576.pgx": b"PG ML + 8 256 1048576\n" + b"\x80" * 256,
    "declared-32000x32000.jpg": with_jpeg_size("library/jpeg_444.jpg", 32000, 32000),
    "declared-30000x20000.png": with_png_size("library/png_rgb8.png", 30000, 20000),
}

out.mkdir(exist_ok=True)
for old in out.iterdir():
    old.unlink()
for name, content in FILES.items():
    (out / name).write_bytes(content)
