#!/usr/bin/python3
"""Makes the benchmark corpus: documents written with python-docx (headings,
paragraphs, bulleted and numbered lists, tables with a merged cell, images,
a two-column section) and printed to PDF by LibreOffice, so the structure
behind each PDF is known.

usage: make_corpus.py FOLDER [PAGES]
Writes FOLDER/report.pdf (a few pages of everything) and FOLDER/long.pdf
(about PAGES pages, default 300, for the speed benchmark).
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

import docx
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Inches, Pt

WORDS = ("the report shows that regional sales grew steadily during the quarter while costs "
         "remained under control and several new customers joined the programme after a long "
         "period of evaluation by the central team which also reviewed every contract and the "
         "delivery plans for the coming months in close cooperation with local offices").split()


def sentence(rng, n=None):
    n = n or rng.randint(8, 20)
    words = [rng.choice(WORDS) for _ in range(n)]
    return " ".join(words).capitalize() + "."


def paragraph(rng, sentences=None):
    return " ".join(sentence(rng) for _ in range(sentences or rng.randint(3, 6)))


def png(path, width, height, seed):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(((x * 7 + seed * 50) % 256, (y * 5) % 256, ((x + y) * 3) % 256))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))


def set_columns(section, count):
    cols = section._sectPr.xpath("./w:cols")
    el = cols[0] if cols else OxmlElement("w:cols")
    el.set(qn("w:num"), str(count))
    el.set(qn("w:space"), "720")
    if not cols:
        section._sectPr.append(el)


def add_table(doc, rng, rows, cols, merged=True):
    table = doc.add_table(rows=rows, cols=cols)
    table.style = "Table Grid"
    for c in range(cols):
        table.cell(0, c).text = f"Heading {c + 1}"
    for r in range(1, rows):
        for c in range(cols):
            table.cell(r, c).text = rng.choice(WORDS).capitalize() if c == 0 else str(rng.randint(10, 999))
    if merged and cols >= 3:
        table.cell(0, 1).merge(table.cell(0, 2)).text = "Merged heading"
    return table


def chapter(doc, rng, number, image_dir, with_columns=False):
    doc.add_heading(f"Chapter {number}: {sentence(rng, 4)[:-1]}", level=1)
    for _ in range(2):
        doc.add_paragraph(paragraph(rng))
    doc.add_heading(f"{number}.1 Findings", level=2)
    doc.add_paragraph(paragraph(rng))
    for _ in range(4):
        doc.add_paragraph(sentence(rng, 10), style="List Bullet")
    doc.add_paragraph(paragraph(rng, 2))
    for _ in range(3):
        doc.add_paragraph(sentence(rng, 8), style="List Number")
    doc.add_heading(f"{number}.2 Figures", level=2)
    add_table(doc, rng, 6, 4)
    doc.add_paragraph(paragraph(rng))
    image = os.path.join(image_dir, f"figure{number % 5}.png")
    if not os.path.exists(image):
        png(image, 160, 100, number % 5)
    doc.add_picture(image, width=Inches(3))
    doc.paragraphs[-1].alignment = WD_ALIGN_PARAGRAPH.CENTER
    doc.add_paragraph(paragraph(rng))
    if with_columns:
        set_columns(doc.add_section(0), 2)  # continuous section break
        for _ in range(6):
            doc.add_paragraph(paragraph(rng))
        set_columns(doc.add_section(0), 1)


def build(path, chapters, rng, image_dir):
    doc = docx.Document()
    doc.styles["Normal"].font.name = "Liberation Serif"
    doc.styles["Normal"].font.size = Pt(11)
    doc.add_heading("Annual Report", level=0)
    for n in range(1, chapters + 1):
        chapter(doc, rng, n, image_dir, with_columns=(n % 3 == 1))
    doc.save(path)


def to_pdf(source, folder):
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                        "--convert-to", "pdf", "--outdir", folder, source],
                       check=True, capture_output=True)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    folder = argv[1]
    pages = int(argv[2]) if len(argv) > 2 else 300
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        build(os.path.join(work, "report.docx"), 3, random.Random(1), work)
        # About 1.6 pages per chapter.
        build(os.path.join(work, "long.docx"), max(1, pages * 100 // 159), random.Random(2), work)
        for name in ("report.docx", "long.docx"):
            to_pdf(os.path.join(work, name), folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
