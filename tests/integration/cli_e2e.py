#!/usr/bin/python3
"""End-to-end runs of texavo-convert with the real server package.

Each test builds a program folder of its own (texavo-convert, orrenPDF.qzip
packed with a free port, Config.ini) and gives the program its own HOME, XDG
folders and TMPDIR, so the first run unpacks the package and starts a private
server. Only servers started from that folder are ever killed.

usage: cli_e2e.py CLI PACKAGE_STAGE QZIP SERVER [LIBRARY ...] [-- TEST ...]
"""
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile
import zlib

_ARGS = sys.argv[1:]
_TESTS = _ARGS[_ARGS.index("--") + 1:] if "--" in _ARGS else []
if "--" in _ARGS:
    _ARGS = _ARGS[:_ARGS.index("--")]
CLI, STAGE_TOOL, QZIP, SERVER, *LIBRARIES = _ARGS
PACKAGE_HOME = "C5A1C358-E1A2-9D28-3C96-83D8944250CD"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_pdf(path, pages, lines_per_page=3):
    """A plain PDF with a line of text (and a few more) on each page."""
    streams = []
    for n in range(pages):
        text = b"BT /F1 14 Tf 72 720 Td"
        for line in range(lines_per_page):
            text += b" (Page %d line %d of the sample) Tj 0 -20 Td" % (n + 1, line + 1)
        streams.append(text + b" ET")
    write_pdf(path, streams)


def make_table_pdf(path):
    """One page: a title and a ruled table of regions with numbers."""
    rows = [(b"Region", b"Units", b"Revenue"), (b"North", b"1,200", b"1,234.50"),
            (b"South", b"950", b"(12.5)"), (b"East", b"3,400", b"12.5%")]
    ops = b"BT /F1 16 Tf 72 720 Td (Sales by region) Tj ET 0.8 w"
    xs, top, pitch = (72, 200, 300, 420), 690, 20
    for r in range(len(rows) + 1):
        y = top - pitch * r
        ops += b" %d %d m %d %d l S" % (xs[0], y, xs[-1], y)
    for x in xs:
        ops += b" %d %d m %d %d l S" % (x, top, x, top - pitch * len(rows))
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            ops += b" BT /F1 10 Tf %d %d Td (%s) Tj ET" % (xs[c] + 4, top - pitch * r - 14, text)
    write_pdf(path, [ops])


def write_pdf(path, streams):
    """A PDF with one page (Letter, Helvetica as /F1) per content stream."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for text in streams:
        objects.append(stream(text))
        content = len(objects)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content)
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), len(streams))
    write_objects(path, objects)


def write_objects(path, objects):
    """A PDF of the given object bodies, numbered from 1; object 1 is the catalog."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def stream(data, extra=b""):
    return b"<< /Length %d %s>>\nstream\n%s\nendstream" % (len(data), extra, data)


def make_scanned_page(path, picture_lines, text):
    """A page whose picture (lines rendered at 150 dpi by pdftoppm) fills it,
    with text of its own below the picture's lines."""
    shown = b"BT /F1 26 Tf 72 700 Td"
    for line in picture_lines:
        shown += b" (%s) Tj 0 -40 Td" % line.encode()
    source = path + ".source.pdf"
    write_pdf(source, [shown + b" ET"])
    subprocess.run(["pdftoppm", "-r", "150", "-gray", "-singlefile", source, path], check=True)
    os.remove(source)
    with open(path + ".pgm", "rb") as f:
        pgm = f.read()
    os.remove(path + ".pgm")
    header = re.match(rb"P5\s+(\d+)\s+(\d+)\s+255\s", pgm)
    width, height, pixels = header.group(1), header.group(2), pgm[header.end():]
    content = b"q 612 0 0 792 0 0 cm /Im1 Do Q BT /F1 12 Tf 72 40 Td (%s) Tj ET" % text.encode()
    write_objects(path, [b"<< /Type /Catalog /Pages 2 0 R >>",
                         b"<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                         b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                         b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                         b"<< /Font << /F1 3 0 R >> /XObject << /Im1 6 0 R >> >> "
                         b"/Contents 5 0 R >>",
                         stream(content),
                         stream(zlib.compress(pixels), b"/Type /XObject /Subtype /Image "
                                b"/Width %s /Height %s /ColorSpace /DeviceGray "
                                b"/BitsPerComponent 8 /Filter /FlateDecode " % (width, height))])


