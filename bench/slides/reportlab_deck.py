#!/usr/bin/python3
"""A slide deck drawn with reportlab's canvas, for the quality script: a kind of PDF that no
presentation program made (text objects per line, shapes and charts drawn directly).

usage: reportlab_deck.py OUT.pdf

Slides (16:9, 720 x 405 pt): a title on a coloured band; bullets in two levels; an agenda of
numbers in circles with their headings beside them; two columns of text; a grid table with a
shaded heading row; a bar chart drawn with rectangles and axis labels; a photograph-like picture with a caption.
"""
import math
import sys

from reportlab.lib import colors
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas
from reportlab.platypus import Table, TableStyle

W, H = 720, 405
ACCENT = colors.HexColor("#1f5f8b")
WARM = colors.HexColor("#e07a2e")


def heading(c, text, y=H - 60):
    c.setFillColor(ACCENT)
    c.setFont("Helvetica-Bold", 28)
    c.drawString(40, y, text)
    c.setStrokeColor(WARM)
    c.setLineWidth(3)
    c.line(40, y - 12, 200, y - 12)


def footer(c, n):
    c.setFillColor(colors.grey)
    c.setFont("Helvetica", 9)
    c.drawString(40, 18, "Quarterly review")
    c.drawRightString(W - 40, 18, str(n))


def title_slide(c):
    c.setFillColor(ACCENT)
    c.rect(0, 140, W, 130, stroke=0, fill=1)
    c.setFillColor(colors.white)
    c.setFont("Helvetica-Bold", 40)
    c.drawCentredString(W / 2, 210, "Quarterly Review")
    c.setFont("Helvetica", 18)
    c.drawCentredString(W / 2, 175, "Sales, operations and the plan for spring")
    c.setFillColor(colors.black)
    c.setFont("Helvetica-Oblique", 12)
    c.drawCentredString(W / 2, 100, "Prepared by the planning office")


def bullets_slide(c):
    heading(c, "Highlights")
    items = [(0, "Revenue grew in every region"), (1, "North ahead of plan by six percent"),
             (1, "South recovered after a slow summer"), (0, "Two new distribution centres"),
             (0, "Customer complaints fell to their lowest level"),
             (1, "Response times under four hours")]
    y = H - 120
    for level, text in items:
        x = 60 + 30 * level
        size = 20 if level == 0 else 16
        c.setFillColor(WARM if level == 0 else ACCENT)
        c.circle(x, y + size * 0.3, 3.5 if level == 0 else 2.5, stroke=0, fill=1)
        c.setFillColor(colors.black)
        c.setFont("Helvetica", size)
        c.drawString(x + 16, y, text)
        y -= size * 1.7


def agenda_slide(c):
    heading(c, "Agenda")
    topics = ["Market", "Operations", "People", "Plan"]
    for i, topic in enumerate(topics):
        y = H - 130 - 60 * i
        c.setFillColor([ACCENT, WARM][i % 2])
        c.circle(90, y + 8, 16, stroke=0, fill=1)
        c.setFillColor(colors.white)
        c.setFont("Helvetica-Bold", 18)
        c.drawCentredString(90, y + 2, str(i + 1))
        c.setFillColor(colors.black)
        c.setFont("Helvetica-Bold", 22)
        c.drawString(125, y, topic)
        c.setFont("Helvetica", 12)
        c.setFillColor(colors.grey)
        c.drawString(300, y + 2, "Section %d of %d, about ten minutes" % (i + 1, len(topics)))


def columns_slide(c):
    heading(c, "Two views")
    left = ["Customers value the shorter delivery", "times and the clearer invoices. The",
            "survey shows the highest marks in", "three years."]
    right = ["Costs rose with the new centres, but", "the cost per parcel fell in the last",
             "two months and is expected to fall", "further."]
    for x, title, lines in ((40, "Customers", left), (380, "Costs", right)):
        c.setFillColor(WARM)
        c.setFont("Helvetica-Bold", 18)
        c.drawString(x, H - 120, title)
        c.setFillColor(colors.black)
        t = c.beginText(x, H - 150)
        t.setFont("Times-Roman", 15)
        t.setLeading(20)
        for line in lines:
            t.textLine(line)
        c.drawText(t)


