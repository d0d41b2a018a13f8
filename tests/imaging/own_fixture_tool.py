#!/usr/bin/env python3
"""Helpers for make-own-fixtures.sh: source pictures, the variants no Debian
encoder writes (crafted byte by byte from a picture), and the reference
pictures (8-bit RGB_ALPHA PAM) each fixture must decode to.

Pictures are handled as (width, height, rows), each row a list of (r, g, b, a)
tuples with 8-bit samples."""
import struct
import sys

W, H = 13, 7  # odd width: exercises row padding in every format

PALETTE16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
             (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
             (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def index16(x, y):
    # Runs of equal colours along a row, so run-length coders have work to do.
    return (x // 3 + 2 * y) % 16


def scale_to8(v, maxv):
    return 255 if v >= maxv else (v * 255 + maxv // 2) // maxv


def q5(v):
    """8-bit sample to a 5-bit level, as a coder that scales down does."""
    return v * 31 // 255


def q6(v):
    return v * 63 // 255


# ---- netpbm input/output -------------------------------------------------

def _tokens(data, pos, count):
    out = []
    while len(out) < count:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            while data[pos:pos + 1] not in (b'\n', b''):
                pos += 1
            continue
        start = pos
        while data[pos:pos + 1].isdigit():
            pos += 1
        out.append(int(data[start:pos]))
    return out, pos


def read_netpbm(path):
    """Any of P1-P7 -> (w, h, rows of RGBA 8-bit)."""
    data = open(path, 'rb').read()
    kind = data[1:2]
    if kind == b'7':
        header, _, body = data.partition(b'ENDHDR\n')
        fields = dict(line.split(b' ', 1) for line in header.split(b'\n')[1:] if b' ' in line)
        w, h, depth, maxv = (int(fields[k]) for k in (b'WIDTH', b'HEIGHT', b'DEPTH', b'MAXVAL'))
        samples = _binary_samples(body, w * h * depth, maxv)
    else:
        plain = kind in b'123'
        bitmap = kind in b'14'
        depth = 3 if kind in b'36' else 1
        (w, h), pos = _tokens(data, 2, 2)
        maxv = 1
        if not bitmap:
            (maxv,), pos = _tokens(data, pos, 1)
        if plain and bitmap:
            digits = [c - 48 for c in data[pos:] if c in b'01']
            samples = [1 - d for d in digits[:w * h]]
        elif plain:
            samples, _ = _tokens(data, pos, w * h * depth)
        elif bitmap:
            stride = (w + 7) // 8
            body = data[pos + 1:]
            samples = [1 - ((body[y * stride + x // 8] >> (7 - x % 8)) & 1) for y in range(h) for x in range(w)]
        else:
            samples = _binary_samples(data[pos + 1:], w * h * depth, maxv)
    return w, h, _to_rgba(samples, w, h, depth, maxv)


def _binary_samples(body, count, maxv):
    if maxv > 255:
        return list(struct.unpack('>%dH' % count, body[:2 * count]))
    return list(body[:count])


def _to_rgba(samples, w, h, depth, maxv):
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            s = [scale_to8(v, maxv) for v in samples[(y * w + x) * depth:(y * w + x + 1) * depth]]
            if depth == 1:
                s = [s[0], s[0], s[0], 255]
            elif depth == 2:
                s = [s[0], s[0], s[0], s[1]]
            elif depth == 3:
                s = s + [255]
            row.append(tuple(s))
        rows.append(row)
    return rows


def write_pam(path, w, h, rows):
    with open(path, 'wb') as f:
        f.write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (w, h))
        f.write(bytes(v for row in rows for px in row for v in px))


def write_ppm(path, w, h, rows):
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (w, h))
        f.write(bytes(v for row in rows for px in row for v in px[:3]))


# ---- source pictures -------------------------------------------------------

def sources(folder):
    rgb = [[((x * 19) % 256, (y * 37) % 256, (x * y * 7 + 40) % 256, 255) for x in range(W)] for y in range(H)]
    write_ppm(folder + '/rgb.ppm', W, H, rgb)
    pal16 = [[PALETTE16[index16(x, y)] + (255,) for x in range(W)] for y in range(H)]
    write_ppm(folder + '/pal16.ppm', W, H, pal16)
    # 91 distinct colours: needs an 8-bit palette.
    pal256 = [[((x * 20) % 256, (y * 40) % 256, ((x + y) * 9) % 256, 255) for x in range(W)] for y in range(H)]
    write_ppm(folder + '/pal256.ppm', W, H, pal256)
    bw = [[(0, 0, 0, 255) if (x + y) % 3 == 0 or x == y else (255, 255, 255, 255) for x in range(W)] for y in range(H)]
    with open(folder + '/bw.pbm', 'wb') as f:
        f.write(b'P1\n%d %d\n' % (W, H))
        f.write(b'\n'.join(b' '.join(b'1' if px[0] == 0 else b'0' for px in row) for row in bw) + b'\n')
    # 24 wide: one encoder mishandles bitmap widths that are not a multiple of 8.
    with open(folder + '/bw24.pbm', 'wb') as f:
        f.write(b'P1\n24 %d\n' % H)
        f.write(b'\n'.join(b' '.join(b'1' if (x + y) % 3 == 0 or x == 2 * y else b'0' for x in range(24)) for y in range(H)) + b'\n')
    # More colours than a palette holds, so encoders keep 24 bits.
    write_ppm(folder + '/rgbmany.ppm', 20, 15, [[(x * 12, y * 17, (x * y * 5) % 256, 255) for x in range(20)] for y in range(15)])
    # Tall, narrow and of odd width: 24-bit rows need a padding byte each.
    write_ppm(folder + '/tall.ppm', 33, 100, [[(x * 7 % 256, y * 5 % 256, (x + y) * 3 % 256, 255) for x in range(33)] for y in range(100)])
    with open(folder + '/grey.pgm', 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (W, H))
        f.write(bytes((x * 17 + y * 11) % 256 for y in range(H) for x in range(W)))
    rgba = [[((x * 19) % 256, (y * 37) % 256, 200 - x * 5, (x * 20 + y * 9) % 256) for x in range(W)] for y in range(H)]
    write_pam(folder + '/rgba.pam', W, H, rgba)
    # Colours every 5-6-5 and 5-5-5 coder maps to the same level, whether it
    # rounds, scales down or drops bits: the 8-bit value just above a level.
    five = lambda v: (v * 255 + 30) // 31
    six = lambda v: (v * 255 + 62) // 63
    write_ppm(folder + '/rgb565.ppm', W, H, [[(five(x + 2), six(y * 9), five(31 - x), 255) for x in range(W)] for y in range(H)])
    write_ppm(folder + '/rgb555.ppm', W, H, [[(five(x + 2), five(y * 4), five(31 - x), 255) for x in range(W)] for y in range(H)])
    # Multiples of 17: exact in 4 bits per channel.
    write_pam(folder + '/rgba4444.pam', W, H, [[(17 * ((x + y) % 16), 17 * (x % 16), 17 * ((15 - y) % 16), 17 * ((x * 3 + y) % 16))
                                                for x in range(W)] for y in range(H)])
    with open(folder + '/grey16.pgm', 'wb') as f:
        f.write(b'P5\n%d %d\n65535\n' % (W, H))
        f.write(b''.join(struct.pack('>H', (x * 5003 + y * 997 + 127) % 65536) for y in range(H) for x in range(W)))
    with open(folder + '/rgb16.ppm', 'wb') as f:
        f.write(b'P6\n%d %d\n65535\n' % (W, H))
        f.write(b''.join(struct.pack('>3H', x * 5000 + 129, y * 9000 + 128, 65535 - x * y * 700) for y in range(H) for x in range(W)))
    with open(folder + '/grey1000.pgm', 'wb') as f:
        f.write(b'P2\n# maxval that is not a power of two\n%d %d\n1000\n' % (W, H))
        f.write(b'\n'.join(b' '.join(b'%d' % ((x * 83 + y * 31) % 1001) for x in range(W)) for y in range(H)) + b'\n')


# ---- crafted variants -------------------------------------------------------

def bmp_file(info_header, palette_bytes, pixel_bytes):
    offset = 14 + len(info_header) + len(palette_bytes)
    return b'BM' + struct.pack('<IHHI', offset + len(pixel_bytes), 0, 0, offset) + info_header + palette_bytes + pixel_bytes


def bmp_rows(w, h, rows, pack_row, top_down=False):
    out = b''
    for row in (rows if top_down else reversed(rows)):
        data = pack_row(row)
        out += data + b'\0' * (-len(data) % 4)
    return out


def info40(w, h, bits, compression=0, colors=0, size=40, extra=b''):
    header = struct.pack('<IiiHHIIiiII', size, w, h, 1, bits, compression, 0, 2835, 2835, colors, colors)
    return header + extra + b'\0' * (size - 40 - len(extra))


def craft_bmp(kind, src, out):
    w, h, rows = read_netpbm(src)
    if kind == 'topdown24':
        data = bmp_file(info40(w, -h, 24), b'', bmp_rows(w, h, rows, lambda r: bytes(v for p in r for v in (p[2], p[1], p[0])), True))
    elif kind == 'rgb32':  # fourth byte is padding, set to junk on purpose
        data = bmp_file(info40(w, h, 32), b'', bmp_rows(w, h, rows, lambda r: bytes(v for p in r for v in (p[2], p[1], p[0], 0x5A))))
    elif kind == 'rgb555':
        pack = lambda r: b''.join(struct.pack('<H', q5(p[0]) << 10 | q5(p[1]) << 5 | q5(p[2])) for p in r)
        data = bmp_file(info40(w, h, 16), b'', bmp_rows(w, h, rows, pack))
    elif kind == 'os2v2-8':
        palette, index = palette_of(rows)
        data = bmp_file(info40(w, h, 8, colors=len(palette), size=64), bytes(v for c in palette for v in (c[2], c[1], c[0], 0)),
                        bmp_rows(w, h, [[index[p] for p in r] for r in rows], bytes))
    elif kind == 'rle4':
        palette, index = palette_of(rows)
        data = bmp_file(info40(w, h, 4, compression=2, colors=16), bytes(v for c in palette + [(0, 0, 0)] * (16 - len(palette)) for v in (c[2], c[1], c[0], 0)),
                        rle4([[index[p] for p in r] for r in reversed(rows)]))
    else:
        raise SystemExit('unknown bmp variant ' + kind)
    open(out, 'wb').write(data)


def palette_of(rows):
    palette = []
    for row in rows:
        for p in row:
            if p[:3] not in palette:
                palette.append(p[:3])
    return palette, {p: palette.index(p[:3]) for row in rows for p in row}


def rle4(index_rows):
    """Encoded runs where a colour repeats, literal stretches elsewhere."""
    out = b''
    for row in index_rows:
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and row[x + run] == row[x] and run < 255:
                run += 1
            if run >= 2:
                out += bytes([run, row[x] << 4 | row[x]])
                x += run
                continue
            stretch = []
            while x < len(row) and (x + 1 >= len(row) or row[x + 1] != row[x]) and len(stretch) < 255:
                stretch.append(row[x])
                x += 1
            if len(stretch) < 3:  # too short for a literal: single runs
                out += b''.join(bytes([1, i << 4]) for i in stretch)
                continue
            packed = bytes((stretch[i] << 4) | (stretch[i + 1] if i + 1 < len(stretch) else 0) for i in range(0, len(stretch), 2))
            out += bytes([0, len(stretch)]) + packed + b'\0' * (len(packed) % 2)
        out += b'\0\0'
    return out + b'\0\1'


def craft_rle8_delta(out_file, ref_file):
    """A 6 x 4 run-length picture that jumps over pixels: they keep colour 0."""
    palette = [(10, 20, 30), (200, 0, 0), (0, 200, 0)]
    # Bottom row first: a run, a jump two right and one up, one pixel, end of
    # line; a full run; a literal stretch (padded), end of picture.
    body = bytes([3, 1, 0, 2, 2, 1, 1, 2, 0, 0, 6, 2, 0, 0, 0, 3, 1, 1, 2, 0, 0, 1])
    open(out_file, 'wb').write(bmp_file(info40(6, 4, 8, compression=1, colors=3), bytes(v for c in palette for v in (c[2], c[1], c[0], 0)), body))
    idx = [[1, 1, 1, 0, 0, 0], [0, 0, 0, 0, 0, 2], [2] * 6, [1, 1, 2, 0, 0, 0]]  # bottom-up
    rows = [[palette[i] + (255,) for i in r] for r in reversed(idx)]
    write_pam(ref_file, 6, 4, rows)


def craft_tga(kind, src, out):
    w, h, rows = read_netpbm(src)
    header = lambda itype, bits, desc: struct.pack('<BBBHHBHHHHBB', 0, 0, itype, 0, 0, 0, 0, 0, w, h, bits, desc)
    if kind == 'topleft24':
        body = bytes(v for r in rows for p in r for v in (p[2], p[1], p[0]))
        data = header(2, 24, 0x20) + body
    elif kind == 'rgb15':
        data = header(2, 15, 0) + b''.join(struct.pack('<H', q5(p[0]) << 10 | q5(p[1]) << 5 | q5(p[2])) for r in reversed(rows) for p in r)
    elif kind == 'argb16':  # one attribute bit: alpha 255 where set
        data = header(2, 16, 0x21) + b''.join(struct.pack('<H', (0x8000 if p[3] >= 128 else 0) | q5(p[0]) << 10 | q5(p[1]) << 5 | q5(p[2])) for r in rows for p in r)
    elif kind == 'righttoleft24':
        data = header(2, 24, 0x30) + bytes(v for r in rows for p in reversed(r) for v in (p[2], p[1], p[0]))
    else:
        raise SystemExit('unknown tga variant ' + kind)
    open(out, 'wb').write(data)


def craft_sun(kind, src, out):
    w, h, rows = read_netpbm(src)
    pad = lambda b: b + b'\0' * (len(b) % 2)
    if kind == 'rgb24':
        body = b''.join(pad(bytes(v for p in r for v in p[:3])) for r in rows)
        data = struct.pack('>8I', 0x59A66A95, w, h, 24, len(body), 3, 0, 0) + body
    elif kind == 'im24':
        # As ImageMagick writes 24 bits: RGB order, padded rows, and a length
        # that counts the padding only when the unpadded total is odd.
        body = b''.join(pad(bytes(v for p in r for v in p[:3])) for r in rows)
        length = 3 * w * h + (h if 3 * w * h % 2 else 0)
        data = struct.pack('>8I', 0x59A66A95, w, h, 24, length, 3, 0, 0) + body
    elif kind == 'bgr32':
        body = b''.join(bytes(v for p in r for v in (0, p[2], p[1], p[0])) for r in rows)
        data = struct.pack('>8I', 0x59A66A95, w, h, 32, len(body), 1, 0, 0) + body
    elif kind == 'old24':
        body = b''.join(pad(bytes(v for p in r for v in (p[2], p[1], p[0]))) for r in rows)
        data = struct.pack('>8I', 0x59A66A95, w, h, 24, 0, 0, 0, 0) + body
    else:
        raise SystemExit('unknown sun variant ' + kind)
    open(out, 'wb').write(data)


def craft_pgx(order, sign, depth, out, ref):
    """Samples that sweep the whole range of depth bits, stored as asked."""
    w, h, depth = W, H, int(depth)
    top = (1 << depth) - 1
    values = [((x * 7 + y * 13) * top) // (7 * (w - 1) + 13 * (h - 1)) for y in range(h) for x in range(w)]
    low = -(1 << (depth - 1)) if sign == '-' else 0
    stored = [v + low for v in values]
    size = 1 if depth <= 8 else 2
    fmt = ('>' if order == 'ML' else '<') + {1: 'b' if sign == '-' else 'B', 2: 'h' if sign == '-' else 'H'}[size]
    body = b''.join(struct.pack(fmt, v) for v in stored)
    open(out, 'wb').write(b'PG %s %s%d %d %d\n' % (order.encode(), sign.encode(), depth, w, h) + body)
    write_pam(ref, w, h, [[(scale_to8(v, top),) * 3 + (255,) for v in values[y * w:(y + 1) * w]] for y in range(h)])


def reference(src, out, *flags):
    w, h, rows = read_netpbm(src)
    if 'opaque' in flags:
        rows = [[p[:3] + (255,) for p in r] for r in rows]
    if 'alpha1' in flags:
        rows = [[p[:3] + (255 if p[3] >= 128 else 0,) for p in r] for r in rows]
    if 'rgb555' in flags:
        rows = [[tuple(scale_to8(q5(v), 31) for v in p[:3]) + p[3:] for p in r] for r in rows]
    if 'rgb565' in flags:
        rows = [[(scale_to8(q5(p[0]), 31), scale_to8(q6(p[1]), 63), scale_to8(q5(p[2]), 31), p[3]) for p in r] for r in rows]
    write_pam(out, w, h, rows)


if __name__ == '__main__':
    command, args = sys.argv[1], sys.argv[2:]
    {'sources': sources, 'bmp': craft_bmp, 'tga': craft_tga, 'sun': craft_sun, 'pgx': craft_pgx,
     'rle8-delta': craft_rle8_delta, 'reference': reference}[command](*args)
