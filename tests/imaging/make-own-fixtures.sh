#!/usr/bin/env bash
# Makes the fixtures of our own readers (BMP, Targa, PCX, PNM, Sun raster,
# PGX) with Debian's encoders, crafting bytes only for variants no encoder
# writes, and the picture each must decode to.
#
# Writes tests/imaging/data/own/*, and tests/imaging/data/own-manifest.tsv:
#   fixture <TAB> reader name <TAB> reference PAM <TAB> tolerance
# (paths relative to tests/imaging/data; references are 8-bit RGB_ALPHA PAM;
# tolerance is the largest difference allowed per sample).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$here/data
out=$data/own
tool=(python3 "$here/own_fixture_tool.py")
im=/usr/bin/convert # ImageMagick itself, not any wrapper on PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"
"${tool[@]}" sources "$work"
src=$work

manifest=$data/own-manifest.tsv
printf '# fixture\treader\treference\ttolerance\n' >"$manifest"

# ref NAME SOURCE [FLAGS...]: the reference for a fixture, from its source.
ref() {
    local name=$1 source=$2
    shift 2
    "${tool[@]}" reference "$source" "$out/$name.pam" "$@"
}

# add FIXTURE READER REFERENCE [TOLERANCE]
add() {
    printf 'own/%s\t%s\town/%s\t%s\n' "$1" "$2" "$3" "${4:-0}" >>"$manifest"
}

# ---- BMP ----------------------------------------------------------------
for bpp in 1 4 8 24; do
    case $bpp in 1) s=bw.pbm ;; 4) s=pal16.ppm ;; 8) s=pal256.ppm ;; 24) s=rgb.ppm ;; esac
    for header in windows os2; do
        ppmtobmp -$header -bpp $bpp "$src/$s" >"$out/bmp-$header-$bpp.bmp" 2>/dev/null
        ref "bmp-$header-$bpp" "$src/$s"
        add "bmp-$header-$bpp.bmp" BMP "bmp-$header-$bpp.pam"
    done
done
"$im" "$src/rgba.pam" BMP:"$out/bmp-v5-32-alpha.bmp"
ref bmp-v5-32-alpha "$src/rgba.pam"
add bmp-v5-32-alpha.bmp BMP bmp-v5-32-alpha.pam
"$im" "$src/rgb565.ppm" -define bmp:subtype=RGB565 BMP:"$out/bmp-v5-rgb565.bmp"
ref bmp-rgb565 "$src/rgb565.ppm" rgb565
add bmp-v5-rgb565.bmp BMP bmp-rgb565.pam
"$im" "$src/rgba4444.pam" -define bmp:subtype=ARGB4444 BMP:"$out/bmp-v5-argb4444.bmp"
ref bmp-argb4444 "$src/rgba4444.pam"
add bmp-v5-argb4444.bmp BMP bmp-argb4444.pam
"$im" "$src/pal256.ppm" -type Palette -compress RLE BMP3:"$out/bmp-rle8.bmp"
ref bmp-rle8 "$src/pal256.ppm"
add bmp-rle8.bmp BMP bmp-rle8.pam
"${tool[@]}" rle8-delta "$out/bmp-rle8-delta.bmp" "$out/bmp-rle8-delta.pam"
add bmp-rle8-delta.bmp BMP bmp-rle8-delta.pam
"${tool[@]}" bmp rle4 "$src/pal16.ppm" "$out/bmp-rle4.bmp"
ref bmp-rle4 "$src/pal16.ppm"
add bmp-rle4.bmp BMP bmp-rle4.pam
"${tool[@]}" bmp topdown24 "$src/rgb.ppm" "$out/bmp-topdown-24.bmp"
add bmp-topdown-24.bmp BMP bmp-windows-24.pam
"${tool[@]}" bmp rgb32 "$src/rgb.ppm" "$out/bmp-rgb32.bmp"
add bmp-rgb32.bmp BMP bmp-windows-24.pam
"${tool[@]}" bmp rgb555 "$src/rgb555.ppm" "$out/bmp-rgb555.bmp"
ref bmp-rgb555 "$src/rgb555.ppm" rgb555
add bmp-rgb555.bmp BMP bmp-rgb555.pam
"${tool[@]}" bmp os2v2-8 "$src/pal256.ppm" "$out/bmp-os2v2-8.bmp"
add bmp-os2v2-8.bmp BMP bmp-windows-8.pam

