#!/bin/sh
# Pages per second and peak memory of PDF to DOCX on one document, side by
# side with calibre's ebook-convert and LibreOffice's PDF import.
#
# usage: speed.sh WORD_BENCH PDF [OUT_FOLDER]
# Tools that are not installed are skipped. LibreOffice runs with a private
# profile in the output folder and is stopped after 30 minutes.
set -eu
bench=$1
pdf=$2
out=${3:-$(mktemp -d "${TMPDIR:-/tmp}/word-speed-XXXXXX")}
mkdir -p "$out"
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
name=$(basename "$pdf" .pdf)

# Runs a command under /usr/bin/time -v; prints "seconds kilobytes status".
measure() {
  log=$1
  shift
  status=0
  /usr/bin/time -v "$@" >"$log.out" 2>"$log.time" || status=$?
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
            for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$log.time")
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log.time")
  echo "$seconds $kb $status"
}

row() {
  set -- $1
  awk -v s="$1" -v kb="$2" -v st="$3" -v pages="$pages" -v label="$label" 'BEGIN {
    printf "| %s | %d | %.2f | %.1f | %.0f | %s |\n", label, pages, s, (s > 0 ? pages / s : 0), kb / 1024, st }'
}

echo "| tool | pages | seconds | pages/s | peak MB | exit |"
echo "|---|---|---|---|---|---|"
label="word-bench (this SDK)"
row "$(measure "$out/texavo" "$bench" docx "$pdf" "$out")"
if command -v ebook-convert >/dev/null; then
  label="ebook-convert"
  row "$(measure "$out/calibre" env HOME="$out/calibre-home" ebook-convert "$pdf" "$out/$name-calibre.docx")"
fi
if command -v soffice >/dev/null; then
  label="soffice pdf import"
  mkdir -p "$out/soffice"
  row "$(measure "$out/soffice" timeout 1800 soffice -env:UserInstallation="file://$out/lo-profile" \
    --headless --infilter=writer_pdf_import --convert-to docx --outdir "$out/soffice" "$pdf")"
fi
echo "outputs in $out"
