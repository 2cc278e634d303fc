#!/usr/bin/env python3
"""Cuts the CJK font the phone builds carry out of Noto Sans CJK (SIL Open Font License 1.1).

The whole collection is about 19 MB with ten faces; the game shows one face and a few thousand
characters. This keeps the Simplified Chinese face and only the characters the game can show:

  * every character of the game's own texts: the label tables and layouts under assets/ (every
    JSON file there, so a new language's tables count as soon as they exist) and the texts
    written in the game's sources (the content tables of items and monsters, the Japanese
    shown-text table, the screens' messages);
  * printable ASCII, the kana, CJK punctuation and the full-width forms;
  * the common Chinese and Japanese character sets for the names players type (GB2312 and
    JIS X 0208).

The same inputs give the same bytes (no time stamp is written), so the font can be made on any
build machine. A character of the game's texts that the source font lacks fails the cut: the
game would show it blank.

  cut_font.py --source NotoSansCJK-Regular.ttc --face 2 --repo REPO --out font.otf
  cut_font.py --repo REPO --list-texts        # the characters of the game's texts, one line
"""
import argparse
import os
import sys

# Folders of the game whose sources may hold texts a player sees; tests and tools show none.
SOURCE_FOLDERS = ("engine", "synth", "backends", "equipment", "battle_rules", "core",
                  "platform", "battle_scene", "screens", "app")
SOURCE_SUFFIXES = (".cpp", ".h")
ASSET_SUFFIXES = (".json",)

# Blocks kept whole: printable ASCII, Latin-1 punctuation, general punctuation and arrows, CJK
# punctuation, kana (and their phonetic extensions), full-width and half-width forms.
RANGES = ((0x20, 0x7E), (0xA0, 0xFF), (0x2000, 0x206F), (0x2190, 0x21FF), (0x2460, 0x24FF),
          (0x25A0, 0x26FF), (0x3000, 0x303F), (0x3040, 0x309F), (0x30A0, 0x30FF),
          (0x31F0, 0x31FF), (0xFF00, 0xFFEF))


def game_text_files(repo):
    """Every file whose texts the game can show, sorted so that the cut is the same anywhere."""
    files = []
    for root, dirs, names in os.walk(os.path.join(repo, "assets")):
        dirs.sort()
        files += [os.path.join(root, n) for n in sorted(names) if n.endswith(ASSET_SUFFIXES)]
    for folder in SOURCE_FOLDERS:
        for root, dirs, names in os.walk(os.path.join(repo, folder)):
            dirs.sort()
            files += [os.path.join(root, n) for n in sorted(names) if n.endswith(SOURCE_SUFFIXES)]
    return files


def game_characters(repo):
    """The characters beyond ASCII in the game's texts, each with the first file it is in."""
    found = {}
    for path in game_text_files(repo):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for ch in text:
            if ord(ch) > 0x7E and not ch.isspace() and ch not in found:
                found[ch] = os.path.relpath(path, repo)
    return found


def double_byte_set(codec, first, last):
    """Every character of a two-byte EUC-coded set: rows and cells 0xA1..0xFE."""
    chars = set()
    for hi in range(first, last + 1):
        for lo in range(0xA1, 0xFF):
            try:
                chars.add(bytes((hi, lo)).decode(codec))
            except UnicodeDecodeError:
                pass
    return chars


def name_sets():
    """GB2312 (rows 0xA1..0xF7) and JIS X 0208 (rows 0xA1..0xF4 of EUC-JP)."""
    return double_byte_set("gb2312", 0xA1, 0xF7) | double_byte_set("euc_jp", 0xA1, 0xF4)


def wanted_codepoints(repo):
    cps = {cp for lo, hi in RANGES for cp in range(lo, hi + 1)}
    cps |= {ord(c) for c in name_sets()}
    cps |= {ord(c) for c in game_characters(repo)}
    return cps


def cut(source, face, repo, out):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    font = TTFont(source, fontNumber=face, lazy=False, recalcTimestamp=False)
    cmap = font.getBestCmap()
    missing = sorted((ch, where) for ch, where in game_characters(repo).items()
                     if ord(ch) not in cmap)
    if missing:
        for ch, where in missing:
            print(f"cut_font: the source font has no glyph for {ch!r} (U+{ord(ch):04X}, in {where})",
                  file=sys.stderr)
        return 1
    options = subset.Options()
    options.font_number = face
    # The copyright and licence names stay with the font, as its licence asks.
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    # Only the glyphs drawn one by one are used (no shaping): the layout tables would be dead
    # weight in the package.
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "BASE", "VORG", "vhea", "vmtx"]
    sub = subset.Subsetter(options)
    sub.populate(unicodes=sorted(cp for cp in wanted_codepoints(repo) if cp in cmap))
    sub.subset(font)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    tmp = out + ".tmp"
    font.save(tmp, reorderTables=True)
    os.replace(tmp, out)
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--source", help="the Noto Sans CJK collection (.ttc) or one face (.otf)")
    ap.add_argument("--face", type=int, default=2, help="face of the collection (2: Simplified Chinese)")
    ap.add_argument("--repo", required=True, help="the repository root")
    ap.add_argument("--out", help="the font to write (.otf)")
    ap.add_argument("--list-texts", action="store_true",
                    help="print the characters of the game's texts beyond ASCII and stop")
    a = ap.parse_args()
    if a.list_texts:
        print("".join(sorted(game_characters(a.repo))))
        return 0
    if not a.source or not a.out:
        ap.error("--source and --out are needed to cut the font")
    if not os.path.isfile(a.source):
        print(f"cut_font: the CJK font to cut is missing: {a.source} (Debian's fonts-noto-cjk "
              "installs it: scripts/deps.sh; or give another path with -DBV_CJK_SOURCE_FONT=...)",
              file=sys.stderr)
        return 1
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("cut_font: fonttools is missing (Debian's python3-fonttools: scripts/deps.sh)",
              file=sys.stderr)
        return 1
    return cut(a.source, a.face, a.repo, a.out)


if __name__ == "__main__":
    sys.exit(main())
