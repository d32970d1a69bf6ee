#!/usr/bin/python3
"""Cell accuracy of the tables in a DOCX or XLSX against a key.

usage: score.py KEY.json OUTPUT.docx|OUTPUT.xlsx [--show]

A key cell is right when the output has a cell with the same text (blanks
folded) at the same place of an output row matched to the key row, with the
same column span. Rows are matched in order (a table's rows against the
output's rows, the best alignment); one column offset per table is allowed;
an output row an earlier key table matched is not matched again.
In an XLSX a key number must be a number of that value (percentages as
fractions), and key text must be text; in a DOCX the text decides.

Prints one JSON line: cells, right, accuracy, the output's tables (DOCX) or
rows with two or more cells (XLSX), and those that match no key row (false;
in an XLSX a row like a key row the alignment used elsewhere, such as a
heading repeated on the next page's sheet, is not false).
"""
import json
import re
import sys
import unicodedata
import zipfile
import xml.etree.ElementTree as ET

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def norm(text):
    return " ".join(unicodedata.normalize("NFKC", str(text)).split())


class OutCell:
    def __init__(self, col, text, span=1, number=None):
        self.col, self.text, self.span, self.number = col, norm(text), span, number


def docx_rows(path):
    """Rows of every top-level table: (table index, [OutCell])."""
    with zipfile.ZipFile(path) as z:
        body = ET.fromstring(z.read("word/document.xml")).find(W + "body")
    rows = []
    for t, tbl in enumerate(body.iter(W + "tbl")):
        for tr in tbl.findall(W + "tr"):
            cells, col = [], 0
            for tc in tr.findall(W + "tc"):
                pr = tc.find(W + "tcPr")
                span, cont = 1, False
                if pr is not None:
                    gs = pr.find(W + "gridSpan")
                    if gs is not None:
                        span = int(gs.get(W + "val"))
                    vm = pr.find(W + "vMerge")
                    cont = vm is not None and vm.get(W + "val") in (None, "continue")
                paras = []
                for p in tc.findall(W + "p"):
                    paras.append("".join(t.text or "" for t in p.iter(W + "t")))
                if not cont:
                    cells.append(OutCell(col, " ".join(paras), span))
                col += span
            rows.append((t, cells))
    return rows


def xlsx_rows(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    rows = []
    for s, ws in enumerate(wb.worksheets):
        spans = {}
        covered = set()
        for rng in ws.merged_cells.ranges:
            spans[(rng.min_row, rng.min_col)] = rng.max_col - rng.min_col + 1
            for r in range(rng.min_row, rng.max_row + 1):
                for c in range(rng.min_col, rng.max_col + 1):
                    if (r, c) != (rng.min_row, rng.min_col):
                        covered.add((r, c))
        for row in ws.iter_rows():
            cells = []
            for cell in row:
                if cell.value is None or (cell.row, cell.column) in covered:
                    continue
                number = cell.value if isinstance(cell.value, (int, float)) else None
                text = cell.value if number is None else repr(number)
                cells.append(OutCell(cell.column - 1, text,
                                     spans.get((cell.row, cell.column), 1), number))
            rows.append((s, cells))
    return rows


def key_rows(table):
    out = []
    for row in table["rows"]:
        cells, col = [], 0
        for cell in row:
            if norm(cell["text"]):
                cells.append((col, cell))
            col += cell["span"]
        out.append(cells)
    return out


def cell_right(cell, out, xlsx):
    if out is None or out.span != cell["span"]:
        return False
    if xlsx and cell["kind"] == "number":
        v = cell["value"]
        if out.number is None:
            return False
        if v is None:
            return True
        return abs(out.number - v) <= 1e-6 * max(1.0, abs(v))
    return out.number is None and out.text == norm(cell["text"]) if xlsx else \
        out.text == norm(cell["text"])


def row_score(krow, orow, offset, xlsx):
    by_col = {c.col: c for c in orow}
    return sum(cell_right(cell, by_col.get(col + offset), xlsx) for col, cell in krow)


def align(krows, orows, offset, xlsx, used=frozenset()):
    """Best monotonic matching of key rows to output rows that no earlier key
    table took; (right cells, matched output rows)."""
    n, m = len(krows), len(orows)
    scores = [[0 if j in used else row_score(krows[i], orows[j][1], offset, xlsx)
               for j in range(m)] for i in range(n)]
    best = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n - 1, -1, -1):
        for j in range(m - 1, -1, -1):
            s = scores[i][j]
            best[i][j] = max(best[i + 1][j], best[i][j + 1], s + best[i + 1][j + 1] if s else 0)
    matched, i, j = [], 0, 0
    while i < n and j < m:
        s = scores[i][j]
        if s and best[i][j] == s + best[i + 1][j + 1]:
            matched.append((i, j))
            i, j = i + 1, j + 1
        elif best[i][j] == best[i + 1][j]:
            i += 1
        else:
            j += 1
    return best[0][0], matched


def score(key, output, show=False):
    xlsx = output.endswith(".xlsx")
    orows = xlsx_rows(output) if xlsx else docx_rows(output)
    total = right = 0
    used = set()
    for t, table in enumerate(key["tables"]):
        krows = key_rows(table)
        total += sum(len(r) for r in krows)
        got, matched = max((align(krows, orows, off, xlsx, used) + (off,) for off in range(4)),
                           key=lambda x: x[0])[:2]
        right += got
        used.update(j for _, j in matched)
        if show:
            for i, j in matched:
                print(f"table {t} row {i} -> output row {j}", file=sys.stderr)
    if xlsx:
        # A row the alignment left out may still hold a key row: a table's
        # heading repeated on the next page's sheet, or one heading shared
        # by two tables. Only rows like no key row at all are false.
        multi = [j for j, (_, cells) in enumerate(orows) if len(cells) >= 2]
        found = len(multi)
        all_krows = [r for table in key["tables"] for r in key_rows(table)]
        false = sum(1 for j in multi if j not in used and not any(
            row_score(krow, orows[j][1], off, xlsx) for krow in all_krows for off in range(4)))
    else:
        tables = {orows[j][0] for j in range(len(orows))}
        hit = {orows[j][0] for j in used}
        found, false = len(tables), len(tables - hit)
    return {"cells": total, "right": right, "accuracy": round(right / total, 4) if total else 1.0,
            "found": found, "false": false}


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    with open(argv[1]) as f:
        key = json.load(f)
    print(json.dumps(score(key, argv[2], "--show" in argv)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
