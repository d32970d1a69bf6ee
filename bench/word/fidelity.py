#!/usr/bin/python3
"""How much the Word output looks like the page, on real documents Debian ships.

For each document:
  - exact mode (reconstruction mode 1): the DOCX rendered back to PDF by LibreOffice and compared
    with the source page by page: mean structural similarity (SSIM) of grey page images at 50 dpi
    (a page missing from the output scores 0);
  - flowing mode: the word-level F1 of quality.py, and the code lines kept: every line the source
    sets wholly in a monospaced font must come back as a line of its own (a paragraph, or a piece
    between line breaks) with the same text, blanks folded;
  - tables that hold no text at all (a drawing mistaken for a table).
Then pictures: each chosen page converted alone, the pictures of its DOCX against the figures a
person counted on that page (FIGURES below).

The documents come from Debian packages: fetched with `apt-get download` and unpacked with
`dpkg-deb -x` into the cache folder (nothing is installed), except libtasn1-doc, which
scripts/setup installs.

usage: fidelity.py WORD_BENCH [--cache FOLDER] [--keep FOLDER] [--only NAME]
Needs LibreOffice, poppler-utils, mupdf-tools, python3-pil and python3-numpy.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quality  # noqa: E402  (same folder)

W = quality.W
A = quality.A

# name: (Debian package, path inside it, what it is)
DOCUMENTS = {
    "libtasn1": ("libtasn1-doc", "usr/share/doc/libtasn1-doc/libtasn1.pdf",
                 "TeX manual (texinfo): verbatim examples, rules under running headers"),
    "xtableGallery": ("r-cran-xtable", "usr/lib/R/site-library/xtable/doc/xtableGallery.pdf",
                      "knitr vignette: booktabs tables, shaded and coloured code"),
    "zoo": ("r-cran-zoo", "usr/lib/R/site-library/zoo/doc/zoo.pdf",
            "Sweave guide with R charts and code output"),
    "asymptote": ("asymptote-doc", "usr/share/doc/asymptote/asymptote.pdf",
                  "TeX manual of a drawing language: diagrams and plots drawn as paths"),
}

# Documents whose every page goes through LibreOffice (asymptote's 196 pages only give
# pictures on its chosen pages).
SIMILARITY = ["libtasn1", "xtableGallery", "zoo"]

# Figures a person counts on the page (charts, diagrams, logos, pictures; not tables).
FIGURES = [
    ("zoo", 9, 1),
    ("zoo", 10, 1),
    ("zoo", 21, 1),
    ("zoo", 23, 1),
    ("asymptote", 1, 1),
    ("asymptote", 16, 2),
    ("asymptote", 113, 2),
    ("asymptote", 127, 1),
    ("xtableGallery", 3, 0),
    ("libtasn1", 11, 0),
]

MONO = re.compile(r"mono|courier|cmtt|sftt|typewriter|inconsolata|consol|lmtt|txtt|ectt|tcxtt|"
                  r"cmvtt|nimbusmon|freemono|lettergothic", re.I)


def fetch(cache):
    """The documents' paths, fetching the packages not there yet."""
    os.makedirs(cache, exist_ok=True)
    paths = {}
    for name, (package, inner, _) in DOCUMENTS.items():
        installed = "/" + inner
        unpacked = os.path.join(cache, "root", inner)
        if os.path.exists(installed):
            paths[name] = installed
            continue
        if not os.path.exists(unpacked):
            subprocess.run(["apt-get", "download", package], cwd=cache, check=True,
                           capture_output=True)
            deb = sorted(glob.glob(os.path.join(cache, package + "_*.deb")))[-1]
            subprocess.run(["dpkg-deb", "-x", deb, os.path.join(cache, "root")], check=True)
        paths[name] = unpacked
    return paths


def convert(bench, pdf, folder, mode, pages=None):
    os.makedirs(folder, exist_ok=True)
    args = [bench, "docx", pdf, folder, str(mode)] + ([pages] if pages else [])
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: status {run.returncode}: {run.stderr[-300:]}")
    return run.stdout.split("\t")[0]


def render(pdf, folder, prefix):
    subprocess.run(["pdftoppm", "-r", "50", "-gray", "-png", pdf, os.path.join(folder, prefix)],
                   check=True)
    files = glob.glob(os.path.join(folder, prefix + "-*.png"))
    return sorted(files, key=lambda f: int(re.search(r"-(\d+)\.png$", f).group(1)))


def to_pdf(docx, folder):
    profile = "file://" + os.path.join(folder, "profile")
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + profile, "--convert-to",
                    "pdf", "--outdir", folder, docx], capture_output=True, timeout=1800)
    out = os.path.join(folder, os.path.splitext(os.path.basename(docx))[0] + ".pdf")
    return out if os.path.exists(out) else None


def box_mean(a, k):
    """Mean over every k x k window (valid positions only), by integral image."""
    s = np.pad(a, ((1, 0), (1, 0))).cumsum(0).cumsum(1)
    return (s[k:, k:] - s[:-k, k:] - s[k:, :-k] + s[:-k, :-k]) / (k * k)


def ssim(x, y, k=7):
    x = x.astype(np.float64)
    y = y.astype(np.float64)
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    mx, my = box_mean(x, k), box_mean(y, k)
    vx = box_mean(x * x, k) - mx * mx
    vy = box_mean(y * y, k) - my * my
    cxy = box_mean(x * y, k) - mx * my
    m = ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2))
    return float(m.mean())


