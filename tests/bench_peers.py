#!/usr/bin/env python3
"""The benchmark's peers answer as they must, which pins the work each does:
the reference computes a's product; each mix makes exactly as many
multiplications as a: a mix of the limit, a built with odd factors,
multiplies the odd numbers 3, 5, ..., 2 count + 1, each once, so that it
prints their product modulo 2^32, and a mix of the bare multiplier, a
built with every factor held at n | 1, prints (n | 1) to the power of a's
count; doing nothing prints nothing. A mix whose instruction set this
processor lacks would die where its lanes start: it is left to a
processor that has it. Under qemu, as processors of each set, each mix
takes the loop of the set it is named for. a-says answers as a does, and
on a long run says its trial of the widest set's candidates, a line a
slice.

Usage: bench_peers.py BENCH-BUILD-DIRECTORY"""

import functools
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
# pylint: disable=wrong-import-position
import measure  # noqa: E402

BENCH = sys.argv.pop(1) if len(sys.argv) > 1 else ""

# Small, odd and even, below and above the chain counts; a's lanes start
# from a count of 2^15 (a.cpp's lanes_from), here and one below; and two
# whose counts leave tails of many lengths: enough rounds that a miscount
# shows.
NS = [-7, 0, 3, 4, 8, 22, 35, 101, 1000, 65537, 65538, 99999, 1000001]


def signed(x):
    x %= 2**32
    return x - 2**32 if x >= 2**31 else x


def count(n):
    m = int(n / 2)  # truncated toward zero
    return max(m - 1, 0)


def product(n):
    p = 1
    for k in range(1, min(count(n), 40) + 1):  # from 32 factors of two on, 0
        p = p * 2 * k % 2**32
    return signed(p)


def held_power(n):
    return signed(pow(n | 1, count(n), 2**32))


@functools.lru_cache(maxsize=None)
def odd_product(n):
    p = 1
    for k in range(1, count(n) + 1):
        p = p * (2 * k + 1) % 2**32
    return signed(p)


def run(program, n, *before):
    done = subprocess.run([*before, os.path.join(BENCH, program)], input=f"{n}\n",
                          capture_output=True, text=True, timeout=60, check=False,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
    return done.returncode, done.stdout


def mixes():
    """[(target, instruction set, its answer for n)], from mixes.txt's
    lines: target, set, V, own_factors, S, bare, candidate."""
    with open(os.path.join(BENCH, "mixes.txt"), encoding="utf-8") as f:
        return [(target, s, held_power if bare == "1" else odd_product)
                for target, s, _, _, _, bare, _ in map(str.split, f)]


# qemu's model of a processor whose widest set is each one; it has none
# with AVX-512.
MODELS = {"AVX2": "Haswell", "SSE4.1": "Nehalem", "SSE2": "Conroe"}


class Peers(unittest.TestCase):
    def test_reference_computes_the_product(self):
        for program in ("reference", "reference-native"):
            for n in NS:
                with self.subTest(program=program, n=n):
                    self.assertEqual(run(program, n), (0, f"{product(n)}\n"))

    def test_each_mix_makes_as_many_multiplications_as_a(self):
        with open(measure.CPUINFO, encoding="utf-8") as f:
            sets = measure.instruction_sets(f.read())
        for kind in (odd_product, held_power):
            self.assertGreater(sum(s in sets and a == kind for _, s, a in mixes()), 1)
        for mix, s, answer in mixes():
            if s not in sets:
                continue
            for n in NS:
                with self.subTest(mix=mix, n=n):
                    self.assertEqual(run(mix, n), (0, f"{answer(n)}\n"))

    def test_each_mix_takes_the_loop_of_its_set(self):
        """Where the lanes start, each answers as a processor of its set and
        dies as one of the set below it: the set it takes is neither wider
        nor narrower."""
        with open(os.path.join(os.path.dirname(BENCH), "CMakeCache.txt"), encoding="utf-8") as f:
            cache = f.read()
        qemu = shutil.which("qemu-x86_64")
        # qemu-user runs a static build (tests/CMakeLists.txt).
        if not qemu or re.search(r"^A_SANITIZE:\w+=ON$", cache, re.M):
            self.skipTest("qemu runs only a static build, not the sanitized one")
        below = {"AVX-512": "AVX2", "AVX2": "SSE4.1", "SSE4.1": "SSE2"}
        n = 1000001
        for mix, s, answer in mixes():
            with self.subTest(mix=mix):
                if s in MODELS:
                    self.assertEqual(run(mix, n, qemu, "-cpu", MODELS[s]), (0, f"{answer(n)}\n"))
                if s in below:
                    self.assertEqual(run(mix, n, qemu, "-cpu", MODELS[below[s]])[0],
                                     -signal.SIGILL)

    def test_a_says_answers_as_a_and_says_its_trial(self):
        for n in NS:
            with self.subTest(n=n):
                self.assertEqual(run("a-says", n), (0, f"{product(n)}\n"))
        # From 2^26 factors on, a's trial: a lead-in with the first of the 4
        # candidates of the widest set that this processor runs, turns of
        # all 4, more than one, then the rest.
        with open(measure.CPUINFO, encoding="utf-8") as f:
            widest = measure.instruction_sets(f.read())[0]
        first = 4 * ["SSE2", "SSE4.1", "AVX2", "AVX-512"].index(widest)
        n = 2 * (2**26 + 1)
        done = subprocess.run([os.path.join(BENCH, "a-says")], input=f"{n}\n",
                              capture_output=True, text=True, timeout=60, check=False)
        self.assertEqual((done.returncode, done.stdout), (0, f"{product(n)}\n"))
        slices = re.findall(r"^a: slice of (\d+) factors from (\d+): path (\d+), \d+ ticks$",
                            done.stderr, re.M)
        self.assertEqual(len(slices), len(done.stderr.splitlines()), done.stderr)
        turns = (len(slices) - 2) // 4
        self.assertGreater(turns, 1, done.stderr)
        self.assertEqual([int(p) for _, _, p in slices[:-1]],
                         [first, *[first + c for c in range(4)] * turns])
        self.assertIn(int(slices[-1][2]) - first, range(4))
        self.assertLessEqual(sum(int(f) for f, _, _ in slices), count(n))

    def test_doing_nothing_prints_nothing(self):
        self.assertEqual(run("do-nothing", 8), (0, ""))


if __name__ == "__main__":
    unittest.main()
