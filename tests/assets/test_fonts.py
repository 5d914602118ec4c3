"""Checks the bundled CJK font subset: it covers every character the game's texts use.

Run from the repo root: /usr/bin/python3 -m unittest discover -s tests/assets
"""
import importlib.util
import os
import subprocess
import sys
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONTS = os.path.join(REPO, "resources", "fonts")
BUILD = os.path.join(REPO, "tools", "assets", "fonts", "build.py")
SYSTEM_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

_spec = importlib.util.spec_from_file_location("fonts_build", BUILD)  # other families have a build.py too
fonts_build = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(fonts_build)

try:
    from fontTools.ttLib import TTCollection, TTFont
except ImportError:  # the content tools need it; without it there is nothing to compare
    TTFont = None


@unittest.skipIf(TTFont is None, "python3-fonttools is not installed")
class FontSubsetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.subset = TTFont(os.path.join(FONTS, "wqy-microhei-subset.ttf"))
        cls.full = TTCollection(SYSTEM_FONT).fonts[0]

    def test_every_character_the_game_shows_has_the_full_fonts_glyph(self):
        wanted = subprocess.run([sys.executable, BUILD, "--chars"], check=True, capture_output=True,
                                text=True).stdout.rstrip("\n")
        subset_map, full_map = self.subset.getBestCmap(), self.full.getBestCmap()
        for text in ["点击继续", "暂停", "ABCxyz0123", "é×"]:
            for c in text:
                self.assertIn(c, wanted)
        for c in wanted:
            if ord(c) in full_map:
                self.assertIn(ord(c), subset_map, f"{c!r} missing from the subset")
                name = subset_map[ord(c)]
                self.assertEqual(self.subset["hmtx"][name], self.full["hmtx"][full_map[ord(c)]], repr(c))

    def test_same_vertical_metrics_and_names_as_the_full_face(self):
        for table, field in [("hhea", "ascent"), ("hhea", "descent"), ("hhea", "lineGap"), ("head", "unitsPerEm")]:
            self.assertEqual(getattr(self.subset[table], field), getattr(self.full[table], field), field)
        self.assertEqual(self.subset["name"].getDebugName(4), self.full["name"].getDebugName(4))

    def test_the_licence_sits_beside_the_font(self):
        with open(os.path.join(FONTS, "wqy-microhei-LICENSE.txt"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Apache License", text)
        self.assertIn("WenQuanYi", text)


class LiteralCollectorTest(unittest.TestCase):
    def test_literals_are_decoded_and_comments_skipped(self):
        cases = [
            ('a = "点击"; // "注释"', ["点击"]),
            ('/* "块" */ b("继续\\n")', ["继续\n"]),
            ('c = "\\xE6\\x9A\\x82"', ["暂"]),
            ("d = '\"'; e(\"停\")", ["停"]),
            ('f = R"x(原"始)x"', ['原"始']),
            ('g = "\\u6682\\"q"', ['暂"q']),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(fonts_build.c_literals(source), expected)


if __name__ == "__main__":
    unittest.main()
