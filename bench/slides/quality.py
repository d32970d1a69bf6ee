#!/usr/bin/python3
"""Quality of the presentations written by slides-bench against the PDFs they came from.

For each PDF: slides-bench writes the PPTX; LibreOffice (headless, private profile) prints it
back to PDF, which also shows that LibreOffice opens it. Then, page by page:

- similarity: the structural similarity (SSIM, 7x7 windows, grey levels) of the source page and
  the slide printed back, both rendered by pdftoppm at DPI (default 60), the slide scaled to the
  page's pixel size when LibreOffice rounds its size;
- text: the words of each slide (text boxes and table cells in slide order, line breaks joined
  as the PDF's lines are) against the words of the page, normalised as bench/word/quality.py
  does, three ways:
  - page order: against pdftotext's reading order of the page; precision, recall and F1 over
    the longest common subsequence of the whole document taken page by page. pdftotext reads
    side-by-side boxes across, so a slide with several boxes scores low however right it is;
  - box order: the page's words (pdftotext -bbox-layout) go to the text box or table cell of
    the slide that stands where they stood (the smallest one holding the word's centre), in
    pdftotext's order within each box, the boxes in the slide's order, words in no box last.
    The F1 of the slide's words against that measures the text inside each box (order,
    completeness, nothing added) without charging the order of the boxes themselves;
  - any order: the same F1 ignoring order.

It also counts what the slides hold: pictures, shapes, tables, background pictures.

usage: quality.py SLIDES_BENCH PDF... [--dpi N] [--keep FOLDER]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

import numpy
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "word"))
import quality as wordq  # noqa: E402  (the word bench's normalisation and F1)

A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
P = "{http://schemas.openxmlformats.org/presentationml/2006/main}"


def page_words(pdf, page):
    out = subprocess.run(["pdftotext", "-enc", "UTF-8", "-f", str(page), "-l", str(page), pdf, "-"],
                         capture_output=True, text=True, check=True).stdout
    return wordq.joined_words(out.splitlines())


def slide_parts(pptx):
    """The slides' XML trees and the slide size in points."""
    with zipfile.ZipFile(pptx) as z:
        names = [n for n in z.namelist() if re.fullmatch(r"ppt/slides/slide\d+\.xml", n)]
        names.sort(key=lambda n: int(re.search(r"(\d+)", n.rsplit("/", 1)[1]).group(1)))
        size = ET.fromstring(z.read("ppt/presentation.xml")).find(P + "sldSz")
        return ([ET.fromstring(z.read(n)) for n in names],
                (int(size.get("cx")) / EMU, int(size.get("cy")) / EMU))


EMU = 12700.0
XHTML = "{http://www.w3.org/1999/xhtml}"


def page_lines(pdf, page):
    """The page's size and its lines of words with their centres, in pdftotext's order."""
    out = subprocess.run(["pdftotext", "-bbox-layout", "-enc", "UTF-8", "-f", str(page), "-l",
                          str(page), pdf, "-"], capture_output=True, text=True, check=True).stdout
    root = ET.fromstring(out)
    pg = next(root.iter(XHTML + "page"))
    lines = []
    for line in pg.iter(XHTML + "line"):
        words = [(w.text or "", (float(w.get("xMin")) + float(w.get("xMax"))) / 2,
                  (float(w.get("yMin")) + float(w.get("yMax"))) / 2)
                 for w in line.iter(XHTML + "word")]
        if words:
            lines.append(words)
    return (float(pg.get("width")), float(pg.get("height"))), lines


def xfrm_box(el):
    xfrm = el.find(".//" + A + "xfrm")
    if xfrm is None:
        xfrm = el.find(P + "xfrm")
    off, ext = xfrm.find(A + "off"), xfrm.find(A + "ext")
    x, y = int(off.get("x")) / EMU, int(off.get("y")) / EMU
    return [x, y, x + int(ext.get("cx")) / EMU, y + int(ext.get("cy")) / EMU]


