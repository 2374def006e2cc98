#!/usr/bin/env python3
"""Zindy's committed voice must be understood, evenly loud, high and bright.

    voice_test.py SOURCE_DIR

Measured with tools/voice-table: an offline recogniser stands in for a child's ear, once restricted to
the fourteen words (for a number or "plus") or to the clips' sentences, and once with its whole
vocabulary, where nothing but the sound tells "two" from "q". It is a machine, so a little slack is
allowed where the grammar leaves no way to go wrong; none for the number words, "plus" and "go fish"
with the whole vocabulary and the silence around a clip that a player leaves. A recogniser of its age
mishears many of the neural voice's sentences with its whole vocabulary that a person and Whisper
(tools/voice-table --whisper) hear right, so there it listens to the words that the game's rules turn
on.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
TABLE = os.path.join(SOURCE, "tools", "voice-table")
SOUNDS = os.path.join(SOURCE, "data", "sounds")

NUMBERS = [str(n) for n in range(13)]
# Median pitch of Piper's voice as it comes, over the same clips and measured the same way
# (tools/make-voice --plain, then tools/voice-table): a child's cartoon cat is well above it.
PLAIN_VOICE_HZ = 220.0
MIN_SEMITONES_UP = 3
# How far the 2-4 kHz band may lie below the peak of the voice's spectrum before it sounds muffled.
MAX_BAND_BELOW_PEAK_DB = 25
# EBU R128's integrated loudness of every clip played ten times over, across all clips.
MAX_LOUDNESS_SPREAD_LU = 1.0
# The loudness of 100 ms blocks, by the tool's own measure and by ffmpeg's: a number word is too short
# for R128's 400 ms blocks, so these tell how even the words themselves are.
MAX_BLOCK_LOUDNESS_SPREAD_LU = 2.0
# Sentence clips that pocketsphinx may mishear with its whole vocabulary: of 24 takes of each, it heard
# none of six right ("a good game" as "a good team", "hooray", "book of", "puzzle", "Zindy").
MAX_SENTENCES_MISHEARD_OPEN = 6


def table(directory, only=None, whisper=False):
    """The tool's rows by clip name, and its line about the voice as a whole. Only some clips are
    heard with 0.3 s of silence around them alone."""
    out = subprocess.run([TABLE] + (["--whisper"] if whisper else []) + ["--tsv"]
                         + (["--only", ",".join(only), "--one-padding"] if only else [])
                         + [directory], check=True, capture_output=True, text=True).stdout
    lines = out.splitlines()
    voice = dict(field.split("=", 1) for line in lines if line.startswith("#voice")
                 for field in line.split("\t")[1:])
    lines = [line for line in lines if not line.startswith("#")]
    header = lines[0].split("\t")
    return {row["clip"]: row for row in (dict(zip(header, line.split("\t"))) for line in lines[1:])}, voice


def misheard(rows, names, column="ok", heard="heard"):
    return [f"{n}: heard '{rows[n][heard]}', says '{rows[n]['words']}'" for n in names
            if rows[n][column] != "True"]


def measured(args):
    return float(subprocess.run([TABLE] + args, check=True, capture_output=True, text=True).stdout)


def whisper_ready():
    """Whether Whisper can listen here, or why not: its environment and model come from the package
    and model registries, which a machine may not reach."""
    ready = subprocess.run([TABLE, "--whisper-ready"], capture_output=True, text=True)
    return ready.returncode == 0, ready.stderr.strip()[-2000:]


class CommittedVoice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.whisper, cls.why_no_whisper = whisper_ready()
        cls.rows, cls.voice = table(SOUNDS, whisper=cls.whisper)
        cls.spoken = [n for n, r in cls.rows.items() if r["open_ok_0.3"]]

    def test_whisper_hears_every_clip(self):
        # Whisper's open vocabulary, each clip alone with 0.3 s of silence around it: every word, the
        # name "Zindy" aside.
        if not self.whisper:
            self.skipTest("Whisper cannot listen here: " + self.why_no_whisper)
        self.assertGreaterEqual(len(self.spoken), 32, "every clip with words is listened to")
        wrong = misheard(self.rows, self.spoken, "whisper_ok", "whisper")
        self.assertEqual(wrong, [], "\n".join(wrong))

    def test_number_words_and_plus_are_heard(self):
        wrong = misheard(self.rows, NUMBERS)
        self.assertLessEqual(len(wrong), 1, "\n".join(wrong))
        self.assertEqual(misheard(self.rows, ["plus"]), [])

    def test_sentences_are_heard(self):
        sentences = [n for n, r in self.rows.items() if n not in NUMBERS + ["plus"] and r["ok"]]
        self.assertGreaterEqual(len(sentences), 18, "every sentence clip is listened to")
        wrong = misheard(self.rows, sentences)
        self.assertLessEqual(len(wrong), 2, "\n".join(wrong))

    def test_numbers_plus_and_go_fish_are_heard_with_the_whole_vocabulary(self):
        self.assertGreaterEqual(len(self.spoken), 32, "every clip with words is listened to")
        wrong = misheard(self.rows, ["gofish", "plus"] + NUMBERS, "open_ok_0.3", "open_0.3")
        self.assertEqual(wrong, [], "\n".join(wrong))
        sentences = [n for n in self.spoken if n not in NUMBERS + ["gofish", "plus"]]
        wrong = misheard(self.rows, sentences, "open_ok_0.3", "open_0.3")
        self.assertLessEqual(len(wrong), MAX_SENTENCES_MISHEARD_OPEN, "\n".join(wrong))

    def test_number_words_are_heard_without_silence_around_them_and_with_more(self):
        for padding in ("0", "1"):
            with self.subTest(seconds_of_silence=padding):
                wrong = misheard(self.rows, NUMBERS, f"open_ok_{padding}", f"open_{padding}")
                self.assertLessEqual(len(wrong), 1, "\n".join(wrong))

    def test_every_clip_is_as_loud_as_the_others(self):
        # By R128 on the looped clips; by the tool's own measure and ffmpeg's on 100 ms blocks, which
        # must also agree clip by clip.
        for column, spread in (("looped", MAX_LOUDNESS_SPREAD_LU), ("loudness", MAX_BLOCK_LOUDNESS_SPREAD_LU),
                               ("ebur128", MAX_BLOCK_LOUDNESS_SPREAD_LU)):
            with self.subTest(measure=column):
                loud = {n: float(r[column]) for n, r in self.rows.items()}
                quietest, loudest = min(loud, key=loud.get), max(loud, key=loud.get)
                self.assertLessEqual(loud[loudest] - loud[quietest], spread,
                                     f"{loudest} at {loud[loudest]:.2f}, {quietest} at {loud[quietest]:.2f} LUFS")
        apart = {n: abs(float(r["loudness"]) - float(r["ebur128"])) for n, r in self.rows.items()}
        worst = max(apart, key=apart.get)
        self.assertLess(apart[worst], 0.5, f"{worst}: the two measures disagree")

    def test_voice_is_high_and_bright(self):
        semitones = 12 * math.log2(float(self.voice["median_pitch"]) / PLAIN_VOICE_HZ)
        self.assertGreaterEqual(semitones, MIN_SEMITONES_UP)
        self.assertLessEqual(float(self.voice["band_below_peak"]), MAX_BAND_BELOW_PEAK_DB)


class TableOfAFaultyVoice(unittest.TestCase):
    """The measures must see the faults they guard against, or the checks above prove nothing."""

    def test_swapped_words_and_a_quiet_clip_show(self):
        swaps = {"3": "4", "4": "3", "gofish": "yougo"}
        with tempfile.TemporaryDirectory() as faulty:
            for name, other in swaps.items():
                shutil.copy(os.path.join(SOUNDS, other + ".wav"), os.path.join(faulty, name + ".wav"))
            subprocess.run(["sox", "-R", "-V1", os.path.join(SOUNDS, "plus.wav"),
                            os.path.join(faulty, "plus.wav"), "gain", "-6"], check=True)
            whisper, _ = whisper_ready()
            rows, _ = table(faulty, list(swaps) + ["plus"], whisper)
        for column in ("ok", "open_ok_0.3") + (("whisper_ok",) if whisper else ()):
            with self.subTest(recogniser=column):
                self.assertLessEqual(set(swaps), {n for n, r in rows.items() if r[column] == "False"})
        for column, option in (("loudness", "--loudness"), ("ebur128", "--loudness"),
                               ("looped", "--looped-loudness")):
            with self.subTest(measure=column):
                good = measured([option, os.path.join(SOUNDS, "plus.wav")])
                self.assertAlmostEqual(float(rows["plus"][column]), good - 6, delta=0.1)

    def test_a_muffled_voice_shows(self):
        clips = [os.path.join(SOUNDS, n + ".wav") for n in ("comeon", "6", "gofish")]
        with tempfile.TemporaryDirectory() as faulty:
            muffled = [os.path.join(faulty, os.path.basename(c)) for c in clips]
            for clip, dark in zip(clips, muffled):
                subprocess.run(["sox", "-R", "-V1", clip, dark, "lowpass", "1500", "lowpass", "1500"],
                               check=True)
            bright, dark = measured(["--brightness"] + clips), measured(["--brightness"] + muffled)
        self.assertLessEqual(bright, MAX_BAND_BELOW_PEAK_DB)
        self.assertGreater(dark, MAX_BAND_BELOW_PEAK_DB)


if __name__ == "__main__":
    unittest.main(verbosity=2)
