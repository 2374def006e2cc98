#!/usr/bin/env python3
"""Zindy's committed voice must be understood and evenly loud.

    voice_test.py SOURCE_DIR

Measured with tools/voice-table: an offline recogniser that may choose only among the fourteen words
(for a number or "plus") or among the clips' sentences stands in for a child's ear. It is a machine,
so a little slack is allowed; a voice it cannot tell "two" from "four" in is not.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
TABLE = os.path.join(SOURCE, "tools", "voice-table")
SOUNDS = os.path.join(SOURCE, "data", "sounds")


def table(directory):
    """The tool's rows by clip name."""
    out = subprocess.run([TABLE, "--tsv", directory], check=True, capture_output=True, text=True).stdout
    lines = [line for line in out.splitlines() if not line.startswith("#")]
    header = lines[0].split("\t")
    return {row["clip"]: row for row in (dict(zip(header, line.split("\t"))) for line in lines[1:])}


def misheard(rows, names):
    return [f"{n}: heard '{rows[n]['heard']}', says '{rows[n]['words']}'" for n in names
            if rows[n]["ok"] != "True"]


NUMBERS = [str(n) for n in range(13)]


class CommittedVoice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = table(SOUNDS)

    def test_number_words_and_plus_are_heard(self):
        wrong = misheard(self.rows, NUMBERS)
        self.assertLessEqual(len(wrong), 1, "\n".join(wrong))
        self.assertEqual(misheard(self.rows, ["plus"]), [])

    def test_sentences_are_heard(self):
        sentences = [n for n, r in self.rows.items() if n not in NUMBERS + ["plus"] and r["ok"]]
        self.assertGreaterEqual(len(sentences), 18, "every sentence clip is listened to")
        wrong = misheard(self.rows, sentences)
        self.assertLessEqual(len(wrong), 2, "\n".join(wrong))

    def test_every_clip_is_as_loud_as_the_others(self):
        loud = {n: float(r["loudness"]) for n, r in self.rows.items()}
        quietest, loudest = min(loud, key=loud.get), max(loud, key=loud.get)
        self.assertLessEqual(loud[loudest] - loud[quietest], 1.5,
                             f"{loudest} at {loud[loudest]:.2f} dB, {quietest} at {loud[quietest]:.2f} dB")


class TableOfAFaultyVoice(unittest.TestCase):
    """The measures must see the faults they guard against, or the checks above prove nothing."""

    def test_swapped_words_and_a_quiet_clip_show(self):
        with tempfile.TemporaryDirectory() as faulty:
            for name in os.listdir(SOUNDS):
                shutil.copy(os.path.join(SOUNDS, name), faulty)
            swaps = {"3": "4", "4": "3", "gofish": "yougo"}
            for name, other in swaps.items():
                shutil.copy(os.path.join(SOUNDS, other + ".wav"), os.path.join(faulty, name + ".wav"))
            subprocess.run(["sox", "-R", "-V1", os.path.join(SOUNDS, "plus.wav"),
                            os.path.join(faulty, "plus.wav"), "gain", "-6"], check=True)
            rows = table(faulty)
        self.assertLessEqual(set(swaps), {n for n, r in rows.items() if r["ok"] == "False"})
        good = subprocess.run([TABLE, "--loudness", os.path.join(SOUNDS, "plus.wav")], check=True,
                              capture_output=True, text=True).stdout
        self.assertAlmostEqual(float(rows["plus"]["loudness"]), float(good) - 6, delta=0.1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
