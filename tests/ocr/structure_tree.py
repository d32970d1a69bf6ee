#!/usr/bin/python3
"""The logical structure of a tagged PDF as an independent reader (pikepdf)
finds it, one element a line, indented by depth:

  marked true
  lang en
  Document
    H1: Harbour Report
    Figure: <image> [Figure 1: Map of the harbour]
    TD: 1,240

A leaf's text is what its marked content shows (text-showing operators of
simple fonts, read as Latin-1; a picture as "<image>", a form drawn as
"<form>", paths painted in a row as "<drawing>"). "artifact: ..." lines give
what is marked as artifacts, "unmarked: ..." lines what is marked as
neither. Marked content whose MCID no element claims, or
an MCID claimed twice, is reported as "error: ...".

usage: structure_tree.py FILE.pdf
"""
import sys

import pikepdf


def shown(operands, op):
    if op == "TJ":
        return b"".join(bytes(x) for x in operands[0] if isinstance(x, pikepdf.String))
    if op in ("Tj", "'"):
        return bytes(operands[0])
    if op == '"':
        return bytes(operands[2])
    return None


PAINTING = {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "sh"}


def drawn(page, operands, op):
    """What an operator draws other than text, as the tree shows it."""
    if op == "INLINE IMAGE":
        return "<image>"
    if op in PAINTING:
        return "<drawing>"
    if op != "Do":
        return None
    xobject = page.Resources.get("/XObject", {}).get(str(operands[0]))
    if xobject is None:
        return None
    return "<image>" if xobject.get("/Subtype") == "/Image" else "<form>"


def marked_text(page):
    """{MCID: text} and the artifacts' text of a page's content; a picture
    counts as the text "<image>"."""
    texts, artifacts, unmarked, stack = {}, [], [], []
    for operands, op in pikepdf.parse_content_stream(page):
        op = str(op)
        if op == "BDC":
            props = operands[1]
            mcid = props.get("/MCID") if isinstance(props, pikepdf.Dictionary) else None
            stack.append(int(mcid) if mcid is not None else None)
        elif op == "BMC":
            stack.append("artifact" if str(operands[0]) == "/Artifact" else None)
        elif op == "EMC":
            if stack:
                stack.pop()
        else:
            data = shown(operands, op)
            text = drawn(page, operands, op)
            if data is not None:
                text = data.decode("latin-1")
            elif text is None:
                continue
            owner = next((s for s in reversed(stack) if s is not None), None)
            if owner is None:
                unmarked.append(text)
            elif owner == "artifact":
                artifacts.append(text)
            elif not (text == "<drawing>" and texts.get(owner, "").endswith(text)):
                texts[owner] = (texts.get(owner, "") + " " + text).strip()
    return texts, artifacts, unmarked


def main(path):
    with pikepdf.open(path) as pdf:
        root = pdf.Root
        print("marked", "true" if root.get("/MarkInfo", {}).get("/Marked") else "false")
        print("lang", str(root.get("/Lang", "")))
        marks = {}
        for page in pdf.pages:
            texts, artifacts, unmarked = marked_text(page)
            marks[page.objgen] = texts
            for text in artifacts:
                print("artifact:", " ".join(text.split()))
            for text in unmarked:
                print("unmarked:", " ".join(text.split()))
        claimed = {}
        tree = root.get("/StructTreeRoot")
        if tree is None:
            print("error: no structure tree")
            return

        def walk(element, depth):
            line = "  " * depth + str(element.S)[1:]
            page = element.get("/Pg")
            texts = []
            for kid in element.K if isinstance(element.K, pikepdf.Array) else [element.K]:
                if isinstance(kid, pikepdf.Dictionary):
                    continue
                key = (page.objgen, int(kid))
                if key in claimed:
                    print("error: MCID %d claimed twice" % int(kid))
                claimed[key] = element.objgen
                texts.append(marks.get(page.objgen, {}).get(int(kid), ""))
            if texts:
                line += ": " + " ".join(" ".join(texts).split())
            if "/Alt" in element:
                line += " [%s]" % str(element.Alt)
            print(line)
            for kid in element.K if isinstance(element.K, pikepdf.Array) else [element.K]:
                if isinstance(kid, pikepdf.Dictionary):
                    walk(kid, depth + 1)

        for top in tree.K if isinstance(tree.K, pikepdf.Array) else [tree.K]:
            walk(top, 0)
        for objgen, texts in marks.items():
            for mcid in texts:
                if (objgen, mcid) not in claimed:
                    print("error: MCID %d of a page belongs to no element" % mcid)
        # The parent tree leads from each page's marked content back to the
        # element that claims it.
        nums = tree.ParentTree.Nums
        keys = {int(page.get("/StructParents", -1)): page.objgen for page in pdf.pages}
        for i in range(0, len(nums), 2):
            page = keys.get(int(nums[i]))
            for mcid, owner in enumerate(nums[i + 1]):
                if claimed.get((page, mcid)) != owner.objgen:
                    print("error: the parent tree names another element for MCID %d" % mcid)


if __name__ == "__main__":
    main(sys.argv[1])
