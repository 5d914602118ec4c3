"""Checks the committed application icon: every size the desktop entry and the window use.

Run from the repo root: /usr/bin/python3 -m unittest discover -s tests/assets
"""
import os
import unittest

from PIL import Image

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ICONS = os.path.join(REPO, "resources", "icons")
SIZES = [16, 32, 48, 64, 128, 192, 256, 512]


class IconTest(unittest.TestCase):
    def test_every_size_is_a_square_rgba_picture_of_its_size(self):
        for size in SIZES:
            with self.subTest(size=size):
                with Image.open(os.path.join(ICONS, f"silentpetal-{size}.png")) as image:
                    self.assertEqual(image.size, (size, size))
                    self.assertEqual(image.mode, "RGBA")

    def test_corners_are_nearly_clear_and_the_middle_is_opaque(self):
        # the rounded tile: a desktop shows its own background in the corners
        for size in SIZES:
            with self.subTest(size=size):
                with Image.open(os.path.join(ICONS, f"silentpetal-{size}.png")) as image:
                    self.assertLess(image.getpixel((0, 0))[3], 16)
                    self.assertEqual(image.getpixel((size // 2, size // 2))[3], 255)


if __name__ == "__main__":
    unittest.main()
