#!/usr/bin/python3
"""Quality of the DOCX written by word-bench against the PDF it came from.

For each PDF: the words of the DOCX body in document order (paragraphs and
table cells) against the words of the PDF in reading order (pdftotext), as a
word-level F1 over the longest common subsequence; the tables and images
found; whether python-docx opens the file.

Both word lists are normalised the same way: Unicode NFKC, list markers
(bullets, "3.", "(b)") dropped because the DOCX keeps them in its numbering,
words split by a hyphen at a line end of the PDF text joined, and dot
leaders (". . . .") removed, which the two sides space differently. The PDF's
running header and footer lines are left out of the reference when the DOCX
carries them in its header and footer parts (shown on every page).

usage: quality.py WORD_BENCH PDF... [--keep FOLDER]
       quality.py --score PDF DOCX   (a DOCX made by any tool)
"""
import difflib
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
import zipfile
import xml.etree.ElementTree as ET

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
MARKER = re.compile(r"^(\(?[0-9a-zA-Z]{1,3}[.)]|[\u2022\u25e6\u25aa\u25a0\u25cf\u25cb\u2013\u2014\-\*\u00b7\uf0b7\uf0a7\uf06c])$")


def fold(text):
    return re.sub(r"\d+", "#", " ".join(text.lower().split()))


LEADER = re.compile(r"(\s*\.){3,}")


def words(text):
    text = LEADER.sub(" ", unicodedata.normalize("NFKC", text))
    return [w for w in text.split() if not MARKER.match(w)]


def reference_words(pdf, margin_texts):
    out = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True,
                         text=True, check=True).stdout
    # Running header and footer lines stand at the top or bottom of a page.
    lines = []
    for page in out.split("\f"):
        page_lines = page.splitlines()
        edge = {i for i in range(len(page_lines)) if i < 3 or i >= len(page_lines) - 3}
        lines += [l for i, l in enumerate(page_lines)
                  if not (i in edge and fold(l) in margin_texts)]
    return joined_words(lines)


def joined_words(lines):
    """Words of lines, a word split by a hyphen at a line end joined again."""
    joined = []
    for line in lines:
        line = line.rstrip()
        if joined and re.search(r"[A-Za-z]-$", joined[-1]) and re.match(r"\s*[a-z]", line):
            joined[-1] = joined[-1][:-1] + line.lstrip()
        else:
            joined.append(line)
    return words("\n".join(joined))


def block_text(node, tab=" "):
    parts = []
    for el in node.iter():
        if el.tag == W + "t" and el.text:
            parts.append(el.text)
        elif el.tag == W + "tab":
            parts.append(tab)
        elif el.tag in (W + "br", W + "cr"):
            parts.append(" ")
        elif el.tag in (W + "p", W + "tc"):
            parts.append(" ")
    return "".join(parts)


def docx_content(path):
    with zipfile.ZipFile(path) as z:
        body = ET.fromstring(z.read("word/document.xml")).find(W + "body")
        margins = set()
        for name in z.namelist():
            if re.match(r"word/(header|footer)\d+\.xml$", name):
                for p in ET.fromstring(z.read(name)).iter(W + "p"):
                    # A header line holds its pieces ("Title", "12") apart
                    # with tabs; pdftotext may give them as lines of their own.
                    t = block_text(p, "\t").strip()
                    for piece in [t] + t.split("\t"):
                        if piece.strip():
                            margins.add(fold(piece))
    text = []
    tables = images = 0
    for child in body:
        if child.tag == W + "tbl":
            tables += 1
        images += sum(1 for _ in child.iter(A + "blip"))
        text.append(block_text(child))
    return words(" ".join(text)), tables, images, margins


def pdf_images(pdf):
    out = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout
    return sum(1 for l in out.splitlines()[2:] if l.split() and l.split()[2] == "image")


def f1(reference, produced):
    matcher = difflib.SequenceMatcher(None, reference, produced, autojunk=False)
    common = sum(b.size for b in matcher.get_matching_blocks())
    precision = common / len(produced) if produced else 0.0
    recall = common / len(reference) if reference else 0.0
    score = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
    return precision, recall, score


def bag_f1(reference, produced):
    """The same measure ignoring order (tables read row by row or column by column)."""
    from collections import Counter
    common = sum((Counter(reference) & Counter(produced)).values())
    if not common:
        return 0.0
    precision, recall = common / len(produced), common / len(reference)
    return 2 * precision * recall / (precision + recall)


def opens_in_python_docx(path):
    try:
        import docx
        docx.Document(path)
        return True
    except Exception as e:  # any failure to open counts
        print("  python-docx:", e, file=sys.stderr)
        return False


def row(pdf, path, pages):
    produced, tables, images, margins = docx_content(path)
    reference = reference_words(pdf, margins)
    p, r, f = f1(reference, produced)
    return (f"| {os.path.basename(pdf)} | {pages} | {len(reference)} | {p:.4f} | {r:.4f} "
            f"| {f:.4f} | {bag_f1(reference, produced):.4f} | {tables} | {images} ({pdf_images(pdf)}) | "
            f"{'yes' if opens_in_python_docx(path) else 'NO'} |")


HEADER = ("| document | pages | words | precision | recall | F1 | F1 any order | tables | "
          "images (PDF) | python-docx |\n|---|---|---|---|---|---|---|---|---|---|")


def main(argv):
    if len(argv) == 4 and argv[1] == "--score":
        print(HEADER)
        print(row(argv[2], argv[3], "-"))
        return 0
    if len(argv) < 3:
        print(__doc__)
        return 2
    bench = argv[1]
    keep = None
    pdfs = argv[2:]
    if "--keep" in pdfs:
        i = pdfs.index("--keep")
        keep = pdfs[i + 1]
        pdfs = pdfs[:i] + pdfs[i + 2:]
    folder = keep or tempfile.mkdtemp(prefix="word-quality-")
    print(HEADER)
    for pdf in pdfs:
        run = subprocess.run([bench, "docx", pdf, folder], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"| {os.path.basename(pdf)} | conversion failed ({run.returncode}) |")
            continue
        path, pages = run.stdout.split("\t")[:2]
        print(row(pdf, path, pages.split()[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
