#!/usr/bin/python3
"""Writes PDFs with tables of known content in many styles, each with a key.

usage: make_tables.py FOLDER [SEED | FIRST-LAST]

With a range of seeds, FOLDER/seed-N is written for each.

For every style FOLDER/<style>.pdf and FOLDER/<style>.json are written. The
key lists the tables in page order: {"tables": [{"rows": [[cell, ...], ...]}]}
where a cell is {"text": str, "span": columns, "kind": "text"|"number"} and
"number" cells carry "value" (a spreadsheet must hold that number). A table
that goes on over a page end is one table in the key, its heading once.
"nontables.pdf" has pages without any table (two columns of prose, lists, a
code listing, captions, a drawing of empty boxes): its key has no tables.

The styles come from different makers, as real documents do: reportlab
(grid, zebra fills, wrapped cells), LibreOffice from DOCX written with
python-docx (booktabs rules, merged heading cells, numbers of every kind),
and hand-written content streams (no rules, a box over two pages).
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import zlib

WORDS = ("north south east west river lake forest field harbour valley station market bridge "
         "garden tower castle village meadow island summit canyon plateau delta").split()
PROSE = ("the committee reviewed the figures for each region and found that the results "
         "matched the plan while a few districts reported delays that were caused by weather "
         "and by late deliveries of material from the main suppliers").split()


def name(rng):
    return rng.choice(WORDS).capitalize() + " " + rng.choice(WORDS)


def sentence(rng, n):
    return " ".join(rng.choice(PROSE) for _ in range(n)).capitalize() + "."


def text_cell(text, span=1):
    return {"text": text, "span": span, "kind": "text"}


def number_cell(text, value):
    return {"text": text, "span": 1, "kind": "number", "value": value}


def grouped(value, decimals, sep=",", point="."):
    s = f"{abs(value):,.{decimals}f}".replace(",", "\x00").replace(".", point).replace("\x00", sep)
    return ("-" if value < 0 else "") + s


def data_table(rng, rows, cols, heading=None):
    """A label column and number columns: the common table."""
    head = heading or ["Item"] + [f"Q{c}" if cols < 6 else f"C{c}" for c in range(1, cols)]
    out = [[text_cell(h) for h in head]]
    for _ in range(rows):
        row = [text_cell(name(rng))]
        for c in range(1, cols):
            if c % 2:
                v = rng.randint(1, 99999) / 100
                row.append(number_cell(f"{v:.2f}", v))
            else:
                v = rng.randint(1, 999)
                row.append(number_cell(str(v), v))
        out.append(row)
    return out


def texts(row):
    return [c["text"] for c in row]


# ---------------------------------------------------------------- reportlab

def reportlab_doc(path, tables, style_for, wrap=False, title="Report"):
    from reportlab.lib import colors
    from reportlab.lib.pagesizes import A4
    from reportlab.lib.styles import getSampleStyleSheet
    from reportlab.platypus import Paragraph, SimpleDocTemplate, Spacer, Table, TableStyle
    styles = getSampleStyleSheet()
    story = [Paragraph(title, styles["Title"])]
    rng = random.Random(len(tables))
    for i, rows in enumerate(tables):
        story.append(Paragraph(sentence(rng, 30), styles["BodyText"]))
        story.append(Paragraph(f"Table {i + 1}: {sentence(rng, 5)}", styles["Italic"]))
        cell_style = styles["BodyText"].clone("cell", fontSize=9, leading=11)
        data = []
        for r, row in enumerate(rows):
            line = []
            for cell in row:
                if wrap and cell["kind"] == "text" and r > 0:
                    line.append(Paragraph(cell["text"], cell_style))
                else:
                    line.append(cell["text"])
                line += [""] * (cell["span"] - 1)
            data.append(line)
        widths = None
        if wrap:
            widths = [70] + [150] + [60] * (len(data[0]) - 2)
        t = Table(data, colWidths=widths, repeatRows=1)
        commands = style_for(colors, len(data), len(data[0]))
        col = 0
        for c, cell in enumerate(rows[0]):
            if cell["span"] > 1:
                commands.append(("SPAN", (col, 0), (col + cell["span"] - 1, 0)))
            col += cell["span"]
        commands.append(("ALIGN", (1, 1), (-1, -1), "RIGHT"))
        commands.append(("VALIGN", (0, 0), (-1, -1), "TOP"))
        t.setStyle(TableStyle(commands))
        story.append(t)
        story.append(Spacer(1, 12))
    story.append(Paragraph(sentence(rng, 40), styles["BodyText"]))
    SimpleDocTemplate(path, pagesize=A4).build(story)


def grid_style(colors, rows, cols):
    return [("GRID", (0, 0), (-1, -1), 0.5, colors.black),
            ("FONTNAME", (0, 0), (-1, 0), "Helvetica-Bold")]


def zebra_style(colors, rows, cols):
    return [("ROWBACKGROUNDS", (0, 1), (-1, -1), [colors.whitesmoke, colors.lightblue]),
            ("BACKGROUND", (0, 0), (-1, 0), colors.darkblue),
            ("TEXTCOLOR", (0, 0), (-1, 0), colors.white),
            ("FONTNAME", (0, 0), (-1, 0), "Helvetica-Bold")]


def wrapped_style(colors, rows, cols):
    return [("LINEABOVE", (0, 0), (-1, 0), 1, colors.black),
            ("LINEBELOW", (0, 0), (-1, 0), 0.5, colors.black),
            ("LINEBELOW", (0, -1), (-1, -1), 1, colors.black),
            ("FONTNAME", (0, 0), (-1, 0), "Helvetica-Bold")]


def make_grid(folder, rng):
    tables = [data_table(rng, 6, 4), data_table(rng, 9, 6), data_table(rng, 4, 3)]
    reportlab_doc(os.path.join(folder, "grid.pdf"), tables, grid_style, title="Grid tables")
    return tables


def make_zebra(folder, rng):
    tables = [data_table(rng, 8, 5), data_table(rng, 5, 3), data_table(rng, 10, 4)]
    reportlab_doc(os.path.join(folder, "zebra.pdf"), tables, zebra_style, title="Zebra tables")
    return tables


def make_wrapped(folder, rng):
    tables = []
    for rows in (5, 4):
        t = [[text_cell("Code"), text_cell("Description"), text_cell("Units"), text_cell("Cost")]]
        for _ in range(rows):
            desc = sentence(rng, rng.randint(4, 14))[:-1]
            units = rng.randint(1, 500)
            cost = rng.randint(100, 99999) / 100
            t.append([text_cell(f"K{rng.randint(100, 999)}"), text_cell(desc),
                      number_cell(str(units), units), number_cell(f"{cost:.2f}", cost)])
        tables.append(t)
    reportlab_doc(os.path.join(folder, "wrapped.pdf"), tables, wrapped_style, wrap=True,
                  title="Wrapped cells")
    return tables


# ---------------------------------------------------------------- python-docx + LibreOffice

def docx_borders(cell, **edges):
    from docx.oxml import OxmlElement
    from docx.oxml.ns import qn
    tc_pr = cell._tc.get_or_add_tcPr()
    borders = OxmlElement("w:tcBorders")
    for edge in ("top", "left", "bottom", "right"):
        el = OxmlElement(f"w:{edge}")
        size = edges.get(edge, 0)
        el.set(qn("w:val"), "single" if size else "nil")
        if size:
            el.set(qn("w:sz"), str(size))
            el.set(qn("w:color"), "000000")
        borders.append(el)
    tc_pr.append(borders)


def docx_doc(path, tables, rule_style, title):
    import docx
    from docx.enum.text import WD_ALIGN_PARAGRAPH
    from docx.shared import Pt
    doc = docx.Document()
    doc.styles["Normal"].font.name = "Liberation Serif"
    doc.styles["Normal"].font.size = Pt(10)
    doc.add_heading(title, level=1)
    rng = random.Random(7)
    for i, rows in enumerate(tables):
        doc.add_paragraph(sentence(rng, 35))
        doc.add_paragraph(f"Table {i + 1}. {sentence(rng, 6)}")
        ncols = sum(c["span"] for c in rows[0])
        table = doc.add_table(rows=len(rows), cols=ncols)
        for r, row in enumerate(rows):
            col = 0
            for cell in row:
                target = table.cell(r, col)
                if cell["span"] > 1:
                    target = target.merge(table.cell(r, col + cell["span"] - 1))
                target.text = cell["text"]
                para = target.paragraphs[0]
                if cell["kind"] == "number":
                    para.alignment = WD_ALIGN_PARAGRAPH.RIGHT
                elif r < heading_rows(rows) and cell["span"] > 1:
                    para.alignment = WD_ALIGN_PARAGRAPH.CENTER
                if r < heading_rows(rows):
                    for run in para.runs:
                        run.bold = True
                col += cell["span"]
        for r, row in enumerate(table.rows):
            for cell in row.cells:
                rule_style(cell, r, len(rows), heading_rows(rows))
    doc.add_paragraph(sentence(rng, 40))
    doc.save(path)


def heading_rows(rows):
    return 2 if any(c["span"] > 1 for c in rows[0]) else 1


def booktabs_rule(cell, r, rows, heads):
    edges = {}
    if r == 0:
        edges["top"] = 12
    if r == heads - 1:
        edges["bottom"] = 6
    if r == rows - 1:
        edges["bottom"] = 12
    docx_borders(cell, **edges)


def no_vertical_rule(cell, r, rows, heads):
    edges = {"top": 8} if r == 0 else {}
    if r == heads - 1 or r == rows - 1:
        edges["bottom"] = 8
    docx_borders(cell, **edges)


# DOCX files waiting for LibreOffice: (source, the PDF to write). Starting
# LibreOffice costs far more than converting, so all go in one run.
PENDING = []
WORK = tempfile.TemporaryDirectory()


def convert_pending():
    if not PENDING:
        return
    out = os.path.join(WORK.name, "pdf")
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                        "--convert-to", "pdf", "--outdir", out] + [s for s, _ in PENDING],
                       check=True, capture_output=True)
    for source, target in PENDING:
        name = os.path.splitext(os.path.basename(source))[0] + ".pdf"
        os.replace(os.path.join(out, name), target)
    PENDING.clear()


def docx_style(folder, style, tables, rule, title):
    source = os.path.join(WORK.name, f"{len(PENDING)}-{style}.docx")
    docx_doc(source, tables, rule, title)
    PENDING.append((source, os.path.join(folder, style + ".pdf")))


def regression_table(rng):
    rows = [[text_cell(h) for h in ("Term", "Estimate", "Std. Error", "t value", "Pr(>|t|)")]]
    for term in ("(Intercept)", "speed", "weight", "age", "height:weight"):
        est = rng.uniform(-30, 30)
        se = rng.uniform(0.01, 9)
        rows.append([text_cell(term), number_cell(f"{est:.4f}", round(est, 4)),
                     number_cell(f"{se:.4f}", round(se, 4)),
                     number_cell(f"{est / se:.3f}", round(est / se, 3)),
                     number_cell(f"{rng.uniform(0, 1):.4f}", None)])
    for row in rows[1:]:
        row[4]["value"] = float(row[4]["text"])
    return rows


def make_booktabs(folder, rng):
    tables = [regression_table(rng), data_table(rng, 7, 6), regression_table(rng)]
    docx_style(folder, "booktabs", tables, booktabs_rule, "Booktabs tables")
    return tables


def merged_table(rng):
    top = [text_cell(""), text_cell("First half", 2), text_cell("Second half", 2)]
    sub = [text_cell("Region")] + [text_cell(h) for h in ("Sales", "Costs", "Sales", "Costs")]
    rows = [top, sub]
    for _ in range(rng.randint(4, 7)):
        row = [text_cell(name(rng))]
        for _ in range(4):
            v = rng.randint(100, 9999)
            row.append(number_cell(str(v), v))
        rows.append(row)
    return rows


def make_merged(folder, rng):
    tables = [merged_table(rng), merged_table(rng)]
    docx_style(folder, "merged", tables, no_vertical_rule, "Merged heading cells")
    return tables


def numbers_table(rng, comma):
    head = ["Account", "Amount", "Share", "Price", "Change", "Date", "Code"]
    rows = [[text_cell(h) for h in head]]
    for _ in range(8):
        amount = rng.randint(-999999, 9999999) / 100
        share = rng.randint(1, 999) / 10
        price = rng.randint(100, 999999) / 100
        change = rng.randint(-99999, 99999)
        date = f"{rng.randint(1, 28):02d}.{rng.randint(1, 12):02d}.20{rng.randint(10, 29)}" if comma \
            else f"20{rng.randint(10, 29)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"
        code = f"{rng.randint(0, 999):05d}"
        sep, point = (".", ",") if comma else (",", ".")
        change_text = grouped(abs(change), 0, sep, point)
        change_text = f"({change_text})" if change < 0 else change_text
        currency = "€" if comma else "$"
        price_text = (grouped(price, 2, sep, point) + " €") if comma else currency + grouped(price, 2)
        rows.append([text_cell(name(rng)), number_cell(grouped(amount, 2, sep, point), amount),
                     number_cell(grouped(share, 1, sep, point) + " %" if comma
                                 else f"{share:.1f}%", round(share / 100, 4)),
                     number_cell(price_text, price), number_cell(change_text, change),
                     text_cell(date), text_cell(code)])
    return rows


def make_numbers(folder, rng):
    tables = [numbers_table(rng, False), numbers_table(rng, True)]
    docx_style(folder, "numbers", tables, no_vertical_rule, "Numbers of every kind")
    return tables


# ---------------------------------------------------------------- hand-written content streams

class Pdf:
    """A tiny PDF writer: Helvetica, Helvetica-Bold and Courier, text, lines, fills."""

    def __init__(self):
        self.pages = []

    def page(self):
        self.pages.append([])
        return self.pages[-1]

    @staticmethod
    def width(text, size, bold=False):
        # Helvetica advance widths of the characters the fixtures use.
        narrow = set("ijl.,:;'!|() ")
        wide = set("mwMW%")
        w = 0
        for ch in text:
            w += 0.28 if ch in narrow else 0.83 if ch in wide else 0.556 if ch.isdigit() else \
                0.67 if ch.isupper() else 0.52
        return w * size * (1.05 if bold else 1)

    @staticmethod
    def text(ops, x, top, s, size=9, bold=False, align="left", height=842):
        w = Pdf.width(s, size, bold)
        x0 = x - w if align == "right" else x - w / 2 if align == "center" else x
        esc = s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        ops.append(f"BT /{'F2' if bold else 'F1'} {size} Tf {x0:.2f} {height - top:.2f} Td ({esc}) Tj ET")

    @staticmethod
    def line(ops, x0, top0, x1, top1, width=0.6, height=842):
        ops.append(f"{width} w {x0:.2f} {height - top0:.2f} m {x1:.2f} {height - top1:.2f} l S")

    @staticmethod
    def rect(ops, x, top, w, h, stroke=True, gray=None, height=842):
        fill = f"{gray} g " if gray is not None else ""
        op = "S" if stroke else "f"
        ops.append(f"{fill}{x:.2f} {height - top - h:.2f} {w:.2f} {h:.2f} re {op} 0 g")

    def save(self, path):
        objs = ["<< /Type /Catalog /Pages 2 0 R >>", None,
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"]
        kids = []
        for ops in self.pages:
            data = zlib.compress("\n".join(ops).encode("latin-1"))
            objs.append(f"<< /Length {len(data)} /Filter /FlateDecode >>stream\n".encode("latin-1")
                        + data + b"\nendstream")
            objs.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents "
                        f"{len(objs)} 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >> >> >>")
            kids.append(f"{len(objs)} 0 R")
        objs[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(kids)} >>"
        out = bytearray(b"%PDF-1.5\n")
        offsets = []
        for i, o in enumerate(objs):
            offsets.append(len(out))
            body = o if isinstance(o, bytes) else o.encode("latin-1")
            out += f"{i + 1} 0 obj\n".encode() + body + b"\nendobj\n"
        xref = len(out)
        out += f"xref\n0 {len(objs) + 1}\n0000000000 65535 f \n".encode()
        for off in offsets:
            out += f"{off:010d} 00000 n \n".encode()
        out += f"trailer\n<< /Size {len(objs) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
        with open(path, "wb") as f:
            f.write(out)


def paragraph_lines(ops, rng, top, lines, x=60, width=475, size=10):
    for _ in range(lines):
        words, line = [], ""
        while Pdf.width(line, size) < width - 40:
            words.append(rng.choice(PROSE))
            line = " ".join(words)
        Pdf.text(ops, x, top, line, size)
        top += size * 1.3
    return top + 8


def lay_table(ops, rows, xs, aligns, top, pitch=13, size=9, bold_head=True):
    """Writes rows at column anchors xs (left edge, right edge or centre by align)."""
    for r, row in enumerate(rows):
        col = 0
        for cell in row:
            if cell["text"]:
                span_right = xs[col + cell["span"] - 1][1]
                if cell["span"] > 1:
                    x, align = (xs[col][0] + span_right) / 2, "center"
                else:
                    align = aligns[col] if r > 0 else ("right" if aligns[col] == "right" else "left")
                    x = xs[col][1] if align == "right" else xs[col][0]
                Pdf.text(ops, x, top, cell["text"], size, bold_head and r == 0, align)
            col += cell["span"]
        top += pitch
    return top


def column_anchors(rows, widths_gap, size=9):
    """Left and right x of each column from the widest text, columns gap apart."""
    ncols = len(rows[1])
    widths = [max(Pdf.width(r[c]["text"], size, i == 0) for i, r in enumerate(rows) if len(r) == ncols)
              for c in range(ncols)]
    xs, x = [], 60
    for w in widths:
        xs.append((x, x + w))
        x += w + widths_gap
    return xs


def make_norules(folder, rng):
    pdf = Pdf()
    ops = pdf.page()
    tables = []
    top = 60
    Pdf.text(ops, 60, top, "Tables without rules", 14, True)
    top += 26
    for i, gap in enumerate((14, 9, 20)):
        rows = data_table(rng, 7 + i * 2, 6 if i != 2 else 4)
        tables.append(rows)
        top = paragraph_lines(ops, rng, top, 3)
        Pdf.text(ops, 60, top, f"Table {i + 1}: figures by site", 9)
        top += 16
        xs = column_anchors(rows, gap)
        aligns = ["left"] + ["right"] * (len(xs) - 1)
        top = lay_table(ops, rows, xs, aligns, top, pitch=12 + i) + 14
    paragraph_lines(ops, rng, top, 4)
    pdf.save(os.path.join(folder, "norules.pdf"))
    return tables


def make_boxpages(folder, rng):
    """A long table in an outer box with a rule under its heading, over two pages."""
    pdf = Pdf()
    rows = data_table(rng, 70, 5, ["Station", "Count", "Mean", "Peak", "Rate"])
    pitch, top0 = 13, 120
    first = 46
    for page, part in enumerate((rows[1:first], rows[first:])):
        ops = pdf.page()
        top = 60
        if page == 0:
            Pdf.text(ops, 60, top, "Measurements by station", 14, True)
            top = paragraph_lines(ops, rng, top + 20, 2)
        else:
            top = top0 - 40
        xs = column_anchors(rows, 30)
        x0, x1 = xs[0][0] - 6, xs[-1][1] + 6
        body = [rows[0]] + part
        Pdf.rect(ops, x0, top - 11, x1 - x0, pitch * len(body) + 4)
        Pdf.line(ops, x0, top + 3, x1, top + 3)
        lay_table(ops, body, xs, ["left"] + ["right"] * 4, top, pitch)
        Pdf.text(ops, 290, 810, str(page + 1), 9)
    pdf.save(os.path.join(folder, "boxpages.pdf"))
    return [rows]


def make_nontables(folder, rng):
    pdf = Pdf()
    # Two columns of prose.
    ops = pdf.page()
    Pdf.text(ops, 60, 60, "Two columns", 14, True)
    for col in (60, 310):
        paragraph_lines(ops, rng, 90, 40, x=col, width=225)
    # Lists, a caption, a code listing, empty boxes.
    ops = pdf.page()
    top = 60
    for i in range(6):
        Pdf.text(ops, 72, top, f"{i + 1}.", 10)
        Pdf.text(ops, 90, top, sentence(rng, 9), 10)
        top += 14
    top += 10
    for _ in range(5):
        Pdf.text(ops, 72, top, "\x95", 10)
        Pdf.text(ops, 86, top, sentence(rng, 8), 10)
        top += 14
    top += 10
    Pdf.text(ops, 60, top, "Figure 3: the layout of the plant, drawn to scale.", 9)
    top += 20
    for k in range(3):
        Pdf.rect(ops, 80 + k * 150, top, 120, 60)
        Pdf.rect(ops, 95 + k * 150, top + 15, 40, 30)
    top += 90
    code = ["int main(int argc, char **argv)", "{", "    int total = 0;",
            "    for (int i = 1; i < argc; i++)", "        total += atoi(argv[i]);",
            "    printf(\"%d\\n\", total);", "    return 0;", "}"]
    mono = []
    for k, line in enumerate(code):
        esc = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        mono.append(f"BT /F3 9 Tf 72 {842 - top - k * 11:.2f} Td ({esc}) Tj ET")
    ops += mono
    pdf.save(os.path.join(folder, "nontables.pdf"))


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    seeds = argv[2] if len(argv) > 2 else "1"
    if "-" in seeds:
        first, last = (int(v) for v in seeds.split("-"))
        for seed in range(first, last + 1):
            make_all(os.path.join(argv[1], f"seed-{seed}"), seed)
    else:
        make_all(argv[1], int(seeds))
    convert_pending()
    return 0


def make_all(folder, seed):
    os.makedirs(folder, exist_ok=True)
    makers = {"grid": make_grid, "booktabs": make_booktabs, "zebra": make_zebra,
              "norules": make_norules, "merged": make_merged, "wrapped": make_wrapped,
              "boxpages": make_boxpages, "numbers": make_numbers}
    for style, maker in makers.items():
        tables = maker(folder, random.Random(seed * 100 + len(style)))
        with open(os.path.join(folder, style + ".json"), "w") as f:
            json.dump({"tables": [{"rows": t} for t in tables]}, f, indent=1)
    make_nontables(folder, random.Random(seed))
    with open(os.path.join(folder, "nontables.json"), "w") as f:
        json.dump({"tables": []}, f)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