# ---- Targa --------------------------------------------------------------
ppmtotga -rgb -norle "$src/rgb.ppm" >"$out/tga-2-24.tga" 2>/dev/null
ppmtotga -rgb "$src/rgb.ppm" >"$out/tga-10-24.tga" 2>/dev/null
ref tga-rgb "$src/rgb.ppm"
add tga-2-24.tga Targa tga-rgb.pam
add tga-10-24.tga Targa tga-rgb.pam
ppmtotga -cmap -norle "$src/pal256.ppm" >"$out/tga-1-8.tga" 2>/dev/null
ppmtotga -cmap "$src/pal256.ppm" >"$out/tga-9-8.tga" 2>/dev/null
ppmtotga -cmap16 -norle "$src/rgb555.ppm" >"$out/tga-1-map16.tga" 2>/dev/null
ref tga-pal "$src/pal256.ppm"
ref tga-rgb555 "$src/rgb555.ppm" rgb555
add tga-1-8.tga Targa tga-pal.pam
add tga-9-8.tga Targa tga-pal.pam
add tga-1-map16.tga Targa tga-rgb555.pam
ppmtotga -mono -norle "$src/grey.pgm" >"$out/tga-3-8.tga" 2>/dev/null
ppmtotga -mono "$src/grey.pgm" >"$out/tga-11-8.tga" 2>/dev/null
ref tga-grey "$src/grey.pgm"
add tga-3-8.tga Targa tga-grey.pam
add tga-11-8.tga Targa tga-grey.pam
# (not ImageMagick here: it stores the rows top first but marks them bottom first)
pamtotga -rgb -norle "$src/rgba.pam" >"$out/tga-2-32-alpha.tga" 2>/dev/null
pamtotga -rgb "$src/rgba.pam" >"$out/tga-10-32-alpha.tga" 2>/dev/null
ref tga-rgba "$src/rgba.pam"
add tga-2-32-alpha.tga Targa tga-rgba.pam
add tga-10-32-alpha.tga Targa tga-rgba.pam
"${tool[@]}" tga topleft24 "$src/rgb.ppm" "$out/tga-top-left.tga"
add tga-top-left.tga Targa tga-rgb.pam
"${tool[@]}" tga righttoleft24 "$src/rgb.ppm" "$out/tga-right-to-left.tga"
add tga-right-to-left.tga Targa tga-rgb.pam
"${tool[@]}" tga rgb15 "$src/rgb555.ppm" "$out/tga-2-15.tga"
add tga-2-15.tga Targa tga-rgb555.pam
"${tool[@]}" tga argb16 "$src/rgba.pam" "$out/tga-2-16-alpha.tga"
ref tga-argb1555 "$src/rgba.pam" alpha1 rgb555
add tga-2-16-alpha.tga Targa tga-argb1555.pam

# ---- PCX ----------------------------------------------------------------
ppmtopcx "$src/bw.pbm" >"$out/pcx-1bit.pcx" 2>/dev/null
ref pcx-bw "$src/bw.pbm"
add pcx-1bit.pcx PCX pcx-bw.pam
ppmtopcx "$src/pal16.ppm" >"$out/pcx-4plane.pcx" 2>/dev/null
ref pcx-pal16 "$src/pal16.ppm"
add pcx-4plane.pcx PCX pcx-pal16.pam
ppmtopcx -8bit "$src/pal256.ppm" >"$out/pcx-8bit.pcx" 2>/dev/null
ref pcx-pal256 "$src/pal256.ppm"
add pcx-8bit.pcx PCX pcx-pal256.pam
ppmtopcx -24bit "$src/rgb.ppm" >"$out/pcx-24bit.pcx" 2>/dev/null
"$im" "$src/rgb.ppm" -type TrueColor PCX:"$out/pcx-24bit-im.pcx"
ref pcx-rgb "$src/rgb.ppm"
add pcx-24bit.pcx PCX pcx-rgb.pam
add pcx-24bit-im.pcx PCX pcx-rgb.pam

# ---- PNM ----------------------------------------------------------------
pnmtoplainpnm "$src/bw.pbm" >"$out/pnm-p1.pbm"
pnmtopnm "$src/bw.pbm" >"$out/pnm-p4.pbm"
ref pnm-bw "$src/bw.pbm"
add pnm-p1.pbm PNM pnm-bw.pam
add pnm-p4.pbm PNM pnm-bw.pam
pnmtoplainpnm "$src/grey.pgm" >"$out/pnm-p2.pgm"
cp "$src/grey.pgm" "$out/pnm-p5.pgm"
ref pnm-grey "$src/grey.pgm"
add pnm-p2.pgm PNM pnm-grey.pam
add pnm-p5.pgm PNM pnm-grey.pam
pnmtoplainpnm "$src/rgb.ppm" >"$out/pnm-p3.ppm"
cp "$src/rgb.ppm" "$out/pnm-p6.ppm"
ref pnm-rgb "$src/rgb.ppm"
add pnm-p3.ppm PNM pnm-rgb.pam
add pnm-p6.ppm PNM pnm-rgb.pam
cp "$src/grey16.pgm" "$out/pnm-p5-16.pgm"
pnmtoplainpnm "$src/grey16.pgm" >"$out/pnm-p2-16.pgm"
ref pnm-grey16 "$src/grey16.pgm"
add pnm-p5-16.pgm PNM pnm-grey16.pam
add pnm-p2-16.pgm PNM pnm-grey16.pam
cp "$src/rgb16.ppm" "$out/pnm-p6-16.ppm"
ref pnm-rgb16 "$src/rgb16.ppm"
add pnm-p6-16.ppm PNM pnm-rgb16.pam
cp "$src/grey1000.pgm" "$out/pnm-p2-1000.pgm"
pamdepth 1000 "$src/grey.pgm" | pnmtopnm >"$out/pnm-p5-1000.pgm"
ref pnm-grey1000 "$src/grey1000.pgm"
ref pnm-grey-via1000 "$out/pnm-p5-1000.pgm"
add pnm-p2-1000.pgm PNM pnm-grey1000.pam
add pnm-p5-1000.pgm PNM pnm-grey-via1000.pam
# Comments wherever the header allows them.
{ printf 'P6 # made by hand\n#a second\n%s #w\n # h next\n%s\n#max\n255\n' 13 7; tail -c $((13 * 7 * 3)) "$src/rgb.ppm"; } >"$out/pnm-p6-comments.ppm"
add pnm-p6-comments.ppm PNM pnm-rgb.pam

