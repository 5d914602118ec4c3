"""Every text baked into a picture reads against what is behind it: a WCAG contrast ratio of 4.5
or better, in both languages (tools/assets/text/contrast.py measures it).

Run from the repo root: /usr/bin/python3 -m unittest discover -s tests/assets
"""
import os
import subprocess
import sys
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROBE = os.path.join(REPO, "tools", "assets", "text", "contrast.py")

# Texts drawn over transparency: what is behind them is the screen under the picture (the logo's
# white page, the paper a caption or stamp is laid on) or the letters of their own title (glows).
OPEN = {"logo1.png", "sl_14.png", "ylq.png", "cisha.png", "fm_1.png", "jineng_2.png", "zanting.png"}


def measured(lang):
    out = subprocess.run([sys.executable, PROBE, "--lang", lang], capture_output=True, text=True, check=True,
                         env=dict(os.environ, SP_ASSET_LANG=lang))
    rows = []
    for line in out.stdout.splitlines():
        value, picture, text = line.split(None, 2)
        rows.append((None if value == "open" else float(value), picture, text))
    return rows


class TextContrast(unittest.TestCase):
    def test_every_text_reads_at_4_5_to_1_in_both_languages(self):
        for lang in ("zh", "en"):
            rows = measured(lang)
            self.assertGreater(len(rows), 100, "the probe sees the texts")
            for value, picture, text in rows:
                with self.subTest(lang=lang, picture=picture, text=text):
                    if value is None:
                        self.assertIn(picture, OPEN, "a text over transparency: rate it on its backdrop")
                    else:
                        self.assertGreaterEqual(value, 4.5)


if __name__ == "__main__":
    unittest.main()
