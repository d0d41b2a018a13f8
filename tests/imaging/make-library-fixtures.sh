#!/usr/bin/env bash
# Makes the fixtures of the library-backed readers (JPEG, PNG, GIF, TIFF,
# JPEG 2000) with Debian's encoders, and library.tsv, the manifest that names
# the pixels each must decode to. Run from anywhere; writes into data/.
# Needs: imagemagick libtiff-tools libopenjp2-tools libjpeg-turbo-progs python3-pil.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/data/library
tool="python3 $here/library_fixture_tool.py"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
$tool sources .
manifest=$here/data/library.tsv
{
  echo "# fixture	format	reference	tolerance (largest difference of a premultiplied channel)"
} >"$manifest"
add() { echo "library/$1	$2	library/$3	$4" >>"$manifest"; }
# Without dates, so running the script again changes no fixture.
im() {
  local input=$1
  shift
  convert "$input" +set date:create +set date:modify -define png:exclude-chunk=date,time "$@"
}

# JPEG: lossy, so compared within a tolerance.
im src_smooth.pam -quality 92 jpeg_420.jpg;                                    add jpeg_420.jpg JPEG src_smooth.pam 12
im src_smooth.pam -quality 92 -sampling-factor 1x1 jpeg_444.jpg;               add jpeg_444.jpg JPEG src_smooth.pam 8
im src_smooth_grey.pam -quality 92 -colorspace gray jpeg_grey.jpg;             add jpeg_grey.jpg JPEG src_smooth_grey.pam 6
im src_smooth.pam -quality 92 -interlace plane jpeg_progressive.jpg;           add jpeg_progressive.jpg JPEG src_smooth.pam 12
# A comment segment, which the decoder skips over.
im src_smooth.pam -set comment "A comment segment, skipped by the decoder" -quality 92 -sampling-factor 1x1 jpeg_comment.jpg
add jpeg_comment.jpg JPEG src_smooth.pam 8
# ImageMagick writes CMYK as YCCK, Pillow as plain CMYK; both with Adobe's
# inverted inks.
im src_smooth.pam -quality 92 -colorspace cmyk jpeg_ycck_adobe.jpg;            add jpeg_ycck_adobe.jpg JPEG src_smooth.pam 14
im src_smooth.pam -alpha off ppm:smooth.ppm
/usr/bin/python3 -c "from PIL import Image; Image.open('smooth.ppm').convert('CMYK').save('jpeg_cmyk_adobe.jpg', quality=92, subsampling=0)"
add jpeg_cmyk_adobe.jpg JPEG src_smooth.pam 8
rm smooth.ppm
im src_smooth.pam -quality 92 -sampling-factor 1x1 stored.jpg
jpegtran -restart 1 -outfile jpeg_restart.jpg stored.jpg;                     add jpeg_restart.jpg JPEG src_smooth.pam 8
# 300 copies of a progressive file's last scan: valid, but each copy is a
# pass over the picture (not listed; the robustness test reads it).
$tool repeat-scan jpeg_progressive.jpg jpeg_too_many_scans.jpg 300
# Orientation: the stored picture is the upright one turned back.
turn_back=("" "" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate -90" "-transverse" "-rotate 90")
for o in 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2086
  im src_smooth.pam ${turn_back[$o]} -quality 92 -sampling-factor 1x1 stored.jpg
  $tool exif-orientation stored.jpg jpeg_orientation$o.jpg $o
  add jpeg_orientation$o.jpg JPEG src_smooth.pam 8
done
rm stored.jpg

# PNG: every colour type and depth, lossless.
im src_rgb.pam PNG24:png_rgb8.png;                                                 add png_rgb8.png PNG src_rgb.pam 0
im src_rgba.pam PNG32:png_rgba8.png;                                               add png_rgba8.png PNG src_rgba.pam 0
im src_rgb.pam PNG48:png_rgb16.png;                                                add png_rgb16.png PNG src_rgb.pam 0
im src_rgba.pam PNG64:png_rgba16.png;                                              add png_rgba16.png PNG src_rgba.pam 0
im src_grey.pam -define png:color-type=0 -define png:bit-depth=8 png_grey8.png;    add png_grey8.png PNG src_grey.pam 0
im src_grey.pam -define png:color-type=0 -define png:bit-depth=16 png_grey16.png;  add png_grey16.png PNG src_grey.pam 0
im src_grey4.pam -define png:color-type=0 -define png:bit-depth=4 png_grey4.png;   add png_grey4.png PNG src_grey4.pam 0
im src_grey2.pam -define png:color-type=0 -define png:bit-depth=2 png_grey2.png;   add png_grey2.png PNG src_grey2.pam 0
im src_bilevel.pam -define png:color-type=0 -define png:bit-depth=1 png_grey1.png; add png_grey1.png PNG src_bilevel.pam 0
im src_greya.pam -define png:color-type=4 png_grey_alpha.png;                      add png_grey_alpha.png PNG src_greya.pam 0
im src_palette.pam PNG8:png_palette.png;                                           add png_palette.png PNG src_palette.pam 0
im src_palette_trans.pam PNG8:png_palette_trns.png;                                add png_palette_trns.png PNG src_palette_trans.pam 0
im src_palette_trans.pam PNG24:png_rgb_trns.png;                                   add png_rgb_trns.png PNG src_palette_trans.pam 0
im src_rgba.pam -interlace PNG PNG32:png_interlaced.png;                           add png_interlaced.png PNG src_rgba.pam 0

# GIF: first frame, transparent colour, interlace.
im src_palette.pam gif_palette.gif;                                       add gif_palette.gif GIF src_palette.pam 0
im src_palette_trans.pam gif_transparent.gif;                             add gif_transparent.gif GIF src_palette_trans.pam 0
im src_palette.pam -interlace GIF gif_interlaced.gif;                     add gif_interlaced.gif GIF src_palette.pam 0
im src_palette.pam src_bilevel.pam -delay 10 gif_animated.gif;            add gif_animated.gif GIF src_palette.pam 0
# A frame smaller than the logical screen: the rest is transparent.
im src_palette.pam -page 45x30+4+3 gif_offset_frame.gif
convert -size 45x30 xc:none src_palette.pam -geometry +4+3 -composite -depth 8 ref_gif_offset_frame.pam
add gif_offset_frame.gif GIF ref_gif_offset_frame.pam 0

# TIFF: codecs, strips and tiles, every photometric.
im src_rgb.pam -alpha off -compress none tiff_rgb_none.tif;                          add tiff_rgb_none.tif TIFF src_rgb.pam 0
# Each byte stored from its least significant bit first.
tiffcp -f lsb2msb tiff_rgb_none.tif tiff_rgb_lsb2msb.tif;                 add tiff_rgb_lsb2msb.tif TIFF src_rgb.pam 0
tiffcp -c lzw tiff_rgb_none.tif tiff_rgb_lzw.tif;                         add tiff_rgb_lzw.tif TIFF src_rgb.pam 0
tiffcp -c lzw:2 tiff_rgb_none.tif tiff_rgb_lzw_predictor.tif;             add tiff_rgb_lzw_predictor.tif TIFF src_rgb.pam 0
tiffcp -c packbits tiff_rgb_none.tif tiff_rgb_packbits.tif;               add tiff_rgb_packbits.tif TIFF src_rgb.pam 0
tiffcp -c zip tiff_rgb_none.tif tiff_rgb_deflate.tif;                     add tiff_rgb_deflate.tif TIFF src_rgb.pam 0
tiffcp -c lzw -t -w 16 -l 16 tiff_rgb_none.tif tiff_rgb_tiled.tif;        add tiff_rgb_tiled.tif TIFF src_rgb.pam 0
tiffcp -p separate tiff_rgb_none.tif tiff_rgb_planar.tif;                 add tiff_rgb_planar.tif TIFF src_rgb.pam 0
tiffcp -r 5 tiff_rgb_none.tif tiff_rgb_strips.tif;                        add tiff_rgb_strips.tif TIFF src_rgb.pam 0
im src_smooth.pam -alpha off -compress none tiff_smooth_none.tif
tiffcp -c jpeg:95 tiff_smooth_none.tif tiff_rgb_jpeg.tif;                 add tiff_rgb_jpeg.tif TIFF src_smooth.pam 10
rm tiff_smooth_none.tif
im src_rgb.pam -alpha off -depth 16 -compress none tiff_rgb16.tif;                   add tiff_rgb16.tif TIFF src_rgb.pam 0
im src_rgba.pam -compress lzw tiff_rgba.tif;                              add tiff_rgba.tif TIFF src_rgba.pam 1
im src_grey.pam -alpha off -colorspace gray -compress none tiff_grey.tif;            add tiff_grey.tif TIFF src_grey.pam 0
im src_palette.pam -alpha off -type palette -compress lzw tiff_palette.tif;          add tiff_palette.tif TIFF src_palette.pam 0
im src_rgb.pam -alpha off -colorspace cmyk -compress lzw tiff_cmyk.tif;              add tiff_cmyk.tif TIFF src_rgb.pam 1
im src_bilevel.pam -alpha off -colorspace gray -depth 1 -compress none tiff_bilevel.tif;           add tiff_bilevel.tif TIFF src_bilevel.pam 0
tiffcp -c g3 tiff_bilevel.tif tiff_g3.tif;                                add tiff_g3.tif TIFF src_bilevel.pam 0
tiffcp -c g3:2d tiff_bilevel.tif tiff_g3_2d.tif;                          add tiff_g3_2d.tif TIFF src_bilevel.pam 0
tiffcp -c g4 tiff_bilevel.tif tiff_g4.tif;                                add tiff_g4.tif TIFF src_bilevel.pam 0
$tool next tiff_next.tif ref_next.pam;                                    add tiff_next.tif TIFF ref_next.pam 0
$tool thunderscan tiff_thunderscan.tif ref_thunderscan.pam;               add tiff_thunderscan.tif TIFF ref_thunderscan.pam 0
for o in 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2086
  im src_rgb.pam -alpha off ${turn_back[$o]} -compress lzw tiff_orientation$o.tif
  tiffset -s 274 $o tiff_orientation$o.tif
  add tiff_orientation$o.tif TIFF src_rgb.pam 0
done

# JPEG 2000: lossless code streams and JP2 files, grey, RGB and RGBA.
im src_rgb.pam -depth 8 ppm:src_rgb.ppm
im src_grey.pam -colorspace gray -depth 8 pgm:src_grey.pgm
im src_grey.pam -colorspace gray -depth 16 pgm:src_grey16.pgm
im src_rgb.pam -depth 16 ppm:src_rgb16.ppm
# opj_compress's PNG input changes partly transparent colours; its TIFF input keeps them.
im src_rgba.pam -compress none src_rgba.tif
im src_smooth.pam -alpha off -depth 8 ppm:src_smooth.ppm
opj_compress -n 3 -i src_rgb.ppm -o j2k_rgb.j2k >/dev/null;                    add j2k_rgb.j2k "JPEG 2000 code stream" src_rgb.pam 0
opj_compress -n 3 -i src_grey.pgm -o j2k_grey.j2k >/dev/null;                  add j2k_grey.j2k "JPEG 2000 code stream" src_grey.pam 0
opj_compress -n 3 -i src_rgb.ppm -o j2k_tiled.j2k -t 16,16 >/dev/null;         add j2k_tiled.j2k "JPEG 2000 code stream" src_rgb.pam 0
# Tiles and image placed off the grid's origin, and edge tiles cut by the image.
opj_compress -n 3 -i src_rgb.ppm -o j2k_tiled_offset.j2k -t 16,16 -d 5,3 -T 2,1 >/dev/null
add j2k_tiled_offset.j2k "JPEG 2000 code stream" src_rgb.pam 0
opj_compress -n 3 -i src_rgb.ppm -o jp2_rgb.jp2 >/dev/null;                    add jp2_rgb.jp2 JP2 src_rgb.pam 0
opj_compress -n 3 -i src_rgb.ppm -o jp2_rgb_tiled.jp2 -t 16,16 >/dev/null;      add jp2_rgb_tiled.jp2 JP2 src_rgb.pam 0
opj_compress -n 3 -i src_grey16.pgm -o jp2_grey16.jp2 >/dev/null;              add jp2_grey16.jp2 JP2 src_grey.pam 0
# 16-bit samples come out of a tile two bytes each, the planes one after another.
opj_compress -n 3 -i src_grey16.pgm -o jp2_grey16_tiled.jp2 -t 16,16 >/dev/null; add jp2_grey16_tiled.jp2 JP2 src_grey.pam 0
opj_compress -n 3 -i src_rgb16.ppm -o j2k_rgb16_tiled.j2k -t 16,16 >/dev/null;   add j2k_rgb16_tiled.j2k "JPEG 2000 code stream" src_rgb.pam 0
opj_compress -n 3 -i src_rgba.tif -o jp2_rgba.jp2 >/dev/null;                  add jp2_rgba.jp2 JP2 src_rgba.pam 0
opj_compress -n 3 -i src_rgba.tif -o jp2_rgba_tiled.jp2 -t 16,16 >/dev/null;   add jp2_rgba_tiled.jp2 JP2 src_rgba.pam 0
opj_compress -n 3 -i src_smooth.ppm -o jp2_lossy.jp2 -r 4 -I >/dev/null;       add jp2_lossy.jp2 JP2 src_smooth.pam 8
# sYCC with 4:2:0 chroma, as JP2 marks it (colour space 18).
$tool sycc-planes sycc.raw ref_sycc.pam
opj_compress -n 3 -i sycc.raw -o jp2_sycc420.jp2 -F 36,22,3,8,u@1x1:2x2:2x2 -mct 0 >/dev/null
add jp2_sycc420.jp2 JP2 ref_sycc.pam 8
opj_compress -n 3 -i sycc.raw -o jp2_sycc420_tiled.jp2 -F 36,22,3,8,u@1x1:2x2:2x2 -mct 0 -t 16,16 >/dev/null
add jp2_sycc420_tiled.jp2 JP2 ref_sycc.pam 8
rm sycc.raw
# Large enough to be converted in bands (not listed; the band test reads it).
$tool row-numbers rows.pgm
opj_compress -i rows.pgm -o j2k_rows.j2k >/dev/null
rm rows.pgm
# Many tiles of a picture large enough to tell one tile's working memory
# from the whole picture's (not listed; the memory test reads it).
convert -size 512x512 gradient:orange-navy -depth 8 ppm:gradient.ppm
opj_compress -i gradient.ppm -o j2k_many_tiles.j2k -t 128,128 -n 1 -r 1000 >/dev/null
rm gradient.ppm
rm src_rgb.ppm src_rgb16.ppm src_grey.pgm src_grey16.pgm src_rgba.tif src_smooth.ppm

# Declares 100000 x 100000 pixels: must be refused before anything is
# allocated (not listed in the manifest; the robustness test reads it).
cp tiff_rgb_lzw.tif oversized.tif
tiffset -s 256 100000 oversized.tif
tiffset -s 257 100000 oversized.tif
