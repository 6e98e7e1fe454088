#!/usr/bin/env python3
"""bench/run's judging (bench/judging.py), fed made-up timings: each goal is
seen met and missed, work skipped is seen, the limit is the fastest mix of
a's job even where the bare multiplier is faster, and on a busy machine the
verdicts that load can fake are withheld while the others stand."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "bench"))
# pylint: disable-next=wrong-import-position
from judging import (A, DOING_NOTHING, GOAL_GROWTH, GOAL_READER, GOAL_START, HALF, LARGE,
                     LEVEL, LEVELS, PORTABLE, RUNNING_PRODUCT, SKIPPED, SPACES_CASE, START, TUNED,
                     Build, Mix, Program, judge, level_of)

MIXES = [Mix("job-6-6-0", 6, 6, 0), Mix("job-6-6-11", 6, 6, 11), Mix("job-12-2-11", 12, 2, 11),
         Mix("multiplier-8-11", 8, 0, 11)]
NOTHING_AT = DOING_NOTHING
SCANF = RUNNING_PRODUCT
TUNED_A = Program(TUNED, A)
PORTABLE_A = Program(PORTABLE, A)
DO_NOTHING_MS = 1.0  # at LARGE and HALF, so that work is a time less 1


def mix(tree, target):
    return Program(tree, target)


# Fastest runs in milliseconds on a machine where every goal is met, for a
# tuned build of every level: a's work at LARGE is 1.0 of its limit's 10.
# The bare multiplier is faster than any mix of a's job, and no limit.
QUIET = {
    LARGE: {NOTHING_AT: DO_NOTHING_MS,
            mix(TUNED, "job-6-6-0"): 13.0, mix(TUNED, "job-6-6-11"): 11.0,
            mix(TUNED, "job-12-2-11"): 12.0, mix(TUNED, "multiplier-8-11"): 7.0,
            mix(PORTABLE, "job-6-6-0"): 81.0, mix(PORTABLE, "job-6-6-11"): 51.0,
            mix(PORTABLE, "job-12-2-11"): 56.0, mix(PORTABLE, "multiplier-8-11"): 31.0,
            TUNED_A: 11.0,  # 10 ms of work: 1.00 of its limit's 10
            PORTABLE_A: 51.0},  # 50 of 50: 1.00
    HALF: {NOTHING_AT: DO_NOTHING_MS, TUNED_A: 6.0, PORTABLE_A: 26.0},  # growth 2.00
    START: {NOTHING_AT: 1.0, TUNED_A: 1.0, PORTABLE_A: 1.0},
    SPACES_CASE: {SCANF: 60.0, TUNED_A: 40.0, PORTABLE_A: 40.0},
}


def timings(changes):
    """QUIET with changes, {(case, Program): milliseconds}, in seconds."""
    times = {case: {p: ms / 1000 for p, ms in row.items()} for case, row in QUIET.items()}
    for (case, program), ms in changes.items():
        times[case][program] = ms / 1000
    return times


def builds(tuned_level):
    return [Build("release", TUNED, tuned_level), Build("portable", PORTABLE, "SSE2")]


def at_work(ratio, of_ms):
    """The fastest run that gives ratio times of_ms of work."""
    return DO_NOTHING_MS + ratio * of_ms


def cases():
    """(what, the tuned build's level, changes, busy, the verdicts not met)."""
    below, above = 0.99, 1.01  # of a bound
    table = [("every goal met", "AVX-512", {}, False, [])]
    # Against the limit (10 ms of work for release, 50 for portable): the
    # goal follows the instruction set.
    for level in LEVELS:
        for factor, missed in ((below, []), (above, ["release against its limit"])):
            table.append((f"{level.name} at {factor} of its goal", level.name,
                          {(LARGE, TUNED_A): at_work(factor * level.goal, 10),
                           (HALF, TUNED_A): at_work(factor * level.goal / 2, 10)},
                          False, missed))
    sse2 = LEVEL["SSE2"].goal
    table += [
        ("portable over its goal", "AVX-512",
         {(LARGE, PORTABLE_A): at_work(sse2 * above, 50),
          (HALF, PORTABLE_A): at_work(sse2 * above / 2, 50)}, False,
         ["portable against its limit"]),
        # The limit is the fastest mix of a's job: here 12+2+11, 9 ms, not
        # 6+6+11's 10.
        ("another mix the fastest", "AVX-512",
         {(LARGE, mix(TUNED, "job-12-2-11")): at_work(1 / (LEVEL["AVX-512"].goal * above), 10)},
         False, ["release against its limit"]),
        # Work skipped: a below SKIPPED of its limit; its time at HALF
        # follows, so that its growth holds.
        ("a below its limit by noise", "AVX-512",
         {(LARGE, TUNED_A): at_work(SKIPPED * above, 10),
          (HALF, TUNED_A): at_work(SKIPPED * above / 2, 10)}, False, []),
        ("a far below its limit", "AVX-512",
         {(LARGE, TUNED_A): at_work(SKIPPED * below, 10),
          (HALF, TUNED_A): at_work(SKIPPED * below / 2, 10)}, False, ["release: work skipped"]),
        ("portable far below its limit", "AVX-512",
         {(LARGE, PORTABLE_A): at_work(SKIPPED * below, 50),
          (HALF, PORTABLE_A): at_work(SKIPPED * below / 2, 50)}, False,
         ["portable: work skipped"]),
        # Growth, from work: with start-up left in, 11 / 6 would be 1.83.
        ("release growth just met", "AVX-512",
         {(HALF, TUNED_A): at_work(10 / (GOAL_GROWTH * above), 1)}, False, []),
        ("release growth missed", "AVX-512",
         {(HALF, TUNED_A): at_work(10 / (GOAL_GROWTH * below), 1)}, False, ["release growth"]),
        ("portable growth missed", "AVX-512",
         {(HALF, PORTABLE_A): at_work(50 / (GOAL_GROWTH * below), 1)}, False,
         ["portable growth"]),
        # A build that stops once the product is 0 works for almost nothing
        # at either n: its growth is noise, here even met, but its work is
        # skipped.
        ("a stopped at 0", "AVX-512", {(LARGE, TUNED_A): 1.02, (HALF, TUNED_A): 1.01}, False,
         ["release: work skipped"]),
        # Start-up, judged for each build.
        ("start-up just met", "AVX-512", {(START, TUNED_A): GOAL_START * below}, False, []),
        ("start-up missed", "AVX-512", {(START, TUNED_A): GOAL_START * above}, False,
         ["release start-up"]),
        ("portable's start-up missed", "AVX-512", {(START, PORTABLE_A): GOAL_START * above},
         False, ["portable start-up"]),
        # Reading, against scanf's 60 ms.
        ("reading just met", "AVX-512", {(SPACES_CASE, TUNED_A): 60 * GOAL_READER * below},
         False, []),
        ("reading missed", "AVX-512", {(SPACES_CASE, TUNED_A): 60 * GOAL_READER * above}, False,
         ["release reading"]),
        ("portable reading missed", "AVX-512",
         {(SPACES_CASE, PORTABLE_A): 60 * GOAL_READER * above}, False, ["portable reading"]),
        # Busy: what load can fake is withheld, what it cannot still stands.
        ("busy, every load-made miss withheld", "AVX-512",
         {(LARGE, PORTABLE_A): at_work(sse2 * above, 50),
          (HALF, PORTABLE_A): at_work(sse2 * above / 2, 50),
          (START, TUNED_A): GOAL_START * above,
          (SPACES_CASE, TUNED_A): 60 * GOAL_READER * above}, True, []),
        ("busy, growth still judged", "AVX-512",
         {(HALF, TUNED_A): at_work(10 / (GOAL_GROWTH * below), 1)}, True, ["release growth"]),
        ("busy, work skipped still judged", "AVX-512",
         {(LARGE, TUNED_A): 1.02, (HALF, TUNED_A): 1.01}, True, ["release: work skipped"]),
    ]
    return table


class Verdicts(unittest.TestCase):
    def test_cases(self):
        for what, tuned_level, changes, busy, missed in cases():
            with self.subTest(what):
                judgement = judge(timings(changes), builds(tuned_level), MIXES, busy)
                self.assertCountEqual(judgement.failed(), missed)

    def test_status(self):
        # (changes, busy, status)
        slow_start = {(START, TUNED_A): GOAL_START * 1.01}
        no_growth = {(HALF, TUNED_A): 5.5 + 5}
        for changes, busy, status in (({}, False, 0), (slow_start, False, 1), ({}, True, 3),
                                      (slow_start, True, 3), (no_growth, True, 1)):
            with self.subTest(changes=changes, busy=busy):
                self.assertEqual(judge(timings(changes), builds("AVX-512"), MIXES, busy).status(),
                                 status)

    def test_limit_is_the_fastest_mix_of_each_build(self):
        judgement = judge(timings({(LARGE, mix(PORTABLE, "job-12-2-11")): 50.0}),
                          builds("AVX-512"), MIXES, False)
        self.assertEqual(judgement.limits, {"release": MIXES[1], "portable": MIXES[2]})
        self.assertEqual(judgement.bare, {"release": MIXES[3], "portable": MIXES[3]})
        against = next(v for v in judgement.verdicts if v.what == "portable against its limit")
        self.assertAlmostEqual(against.ratio, 50 / 49)


def defines(*macros):
    return "".join(f"#define {m} 1\n" for m in ("__x86_64__", "__SSE2__", *macros))


class Levels(unittest.TestCase):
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
                self.assertEqual(level_of(text), expected)


if __name__ == "__main__":
    unittest.main()
