#!/usr/bin/python3
"""Text recognition quality and speed on scanned pages made from real Debian
documents.

Each page is rendered at 300 dpi in gray, turned by a slight angle, given
speckle noise and wrapped in a PDF as one picture, the way a scanner
delivers it. ocr-bench converts the scan to text; the words are compared
with the text of the original page (pdftotext): word F1 per language, and
pages per second on the machine's cores.

usage: quality.py OCR_BENCH [WORKDIR]
"""
import collections
import os
import random
import re
import subprocess
import sys
import tempfile

from PIL import Image

DPI = 300
ANGLE = 0.6  # degrees
NOISE = 0.004  # share of pixels flipped

# (label, language, source PDF or text file, first page, last page)
CORPUS = [
    ("shared-mime-info spec (DocBook)", "en",
     "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf", 1, 4),
    ("libtasn1 manual (TeX)", "en", "/usr/share/doc/libtasn1-doc/libtasn1.pdf", 5, 8),
    ("GnuPG help, Simplified Chinese (LibreOffice)", "zh", "/usr/share/gnupg/help.zh_CN.txt", 1, 3),
]


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw)


def as_pdf(source, work):
    if source.endswith(".pdf"):
        return source
    run("soffice", "--headless", f"-env:UserInstallation=file://{work}/lo",
        "--convert-to", "pdf", "--outdir", work, source)
    return os.path.join(work, os.path.splitext(os.path.basename(source))[0] + ".pdf")


def words(text, cjk):
    if cjk:
        return [c for c in text if "\u3400" <= c <= "\u9fff" or c.isalnum()]
    return [w for w in (re.sub(r"^\W+|\W+$", "", t).lower() for t in text.split()) if w]


def f1(expected, found):
    want = collections.Counter(expected)
    hits = sum((want & collections.Counter(found)).values())
    if not hits:
        return 0.0
    p, r = hits / len(found), hits / len(expected)
    return 2 * p * r / (p + r)


def make_scan(pdf, first, last, work, seed):
    rng = random.Random(seed)
    run("pdftoppm", "-r", str(DPI), "-gray", "-png", "-f", str(first), "-l", str(last), pdf,
        os.path.join(work, "page"))
    pages = sorted(f for f in os.listdir(work) if f.startswith("page") and f.endswith(".png"))
    scans = []
    for name in pages:
        image = Image.open(os.path.join(work, name)).convert("L")
        image = image.rotate(rng.choice((-1, 1)) * ANGLE, resample=Image.BICUBIC, fillcolor=255)
        pixels = image.load()
        for _ in range(int(image.width * image.height * NOISE)):
            x, y = rng.randrange(image.width), rng.randrange(image.height)
            pixels[x, y] = 255 - pixels[x, y]
        out = os.path.join(work, "scan-" + name)
        image.save(out, dpi=(DPI, DPI))
        scans.append(out)
        os.remove(os.path.join(work, name))
    scan = os.path.join(work, "scan.pdf")
    run("img2pdf", *scans, "-o", scan)
    return scan


def main():
    bench = sys.argv[1]
    root = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="ocr-bench-")
    print("| Document | Language | Pages | Word F1 | Pages/s |")
    print("|---|---|---|---|---|")
    for index, (label, lang, source, first, last) in enumerate(CORPUS):
        work = os.path.join(root, str(index))
        os.makedirs(work, exist_ok=True)
        pdf = as_pdf(source, work)
        truth = run("pdftotext", "-f", str(first), "-l", str(last), pdf, "-").stdout.decode()
        scan = make_scan(pdf, first, last, work, index)
        out = run(bench, scan, work, lang).stdout.decode().split("\t")
        with open(out[0], encoding="utf-8") as f:
            text = f.read()
        cjk = lang in ("zh", "zt", "ja", "ko")
        score = f1(words(truth, cjk), words(text, cjk))
        print(f"| {label} | {lang} | {last - first + 1} | {score:.3f} | {out[3].split()[0]} |")


if __name__ == "__main__":
    main()
