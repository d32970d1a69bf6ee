#!/usr/bin/python3
"""Flowing-mode Word output of one document as a reader prints it.

usage: flowing.py WORD_BENCH PDF FOLDER [FIRST-LAST]

Converts PDF (or the page range) to DOCX in flowing mode with WORD_BENCH, prints the DOCX to PDF
with LibreOffice and reports: the printed pages (against the source's), the word-level F1 of
quality.py, the code lines kept (fidelity.py: every line the source sets wholly in a monospaced
font comes back as a line of its own in the DOCX) and the code lines whole in the print (the same
lines found on one printed line each: a listing line the reader's wider face wraps is lost here).
Needs LibreOffice, poppler-utils, mupdf-tools and qpdf.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fidelity  # noqa: E402  (same folder)
import quality  # noqa: E402


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    bench, pdf, folder = argv[1:4]
    pages = argv[4] if len(argv) > 4 else None
    docx = fidelity.convert(bench, pdf, folder, 0, pages)
    source = pdf
    if pages:
        first, last = pages.split("-")
        source = os.path.join(folder, "source.pdf")
        subprocess.run(["qpdf", pdf, "--pages", pdf, f"{first}-{last}", "--", source], check=True)
    produced, _, _, margins = quality.docx_content(docx)
    _, _, f1 = quality.f1(quality.reference_words(source, margins), produced)
    code = fidelity.code_lines(source)
    printed = fidelity.to_pdf(docx, folder)
    info = subprocess.run(["pdfinfo", printed], capture_output=True, text=True).stdout
    count = next(line.split()[-1] for line in info.splitlines() if line.startswith("Pages"))
    print(f"{os.path.basename(pdf)} {pages or ''}: printed pages {count}, F1 {f1:.4f}, "
          f"code lines kept {fidelity.kept(code, fidelity.docx_lines(docx))}/{len(code)}, "
          f"whole in print {fidelity.kept(code, fidelity.code_lines(printed))}/{len(code)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