def make_png(path, width, height, rgb):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    row = b"\x00" + bytes(rgb) * width
    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def pdf_page_count(path):
    qpdf = shutil.which("qpdf")
    if qpdf:
        return int(subprocess.run([qpdf, "--show-npages", path], capture_output=True,
                                  text=True, check=True).stdout)
    with open(path, "rb") as f:
        return f.read().count(b"/Type /Page") - f.read().count(b"/Type /Pages")


class Installation:
    """A program folder and a private user environment."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="texavo-e2e-")
        self.program = os.path.join(self.root, "program")
        self.port = free_port()
        os.makedirs(self.program)
        env = dict(os.environ)
        for name, folder in (("HOME", "home"), ("XDG_RUNTIME_DIR", "run"),
                             ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                             ("TMPDIR", "tmp")):
            path = os.path.join(self.root, folder)
            os.makedirs(path, mode=0o700)
            env[name] = path
        env.pop("TEXAVO_SERVER_MEMORY_LIMIT_KB", None)
        self.env = env
        stage = os.path.join(self.root, "stage")
        subprocess.run([STAGE_TOOL, stage, os.path.join(self.program, "Config.ini"),
                        str(self.port), SERVER, *LIBRARIES], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([QZIP, "-1", stage, os.path.join(self.program, "orrenPDF.qzip")],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy2(CLI, self.program)
        self.cli = os.path.join(self.program, os.path.basename(CLI))
        self.server_exe = os.path.join(env["XDG_DATA_HOME"], PACKAGE_HOME, "Lumra OrrenPDF",
                                       "LumraOrrenPDF")
        self.files = os.path.join(self.root, "files")
        os.makedirs(self.files)

    def server_pids(self):
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.readlink("/proc/%s/exe" % entry) == self.server_exe:
                    with open("/proc/%s/stat" % entry) as f:
                        if f.read().rsplit(")", 1)[1].split()[0] != "Z":
                            pids.append(int(entry))
            except OSError:
                pass
        return pids

    def run(self, *args, env=None, timeout=240, as_user=()):
        """as_user: a command that runs the front end as another user (setpriv)."""
        return subprocess.run([*as_user, self.cli, *args], env=env or self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout)

    def give_to(self, uid, gid):
        """Hands every folder and file of the installation to uid:gid."""
        for folder, dirs, files in os.walk(self.root):
            os.lchown(folder, uid, gid)
            for name in files:
                os.lchown(os.path.join(folder, name), uid, gid)

    def close(self):
        # The server ends itself once no front end holds the lock; make sure.
        deadline = time.time() + 10
        while self.server_pids() and time.time() < deadline:
            time.sleep(0.1)
        for pid in self.server_pids():
            os.kill(pid, signal.SIGKILL)
        shutil.rmtree(self.root, ignore_errors=True)


def leftovers(inst):
    """Temporary files and folders of ours anywhere in the test's folders."""
    found = []
    for folder, dirs, files in os.walk(inst.root):
        for name in dirs + files:
            if ".part" in name or name.startswith("texavo-word-"):
                found.append(os.path.join(folder, name))
    return found


def result_lines(stdout):
    return [line for line in stdout.splitlines() if line.startswith(("OK   ", "FAIL "))]