def similarity(source, produced, folder):
    src = render(source, folder, "src")
    out = render(produced, folder, "out") if produced else []
    scores = []
    for i, path in enumerate(src):
        if i >= len(out):
            scores.append(0.0)
            continue
        a = Image.open(path).convert("L")
        b = Image.open(out[i]).convert("L")
        if b.size != a.size:
            b = b.resize(a.size, Image.BILINEAR)
        scores.append(ssim(np.asarray(a), np.asarray(b)))
    return scores, len(out)


def code_lines(pdf):
    """Lines the source sets wholly in a monospaced font, blanks folded."""
    xml = subprocess.run(["mutool", "draw", "-F", "stext", "-o", "-", pdf], capture_output=True,
                         check=True).stdout
    # Control characters (a TeX font's ligature slots) are no XML: leave them out.
    xml = re.sub(rb"&#x(0?[0-8bcef]|1[0-9a-f]);", b"", xml, flags=re.I)
    lines = []
    for page in ET.fromstring(xml).iter("page"):
        rows = {}  # baseline -> [(x, char, mono)]
        for font in page.iter("font"):
            mono = bool(MONO.search(font.get("name", "")))
            for ch in font.iter("char"):
                key = round(float(ch.get("y")) * 2) / 2
                rows.setdefault(key, []).append((float(ch.get("x")), ch.get("c"), mono))
        for key in sorted(rows):
            chars = sorted(rows[key])
            visible = [c for c in chars if c[1].strip()]
            if visible and all(c[2] for c in visible):
                text = " ".join("".join(c[1] for c in chars).split())
                # Spacing between mono pieces is not in the character stream: compare without
                # blanks.
                lines.append(text.replace(" ", ""))
    return lines


def docx_lines(docx):
    with zipfile.ZipFile(docx) as z:
        body = ET.fromstring(z.read("word/document.xml")).find(W + "body")
    out = []
    for p in body.iter(W + "p"):
        text = ""
        for el in p.iter():
            if el.tag == W + "t" and el.text:
                text += el.text
            elif el.tag == W + "tab":
                text += " "
            elif el.tag in (W + "br", W + "cr"):
                out.append(text)
                text = ""
        out.append(text)
    return ["".join(t.split()) for t in out if t.strip()]


def empty_tables(docx):
    with zipfile.ZipFile(docx) as z:
        body = ET.fromstring(z.read("word/document.xml")).find(W + "body")
    return sum(1 for t in body.iter(W + "tbl")
               if not "".join(x.text or "" for x in t.iter(W + "t")).strip())


def pictures(docx):
    with zipfile.ZipFile(docx) as z:
        return len(re.findall(rb"<a:blip ", z.read("word/document.xml")))


def kept(expected, produced):
    from collections import Counter
    have = Counter(produced)
    n = 0
    for line in expected:
        if have[line] > 0:
            have[line] -= 1
            n += 1
    return n


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("bench")
    ap.add_argument("--cache", default=os.path.expanduser("~/.cache/texavo-bench"))
    ap.add_argument("--keep")
    ap.add_argument("--only")
    args = ap.parse_args()
    docs = fetch(args.cache)
    work = args.keep or tempfile.mkdtemp(prefix="word-fidelity-")
    names = [args.only] if args.only else SIMILARITY

    print("| document | pages | mean page SSIM (exact) | lowest page | output pages | F1 (flowing) "
          "| code lines kept | empty tables |")
    print("|---|---|---|---|---|---|---|---|")
    for name in names:
        pdf = docs[name]
        folder = os.path.join(work, name)
        shutil.rmtree(folder, ignore_errors=True)
        exact = convert(args.bench, pdf, os.path.join(folder, "exact"), 1)
        rendered = to_pdf(exact, os.path.join(folder, "exact"))
        scores, out_pages = similarity(pdf, rendered, os.path.join(folder, "exact"))
        flowing = convert(args.bench, pdf, os.path.join(folder, "flowing"), 0)
        produced, _, _, margins = quality.docx_content(flowing)
        _, _, f1 = quality.f1(quality.reference_words(pdf, margins), produced)
        code = code_lines(pdf)
        low = min(range(len(scores)), key=lambda i: scores[i])
        print(f"| {name} | {len(scores)} | {sum(scores) / len(scores):.3f} | "
              f"{scores[low]:.3f} (p. {low + 1}) | {out_pages} | {f1:.4f} | "
              f"{kept(code, docx_lines(flowing))} / {len(code)} | "
              f"{empty_tables(flowing) + empty_tables(exact)} |", flush=True)

    print()
    print("| document | page | figures (person) | pictures (flowing DOCX) | lost |")
    print("|---|---|---|---|---|")
    lost = 0
    for name, page, figures in FIGURES:
        if args.only and name != args.only:
            continue
        folder = os.path.join(work, "pages", f"{name}-{page}")
        shutil.rmtree(folder, ignore_errors=True)
        docx = convert(args.bench, docs[name], folder, 0, str(page))
        found = pictures(docx)
        lost += max(0, figures - found)
        print(f"| {name} | {page} | {figures} | {found} | {max(0, figures - found)} |", flush=True)
    print(f"\nlost figures: {lost}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
