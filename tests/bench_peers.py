#!/usr/bin/env python3
"""The benchmark's peers answer as they must, which pins the work each does:
the reference computes a's product; each mix makes exactly as many
multiplications as a: a mix of a's job multiplies the odd numbers 3, 5, ...,
2 count + 1, each once, so that it prints their product modulo 2^32, and a
mix of the bare multiplier starts every chain at 1 and multiplies it by
n | 1, so that it prints (n | 1) to the power of a's count; doing nothing
prints nothing.

Usage: bench_peers.py BENCH-BUILD-DIRECTORY"""

import os
import subprocess
import sys
import unittest

BENCH = sys.argv.pop(1) if len(sys.argv) > 1 else ""

# Small, odd and even, below and above the chain counts, and one whose
# count leaves every kind of tail: enough rounds that a miscount shows.
NS = [-7, 0, 3, 4, 8, 22, 35, 101, 1000, 99999, 1000001]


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


def odd_product(n):
    p = 1
    for k in range(1, count(n) + 1):
        p = p * (2 * k + 1) % 2**32
    return signed(p)


def run(program, n):
    done = subprocess.run([os.path.join(BENCH, program)], input=f"{n}\n", capture_output=True,
                          text=True, timeout=60, check=False)
    return done.returncode, done.stdout


class Peers(unittest.TestCase):
    def test_reference_computes_the_product(self):
        for program in ("reference", "reference-tuned"):
            for n in NS:
                with self.subTest(program=program, n=n):
                    self.assertEqual(run(program, n), (0, f"{product(n)}\n"))

    def test_each_mix_makes_as_many_multiplications_as_a(self):
        with open(os.path.join(BENCH, "mixes.txt"), encoding="utf-8") as f:
            mixes = [(line.split()[0], int(line.split()[2]) > 0) for line in f]
        self.assertGreater(sum(job for _, job in mixes), 1)
        self.assertGreater(sum(not job for _, job in mixes), 1)
        for mix, job in mixes:
            for n in NS:
                with self.subTest(mix=mix, n=n):
                    answer = odd_product(n) if job else signed(pow(n | 1, count(n), 2**32))
                    self.assertEqual(run(mix, n), (0, f"{answer}\n"))

    def test_doing_nothing_prints_nothing(self):
        self.assertEqual(run("do-nothing", 8), (0, ""))


if __name__ == "__main__":
    unittest.main()
