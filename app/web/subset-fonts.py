#!/usr/bin/env python3
"""Cuts the web build's fonts down to the characters the game can show.

    subset-fonts.py OUT_DIR SOURCE_DIR... -- FONT...

Each FONT (a TrueType file) is written to OUT_DIR under its own name with the glyphs of: Latin-1
and Latin Extended-A (every letter a player may type in a name, accents and all), the general
punctuation, arrows and signs that texts use, the replacement character, and every other
character that appears anywhere in the C++ sources under the SOURCE_DIRs (so that a new text
with a new sign brings its glyph along). Hinting and kerning stay as they are, so that text is
set exactly as on the desktop; the layout tables, which the game's text setter never reads, go.
Needs Debian's fontTools (python3-fonttools).
"""
import logging
import pathlib
import sys

try:
    from fontTools import subset
except ImportError:
    sys.exit("subset-fonts: fontTools is missing (apt-get install python3-fonttools)")

RANGES = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x00FF),  # Latin-1 Supplement
    (0x0100, 0x017F),  # Latin Extended-A
    (0x2010, 0x2027),  # dashes, quotation marks, bullet, ellipsis
    (0x2030, 0x203A),  # per mille, primes, angle quotation marks
    (0x2190, 0x2193),  # arrows
]
SINGLES = [0x20AC, 0x2122, 0x2212, 0xFFFD]


def source_characters(folders):
    found = set()
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                found.update(ord(c) for c in path.read_text(encoding="utf-8") if ord(c) > 0x7E)
    return found


def main(argv):
    if "--" not in argv or argv.index("--") < 2:
        sys.exit(__doc__)
    split = argv.index("--")
    out_dir = pathlib.Path(argv[1])
    sources, fonts = argv[2:split], argv[split + 1:]
    wanted = set(SINGLES) | source_characters(sources)
    for first, last in RANGES:
        wanted.update(range(first, last + 1))
    out_dir.mkdir(parents=True, exist_ok=True)
    # It warns of tables it drops (FontForge's time stamp): nothing the game reads.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    options = subset.Options()
    options.layout_features = []
    options.legacy_kern = True  # SDL2_ttf (without HarfBuzz) kerns from the kern table alone
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False  # the same build gives the same bytes
    for font_path in fonts:
        font = subset.load_font(font_path, options)
        cutter = subset.Subsetter(options)
        cutter.populate(unicodes=sorted(wanted))
        cutter.subset(font)
        subset.save_font(font, str(out_dir / pathlib.Path(font_path).name), options)


if __name__ == "__main__":
    main(sys.argv)
