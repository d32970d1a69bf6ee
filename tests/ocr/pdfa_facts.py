#!/usr/bin/python3
"""What an archive's validator first looks at in a PDF, read with pikepdf (a
reader independent of the one the converter uses). Prints one fact a line:

  identification 2B          pdfaid part and conformance from the XMP
  intent GTS_PDFA1 3         the first output intent's kind and its profile's N
  fonts 5 0                  fonts in use, of them not embedded
  encrypted no

usage: pdfa_facts.py FILE.pdf
"""
import sys

import pikepdf


def embedded(font):
    if font.get("/Subtype") == "/Type3":
        return True
    if font.get("/Subtype") == "/Type0":
        font = font.DescendantFonts[0]
    descriptor = font.get("/FontDescriptor")
    return descriptor is not None and any(
        key in descriptor for key in ("/FontFile", "/FontFile2", "/FontFile3"))


def fonts_of(resources, seen):
    """The fonts of resources and of the forms and patterns inside them."""
    if resources is None:
        return
    if resources.is_indirect:
        if resources.objgen in seen:
            return
        seen.add(resources.objgen)
    for _, font in (resources.get("/Font") or pikepdf.Dictionary()).items():
        yield font
    for kind in ("/XObject", "/Pattern"):
        for _, inner in (resources.get(kind) or pikepdf.Dictionary()).items():
            yield from fonts_of(inner.get("/Resources"), seen)


def main(path):
    with pikepdf.open(path) as pdf:
        status = pdf.open_metadata().pdfa_status
        print("identification", status or "none")
        intents = pdf.Root.get("/OutputIntents") or []
        if intents:
            profile = intents[0].get("/DestOutputProfile")
            n = profile.stream_dict.get("/N") if profile is not None else None
            print("intent", str(intents[0].get("/S"))[1:], int(n) if n is not None else 0)
        else:
            print("intent none 0")
        seen, fonts = set(), []
        for page in pdf.pages:
            for font in fonts_of(page.obj.get("/Resources"), seen):
                if not font.is_indirect or font.objgen not in seen:
                    seen.add(font.objgen)
                    fonts.append(font)
        print("fonts", len(fonts), sum(not embedded(f) for f in fonts))
        print("encrypted", "yes" if pdf.is_encrypted else "no")


if __name__ == "__main__":
    main(sys.argv[1])
