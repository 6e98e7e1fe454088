#!/usr/bin/env python3
"""bench/run's judging (bench/judging.py), fed made-up timings: each goal
is seen met and missed, and work skipped is seen."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "bench"))
# pylint: disable-next=wrong-import-position
from judging import (HALF, LARGE, NOTHING, SCANF, SPACES_CASE, START, Build, Mix, Time,
                     instruction_set, judge)

MIXES = [Mix("limit-8-0", 8, 0), Mix("limit-8-11", 8, 11), Mix("limit-12-11", 12, 11)]
TUNED = "release"
PORTABLE = "portable"

# Processor times in milliseconds of a machine where every goal is met.
# Doing nothing takes 3 ms, so at LARGE and HALF a program's work is its
# time less 3.
QUIET = {
    LARGE: {NOTHING: 3.0,
            "limit-8-0": 15.0, "limit-8-11": 13.0, "limit-12-11": 14.0,
            "portable-limit-8-0": 83.0, "portable-limit-8-11": 53.0,
            "portable-limit-12-11": 58.0,
            "a": 13.5,  # 10.5 ms of work: 1.05 of its limit's 10
            "portable": 73.0},  # 70 of 50: 1.40
    HALF: {NOTHING: 3.0,
           "a": 8.3,  # 5.3 ms of work: 10.5 / 5.3 = 1.98
           "portable": 38.0},  # 35: 2.00
    START: {NOTHING: 1.0, "a": 1.05, "portable": 1.06},
    SPACES_CASE: {SCANF: 60.0, "a": 40.0, "portable": 41.0},
}


def timings(changes):
    """QUIET with changes, {(case, program): milliseconds of processor time,
    or a Time for both}; the wall time is the processor time unless given."""
    times = {case: {p: Time(ms / 1000, ms / 1000) for p, ms in row.items()}
             for case, row in QUIET.items()}
    for (case, program), change in changes.items():
        if isinstance(change, Time):
            times[case][program] = Time(change.wall / 1000, change.processor / 1000)
        else:
            times[case][program] = Time(change / 1000, change / 1000)
    return times


def builds(tuned_set):
    return [Build(TUNED, "a", "", tuned_set), Build(PORTABLE, "portable", "portable-", "SSE2")]


# (what, the tuned build's instruction set, changes, the goals not met)
CASES = [
    ("every goal met", "AVX-512", {}, []),
    ("a slow spell in wall time alone, as two busy loops make it: do-nothing's 2.4 ms"
     " at LARGE and 4.8 at HALF, a's runs twice as long", "AVX-512",
     {(LARGE, NOTHING): Time(2.4, 3.0), (HALF, NOTHING): Time(4.8, 3.0),
      (LARGE, "a"): Time(27.0, 13.5), (HALF, "a"): Time(16.6, 8.3),
      (LARGE, "portable"): Time(146.0, 73.0), (HALF, "portable"): Time(76.0, 38.0),
      (START, "a"): Time(2.1, 1.05), (SPACES_CASE, "a"): Time(80.0, 40.0)}, []),
    # Against the limit: the goal follows the instruction set.
    ("AVX-512 at 1.09", "AVX-512", {(LARGE, "a"): 13.9}, []),
    ("AVX-512 at 1.11", "AVX-512", {(LARGE, "a"): 14.1}, ["release against its limit"]),
    ("AVX2 at 1.14", "AVX2", {(LARGE, "a"): 14.4}, []),
    ("AVX2 at 1.16", "AVX2", {(LARGE, "a"): 14.6}, ["release against its limit"]),
    ("SSE4.1 at 1.09", "SSE4.1", {(LARGE, "a"): 13.9}, []),
    ("SSE4.1 at 1.11", "SSE4.1", {(LARGE, "a"): 14.1}, ["release against its limit"]),
    ("SSE2 alone at 1.40", "SSE2", {(LARGE, "a"): 17.0}, []),
    ("portable at 1.52", "AVX-512", {(LARGE, "portable"): 79.0},
     ["portable against its limit"]),
    # The limit is the fastest mix: against the slowest, a's 1.05 would be
    # 0.875, and against 9.4 ms of work it is 1.12.
    ("another mix the fastest", "AVX-512", {(LARGE, "limit-12-11"): 12.4},
     ["release against its limit"]),
    # Work skipped; a's time at HALF follows, so that its growth holds.
    ("a a little faster than its limit: 0.95, noise", "AVX-512",
     {(LARGE, "a"): 12.5, (HALF, "a"): 7.8}, []),
    ("a far faster than its limit: 0.85", "AVX-512", {(LARGE, "a"): 11.5, (HALF, "a"): 7.3},
     ["release: work skipped"]),
    ("portable at 0.80 of its limit", "AVX-512",
     {(LARGE, "portable"): 43.0, (HALF, "portable"): 23.0}, ["portable: work skipped"]),
    # Growth: work, start-up left out; with it, 13.5 / 8.3 would be 1.63.
    ("release growth 1.81", "AVX-512", {(HALF, "a"): 8.8}, []),
    ("release growth 1.78", "AVX-512", {(HALF, "a"): 8.9}, ["release growth"]),
    ("portable growth 1.75", "AVX-512", {(HALF, "portable"): 43.0}, ["portable growth"]),
    # A build that stopped once the product is 0 does almost no work at
    # either n: its growth is noise, here even met, but its work is skipped.
    ("a stopped at 0", "AVX-512", {(LARGE, "a"): 3.02, (HALF, "a"): 3.01},
     ["release: work skipped"]),
    # Start-up, judged for the tuned build alone.
    ("start-up 1.09", "AVX-512", {(START, "a"): 1.09}, []),
    ("start-up 1.12", "AVX-512", {(START, "a"): 1.12}, ["release start-up"]),
    ("portable's start-up 1.5", "AVX-512", {(START, "portable"): 1.5}, []),
    # Reading, against scanf's 60 ms.
    ("reading 1.08", "AVX-512", {(SPACES_CASE, "a"): 65.0}, []),
    ("reading 1.12", "AVX-512", {(SPACES_CASE, "a"): 67.0}, ["release reading"]),
    ("portable reading 1.12", "AVX-512", {(SPACES_CASE, "portable"): 67.0},
     ["portable reading"]),
]


class Verdicts(unittest.TestCase):
    def test_cases(self):
        for what, tuned_set, changes, missed in CASES:
            with self.subTest(what):
                judgement = judge(timings(changes), builds(tuned_set), MIXES)
                self.assertCountEqual(judgement.failed(), missed)

    def test_limit_is_the_fastest_mix_of_each_build(self):
        judgement = judge(timings({(LARGE, "portable-limit-12-11"): 52.0}), builds("AVX-512"),
                          MIXES)
        self.assertEqual(judgement.limits, {TUNED: MIXES[1], PORTABLE: MIXES[2]})
        self.assertAlmostEqual(judgement.against_limit[PORTABLE].ratio, 70 / 49)


def defines(*macros):
    return "".join(f"#define {m} 1\n" for m in ("__x86_64__", "__SSE2__", *macros))


class InstructionSet(unittest.TestCase):
    # What gcc -dM -E defines for each level, in part.
    LEVELS = [
        ("x86-64", defines(), "SSE2"),
        ("x86-64-v2", defines("__SSE4_1__", "__SSE4_2__"), "SSE4.1"),
        ("x86-64-v3", defines("__SSE4_1__", "__AVX__", "__AVX2__"), "AVX2"),
        ("x86-64-v4", defines("__SSE4_1__", "__AVX2__", "__AVX512F__", "__AVX512BW__"),
         "AVX-512"),
    ]

    def test_levels(self):
        for level, text, expected in self.LEVELS:
            with self.subTest(level):
                self.assertEqual(instruction_set(text), expected)


if __name__ == "__main__":
    unittest.main()
