"""Checks the audio family's outputs in resources/: the 19 sounds, the petal particle file and
its texture, plus the generator's handling of bad sources."""
import array
import importlib
import math
import os
import plistlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(REPO, "resources")
AUDIO = os.path.join(REPO, "tools", "assets", "audio")


def _load_audio_modules():
    """Imports the generator's modules without leaving their short names (build, score, ...)
    in sys.modules, where they could shadow another family's modules of the same name."""
    names = ["synth", "score", "effects", "particles", "petal", "build"]
    saved = {n: sys.modules.pop(n) for n in names if n in sys.modules}
    sys.path.insert(0, AUDIO)
    try:
        return [importlib.import_module(n) for n in ("build", "effects", "particles", "score")]
    finally:
        while AUDIO in sys.path:
            sys.path.remove(AUDIO)
        for n in names:
            sys.modules.pop(n, None)
        sys.modules.update(saved)


build, effects, particles, score = _load_audio_modules()

SR = 22050
TUNES = {"menuSceneM.mp3": "menu.score", "bgmusic1.mp3": "level.score", "jinzBackMusic.mp3": "alarm.score"}
EFFECTS = ["btn.mp3", "feibiao.mp3", "bossDie.mp3", "jisha.mp3", "m_cisha.mp3", "m_zhansha.mp3", "leijie.mp3",
           "canying.mp3", "yinshen.mp3", "hudun.mp3", "gun.mp3", "shangdan.mp3", "fail2.mp3", "fuhuo.wav",
           "success.mp3", "shengji.mp3"]
SOUNDS = sorted(list(TUNES) + EFFECTS)
# (shortest, longest) in seconds
BOUNDS = {name: (15.0, 25.0) for name in TUNES}
BOUNDS.update({name: (0.05, 3.0) for name in EFFECTS})
BOUNDS.update({"feibiao.mp3": (0.05, 0.3), "btn.mp3": (0.03, 0.2), "gun.mp3": (0.05, 0.6)})

# MPEG-2 (the 22050 Hz family), Layer III
BITRATES_V2_L3 = [None, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, None]
RATES_V2 = [22050, 24000, 16000, None]
SAMPLES_PER_FRAME = 576

PARTICLE_KEYS = {
    "maxParticles": int, "emissionRate": float, "duration": float, "lifespan": float,
    "lifespanVariance": float, "sourceVarianceX": float, "sourceVarianceY": float, "angle": float,
    "angleVariance": float, "speed": float, "speedVariance": float, "gravityX": float, "gravityY": float,
    "startSize": float, "startSizeVariance": float, "endSize": float, "endSizeVariance": float,
    "spinStart": float, "spinStartVariance": float, "spinPerSecond": float, "spinPerSecondVariance": float,
    "startColorR": float, "startColorG": float, "startColorB": float, "startColorA": float,
    "endColorR": float, "endColorG": float, "endColorB": float, "endColorA": float,
    "textureFileName": str, "blendAdditive": int,
}


def read(name):
    with open(os.path.join(RES, name), "rb") as fh:
        return fh.read()


def mp3_info(data):
    """Walks every frame; returns dict(frames, rate, mode, delay, padding, tag_frames) or raises."""
    pos = 0
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        pos = 10 + size
    frames, rate, mode, first = 0, None, None, None
    while pos < len(data):
        if len(data) - pos < 4:
            raise AssertionError(f"{len(data) - pos} stray bytes at the end")
        h = struct.unpack(">I", data[pos:pos + 4])[0]
        if h >> 21 != 0x7FF:
            raise AssertionError(f"no frame sync at byte {pos}")
        version, layer = (h >> 19) & 3, (h >> 17) & 3
        if version != 2 or layer != 1:
            raise AssertionError(f"frame at {pos}: not MPEG-2 Layer III (version bits {version}, layer bits {layer})")
        kbps, sr = BITRATES_V2_L3[(h >> 12) & 15], RATES_V2[(h >> 10) & 3]
        if kbps is None or sr is None:
            raise AssertionError(f"frame at {pos}: bad bitrate or sample-rate index")
        if rate not in (None, sr) or mode not in (None, (h >> 6) & 3):
            raise AssertionError(f"frame at {pos}: sample rate or channel mode changes")
        rate, mode = sr, (h >> 6) & 3
        length = 72000 * kbps // sr + ((h >> 9) & 1)
        if first is None:
            first = data[pos:pos + length]
        frames += 1
        pos += length
    if pos != len(data):
        raise AssertionError("last frame runs past the end of the file")
    info = {"frames": frames, "rate": rate, "mode": mode, "delay": None, "padding": None, "tag_frames": None}
    side = 9 if mode == 3 else 17
    tag = first[4 + side:]
    if tag[:4] in (b"Info", b"Xing"):
        flags = struct.unpack(">I", tag[4:8])[0]
        off = 8
        if flags & 1:
            info["tag_frames"] = struct.unpack(">I", tag[off:off + 4])[0]
            off += 4
        off += 4 * bool(flags & 2) + 100 * bool(flags & 4) + 4 * bool(flags & 8)
        lame = tag[off:off + 36]
        if lame[:4] == b"LAME":
            d = lame[21:24]
            info["delay"] = (d[0] << 4) | (d[1] >> 4)
            info["padding"] = ((d[1] & 15) << 8) | d[2]
    return info


