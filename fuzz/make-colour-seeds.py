#!/usr/bin/env python3
"""Adds profile-carrying seeds to the fuzz corpora of the readers that read
colour profiles, made from the test fixtures and Debian's ghostscript
profiles, so fuzzing starts inside the profile paths.
Usage: fuzz/make-colour-seeds.py [CORPUS_ROOT]   (default $TMPDIR/lumora-fuzz-corpus)
Then: fuzz/run-fuzzer.sh jpeg|png|tiff|jp2|bmp SECONDS"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LIBRARY = os.path.join(HERE, "..", "tests", "imaging", "data", "library")
ICC = "/usr/share/color/icc/ghostscript"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def profile(name):
    return read(os.path.join(ICC, name))


def fixture(name):
    return read(os.path.join(LIBRARY, name))


def jpeg_with(jpeg, icc):
    markers = b""
    chunks = [icc[i:i + 65519] for i in range(0, len(icc), 65519)]
    for index, chunk in enumerate(chunks):
        body = b"ICC_PROFILE\0" + bytes([index + 1, len(chunks)]) + chunk
        markers += b"\xff\xe2" + struct.pack(">H", len(body) + 2) + body
    return jpeg[:2] + markers + jpeg[2:]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_with(png, chunks):
    """The PNG without its colour chunks, with the given ones after IHDR."""
    out = png[:33] + b"".join(chunks)
    at = 33
    while at + 12 <= len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        if kind not in (b"gAMA", b"cHRM", b"sRGB", b"iCCP"):
            out += png[at:at + 12 + length]
        at += 12 + length
    return out


def iccp(icc):
    return png_chunk(b"iCCP", b"seed\0\0" + zlib.compress(icc))


def chrm(values):
    return png_chunk(b"cHRM", b"".join(struct.pack(">I", round(v * 100000)) for v in values))


def box(kind, body):
    return struct.pack(">I", len(body) + 8) + kind + body


def jp2_with(jp2, icc):
    out, at = b"", 0
    while at + 8 <= len(jp2):
        length, kind = struct.unpack(">I4s", jp2[at:at + 8])
        if kind != b"jp2h":
            out += jp2[at:at + length]
        else:
            header, inner = b"", at + 8
            while inner < at + length:
                inner_length, inner_kind = struct.unpack(">I4s", jp2[inner:inner + 8])
                header += box(b"colr", b"\x02\0\0" + icc) if inner_kind == b"colr" else jp2[inner:inner + inner_length]
                inner += inner_length
            out += box(b"jp2h", header)
        at += length
    return out


def magick_with(source, icc, suffix):
    """ImageMagick embeds a profile given to a picture that has none."""
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "seed" + suffix)
        subprocess.run(["convert", os.path.join(LIBRARY, source), "-strip", "-profile", os.path.join(ICC, icc), out],
                       check=True)
        return read(out)


def seeds():
    adobe, grey, press = profile("a98.icc"), profile("sgray.icc"), profile("ps_cmyk.icc")
    adobe_primaries = [0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06]
    return {
        "jpeg": {
            "adobe.jpg": jpeg_with(fixture("jpeg_444.jpg"), adobe),
            "grey.jpg": jpeg_with(fixture("jpeg_grey.jpg"), grey),
            "cmyk.jpg": jpeg_with(fixture("jpeg_cmyk_adobe.jpg"), press),
            "ycck.jpg": jpeg_with(fixture("jpeg_ycck_adobe.jpg"), press),
        },
        "png": {
            "adobe.png": png_with(fixture("png_rgba8.png"), [iccp(adobe)]),
            "grey.png": png_with(fixture("png_grey8.png"), [iccp(grey)]),
            "palette.png": png_with(fixture("png_palette.png"), [iccp(adobe)]),
            "chrm-gama.png": png_with(fixture("png_rgb8.png"), [chrm(adobe_primaries), png_chunk(b"gAMA", struct.pack(">I", 100000))]),
            "srgb.png": png_with(fixture("png_rgb8.png"), [png_chunk(b"sRGB", b"\0")]),
        },
        "tiff": {
            "adobe.tif": magick_with("png_rgb8.png", "a98.icc", ".tif"),
            "grey.tif": magick_with("png_grey8.png", "sgray.icc", ".tif"),
        },
        "jp2": {
            "adobe.jp2": jp2_with(fixture("jp2_rgb.jp2"), adobe),
            "grey.jp2": jp2_with(fixture("jp2_grey16.jp2"), grey),
        },
        "bmp": {
            "adobe.bmp": magick_with("png_rgb8.png", "a98.icc", ".bmp"),
        },
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.environ.get("TMPDIR", "/tmp"), "lumora-fuzz-corpus")
    for reader, files in seeds().items():
        folder = os.path.join(root, reader)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, "colour-" + name), "wb") as f:
                f.write(data)
    print("colour seeds written under", root)


if __name__ == "__main__":
    main()
