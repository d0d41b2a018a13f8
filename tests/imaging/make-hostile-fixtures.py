#!/usr/bin/env python3
"""Writes tests/imaging/data/hostile/: tiny files that declare huge pictures,
one or more per reader. Each reader may allocate only what such a file's bytes
can fill at its format's largest expansion, plus a fixed allowance, so none of
them may cost more than a few dozen MiB. The JPEG and PNG ones are library
fixtures with their declared size raised. The "past-bound" files declare one
row more than their reader may allocate for their bytes: a bound any more
generous than the format's own takes them. Every name ends in the size the
file declares ("-<width>x<height>.ext"), which the test reads. Files found by
fuzzing are kept beside these, named the same way."""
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


def gif_with_data(width, height, data_bytes):
    """A screen the one frame covers, its LZW data padded to data_bytes."""
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    descriptor = b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    blocks = b""
    rest = data_bytes - 2  # the terminator and the trailer
    while rest > 0:
        size = min(255, rest - 1)
        blocks += bytes([size]) + (b"\x44\x01" + b"\0" * 253)[:size]
        rest -= size + 1
    return head + descriptor + bytes([2]) + blocks + b"\0\x3B"


def grey_png(width, height, idat):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def tiff_packbits_grey(width, height, strip):
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 32773), (262, 3, 1),
               (273, 4, 8 + 2 + 12 * 9 + 4), (277, 3, 1), (278, 4, height), (279, 4, len(strip))]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        ifd += struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    return b"II*\0" + struct.pack("<I", 8) + ifd + b"\0\0\0\0" + strip


def most_made(data_bytes, unit_bytes, per_unit):
    return -(-data_bytes // unit_bytes) * per_unit


def most_lzw_symbols(codes):
    return codes * 4096 if codes >= 8192 else codes * (codes + 1) // 2


ALLOWANCE = 1 << 23  # pixels a file may have beyond what its data can make


def just_past(width, most_pixels):
    """The height that puts a width-wide picture one row past its bound."""
    return (most_pixels + ALLOWANCE) // width + 1


def past_bound_files():
    """name -> content; the name carries the declared size."""
    files = {}
    # BMP, 8-bit runs: two bytes make at most 255 pixels or a row.
    runs = b"\xFF\0" * 99 + b"\0\1"
    height = just_past(4096, most_made(len(runs), 2, 4096))
    files[f"past-bound-rle8-4096x{height}.bmp"] = bmp(4096, height, 8, 1, b"\0\0\0\0", runs)
    # GIF: LZW codes of at least two bits.
    data_bytes = 300
    height = just_past(4096, most_lzw_symbols(data_bytes * 4))
    files[f"past-bound-4096x{height}.gif"] = gif_with_data(4096, height, data_bytes)
    # JPEG: a byte stands for at most 512 pixels.
    size = len((data / "library/jpeg_444.jpg").read_bytes())
    height = just_past(4096, size * 512)
    files[f"past-bound-4096x{height}.jpg"] = with_jpeg_size("library/jpeg_444.jpg", 4096, height)
    # PCX: two bytes of runs make at most 63 bytes of a line; 512 bytes a line.
    runs = b"\xFF\0" * 261
    height = just_past(4096, -(-most_made(len(runs), 2, 63) // 512) * 4096)
    files[f"past-bound-4096x{height}.pcx"] = pcx(4096, height, 1, 1, 512, True, runs)
    # PGX: whole rows of samples.
    height = just_past(256, 3 * 256)
    files[f"past-bound-256x{height}.pgx"] = f"PG ML + 8 256 {height}\n".encode() + b"\x80" * 768
    # PNM, binary: whole rows; text: a sample and a separator at least.
    height = just_past(256, 3 * 256)
    files[f"past-bound-binary-256x{height}.pgm"] = f"P5 256 {height} 255\n".encode() + b"\x80" * 768
    samples = b"1 " * 300
    height = just_past(64, -(-(len(samples) + 1) // 2))
    files[f"past-bound-text-64x{height}.pgm"] = f"P2 64 {height} 255\n".encode() + samples
    # Sun raster: three bytes of runs make at most 256 bytes; 4096 bytes a row.
    runs = b"\x80\xFF\0" * 100
    height = just_past(4096, -(-most_made(len(runs), 3, 256) // 4096) * 4096)
    files[f"past-bound-rle-4096x{height}.ras"] = sun(4096, height, 8, 2, runs)
    # Targa: a packet of a header byte and one pixel makes at most 128.
    runs = b"\xFF\0\0\0" * 100
    height = just_past(4096, most_made(len(runs), 4, 128))
    files[f"past-bound-rle-4096x{height}.tga"] = targa(4096, height, 10, 24, runs)
    # TIFF, PackBits: two bytes make at most 128.
    strip = b"\x81\0" * 200
    height = just_past(4096, most_made(len(strip), 2, 128))
    files[f"past-bound-packbits-4096x{height}.tif"] = tiff_packbits_grey(4096, height, strip)
    # PNG: stored rows (a filter byte each) are at most 1032 times the file,
    # with no allowance.
    idat = zlib.compress(b"\0" * 600, 0)
    size = len(grey_png(4096, 1, idat))
    height = size * 1032 // 4097 + 1
    files[f"past-bound-4096x{height}.png"] = grey_png(4096, height, idat)
    return files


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

FILES.update(past_bound_files())

out.mkdir(exist_ok=True)
for name, content in FILES.items():
    (out / name).write_bytes(content)