class CliEndToEnd(unittest.TestCase):
    def setUp(self):
        self.inst = Installation()

    def tearDown(self):
        self.inst.close()

    def test_pdf_to_images_and_excel_and_images_to_pdf(self):
        # One installation for the main modes: each one costs a package.
        self.check_excel_workbook_and_excel_xml()

        inst = self.inst
        pdf = os.path.join(inst.files, "sample doc.pdf")
        make_pdf(pdf, 3)
        run = inst.run("--mode", "images", "--format", "png", pdf)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        folder = os.path.join(inst.files, "sample doc")
        self.assertEqual(result_lines(run.stdout), ["OK   %s -> %s" % (pdf, folder)])
        images = sorted(os.listdir(folder))
        self.assertEqual(len(images), 3, images)
        for name in images:
            with open(os.path.join(folder, name), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertTrue(os.path.isfile(inst.server_exe), "the first run unpacked the package")

        out = os.path.join(inst.root, "out")
        pngs = []
        for i, colour in enumerate(((200, 30, 30), (30, 200, 30))):
            pngs.append(os.path.join(inst.files, "p%d.png" % (i + 1)))
            make_png(pngs[-1], 64, 48, colour)
        run = inst.run("--mode", "img2pdf", "--output", out, *pngs)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        target = os.path.join(out, "p1.pdf")
        self.assertEqual(result_lines(run.stdout), ["OK   %s -> %s" % (pngs[0], target)])
        self.assertEqual(pdf_page_count(target), 2)

        # Same conversion again: the taken name gives a numbered one, and the
        # numbered copy of the source is gone afterwards.
        run = inst.run("--mode", "img2pdf", "--output", out, *pngs)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertTrue(os.path.isfile(os.path.join(out, "p1(1).pdf")))
        self.assertFalse(os.path.exists(os.path.join(inst.files, "p1(1).png")))

    def test_pdf_to_powerpoint_one_slide_per_page(self):
        inst = self.inst
        pdf = os.path.join(inst.files, "deck.pdf")
        make_pdf(pdf, 3)
        out = os.path.join(inst.root, "slides")
        run = inst.run("--mode", "ppt", "--output", out, "--pages", "2-3", pdf)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        target = os.path.join(out, "deck.pptx")
        self.assertEqual(result_lines(run.stdout), ["OK   %s -> %s" % (pdf, target)])
        with zipfile.ZipFile(target) as z:
            slides = sorted(n for n in z.namelist() if re.fullmatch(r"ppt/slides/slide\d+\.xml", n))
            self.assertEqual(slides, ["ppt/slides/slide1.xml", "ppt/slides/slide2.xml"])
            self.assertIn(b"Page 2", z.read("ppt/slides/slide1.xml"))

    def check_excel_workbook_and_excel_xml(self):
        inst = self.inst
        pdf = os.path.join(inst.files, "sales.pdf")
        make_table_pdf(pdf)
        out = os.path.join(inst.root, "out")
        run = inst.run("--mode", "excel", "--format", "xlsx", "--output", out, pdf)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        xlsx = os.path.join(out, "sales.xlsx")
        self.assertEqual(result_lines(run.stdout), ["OK   %s -> %s" % (pdf, xlsx)])
        import openpyxl
        sheet = openpyxl.load_workbook(xlsx)["Page 1"]
        rows = [[c.value for c in row] for row in sheet.iter_rows()]
        self.assertEqual(rows[0][0], "Sales by region")
        self.assertEqual(rows[2:], [["Region", "Units", "Revenue"], ["North", 1200, 1234.5],
                                    ["South", 950, -12.5], ["East", 3400, 0.125]])
        self.assertEqual(sheet["C4"].number_format, "#,##0.00")

        run = inst.run("--mode", "excel", "--format", "xml", "--output", out, pdf)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        xml = os.path.join(out, "sales.xml")
        self.assertEqual(result_lines(run.stdout), ["OK   %s -> %s" % (pdf, xml)])
        import xml.etree.ElementTree as ET
        ss = "{urn:schemas-microsoft-com:office:spreadsheet}"
        sheet = ET.parse(xml).getroot().find(ss + "Worksheet")
        self.assertEqual(sheet.get(ss + "Name"), "Page 1")
        numbers = [float(d.text) for d in sheet.iter(ss + "Data") if d.get(ss + "Type") == "Number"]
        self.assertEqual(numbers, [1200, 1234.5, 950, -12.5, 3400, 0.125])
        self.assertEqual(leftovers(inst), [])

    def test_ocr_recognises_the_picture_of_a_page_that_has_text(self):
        inst = self.inst
        pdf = os.path.join(inst.files, "filed scan.pdf")
        make_scanned_page(pdf, ["Harbour lanterns glow brightly", "over the quiet northern bay"],
                          "Filed under reference seven")

        def body(docx):
            with zipfile.ZipFile(docx) as z:
                return re.sub(r"<[^>]+>", "", z.read("word/document.xml").decode()).lower()

        # The page has text of its own, so only --ocr reads its picture.
        run = inst.run("--mode", "word", pdf)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        plain = body(os.path.join(inst.files, "filed scan.docx"))
        self.assertIn("filed under reference seven", plain)
        self.assertNotIn("lanterns", plain)

        out = os.path.join(inst.root, "ocr")
        run = inst.run("--mode", "word", "--ocr", "en", "--output", out, pdf)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        target = os.path.join(out, "filed scan.docx")
        self.assertEqual(result_lines(run.stdout), ["OK   %s -> %s" % (pdf, target)])
        recognised = body(target)
        for words in ("harbour lanterns glow brightly", "quiet northern bay"):
            self.assertIn(words, recognised)

    def test_failures_are_reported_per_file(self):
        inst = self.inst
        good = os.path.join(inst.files, "good.pdf")
        make_pdf(good, 2)
        broken = os.path.join(inst.files, "broken.pdf")
        with open(broken, "wb") as f:
            f.write(b"not a pdf at all")
        missing = os.path.join(inst.files, "missing.pdf")
        run = inst.run("--mode", "images", good, broken, missing, "--pages", "2")
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        lines = result_lines(run.stdout)
        self.assertIn("OK   %s -> %s" % (good, os.path.join(inst.files, "good")), lines)
        self.assertTrue(any(l.startswith("FAIL %s: " % broken) for l in lines), lines)
        self.assertIn("FAIL %s: file not found" % missing, lines)
        self.assertEqual(len(lines), 3)
        self.assertEqual(len(os.listdir(os.path.join(inst.files, "good"))), 1)  # page 2 only

        run = inst.run("--mode", "images", "--pages", "7-9", good)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(result_lines(run.stdout),
                         ["FAIL %s: the page range was rejected" % good])

    @unittest.skipUnless(shutil.which("qpdf"), "qpdf makes the protected PDF")
    def test_protected_pdf_password_from_option_or_hidden_prompt(self):
        inst = self.inst
        plain = os.path.join(inst.files, "plain.pdf")
        make_pdf(plain, 2)
        locked = os.path.join(inst.files, "locked.pdf")
        subprocess.run(["qpdf", "--encrypt", "sesam-ö", "owner-pw", "256", "--", plain, locked],
                       check=True)
        os.remove(plain)
        folder = os.path.join(inst.files, "locked")

        run = inst.run("--mode", "images", locked)  # no terminal, no --password
        self.assertEqual(run.returncode, 1)
        self.assertEqual(result_lines(run.stdout), [
            "FAIL %s: it needs a password: give --password-file or run on a terminal" % locked])
        run = inst.run("--mode", "images", "--password", "wrong", locked)
        self.assertEqual(result_lines(run.stdout), [
            "FAIL %s: the password given does not open it" % locked])
        run = inst.run("--mode", "images", "--password", "sesam-ö", locked)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(len(os.listdir(folder)), 2)
        shutil.rmtree(folder)

        # The ways for scripts: a file, or standard input.
        password_file = os.path.join(inst.root, "password")
        with open(password_file, "w") as f:
            f.write("sesam-ö\n")
        run = inst.run("--mode", "images", "--password-file", password_file, locked)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        shutil.rmtree(folder)
        run = subprocess.run([inst.cli, "--mode", "images", "--password", "-", locked],
                             env=inst.env, input="sesam-ö\n", capture_output=True, text=True,
                             timeout=240)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(len(os.listdir(folder)), 2)
        shutil.rmtree(folder)

        # On a terminal the password is asked for without echo.
        master, slave = os.openpty()
        proc = subprocess.Popen([inst.cli, "--mode", "images", locked], env=inst.env,
                                stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(slave)
        try:
            prompt = b""
            while b"Password for locked.pdf: " not in prompt:
                chunk = os.read(proc.stderr.fileno(), 256)
                self.assertTrue(chunk, "no prompt: %r" % prompt)
                prompt += chunk
            os.write(master, "sesam-ö\n".encode())
            out, _ = proc.communicate(timeout=120)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        echoed = b""
        try:
            while True:
                data = os.read(master, 1024)
                if not data:
                    break
                echoed += data
        except OSError:
            pass
        os.close(master)
        self.assertEqual(proc.returncode, 0, out)
        self.assertNotIn("sesam".encode(), echoed)
        self.assertEqual(len(os.listdir(folder)), 2)

    def test_killed_server_fails_its_job_and_the_next_job_succeeds(self):
        inst = self.inst
        big = os.path.join(inst.files, "big.pdf")
        make_pdf(big, 150, lines_per_page=30)
        small = os.path.join(inst.files, "small.pdf")
        make_pdf(small, 2)
        proc = subprocess.Popen([inst.cli, "--mode", "images", "--format", "bmp", big, small],
                                env=inst.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        lines = []
        killed = []
        restarted = []

        def read():
            for line in proc.stdout:
                lines.append(line.rstrip("\n"))
                # From 10 % on the server is converting (1 % is the task's start).
                if not killed and line.startswith("big.pdf: ") and \
                        int(line.rstrip("%\n").rsplit(" ", 1)[1]) >= 10:
                    pids = inst.server_pids()
                    if len(pids) == 1:
                        os.kill(pids[0], signal.SIGKILL)
                        killed.append((pids[0], time.monotonic()))
                        threading.Thread(target=watch, daemon=True).start()

        def watch():
            old, when = killed[0]
            deadline = when + 20
            while time.monotonic() < deadline:
                pids = [p for p in inst.server_pids() if p != old]
                if pids:
                    restarted.append(time.monotonic() - when)
                    return
                time.sleep(0.02)

        reader = threading.Thread(target=read)
        reader.start()
        try:
            proc.wait(timeout=240)
        finally:
            if proc.poll() is None:
                proc.kill()
        reader.join()
        stderr = proc.stderr.read()
        proc.stdout.close()
        proc.stderr.close()
        self.assertTrue(killed, "no progress seen before the job ended:\n%s" % "\n".join(lines))
        self.assertTrue(restarted, "no new server after the kill")
        print("new server %.2f s after the kill" % restarted[0])
        results = result_lines("\n".join(lines))
        self.assertEqual(len(results), 2, lines)
        self.assertEqual(results[0], "FAIL %s: the conversion service stopped before the job "
                                     "was finished" % big)
        self.assertEqual(results[1], "OK   %s -> %s" % (small, os.path.join(inst.files, "small")))
        self.assertEqual(proc.returncode, 1, stderr)
        # The new server swept what the killed job left behind.
        self.assertEqual(leftovers(inst), [])

    def start_until_progress(self, *args, percent=10):
        """Starts the CLI and returns it once a file's progress line reaches percent."""
        proc = subprocess.Popen([self.inst.cli, *args], env=self.inst.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        lines = []
        for line in proc.stdout:
            lines.append(line.rstrip("\n"))
            if line.rstrip().endswith("%") and int(line.rstrip("%\n").rsplit(" ", 1)[1]) >= percent:
                return proc, lines
        proc.wait()
        self.fail("no progress to %d %%: %s %s" % (percent, lines, proc.stderr.read()))

    def test_two_front_ends_at_once_each_get_their_own_result(self):
        inst = self.inst
        long_pdf = os.path.join(inst.files, "long.pdf")
        pages = 200  # long enough to be still running when the second one starts
        make_pdf(long_pdf, pages, lines_per_page=30)
        small = os.path.join(inst.files, "small.pdf")
        make_pdf(small, 2)
        first, lines = self.start_until_progress("--mode", "images", long_pdf)
        second = inst.run("--mode", "word", small)
        rest, err = first.communicate(timeout=240)
        lines += rest.splitlines()
        self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
        self.assertIn("waiting for another conversion", second.stderr)
        self.assertEqual(result_lines(second.stdout),
                         ["OK   %s -> %s" % (small, os.path.join(inst.files, "small.docx"))])
        self.assertTrue(os.path.getsize(os.path.join(inst.files, "small.docx")) > 0)
        self.assertEqual(first.returncode, 0, err)
        self.assertEqual(len(os.listdir(os.path.join(inst.files, "long"))), pages)

    def test_ctrl_c_ends_the_job_on_the_server_and_leaves_no_output(self):
        inst = self.inst
        long_pdf = os.path.join(inst.files, "long.pdf")
        # Long enough that the job cannot end between its progress line and
        # the signal even on a loaded machine: a job that ends first keeps its
        # output and says OK, which is right but not what is tested here.
        make_pdf(long_pdf, 400, lines_per_page=30)
        proc, _ = self.start_until_progress("--mode", "images", long_pdf)
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 130, out + err)
        self.assertEqual([line.split(":")[0] for line in result_lines(out)],
                         ["FAIL " + long_pdf], out)
        self.assertFalse(os.path.exists(os.path.join(inst.files, "long")))
        self.assertEqual(inst.server_pids(), [])
        small = os.path.join(inst.files, "small.pdf")
        make_pdf(small, 2)
        run = inst.run("--mode", "images", small)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(len(os.listdir(os.path.join(inst.files, "small"))), 2)
        self.assertEqual(leftovers(inst), [])

    def test_same_named_sources_in_one_batch_get_separate_outputs(self):
        inst = self.inst
        sources = []
        for folder, pages in (("one", 1), ("two", 2)):
            os.makedirs(os.path.join(inst.files, folder))
            sources.append(os.path.join(inst.files, folder, "x.pdf"))
            make_pdf(sources[-1], pages)
        out = os.path.join(inst.root, "out")
        run = inst.run("--mode", "images", "--output", out, *sources)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(len(os.listdir(os.path.join(out, "x"))), 1)
        self.assertEqual(len(os.listdir(os.path.join(out, "x(1)"))), 2)
        run = inst.run("--mode", "word", "--output", out, *sources)
        self.assertEqual(sorted(n for n in os.listdir(out) if n.endswith(".docx")),
                         ["x(1).docx", "x.docx"])

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                         "needs root to listen as another user")
    def test_a_listener_of_another_user_gets_nothing(self):
        inst = self.inst
        log = os.path.join(inst.root, "listener.log")
        script = ("import socket,sys\n"
                  "s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                  "s.bind(('127.0.0.1', %d)); s.listen(8); print('up', flush=True)\n"
                  "s.settimeout(60)\n"
                  "while True:\n"
                  "  c,_=s.accept(); c.settimeout(2)\n"
                  "  try: d=c.recv(65536)\n"
                  "  except OSError: d=b''\n"
                  "  open(sys.argv[1],'ab').write(d)\n"
                  "  c.close()\n" % inst.port)
        os.chmod(inst.root, 0o755)
        listener = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534",
                                     "--clear-groups", sys.executable, "-c", script, "/dev/stdout"],
                                    stdout=subprocess.PIPE)
        try:
            self.assertEqual(listener.stdout.readline().strip(), b"up")
            pdf = os.path.join(inst.files, "doc.pdf")
            make_pdf(pdf, 2)
            run = inst.run("--mode", "images", pdf, timeout=120)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("port %d belongs to another user's program" % inst.port, run.stderr)
        finally:
            listener.kill()
            received = listener.stdout.read()
            listener.stdout.close()
            listener.wait()
        self.assertEqual(received, b"")

    @unittest.skipIf(os.geteuid() == 0 and not shutil.which("setpriv"),
                     "root writes into read-only folders; setpriv runs as another user")
    def test_read_only_source_folder_with_a_taken_output_name_converts(self):
        inst = self.inst
        source_folder = os.path.join(inst.files, "read-only")
        os.makedirs(source_folder)
        pdf = os.path.join(source_folder, "x.pdf")
        make_pdf(pdf, 2)
        out = os.path.join(inst.root, "out")
        os.makedirs(out)
        taken = os.path.join(out, "x.docx")
        with open(taken, "wb") as f:
            f.write(b"the user's own file")
        as_user = ()
        if os.geteuid() == 0:
            nobody = 65534
            inst.give_to(nobody, nobody)
            as_user = ("setpriv", "--reuid=%d" % nobody, "--regid=%d" % nobody,
                       "--clear-groups")
        os.chmod(source_folder, 0o555)
        run = inst.run("--mode", "word", "--output", out, pdf, as_user=as_user)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(result_lines(run.stdout),
                         ["OK   %s -> %s" % (pdf, os.path.join(out, "x(1).docx"))])
        self.assertGreater(os.path.getsize(os.path.join(out, "x(1).docx")), 0)
        with open(taken, "rb") as f:
            self.assertEqual(f.read(), b"the user's own file")
        self.assertEqual(os.listdir(source_folder), ["x.pdf"])
        self.assertEqual([n for n in os.listdir(inst.env["TMPDIR"])
                          if n.startswith("texavo-copy-")], [])

    def test_low_memory_limit_restarts_the_server_before_each_job(self):
        inst = self.inst
        pdfs = []
        for name in ("one.pdf", "two.pdf"):
            pdfs.append(os.path.join(inst.files, name))
            make_pdf(pdfs[-1], 1)
        restart_line = "DoWordConversion CCommonFun::CheckProcessByClassName exit"

        run = inst.run("--verbose", "--mode", "images", *pdfs)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertNotIn(restart_line, run.stderr)

        env = dict(inst.env, TEXAVO_SERVER_MEMORY_LIMIT_KB="1")
        run = inst.run("--verbose", "--mode", "images", "--output",
                       os.path.join(inst.root, "out"), *pdfs, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertEqual(len(result_lines(run.stdout)), 2)
        self.assertEqual(run.stderr.count(restart_line), 2, run.stderr)
        self.assertLessEqual(len(inst.server_pids()), 1)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *_TESTS])