# ---- Sun raster ---------------------------------------------------------
pnmtorast -standard "$src/bw24.pbm" >"$out/sun-1bit.ras" 2>/dev/null
ref sun-bw "$src/bw24.pbm"
add sun-1bit.ras "Sun raster" sun-bw.pam
pnmtorast -standard "$src/pal256.ppm" >"$out/sun-8bit-map.ras" 2>/dev/null
pnmtorast -rle "$src/pal256.ppm" >"$out/sun-8bit-map-rle.ras" 2>/dev/null
ref sun-pal "$src/pal256.ppm"
add sun-8bit-map.ras "Sun raster" sun-pal.pam
add sun-8bit-map-rle.ras "Sun raster" sun-pal.pam
pnmtorast -standard "$src/grey.pgm" >"$out/sun-8bit-grey.ras" 2>/dev/null
ref sun-grey "$src/grey.pgm"
add sun-8bit-grey.ras "Sun raster" sun-grey.pam
pnmtorast -standard "$src/rgbmany.ppm" >"$out/sun-24bit.ras" 2>/dev/null
pnmtorast -rle "$src/rgbmany.ppm" >"$out/sun-24bit-rle.ras" 2>/dev/null
ref sun-rgbmany "$src/rgbmany.ppm"
add sun-24bit.ras "Sun raster" sun-rgbmany.pam
add sun-24bit-rle.ras "Sun raster" sun-rgbmany.pam
"$im" "$src/rgb.ppm" SUN:"$out/sun-24bit-rgb-type-im.ras"
ref sun-rgb "$src/rgb.ppm"
add sun-24bit-rgb-type-im.ras "Sun raster" sun-rgb.pam
"${tool[@]}" sun rgb24 "$src/rgb.ppm" "$out/sun-24bit-rgb-type.ras"
add sun-24bit-rgb-type.ras "Sun raster" sun-rgb.pam
"${tool[@]}" sun bgr32 "$src/rgb.ppm" "$out/sun-32bit.ras"
add sun-32bit.ras "Sun raster" sun-rgb.pam
"${tool[@]}" sun old24 "$src/rgb.ppm" "$out/sun-24bit-old.ras"
add sun-24bit-old.ras "Sun raster" sun-rgb.pam
# ImageMagick's length field leaves out the row padding here: the last row
# lies past the declared length.
"${tool[@]}" sun im24 "$src/tall.ppm" "$out/sun-24bit-im-short-length.ras"
ref sun-tall "$src/tall.ppm"
add sun-24bit-im-short-length.ras "Sun raster" sun-tall.pam

# ---- PGX ----------------------------------------------------------------
opj_compress -n 2 -i "$src/grey.pgm" -o "$work/grey.j2k" >/dev/null
opj_decompress -i "$work/grey.j2k" -o "$out/pgx-8u-opj.pgx" >/dev/null
mv "$out/pgx-8u-opj_0.pgx" "$out/pgx-8u-opj.pgx" 2>/dev/null || true
add pgx-8u-opj.pgx PGX pnm-grey.pam
for variant in "ML + 8" "ML - 8" "LM + 12" "ML - 12" "LM - 16" "ML + 16" "ML + 4"; do
    read -r order sign depth <<<"$variant"
    name=pgx-$order-$([ "$sign" = - ] && echo s || echo u)$depth
    "${tool[@]}" pgx "$order" "$sign" "$depth" "$out/$name.pgx" "$out/$name.pam"
    add "$name.pgx" PGX "$name.pam"
done

# ---- Later formats the Targa reader must refuse -----------------------------
opj_compress -n 2 -i "$src/rgb.ppm" -o "$out/later-codestream.j2k" >/dev/null
opj_compress -n 2 -i "$src/rgb.ppm" -o "$out/later-jp2.jp2" >/dev/null
