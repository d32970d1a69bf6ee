#!/usr/bin/env bash
# Times the SDK and the tool library side by side with their peers on the
# same files and checks that the outputs agree.
#   bench/pdfsdk/run.sh <build folder> [work folder]
# The build folder is a Release build configured with -DTEXAVO_BUILD_BENCH=ON
# (target pdfsdk-bench). RUNS (default 3) sets the hyperfine runs.
set -euo pipefail
build=$(realpath "$1")
work=$(realpath -m "${2:-$(mktemp -d)}")
runs=${RUNS:-3}
bench="$build/bin/pdfsdk-bench"
mkdir -p "$work"
cd "$work"

# A text-heavy document of 324 pages: a Debian-shipped TeX manual nine times.
manual=/usr/share/doc/libtasn1-doc/libtasn1.pdf
qpdf --empty --pages $(for _ in 1 2 3 4 5 6 7 8 9; do printf '%s ' "$manual"; done) -- text.pdf
"$bench" corpus "$work" 24
jpegs=$(ls photo-*.jpg | sort -V | tr '\n' ' ')

echo "## PDF -> PNG at 150 dpi ($(qpdf --show-npages text.pdf) pages)"
hyperfine -N -w 1 -r "$runs" --export-markdown render.md \
  --prepare "bash -c 'rm -rf $work/out/ours'" \
  --prepare "bash -c 'rm -rf $work/out/mutool && mkdir -p $work/out/mutool'" \
  --prepare "bash -c 'rm -rf $work/out/pdftoppm && mkdir -p $work/out/pdftoppm'" \
  "$bench render $work/text.pdf $work/out/ours" \
  "mutool draw -q -r 150 -o $work/out/mutool/p%d.png $work/text.pdf" \
  "pdftoppm -r 150 -png $work/text.pdf $work/out/pdftoppm/p"
for tool in ours mutool pdftoppm; do
  printf '%-9s %5d files %12d bytes\n' "$tool" "$(ls out/$tool | wc -l)" \
    "$(du -sb out/$tool | cut -f1)"
done | tee sizes.txt

echo "## Embedded images -> PNG"
hyperfine -N -w 1 -r "$runs" --export-markdown extract.md \
  --prepare "bash -c 'rm -rf $work/x/ours'" \
  --prepare "bash -c 'rm -rf $work/x/pdfimages && mkdir -p $work/x/pdfimages'" \
  "$bench extract $work/photos.pdf $work/x/ours" \
  "pdfimages -png $work/photos.pdf $work/x/pdfimages/img"
"$bench" compare-extract x/ours x/pdfimages | tee extract-check.txt

echo "## Images -> PDF (24 JPEG files)"
hyperfine -N -w 1 -r "$runs" --export-markdown merge.md \
  "$bench merge $work/merged-ours.pdf $jpegs" \
  "img2pdf $jpegs -o $work/merged-img2pdf.pdf"
"$bench" compare-jpeg merged-ours.pdf $jpegs | tee merge-check.txt
"$bench" compare-jpeg merged-img2pdf.pdf $jpegs | tee -a merge-check.txt

echo "Results in $work (render.md, extract.md, merge.md, sizes.txt, *-check.txt)"