def gapless_samples(info):
    return (info["frames"] - 1) * SAMPLES_PER_FRAME - info["delay"] - info["padding"]


def decode(name):
    """PCM samples of an mp3 through lame's decoder (honours the gapless info)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "d.wav")
        subprocess.run(["lame", "--silent", "--decode", os.path.join(RES, name), out], check=True)
        with wave.open(out) as w:
            return array.array("h", w.readframes(w.getnframes())), w.getframerate()


def wav_samples(name):
    with wave.open(os.path.join(RES, name)) as w:
        params = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        return array.array("h", w.readframes(w.getnframes())), params


def dbfs(x):
    return 20 * math.log10(max(x, 1) / 32768.0)


class SoundFiles(unittest.TestCase):
    def test_every_sound_exists_and_the_generator_lists_it(self):
        listed = subprocess.run([sys.executable, os.path.join(AUDIO, "build.py"), "--list"], check=True,
                                capture_output=True, text=True).stdout.split()
        self.assertEqual(sorted(listed), sorted(SOUNDS + ["yinghuaParticle.plist", "yinghua.png"]))
        for name in listed:
            self.assertTrue(os.path.isfile(os.path.join(RES, name)), name)

    def test_mp3_frames_and_durations(self):
        for name in SOUNDS:
            if not name.endswith(".mp3"):
                continue
            with self.subTest(name=name):
                info = mp3_info(read(name))
                self.assertEqual(info["rate"], SR)
                self.assertEqual(info["mode"], 3, "mono")
                self.assertIsNotNone(info["delay"], "LAME info frame with encoder delay/padding")
                self.assertEqual(info["tag_frames"], info["frames"] - 1)
                lo, hi = BOUNDS[name]
                self.assertTrue(lo <= gapless_samples(info) / SR <= hi, gapless_samples(info) / SR)
                # a player that ignores the gapless info still hears every frame
                raw = (info["frames"] - 1) * SAMPLES_PER_FRAME / SR
                self.assertLessEqual(raw, hi + (0.0 if name == "feibiao.mp3" else 0.2))

    def test_tunes_last_exactly_one_loop_of_their_score(self):
        for name, source in TUNES.items():
            with self.subTest(name=name):
                sc = score.parse(os.path.join(AUDIO, "scores", source))
                self.assertEqual(sc.name, name)
                self.assertEqual(gapless_samples(mp3_info(read(name))), sc.loop_samples())

    def test_revive_wav(self):
        samples, (channels, width, rate) = wav_samples("fuhuo.wav")
        self.assertEqual((channels, width, rate), (1, 2, SR))
        lo, hi = BOUNDS["fuhuo.wav"]
        self.assertTrue(lo <= len(samples) / rate <= hi)
        self.assertLessEqual(dbfs(max(map(abs, samples))), -1.0)
        self.assertGreater(dbfs(max(map(abs, samples))), -12.0, "not near-silent")


@unittest.skipIf(shutil.which("lame") is None, "lame (Debian package) is needed to decode the mp3 files")
class DecodedSound(unittest.TestCase):
    def test_peaks_keep_headroom_and_nothing_is_silent(self):
        for name in SOUNDS:
            if not name.endswith(".mp3"):
                continue
            with self.subTest(name=name):
                samples, rate = decode(name)
                self.assertEqual(rate, SR)
                self.assertEqual(len(samples), gapless_samples(mp3_info(read(name))))
                top = dbfs(max(map(abs, samples)))
                # the PCM is normalised to <= -1 dBFS before encoding; mp3 may overshoot a little
                self.assertLess(top, -0.3, "clipping risk")
                self.assertGreater(top, -14.0, "near-silent")

    def test_loops_run_over_the_seam_without_a_jump(self):
        for name in TUNES:
            with self.subTest(name=name):
                x, _ = decode(name)
                steps = sorted(abs(x[i + 1] - x[i]) for i in range(0, len(x) - 1))
                seam = abs(x[0] - x[-1])
                self.assertLessEqual(seam, steps[int(len(steps) * 0.999)], "a click where the loop wraps")

    def test_effects_start_and_end_quietly(self):
        for name in EFFECTS:
            if not name.endswith(".mp3"):
                continue
            with self.subTest(name=name):
                x, _ = decode(name)
                self.assertLess(abs(x[-1]), 300)
                self.assertLess(abs(x[0]), 2000)


class Generator(unittest.TestCase):
    def test_same_bytes_as_committed(self):
        table = build.sources()
        lame = shutil.which("lame")
        for name in ["btn.mp3", "yinghuaParticle.plist", "yinghua.png"]:
            if name.endswith(".mp3") and lame is None:
                continue
            with self.subTest(name=name):
                self.assertEqual(build.render_one(name, *table[name], lame), read(name))

    def test_pcm_over_the_headroom_is_refused(self):
        for signal, ok in [([0.0, 0.5, -0.89], True), ([0.0, 0.95], False), ([-1.2], False)]:
            with self.subTest(signal=signal):
                if ok:
                    self.assertEqual(len(build.to_pcm16(signal)), 2 * len(signal))
                else:
                    with self.assertRaises(build.BuildError):
                        build.to_pcm16(signal)

    def test_bad_sources_name_the_line(self):
        head = "name x.mp3\ntempo 60\nbeats 4\nbars 1\npeak -3\nreverb 0.5\n"
        cases = [
            (score, score.ScoreError, head + "voice z pluck\n| A4/1 A4/1 |\n", "x.src:8"),
            (score, score.ScoreError, head + "voice z pluck\n| H4/4 |\n", "bad note"),
            (score, score.ScoreError, head + "voice z drums step=1\n| T . q . |\n", "unknown drum"),
            (score, score.ScoreError, head + "voice z pluck\n| ~/4 |\n", "'~'"),
            (score, score.ScoreError, "tempo 60\nvoice z pluck\n", "'beats'"),
            (effects, effects.RecipeError, "effect a.mp3 length=0.1 peak=-0.5\n  tone f=1\n", "headroom"),
            (effects, effects.RecipeError, "effect a.mp3 length=0.1 peak=-3\n  tone q=1\n", "unknown key"),
            (effects, effects.RecipeError, "effect a.mp3 length=9 peak=-3\n  tone f=1\n", "outside"),
            (effects, effects.RecipeError, "  tone f=1\n", "before any"),
            (particles, particles.ParticleError, "maxParticles 5\n", "missing key"),
            (particles, particles.ParticleError, "maxParticles five\n", "needs an integer"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "x.src")
            for module, error, text, expected in cases:
                with self.subTest(text=text):
                    with open(path, "w", encoding="utf-8") as fh:
                        fh.write(text)
                    with self.assertRaises(error) as ctx:
                        module.parse(path)
                    self.assertIn(expected, str(ctx.exception))


class Petals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.raw = read("yinghuaParticle.plist")
        cls.desc = plistlib.loads(cls.raw)

    def test_xml_property_list_with_every_key_typed(self):
        self.assertTrue(self.raw.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>'))
        self.assertEqual(set(self.desc), set(PARTICLE_KEYS))
        for key, kind in PARTICLE_KEYS.items():
            with self.subTest(key=key):
                self.assertIs(type(self.desc[key]), kind)
        for channel in "RGBA":
            for end in ("start", "end"):
                self.assertTrue(0.0 <= self.desc[f"{end}Color{channel}"] <= 1.0)
        self.assertIn(self.desc["blendAdditive"], (0, 1))

    def test_endless_petals_falling_across_the_screen(self):
        d = self.desc
        self.assertEqual(d["duration"], -1.0)
        self.assertLess(math.sin(math.radians(d["angle"])), -0.9, "starts moving down")
        # the emitter sits at x = 267 on the top edge; its box must reach both sides of 800
        self.assertLessEqual(267 - d["sourceVarianceX"], 0)
        self.assertGreaterEqual(267 + d["sourceVarianceX"], 800 - 150)
        # enough room for the steady state: rate x mean life
        self.assertLessEqual(d["emissionRate"] * d["lifespan"], d["maxParticles"])
        # a petal of average life gets most of the way down the 480-point screen
        vy = d["speed"] * math.sin(math.radians(d["angle"]))
        t = d["lifespan"]
        self.assertLess(vy * t + 0.5 * d["gravityY"] * t * t, -400)
        self.assertEqual(d["endColorA"], 0.0, "petals fade out instead of popping")

    def test_texture_is_a_small_pink_petal(self):
        name = self.desc["textureFileName"]
        self.assertEqual(name, "yinghua.png")
        data = read(name)
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
        self.assertEqual((width, height, depth, colour), (32, 32, 8, 6), "32 x 32 RGBA")
        try:
            from PIL import Image
        except ImportError:
            return
        with Image.open(os.path.join(RES, name)) as im:
            im = im.convert("RGBA")
            px = list(im.getdata())
        self.assertEqual(px[0][3], 0, "transparent corner")
        r, g, b, a = im.getpixel((16, 8))
        self.assertGreater(a, 200)
        self.assertTrue(r > g and r > b and r > 200, "pink")


if __name__ == "__main__":
    unittest.main()
