#!/usr/bin/python3
"""Cell accuracy over many seeds: every style of every seed to DOCX and XLSX.

usage: sweep.py BIN FOLDER [--save RESULT.json] [--against BEFORE.json]

BIN holds table-bench and word-bench; FOLDER the seed-N folders that
`make_tables.py FOLDER FIRST-LAST` writes. Prints DOCX / XLSX accuracy per
style and seed and the false tables or rows. With --against, lists every
style and seed that got worse than in an earlier saved run (and exits 1 when
one did), and those that got better.
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STYLES = ("grid", "booktabs", "zebra", "norules", "merged", "wrapped", "boxpages", "numbers",
          "nontables")


def run_one(binary, folder, style, out):
    source = os.path.join(folder, style + ".pdf")
    result = {}
    for tool, fmt in (("word-bench", "docx"), ("table-bench", "xlsx")):
        subprocess.run([os.path.join(binary, tool), fmt, source, out], check=True,
                       capture_output=True)
        scored = subprocess.run([sys.executable, os.path.join(HERE, "score.py"),
                                 os.path.join(folder, style + ".json"),
                                 os.path.join(out, f"{style}.{fmt}")],
                                check=True, capture_output=True, text=True)
        s = json.loads(scored.stdout.strip().splitlines()[-1])
        result[fmt] = {"accuracy": s.get("accuracy", 1.0), "false": s.get("false", 0)}
    return result


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    binary, root = argv[1], argv[2]
    opts = dict(zip(argv[3::2], argv[4::2]))
    seeds = sorted((d for d in os.listdir(root) if d.startswith("seed-")),
                   key=lambda d: int(d[5:]))
    results = {}
    with tempfile.TemporaryDirectory() as out:
        for seed in seeds:
            for style in STYLES:
                results[f"{seed}/{style}"] = run_one(binary, os.path.join(root, seed), style, out)
    print("style      " + " ".join(f"{s[5:]:>11}" for s in seeds))
    for style in STYLES:
        cells = []
        for seed in seeds:
            r = results[f"{seed}/{style}"]
            if style == "nontables":
                cells.append(f"{r['docx']['false']}/{r['xlsx']['false']} false".rjust(11))
            else:
                cells.append(f"{r['docx']['accuracy']:.2f}/{r['xlsx']['accuracy']:.2f}".rjust(11))
        print(f"{style:10} " + " ".join(cells))
    falses = sum(r[f]["false"] for r in results.values() for f in ("docx", "xlsx"))
    for fmt in ("docx", "xlsx"):
        accs = [r[fmt]["accuracy"] for k, r in results.items() if not k.endswith("nontables")]
        print(f"{fmt}: mean {sum(accs) / len(accs):.4f}, min {min(accs):.3f}, "
              f"below 0.98: {sum(a < 0.98 for a in accs)} of {len(accs)}")
    print(f"false tables or rows: {falses}")
    if "--save" in opts:
        with open(opts["--save"], "w") as f:
            json.dump(results, f, indent=1)
    worse = False
    if "--against" in opts:
        with open(opts["--against"]) as f:
            before = json.load(f)
        for key, r in sorted(results.items()):
            if key not in before:
                continue
            for fmt in ("docx", "xlsx"):
                a, b = before[key][fmt], r[fmt]
                if b["accuracy"] < a["accuracy"] - 1e-9 or b["false"] > a["false"]:
                    worse = True
                    print(f"WORSE  {key} {fmt}: {a['accuracy']:.3f} -> {b['accuracy']:.3f}, "
                          f"false {a['false']} -> {b['false']}")
                elif b["accuracy"] > a["accuracy"] + 1e-9 or b["false"] < a["false"]:
                    print(f"better {key} {fmt}: {a['accuracy']:.3f} -> {b['accuracy']:.3f}")
    return 1 if worse else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
