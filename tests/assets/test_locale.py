"""Checks the two languages of the content: the runtime string table and the English pictures.

Run from the repo root: /usr/bin/python3 -m unittest discover -s tests/assets
"""
import csv
import os
import re
import subprocess
import sys
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESOURCES = os.path.join(REPO, "resources")
ENGLISH = os.path.join(RESOURCES, "locale", "en")
TEXT = os.path.join(REPO, "tools", "assets", "text")
CJK = re.compile(r"[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]")

# Prints the names of the pictures whose Chinese build draws Chinese text, one per line: every
# painter of the pictures family and every texture of the animation family is run with the text
# hook recording what it draws.
PROBE = r"""
import os, sys
repo = sys.argv[1]
sys.path.insert(0, os.path.join(repo, "tools", "assets", "text"))
import lang
drawn = []
original = lang.check_drawn
def record(text):
    drawn.append(text)
    return original(text)
lang.check_drawn = record
CJK = __import__("re").compile(r"[\u3000-\u303f\u3400-\u9fff\uff00-\uffef]")
texted = set()
sys.path.insert(0, os.path.join(repo, "tools", "assets", "pictures"))
import build as pictures_build
for name, paint in sorted(pictures_build.registry().items()):
    drawn.clear(); paint()
    if any(CJK.search(t) and t not in lang.SAME_IN_EVERY_LANGUAGE for t in drawn): texted.add(name)
sys.path.insert(0, os.path.join(repo, "tools", "assets", "anim"))
import textures
textures.load_all()
for name in sorted(textures.BUILDERS):
    drawn.clear(); textures.build_texture(name)
    if any(CJK.search(t) and t not in lang.SAME_IN_EVERY_LANGUAGE for t in drawn): texted.add(name)
print("\n".join(sorted(texted)))
"""


class StringTable(unittest.TestCase):
    def test_every_key_has_both_languages_and_english_has_no_chinese(self):
        with open(os.path.join(TEXT, "strings.csv"), encoding="utf-8", newline="") as fh:
            rows = list(csv.DictReader(fh))
        self.assertTrue(rows)
        for row in rows:
            with self.subTest(key=row["key"]):
                self.assertTrue(row["zh"].strip() and row["en"].strip())
                self.assertIsNone(CJK.search(row["en"]), "Chinese in an English text")

    def test_picture_texts_have_english_or_are_bare_seals(self):
        with open(os.path.join(TEXT, "pictures.csv"), encoding="utf-8", newline="") as fh:
            for row in csv.DictReader(fh):
                with self.subTest(key=row["key"]):
                    self.assertIsNone(CJK.search(row["en"]), "Chinese in an English text")
                    # only a seal may go without characters in English
                    if not row["en"]:
                        self.assertTrue(row["key"].endswith("seal"), "English text missing")


class EnglishPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        out = subprocess.run([sys.executable, "-c", PROBE, REPO], capture_output=True, text=True, check=True,
                             env=dict(os.environ, SP_ASSET_LANG="zh"))
        cls.texted = set(out.stdout.split())

    def test_every_picture_with_chinese_text_has_an_english_version(self):
        self.assertIn("xuanze_1.png", self.texted)  # the probe sees texts at all
        missing = sorted(name for name in self.texted if not os.path.exists(os.path.join(ENGLISH, name)))
        self.assertEqual(missing, [])

    def test_english_pictures_differ_from_their_chinese_originals(self):
        for name in sorted(os.listdir(ENGLISH)):
            with self.subTest(name=name):
                original = os.path.join(RESOURCES, name)
                self.assertTrue(os.path.exists(original), "an English picture stands in for no file")
                with open(original, "rb") as a, open(os.path.join(ENGLISH, name), "rb") as b:
                    self.assertNotEqual(a.read(), b.read())


if __name__ == "__main__":
    unittest.main()
