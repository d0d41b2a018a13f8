#!/usr/bin/env python3
"""Helpers for make-library-fixtures.sh: the source pictures the encoders start
from (8-bit PAM, which are also the pixels the fixtures must decode to), an
EXIF orientation segment for JPEG files, and the two TIFF codecs no Debian
tool writes (NeXT and ThunderScan), built byte by byte."""
import struct
import sys

W, H = 37, 23  # odd sizes: row padding and subsampled chroma edges

PALETTE = [(0, 0, 0), (255, 255, 255), (200, 30, 30), (30, 200, 30), (30, 30, 200), (240, 220, 10),
           (10, 200, 220), (190, 20, 200), (128, 128, 128), (64, 32, 16), (250, 140, 60), (90, 160, 250),
           (255, 190, 200), (20, 90, 40), (130, 110, 210), (170, 170, 120)]


def write_pam(path, width, height, pixels):
    """pixels: list of rows of (r, g, b, a)."""
    with open(path, 'wb') as out:
        out.write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (width, height))
        for row in pixels:
            out.write(bytes(v for px in row for v in px))


def picture(fn):
    return [[fn(x, y) for x in range(W)] for y in range(H)]


def grey(v):
    return (v, v, v, 255)


SOURCES = {
    'rgb': lambda x, y: ((x * 255) // (W - 1), (y * 255) // (H - 1), (x * y * 13 + 7 * x) % 256, 255),
    'rgba': lambda x, y: ((x * 255) // (W - 1), (y * 255) // (H - 1), (x * y * 13) % 256, ((x + 2 * y) * 5) % 256),
    'grey': lambda x, y: grey((x * 5 + y * 9) % 256),
    'grey4': lambda x, y: grey(17 * ((x + y) % 16)),
    'grey2': lambda x, y: grey(85 * ((x // 2 + y) % 4)),
    'bilevel': lambda x, y: grey(255 * ((x // 3 + y // 2) % 2)),
    'palette': lambda x, y: PALETTE[(x // 3 + 2 * y) % 16] + (255,),
    'palette_trans': lambda x, y: (0, 0, 0, 0) if (x // 3 + 2 * y) % 16 == 0 else PALETTE[(x // 3 + 2 * y) % 16] + (255,),
    'greya': lambda x, y: ((x * 7) % 256, (x * 7) % 256, (x * 7) % 256, (y * 11) % 256),
    # Smooth enough that lossy codecs stay close to it.
    'smooth': lambda x, y: (40 + x * 5, 30 + y * 8, 200 - x * 2 - y * 2, 255),
    'smooth_grey': lambda x, y: grey(30 + x * 3 + y * 4),
}


def sources(folder):
    for name, fn in SOURCES.items():
        write_pam('%s/src_%s.pam' % (folder, name), W, H, picture(fn))


def exif_orientation(src, dst, value):
    """Copies a JPEG file, adding an APP1 Exif segment whose first directory
    holds only the orientation tag (big-endian, as many cameras write)."""
    data = open(src, 'rb').read()
    assert data[:2] == b'\xff\xd8'
    tiff = b'MM\x00\x2a' + struct.pack('>I', 8) + struct.pack('>H', 1)
    tiff += struct.pack('>HHIHH', 0x0112, 3, 1, int(value), 0) + struct.pack('>I', 0)
    payload = b'Exif\x00\x00' + tiff
    segment = b'\xff\xe1' + struct.pack('>H', len(payload) + 2) + payload
    open(dst, 'wb').write(data[:2] + segment + data[2:])


def _scan_segments(data):
    """(start, end) of each scan, from its SOS marker to the next marker."""
    scans = []
    at = 2
    while at + 4 <= len(data):
        assert data[at] == 0xFF
        marker = data[at + 1]
        if marker == 0xD9:
            break
        length = struct.unpack('>H', data[at + 2:at + 4])[0]
        end = at + 2 + length
        if marker == 0xDA:
            while not (data[end] == 0xFF and data[end + 1] not in (0x00,) and not 0xD0 <= data[end + 1] <= 0xD7):
                end += 1
            scans.append((at, end))
        at = end
    return scans


def repeat_scan(src, dst, copies):
    """Repeats a progressive file's last scan: a valid decoder still reads
    each copy, a pass over the whole picture every time."""
    data = open(src, 'rb').read()
    start, end = _scan_segments(data)[-1]
    open(dst, 'wb').write(data[:end] + data[start:end] * int(copies) + data[end:])


def _tiff(path, width, height, bits, samples, photometric, compression, strip):
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, bits), (259, 3, 1, compression),
               (262, 3, 1, photometric), (273, 4, 1, 0), (277, 3, 1, samples), (278, 3, 1, height),
               (279, 4, 1, len(strip))]
    header_size = 8
    ifd_size = 2 + 12 * len(entries) + 4
    strip_offset = header_size + ifd_size
    out = b'II\x2a\x00' + struct.pack('<I', header_size) + struct.pack('<H', len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = strip_offset
        if kind == 3:
            out += struct.pack('<HHIHH', tag, kind, count, value, 0)
        else:
            out += struct.pack('<HHII', tag, kind, count, value)
    out += struct.pack('<I', 0) + strip
    open(path, 'wb').write(out)


def next_tiff(path, ref):
    """2-bit grey, NeXT compression: every row stored as a literal row."""
    levels = [[(x // 2 + y) % 4 for x in range(W)] for y in range(H)]
    strip = b''
    for row in levels:
        packed = bytearray((W + 3) // 4)
        for x, v in enumerate(row):
            packed[x // 4] |= v << (6 - 2 * (x % 4))
        strip += b'\x00' + bytes(packed)  # literal row code
    _tiff(path, W, H, 2, 1, 1, 32766, strip)
    write_pam(ref, W, H, [[grey(85 * v) for v in row] for row in levels])


def thunderscan_tiff(path, ref):
    """4-bit grey, ThunderScan: raw pixel codes and run codes."""
    levels = [[(x // 4 + y) % 16 for x in range(W)] for y in range(H)]
    strip = b''
    for row in levels:
        codes = bytearray()
        x = 0
        while x < W:
            v = row[x]
            run = 1
            while x + run < W and row[x + run] == v and run < 63:
                run += 1
            codes.append(0xC0 | v)  # raw pixel
            if run > 1:
                codes.append(0x00 | (run - 1))  # run of the last pixel
            x += run
        strip += bytes(codes)
    _tiff(path, W, H, 4, 1, 1, 32809, strip)
    write_pam(ref, W, H, [[grey(17 * v) for v in row] for row in levels])


def sycc_planes(path, ref):
    """The smooth source, cropped to even sizes (opj_compress's raw reader
    miscounts subsampled odd ones), as full-range sYCC planes with chroma
    halved both ways (4:2:0, averaged), for opj_compress's raw input."""
    w, h = W - 1, H - 1
    rgb = [row[:w] for row in picture(SOURCES['smooth'])[:h]]
    write_pam(ref, w, h, rgb)
    ys, cbs, crs = [], [], []
    for row in rgb:
        for r, g, b, _ in row:
            ys.append(0.299 * r + 0.587 * g + 0.114 * b)
            cbs.append(128 - 0.168736 * r - 0.331264 * g + 0.5 * b)
            crs.append(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)

    def clamp(v):
        return max(0, min(255, int(round(v))))

    def halve(plane):
        return [clamp(sum(plane[yy * w + xx] for yy in (y, y + 1) for xx in (x, x + 1)) / 4)
                for y in range(0, h, 2) for x in range(0, w, 2)]

    with open(path, 'wb') as out:
        out.write(bytes(clamp(v) for v in ys) + bytes(halve(cbs)) + bytes(halve(crs)))


def row_numbers(path):
    """1024 x 512 grey, each pair of rows one level up from the pair above:
    big enough to be converted in bands, so a band out of place shows."""
    w, h = 1024, 512
    with open(path, 'wb') as out:
        out.write(b'P5\n%d %d\n255\n' % (w, h))
        out.write(bytes((y // 2) & 255 for y in range(h) for _ in range(w)))


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'sources':
        sources(sys.argv[2])
    elif command == 'exif-orientation':
        exif_orientation(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == 'next':
        next_tiff(sys.argv[2], sys.argv[3])
    elif command == 'thunderscan':
        thunderscan_tiff(sys.argv[2], sys.argv[3])
    elif command == 'repeat-scan':
        repeat_scan(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == 'sycc-planes':
        sycc_planes(sys.argv[2], sys.argv[3])
    elif command == 'row-numbers':
        row_numbers(sys.argv[2])
    else:
        sys.exit('unknown command ' + command)