def table_slide(c):
    heading(c, "Units by region")
    data = [["Region", "Q1", "Q2", "Q3", "Q4"], ["North", "1,200", "1,340", "1,410", "1,520"],
            ["South", "980", "870", "1,050", "1,190"], ["East", "640", "700", "720", "800"],
            ["West", "1,010", "1,060", "1,100", "1,180"]]
    t = Table(data, colWidths=[120, 80, 80, 80, 80], rowHeights=28)
    t.setStyle(TableStyle([
        ("GRID", (0, 0), (-1, -1), 0.75, colors.grey),
        ("BACKGROUND", (0, 0), (-1, 0), ACCENT),
        ("TEXTCOLOR", (0, 0), (-1, 0), colors.white),
        ("FONT", (0, 0), (-1, 0), "Helvetica-Bold", 14),
        ("FONT", (0, 1), (-1, -1), "Helvetica", 14),
        ("ALIGN", (1, 0), (-1, -1), "RIGHT"),
        ("VALIGN", (0, 0), (-1, -1), "MIDDLE"),
    ]))
    t.wrapOn(c, W, H)
    t.drawOn(c, 80, 80)


def chart_slide(c):
    heading(c, "Parcels per day")
    series = [(120, 135, 150, 170, 160, 190), (100, 110, 118, 140, 150, 155)]
    months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun"]
    x0, y0, height = 110, 70, 220  # the axes' corner; 200 parcels at the top
    c.setStrokeColor(colors.black)
    c.setLineWidth(1)
    c.line(x0, y0, x0, y0 + height)
    c.line(x0, y0, x0 + 480, y0)
    c.setFont("Helvetica", 11)
    c.setFillColor(colors.black)
    for v in range(0, 201, 50):
        y = y0 + height * v / 200
        c.line(x0 - 4, y, x0, y)
        c.drawRightString(x0 - 8, y - 4, str(v))
    for i, month in enumerate(months):
        x = x0 + 20 + 78 * i
        for k, values in enumerate(series):
            c.setFillColor([ACCENT, WARM][k])
            c.rect(x + 26 * k, y0, 24, height * values[i] / 200, stroke=0, fill=1)
        c.setFillColor(colors.black)
        c.drawCentredString(x + 25, y0 - 16, month)


def picture_slide(c):
    heading(c, "The new centre")
    from PIL import Image
    img = Image.new("RGB", (320, 200))
    px = img.load()
    for y in range(200):
        for x in range(320):
            px[x, y] = (int(120 + 80 * math.sin(x / 30.0)), int(140 + 60 * math.cos(y / 25.0)),
                        int(90 + 70 * math.sin((x + y) / 40.0)))
    c.drawImage(ImageReader(img), 40, 70, width=320, height=200)
    c.setFont("Helvetica-Oblique", 11)
    c.setFillColor(colors.grey)
    c.drawString(40, 55, "The hall in November, before the shelves came in.")
    c.setFillColor(colors.black)
    t = c.beginText(390, 250)
    t.setFont("Helvetica", 16)
    t.setLeading(22)
    for line in ["Opened on 2 December", "12,000 square metres", "80 people on two shifts"]:
        t.textLine(line)
    c.drawText(t)


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    c = canvas.Canvas(argv[1], pagesize=(W, H))
    c.setTitle("Quarterly Review")
    for n, slide in enumerate([title_slide, bullets_slide, agenda_slide, columns_slide,
                               table_slide, chart_slide, picture_slide], 1):
        slide(c)
        if n > 1:
            footer(c, n)
        c.showPage()
    c.save()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
