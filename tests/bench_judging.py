#!/usr/bin/env python3
"""bench/run's judging and reporting on stored records (tests/data/bench):
each goal is seen met and missed, at its edge as printed, work skipped is
seen, start-up is judged pass by pass, the limit is the fastest mix of a's
job even where the bare multiplier is faster, on a busy machine the
verdicts that load can fake are withheld while the others stand, the
text printed from a record is the one kept beside it, a verdict at the
edge of the timings' spread is given alike however often it is given,
every record kept in bench/measurements is read, and --from turns away a
record it cannot read in one line, for each thing that it checks."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data", "bench")
RUN = os.path.join(ROOT, "bench", "run")
sys.path.insert(0, os.path.join(ROOT, "bench"))
# pylint: disable=wrong-import-position
import record  # noqa: E402
from judging import (GOAL_GROWTH, GOAL_READER, GOAL_START, LEVEL, LEVELS, SKIPPED,  # noqa: E402
                     judge, verdict)
from record import HALF, LARGE, SPACES, START, Build  # noqa: E402
from report import report  # noqa: E402


def stored(name):
    return record.load(os.path.join(DATA, name + ".json"))


def from_record(path, *args):
    return subprocess.run([sys.executable, RUN, "--from", path, *args], capture_output=True,
                          text=True, check=False)


class StoredRecords(unittest.TestCase):
    # (record, the verdicts not met, --check's status)
    RECORDS = [
        ("met", [], 0),
        ("over-limit", ["release against its limit"], 1),
        ("slow-start", ["release start-up"], 1),
        ("slow-reader", ["portable reading"], 1),
        ("work-skipped", ["release: work skipped"], 1),
        # release over its limit as in over-limit, but the machine was busy.
        ("busy", [], 3),
        # release at 1.084 of its limit: printed 1.08, and met.
        ("edge", [], 0),
        # release's fastest run 1.10 of its limit's, but the two programs'
        # timings overlap: not judged.
        ("within-spread", [], 3),
    ]

    def test_verdicts_and_status(self):
        for name, missed, status in self.RECORDS:
            with self.subTest(name):
                judgement = judge(stored(name))
                self.assertCountEqual(judgement.failed(), missed)
                self.assertEqual(judgement.status(), status)
                done = from_record(os.path.join(DATA, name + ".json"), "--check")
                self.assertEqual((done.returncode, done.stderr), (status, ""))
                self.assertEqual(done.stdout, report(stored(name), judgement))

    def test_a_ratio_is_judged_as_printed(self):
        out = report(stored("edge"), judge(stored("edge")))
        self.assertIn("| release against its limit | 1.08 | at most 1.08 | met |", out)
        raw = stored("edge").work(LARGE, "release/a") / stored("edge").work(LARGE,
                                                                            "release/job-6-6-4")
        self.assertGreater(raw, LEVEL["AVX-512"].goal)

    def test_the_report_is_the_text_kept_beside_the_record(self):
        with open(os.path.join(DATA, "met.txt"), encoding="utf-8") as f:
            self.assertEqual(report(stored("met"), judge(stored("met"))), f.read())

    def test_a_miss_within_the_timings_spread_is_not_judged(self):
        out = report(stored("within-spread"), judge(stored("within-spread")))
        self.assertIn("| release against its limit | 1.10 | at most 1.08 |"
                      " not judged: within the timings' spread |", out)
        self.assertNotIn("Not met", out)

    def test_busy_withholds_only_what_load_can_fake(self):
        out = report(stored("busy"), judge(stored("busy")))
        self.assertIn("| release against its limit | 1.15 | at most 1.08 |"
                      " not judged: the machine was busy |", out)
        self.assertIn("| release growth | 2.00 | at least 1.60 | met |", out)
        self.assertNotIn("Not met", out)


def changed(changes, tuned_level="AVX-512", load=None):
    """The met record with fastest runs in milliseconds changed: {(case,
    program): ms}, each program's other timings as far from its fastest as
    before, its tuned build of the given level."""
    r = stored("met")
    times = {case: dict(row) for case, row in r.times.items()}
    for (case, program), ms in changes.items():
        runs = times[case][program]
        times[case][program] = [t / min(runs) * ms / 1000 for t in runs]
    return r._replace(times=times, builds=[Build("release", tuned_level), r.portable],
                      load=r.load if load is None else load)


# The met record's work at LARGE: release's limit, job-6-6-4, 11.4 ms;
# portable's, job-12-1-11, 72.9 ms; doing nothing 3 ms at LARGE and HALF.
NOTHING = 3.0
RELEASE, PORTABLE = 11.4, 72.9


def at_work(ratio, of_ms):
    """The fastest run that gives ratio times of_ms of work."""
    return NOTHING + ratio * of_ms


def cases():
    """(what, the tuned build's level, changes, busy, the verdicts not met)."""
    below, above = 0.99, 1.01  # of a bound
    table = []
    # Against the limit: the goal follows the instruction set.
    for level in LEVELS:
        for factor, missed in ((below, []), (above, ["release against its limit"])):
            table.append((f"{level.name} at {factor} of its goal", level.name,
                          {(LARGE, "release/a"): at_work(factor * level.goal, RELEASE),
                           (HALF, "release/a"): at_work(factor * level.goal / 2, RELEASE)},
                          False, missed))
    sse2 = LEVEL["SSE2"].goal
    table += [
        ("portable over its goal", "AVX-512",
         {(LARGE, "portable/a"): at_work(sse2 * above, PORTABLE),
          (HALF, "portable/a"): at_work(sse2 * above / 2, PORTABLE)}, False,
         ["portable against its limit"]),
        # The limit is the fastest mix of a's job: here 8+1+8, faster than
        # 6+6+4's 11.4 ms, and never the bare multiplier's 10.9, faster yet.
        ("another mix the fastest", "AVX-512",
         {(LARGE, "release/job-8-1-8"): at_work(11.8 / (LEVEL["AVX-512"].goal * above), 1)},
         False, ["release against its limit"]),
        ("a below its limit by noise", "AVX-512",
         {(LARGE, "release/a"): at_work(SKIPPED * above, RELEASE),
          (HALF, "release/a"): at_work(SKIPPED * above / 2, RELEASE)}, False, []),
        ("portable far below its limit", "AVX-512",
         {(LARGE, "portable/a"): at_work(SKIPPED * below, PORTABLE),
          (HALF, "portable/a"): at_work(SKIPPED * below / 2, PORTABLE)}, False,
         ["portable: work skipped"]),
        # Growth, from work: with start-up left in, it would be met here.
        ("release growth just met", "AVX-512",
         {(HALF, "release/a"): at_work(1 / (GOAL_GROWTH * above), 11.8)}, False, []),
        ("release growth missed", "AVX-512",
         {(HALF, "release/a"): at_work(1 / (GOAL_GROWTH * below), 11.8)}, False,
         ["release growth"]),
        ("portable growth missed", "AVX-512",
         {(HALF, "portable/a"): at_work(1 / (GOAL_GROWTH * below), 75.1)}, False,
         ["portable growth"]),
        # A build that stops once the product is 0 works for almost nothing
        # at either n: its growth is noise, here even met, but its work is
        # skipped.
        ("a stopped at 0", "AVX-512",
         {(LARGE, "release/a"): NOTHING + 0.02, (HALF, "release/a"): NOTHING + 0.01}, False,
         ["release: work skipped"]),
        ("start-up just met", "AVX-512", {(START, "release/a"): 1.2 * GOAL_START * below},
         False, []),
        ("portable's start-up missed", "AVX-512",
         {(START, "portable/a"): 1.2 * GOAL_START * above}, False, ["portable start-up"]),
        ("reading just met", "AVX-512",
         {(SPACES, "release/a"): 57.2 * GOAL_READER * below}, False, []),
        ("release reading missed", "AVX-512",
         {(SPACES, "release/a"): 57.2 * GOAL_READER * above}, False, ["release reading"]),
        # Busy: what load can fake is withheld, what it cannot still stands.
        ("busy, growth still judged", "AVX-512",
         {(HALF, "release/a"): at_work(1 / (GOAL_GROWTH * below), 11.8)}, True,
         ["release growth"]),
        ("busy, work skipped still judged", "AVX-512",
         {(LARGE, "release/a"): NOTHING + 0.02, (HALF, "release/a"): NOTHING + 0.01}, True,
         ["release: work skipped"]),
    ]
    return table


class Verdicts(unittest.TestCase):
    def test_cases(self):
        for what, tuned_level, changes, busy, missed in cases():
            with self.subTest(what):
                judgement = judge(changed(changes, tuned_level, 0.5 if busy else None))
                self.assertCountEqual(judgement.failed(), missed)

    def test_limit_is_the_fastest_mix_of_each_build(self):
        r = changed({(LARGE, "portable/job-8-1-8"): NOTHING + 70.0})
        judgement = judge(r)
        self.assertEqual({k: m.target for k, m in judgement.limits.items()},
                         {"release": "job-6-6-4", "portable": "job-8-1-8"})
        self.assertEqual({k: m.target for k, m in judgement.bare.items()},
                         {"release": "multiplier-8-11", "portable": "multiplier-8-11"})
        against = next(v for v in judgement.verdicts if v.what == "portable against its limit")
        self.assertEqual(against.ratio, round(75.1 / 70.0, 2))


class StartUp(unittest.TestCase):
    # The machine's speed in each of 40 passes, wandering as a virtual
    # machine's does; both runs of a pass share it.
    SPEED = [1.0, 1.3, 1.1, 1.5, 1.2, 1.0, 1.4, 1.1] * 5
    NOTHING = [0.6e-3 * s for s in SPEED]

    @staticmethod
    def judged(a, nothing):
        """The met record's release start-up, with these timings of a and of
        doing nothing, one from each pass: (met, shown)."""
        r = stored("met")
        times = {case: dict(row) for case, row in r.times.items()}
        times[START] = {"release/a": a, "release/do-nothing": nothing,
                        "portable/a": [1.02 * t for t in nothing]}
        v = next(v for v in judge(r._replace(times=times)).verdicts
                 if v.what == "release start-up")
        return v.met, v.shown

    def some_at(self, count, ratio, otherwise):
        """a at ratio of doing nothing in the first count passes, else at
        otherwise."""
        return [(ratio if i < count else otherwise) * t for i, t in enumerate(self.NOTHING)]

    def test_each_pass_is_one_ratio(self):
        lucky_nothing = [0.85 * 0.6e-3, *self.NOTHING[1:]]  # its fast moment missed a
        lucky_a = [1.15 * t for t in self.NOTHING]
        lucky_a[3] = 1.05 * 0.6e-3  # a fast moment in a's run alone, at speed 1.5
        # (what, a's timings, doing nothing's, the fastest runs' ratio, (met, shown))
        table = [
            ("1.05 in every pass", [1.05 * t for t in self.NOTHING], self.NOTHING, 1.05,
             (True, True)),
            ("1.104 in every pass, as printed 1.10", [1.104 * t for t in self.NOTHING],
             self.NOTHING, 1.104, (True, True)),
            ("1.05 in every pass, doing nothing lucky once", [1.05 * t for t in self.NOTHING],
             lucky_nothing, 1.24, (True, True)),
            ("1.15 in every pass but one, a lucky there", lucky_a, self.NOTHING, 1.05,
             (False, True)),
            # The sign test's edge: 26 passes of 40 or more past the bound
            # leave chance below 0.05 (0.040), 25 do not (0.077).
            ("1.13 in 26 passes, 1.08 in 14", self.some_at(26, 1.13, 1.08), self.NOTHING, 1.08,
             (False, True)),
            ("1.13 in 25 passes, 1.08 in 15", self.some_at(25, 1.13, 1.08), self.NOTHING, 1.08,
             (False, False)),
        ]
        for what, a, nothing, fastest, judged in table:
            with self.subTest(what):
                self.assertAlmostEqual(min(a) / min(nothing), fastest, places=2)
                self.assertEqual(self.judged(a, nothing), judged)


class Spread(unittest.TestCase):
    def test_a_verdict_at_the_edge_of_the_spread_is_given_alike_every_time(self):
        # within-spread's release made 1.227 times as slow: the permutation
        # test's p is then so near its bound that a test seeded anew each
        # time finds the miss beyond the spread in some 85% of tries.
        r = stored("within-spread")
        nothing = r.fastest(LARGE, "release/do-nothing")
        a = ([1.227 * t for t in r.times[LARGE]["release/a"]], nothing)
        limit = (r.times[LARGE]["release/job-6-6-4"], nothing)
        shown = {verdict("edge", a, limit, 1.10, True, True).shown for _ in range(40)}
        self.assertEqual(len(shown), 1, "given both ways")


class Measurements(unittest.TestCase):
    def test_every_record_kept_is_read_and_printed(self):
        kept = os.path.join(ROOT, "bench", "measurements")
        records = [f for f in sorted(os.listdir(kept)) if f.endswith(".json")]
        self.assertTrue(records)
        for name in records:
            with self.subTest(name):
                done = from_record(os.path.join(kept, name))
                self.assertEqual((done.returncode, done.stderr), (0, ""))


class Unreadable(unittest.TestCase):
    def test_a_record_that_cannot_be_read_is_named_in_one_line(self):
        with open(os.path.join(DATA, "met.json"), encoding="utf-8") as f:
            met = f.read()

        def edited(change):
            data = json.loads(met)
            change(data)
            return json.dumps(data)

        def no_work(data):
            data["times"][LARGE]["release/job-8-1-8"] = data["times"][LARGE]["release/do-nothing"]

        def without_mixes(job):
            def change(data):
                data["mixes"] = [m for m in data["mixes"] if (m["steppers"] > 0) != job]
            return change

        def first_timing_of_a(value):
            def change(data):
                data["times"][LARGE]["release/a"][0] = value
            return change

        with tempfile.TemporaryDirectory() as tmp:
            # (what the file holds, None for no file; what the line says)
            for text, says in ((None, "No such file or directory"),
                               ("{", "not JSON"),
                               ("[1, 2]", "no field format"),
                               (met.replace('"format": 1', '"format": 2'), "format 2"),
                               (met.replace('"vendor"', '"seller"'), "no field machine.vendor"),
                               (met.replace('"cores": 2', '"cores": "2"'),
                                "field machine.cores is not a whole number"),
                               (met.replace('"release/do-nothing"', '"release/nothing"'),
                                "no timings of release/do-nothing"),
                               (met.replace('"AVX-512"', '"AVX-1024"'),
                                "no instruction set 'AVX-1024'"),
                               (edited(lambda d: d["machine"].update(cores=True)),
                                "field machine.cores is not a whole number"),
                               (edited(lambda d: d["builds"][1].pop("label")),
                                "no field builds.1.label"),
                               (edited(lambda d: d["builds"].append(d["builds"][0])),
                                "3 builds, not 2"),
                               (edited(without_mixes(job=False)),
                                "a's job and the bare multiplier need one each"),
                               (edited(without_mixes(job=True)),
                                "a's job and the bare multiplier need one each"),
                               (edited(first_timing_of_a(0)),
                                f"times.{LARGE}: no timings of release/a, or not all positive"),
                               (edited(first_timing_of_a("fast")),
                                f"times.{LARGE}: no timings of release/a, or not all positive"),
                               (edited(lambda d: d["sizes"].pop("portable/a")),
                                "sizes: no size of portable/a"),
                               (edited(no_work), "release/job-8-1-8 no slower than doing nothing"),
                               (edited(lambda d: d["times"][START]["portable/a"].pop()),
                                f"times: n = {START}, not as many timings of each program")):
                with self.subTest(says):
                    path = os.path.join(tmp, "record.json")
                    if text is None:
                        path = os.path.join(tmp, "missing.json")
                    else:
                        with open(path, "w", encoding="utf-8") as f:
                            f.write(text)
                    done = from_record(path, "--check")
                    self.assertEqual((done.returncode, done.stdout), (2, ""))
                    self.assertRegex(done.stderr, rf"^bench/run: {path}: .*{says}.*\n$")


if __name__ == "__main__":
    unittest.main()