def text_boxes(slide):
    """The slide's text containers in slide order: (box in slide points, element holding the
    paragraphs): shapes with text, and each cell of a table."""
    out = []
    tree = slide.find(P + "cSld/" + P + "spTree")
    for el in tree:
        if el.tag == P + "sp" and el.find(P + "txBody") is not None:
            out.append((xfrm_box(el), el.find(P + "txBody")))
        elif el.tag == P + "graphicFrame" and el.find(".//" + A + "tbl") is not None:
            x0, y0, _, _ = xfrm_box(el)
            tbl = el.find(".//" + A + "tbl")
            xs = [x0]
            for col in tbl.find(A + "tblGrid"):
                xs.append(xs[-1] + int(col.get("w")) / EMU)
            ys = [y0]
            for tr in tbl.findall(A + "tr"):
                ys.append(ys[-1] + int(tr.get("h")) / EMU)
            for r, tr in enumerate(tbl.findall(A + "tr")):
                for c, tc in enumerate(tr.findall(A + "tc")):
                    if tc.get("hMerge") == "1" or tc.get("vMerge") == "1":
                        continue
                    c1 = min(len(xs) - 1, c + int(tc.get("gridSpan", "1")))
                    r1 = min(len(ys) - 1, r + int(tc.get("rowSpan", "1")))
                    out.append(([xs[c], ys[r], xs[c1], ys[r1]], tc))
    return out


def box_order_reference(pdf, page, slide, slide_size):
    """The page's words grouped by the slide's text box that stands where each stood."""
    (pw, ph), lines = page_lines(pdf, page)
    scale = min(slide_size[0] / pw, slide_size[1] / ph)
    dx, dy = (slide_size[0] - pw * scale) / 2, (slide_size[1] - ph * scale) / 2
    boxes = text_boxes(slide)
    grow = 2.0
    per_box = [[] for _ in boxes]
    rest = []
    for line in lines:
        for word, cx, cy in line:
            x, y = dx + cx * scale, dy + cy * scale
            best, area = None, None
            for i, (b, _) in enumerate(boxes):
                if b[0] - grow <= x <= b[2] + grow and b[1] - grow <= y <= b[3] + grow:
                    a = (b[2] - b[0]) * (b[3] - b[1])
                    if best is None or a < area:
                        best, area = i, a
            target = rest if best is None else per_box[best]
            # Words of one source line stay one line, for the hyphen joining.
            if target and target[-1][0] is line:
                target[-1][1].append(word)
            else:
                target.append((line, [word]))
    ref = []
    for group in per_box + [rest]:
        ref += wordq.joined_words([" ".join(ws) for _, ws in group])
    return ref


def slide_words(slide):
    lines = []
    for para in slide.iter(A + "p"):
        line = ""
        for el in para:
            if el.tag == A + "r":
                line += "".join(t.text or "" for t in el.iter(A + "t"))
            elif el.tag == A + "br":
                lines.append(line)
                line = ""
        lines.append(line)
    return wordq.joined_words(lines)


def slide_counts(slide):
    tree = slide.find(P + "cSld")
    pics = len(tree.findall(".//" + P + "pic"))
    tables = len(tree.findall(".//" + A + "tbl"))
    shapes = sum(1 for sp in tree.iter(P + "sp")
                 if sp.find(P + "nvSpPr/" + P + "cNvSpPr").get("txBox") != "1")
    background = tree.find(P + "bg/" + P + "bgPr/" + A + "blipFill") is not None
    return pics, shapes, tables, background


def render(pdf, dpi, folder, prefix):
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", pdf, os.path.join(folder, prefix)],
                   check=True)
    files = sorted((f for f in os.listdir(folder) if f.startswith(prefix + "-")),
                   key=lambda f: int(re.search(r"-(\d+)\.", f).group(1)))
    return [os.path.join(folder, f) for f in files]


def box_mean(a, k):
    """Mean over every k x k window (valid positions only)."""
    c = numpy.cumsum(numpy.cumsum(numpy.pad(a, ((1, 0), (1, 0))), axis=0), axis=1)
    return (c[k:, k:] - c[:-k, k:] - c[k:, :-k] + c[:-k, :-k]) / (k * k)


def ssim(a, b, k=7):
    a = a.astype(numpy.float64)
    b = b.astype(numpy.float64)
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    ma, mb = box_mean(a, k), box_mean(b, k)
    va = box_mean(a * a, k) - ma * ma
    vb = box_mean(b * b, k) - mb * mb
    cov = box_mean(a * b, k) - ma * mb
    s = ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2))
    return float(s.mean())


def similarity(source_png, slide_png):
    a = Image.open(source_png).convert("L")
    b = Image.open(slide_png).convert("L")
    if b.size != a.size:
        b = b.resize(a.size, Image.BILINEAR)
    return ssim(numpy.asarray(a), numpy.asarray(b))


def main(argv):
    dpi, keep, pdfs = 60, None, []
    it = iter(argv[2:])
    for arg in it:
        if arg == "--dpi":
            dpi = int(next(it))
        elif arg == "--keep":
            keep = next(it)
        else:
            pdfs.append(arg)
    if len(argv) < 3 or not pdfs:
        print(__doc__)
        return 2
    bench = argv[1]
    work = keep or tempfile.mkdtemp(prefix="slides-quality-")
    os.makedirs(work, exist_ok=True)
    try:
        made = []
        for pdf in pdfs:
            run = subprocess.run([bench, pdf, work], capture_output=True, text=True)
            path = run.stdout.split("\t")[0] if run.returncode == 0 else ""
            made.append((pdf, path, run.stdout.strip().split("\t")[2:3]))
        printed = os.path.join(work, "printed")
        os.makedirs(printed, exist_ok=True)
        profile = "file://" + os.path.join(work, "lo-profile")
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + profile, "--convert-to",
                        "pdf", "--outdir", printed] + [p for _, p, _ in made if p],
                       capture_output=True, timeout=3600)
        print("| document | pages | LibreOffice opens | mean similarity | lowest | precision | "
              "recall | F1 page order | F1 box order | F1 any order | pictures | shapes | tables | "
              "backgrounds | seconds |")
        print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
        all_sims = []
        for pdf, pptx, seconds in made:
            name = os.path.basename(pdf)
            if not pptx:
                print("| %s | - | not written | | | | | | | | | | | | |" % name)
                continue
            back = os.path.join(printed, os.path.splitext(os.path.basename(pptx))[0] + ".pdf")
            slides, size = slide_parts(pptx)
            ref, boxed, got = [], [], []
            counts = [0, 0, 0, 0]
            for i, slide in enumerate(slides):
                ref += page_words(pdf, i + 1)
                boxed += box_order_reference(pdf, i + 1, slide, size)
                got += slide_words(slide)
                for k, v in enumerate(slide_counts(slide)):
                    counts[k] += int(v)
            precision, recall, f1 = wordq.f1(ref, got)
            box_f1 = wordq.f1(boxed, got)[2]
            any_order = wordq.bag_f1(ref, got)
            opens = os.path.exists(back)
            sims = []
            if opens:
                pages = os.path.join(work, "pages-" + name)
                os.makedirs(pages, exist_ok=True)
                src = render(pdf, dpi, pages, "src")
                out = render(back, dpi, pages, "out")
                sims = [similarity(a, b) for a, b in zip(src, out)]
                if len(out) != len(src):
                    opens = "yes, %d of %d pages" % (len(out), len(src))
                all_sims += sims
            mean = sum(sims) / len(sims) if sims else 0.0
            text = ("%.4f | %.4f | %.4f | %.4f | %.4f" % (precision, recall, f1, box_f1, any_order)
                    if ref or got else "- | - | - | - | -")  # no text on either side
            print("| %s | %d | %s | %.4f | %.4f | %s | %d | %d | %d | %d | %s |"
                  % (name, len(slides), "yes" if opens is True else (opens or "no"), mean,
                     min(sims) if sims else 0.0, text, counts[0], counts[1], counts[2], counts[3],
                     seconds[0] if seconds else "-"))
        if all_sims:
            print("\nall pages: %d, mean similarity %.4f" % (len(all_sims), sum(all_sims) / len(all_sims)))
        return 0
    finally:
        if keep is None:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
