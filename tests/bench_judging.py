#!/usr/bin/env python3
"""bench/run's judging and reporting on stored records (tests/data/bench):
each goal is seen met and missed, at its edge as printed, on every path
against the limit of its own instruction set, work skipped is seen,
start-up is judged pass by pass, the limit is the fastest of the limit's mixes
at its set even where the bare multiplier or another set's mix is faster,
and the bare multiplier's fastest is found at each set alike,
on a busy machine the verdicts that load can fake are withheld while the
others stand, the text printed from a record is the one kept beside it, a
verdict at the edge of the timings' spread is given alike however often it
is given, a is judged against a built from another commit on a path, at
start-up and on reading, this tree's time over that one's, by the spread test
and on a busy machine too, every record kept in bench/measurements is read or, of an
earlier format, refused with its reason, and --from turns away a record it cannot read in
one line, for each thing that it checks."""

import json
import os
import re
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
from judging import (GOAL_GROWTH, GOAL_PICK, GOAL_READER, GOAL_START, GOAL_TRIAL,  # noqa: E402
                     LEVEL, PICK_PAST, SKIPPED, beyond_spread, judge, verdict)
from record import HALF, LARGE, PICK, SPACES, START, candidates  # noqa: E402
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
        ("over-limit", ["a against its limit"], 1),
        ("slow-start", ["a start-up"], 1),
        ("slow-reader", ["a reading"], 1),
        ("work-skipped", ["a: work skipped"], 1),
        # a over its limit as in over-limit, but the machine was busy.
        ("busy", [], 3),
        # a at 1.054 of its limit: printed 1.05, and met.
        ("edge", [], 0),
        # a's fastest run 1.08 of its limit's, but the two programs'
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
        self.assertIn("| a against its limit | 1.05 | at most 1.05 | met |", out)
        edge = stored("edge")
        raw = edge.work(LARGE, "a") / edge.work(LARGE, LIMITS["AVX-512"])
        self.assertGreater(raw, LEVEL["AVX-512"].goal)

    def test_the_report_is_the_text_kept_beside_the_record(self):
        # busy's says why some verdicts are not judged.
        for name in ("met", "busy"):
            with self.subTest(name), open(os.path.join(DATA, name + ".txt"), encoding="utf-8") as f:
                self.assertEqual(report(stored(name), judge(stored(name))), f.read())

    def test_a_record_of_one_round_says_so(self):
        line = "One round: each figure is the fastest of fewer runs, and less steady.\n"
        for rounds, said in ((1, True), (2, False)):
            with self.subTest(rounds=rounds):
                r = stored("met")._replace(rounds=rounds)
                self.assertEqual(line in report(r, judge(r)), said)

    def test_a_miss_within_the_timings_spread_is_not_judged(self):
        out = report(stored("within-spread"), judge(stored("within-spread")))
        self.assertIn("| a against its limit | 1.08 | at most 1.05 |"
                      " not judged: within the timings' spread |", out)
        self.assertNotIn("Not met", out)

    def test_busy_withholds_only_what_load_can_fake(self):
        out = report(stored("busy"), judge(stored("busy")))
        self.assertIn("| a against its limit | 1.15 | at most 1.05 |"
                      " not judged: the machine was busy |", out)
        self.assertIn("| a growth | 2.00 | at least 1.60 | met |", out)
        self.assertNotIn("Not met", out)


def changed(changes, load=None):
    """The met record with fastest runs in milliseconds changed: {(case,
    program): ms}, each program's other timings as far from its fastest as
    before."""
    r = stored("met")
    times = {case: dict(row) for case, row in r.times.items()}
    for (case, program), ms in changes.items():
        runs = times[case][program]
        times[case][program] = [t / min(runs) * ms / 1000 for t in runs]
    return r._replace(times=times, load=r.load if load is None else load)


# The met record's figures, in milliseconds, read from it: it runs every
# instruction set, and doing nothing takes as long at LARGE as at HALF.
MET = stored("met")


def ms(case, program, work=False):
    return 1000 * (MET.work(case, program) if work else MET.fastest(case, program))


NOTHING = ms(LARGE, "do-nothing")
# At LARGE each path's work; the mix that is each set's limit, the
# fastest of the limit's mixes there (as this record holds it), and its
# work.
PATHS = [(p.program, p.instruction_set, ms(LARGE, p.program, True)) for p in MET.paths]
WORK = {program: work for program, _, work in PATHS}
LIMITS = {"AVX-512": "limit-avx512-7-7-5", "AVX2": "limit-avx2-6-6-3",
          "SSE4.1": "limit-sse4.1-6-6-3", "SSE2": "limit-sse2-7-7-4"}
LIMIT = {s: ms(LARGE, mix, True) for s, mix in LIMITS.items()}
# The fastest work of the bare multiplier's mixes at each set, at LARGE.
BARE = {s: min(ms(LARGE, m.target, True) for m in MET.mixes if m.instruction_set == s and m.bare)
        for s in MET.sets}
START_NOTHING = ms(START, "do-nothing")
SCANF = ms(SPACES, "reference")


def at_work(ratio, of_ms):
    """The fastest run that gives ratio times of_ms of work."""
    return NOTHING + ratio * of_ms


def cases():
    """(what, changes, busy, the verdicts not met)."""
    below, above = 0.99, 1.01  # of a bound
    table = []
    # Every path against the limit of its own set, each limit another mix
    # and time: a path judged against another set's limit, or a build's
    # work at HALF left as it was, moves a verdict here.
    for program, level, _ in PATHS:
        goal = LEVEL[level].goal
        for factor, missed in ((below, []), (above, [f"{program} against its limit"])):
            work = {(LARGE, program): at_work(factor * goal, LIMIT[level])}
            if "@" not in program:
                work[HALF, program] = at_work(factor * goal / 2, LIMIT[level])
            table.append((f"{program} at {factor} of its goal", work, False, missed))
    table += [
        # The limit is the fastest of the limit's mixes at the set: here
        # 8-8-6, made faster than 7-7-5, and never the bare multiplier's,
        # faster yet, nor AVX2's other mix, made the fastest of all, which
        # is AVX2's limit alone.
        ("another mix the fastest",
         {(LARGE, "limit-avx512-8-8-6"): at_work(WORK["a"] / (LEVEL["AVX-512"].goal * above), 1),
          (LARGE, "limit-avx2-10-1-0"): at_work(1, 5.0)},
         False, ["a against its limit", "a@AVX2 against its limit"]),
        ("a below its limit by noise",
         {(LARGE, "a"): at_work(SKIPPED * above, LIMIT["AVX-512"]),
          (HALF, "a"): at_work(SKIPPED * above / 2, LIMIT["AVX-512"])}, False, []),
        ("a far below its limit",
         {(LARGE, "a"): at_work(SKIPPED * below, LIMIT["AVX-512"]),
          (HALF, "a"): at_work(SKIPPED * below / 2, LIMIT["AVX-512"])}, False,
         ["a: work skipped"]),
        ("a narrower path far below its limit",
         {(LARGE, "a@SSE4.1"): at_work(SKIPPED * below, LIMIT["SSE4.1"])}, False,
         ["a@SSE4.1: work skipped"]),
        # Growth, from work: with start-up left in, it would be met here.
        ("growth just met",
         {(HALF, "a"): at_work(1 / (GOAL_GROWTH * above), WORK["a"])}, False, []),
        ("growth missed",
         {(HALF, "a"): at_work(1 / (GOAL_GROWTH * below), WORK["a"])}, False, ["a growth"]),
        # A build that stops once the product is 0 works for almost nothing
        # at either n: its growth is noise, here even met, but its work is
        # skipped.
        ("a stopped at 0",
         {(LARGE, "a"): NOTHING + 0.02, (HALF, "a"): NOTHING + 0.01}, False, ["a: work skipped"]),
        ("start-up just met", {(START, "a"): START_NOTHING * GOAL_START * below}, False, []),
        ("start-up missed", {(START, "a"): START_NOTHING * GOAL_START * above}, False,
         ["a start-up"]),
        ("reading just met", {(SPACES, "a"): SCANF * GOAL_READER * below}, False, []),
        ("reading missed", {(SPACES, "a"): SCANF * GOAL_READER * above}, False, ["a reading"]),
        # Busy: what load can fake is withheld, what it cannot still stands.
        ("busy, growth still judged",
         {(HALF, "a"): at_work(1 / (GOAL_GROWTH * below), WORK["a"])}, True, ["a growth"]),
        ("busy, work skipped still judged",
         {(LARGE, "a"): NOTHING + 0.02, (HALF, "a"): NOTHING + 0.01}, True,
         ["a: work skipped"]),
    ]
    return table


class Verdicts(unittest.TestCase):
    def test_cases(self):
        for what, changes, busy, missed in cases():
            with self.subTest(what):
                judgement = judge(changed(changes, 0.5 if busy else None))
                self.assertCountEqual(judgement.failed(), missed)

    def test_limit_is_the_fastest_mix_of_each_set(self):
        # AVX2's other mix made its fastest, and an SSE2 mix faster than
        # every other set's; so too the bare multiplier's: SSE2's other
        # mix made its fastest, and faster than every other mix.
        r = changed({(LARGE, "limit-avx2-10-1-0"): NOTHING + 19.0,
                     (LARGE, "limit-sse2-12-1-2"): NOTHING + 5.0,
                     (LARGE, "bare-sse2-6-3"): NOTHING + 4.0})
        judgement = judge(r)
        self.assertEqual({k: m.target for k, m in judgement.limits.items()},
                         {"AVX-512": "limit-avx512-7-7-5", "AVX2": "limit-avx2-10-1-0",
                          "SSE4.1": "limit-sse4.1-6-6-3", "SSE2": "limit-sse2-12-1-2"})
        self.assertEqual({k: m.target for k, m in judgement.bare.items()},
                         {"AVX-512": "bare-avx512-8-6", "AVX2": "bare-avx2-7-6",
                          "SSE4.1": "bare-sse4.1-7-6", "SSE2": "bare-sse2-6-3"})
        against = {v.what: v.ratio for v in judgement.verdicts}
        self.assertEqual(against["a@AVX2 against its limit"], round(WORK["a@AVX2"] / 19.0, 2))
        self.assertEqual(against["a@SSE2 against its limit"], round(WORK["a@SSE2"] / 5.0, 2))
        # Each path's limit / bare is its own set's limit over its own
        # set's fastest bare mix.
        out = report(r, judgement)
        for label, limit, bare in (("a@AVX2", 19.0, BARE["AVX2"]), ("a@SSE2", 5.0, 4.0),
                                   ("a@SSE4.1", LIMIT["SSE4.1"], BARE["SSE4.1"])):
            with self.subTest(label):
                self.assertRegex(out, rf"\n\| {label} \|.* \| {limit / bare:.2f} \|\n")


class Against(unittest.TestCase):
    AGAINST = {"given": "main", "commit": "b1f74d81daca4da1db8118352a2d73ba3aa60f83",
               "label": "b1f74d8"}

    def judged(self, changes, load=None):
        """The met record with REV's a timed alike to this tree's, each of
        REV's programs then changed: {(case, program): a function of its
        timings}."""
        r = stored("met")
        times = {case: dict(row) for case, row in r.times.items()}
        for case, program in [*((LARGE, p.program) for p in r.paths), (START, "a"), (SPACES, "a")]:
            times[case]["b1f74d8/" + program] = list(times[case][program])
        for (case, program), change in changes.items():
            times[case][program] = change(times[case][program])
        return judge(r._replace(times=times, against=self.AGAINST,
                                load=r.load if load is None else load))

    def test_this_trees_a_over_revs_by_the_spread_test_and_when_busy(self):
        def faster(by, less=0.0):
            """Each timing's time past less made by times shorter."""
            return lambda runs: [less + (t - less) / by for t in runs]

        def fastest_alone(runs):
            """The fastest alone made 1.1 times as fast: within the spread."""
            return sorted([NOTHING / 1000 + (min(runs) - NOTHING / 1000) / 1.1, *runs[1:]])

        sse4 = (LARGE, "b1f74d8/a@SSE4.1")
        slower = {sse4: faster(1.1, NOTHING / 1000), (START, "b1f74d8/a"): faster(1.1),
                  (SPACES, "b1f74d8/a"): faster(1.1)}
        missed = ["a@SSE4.1 against b1f74d8", "a start-up against b1f74d8",
                  "a reading against b1f74d8"]
        # (what, REV's changes, load, the verdicts not met, those within the
        # spread)
        for what, changes, load, failed, within in (
                ("the same", {}, None, [], []),
                ("this tree's a@SSE4.1 1.1 times REV's", {sse4: slower[sse4]}, None, missed[:1],
                 []),
                ("this tree's a@SSE4.1 faster", {sse4: faster(1 / 1.1, NOTHING / 1000)}, None,
                 [], []),
                ("only this tree's fastest a@SSE4.1 run 1.1 times REV's", {sse4: fastest_alone},
                 None, [], missed[:1]),
                ("this tree's start-up 1.1 times REV's", {(START, "b1f74d8/a"): faster(1.1)},
                 None, missed[1:2], []),
                ("this tree's reading 1.1 times REV's", {(SPACES, "b1f74d8/a"): faster(1.1)},
                 None, missed[2:], []),
                # Two builds of one program in the same passes, slowed alike.
                ("each 1.1 times REV's, the machine busy", slower, 0.5, missed, [])):
            with self.subTest(what):
                judgement = self.judged(changes, load)
                self.assertCountEqual(judgement.failed(), failed)
                self.assertEqual([v.what for v in judgement.within_spread()], within)


class StartUp(unittest.TestCase):
    # The machine's speed in each of 40 passes, wandering as a virtual
    # machine's does; both runs of a pass share it.
    SPEED = [1.0, 1.3, 1.1, 1.5, 1.2, 1.0, 1.4, 1.1] * 5
    NOTHING = [0.6e-3 * s for s in SPEED]

    @staticmethod
    def judged(a, nothing):
        """The met record's start-up, with these timings of a and of doing
        nothing, one from each pass: (met, shown)."""
        r = stored("met")
        times = {case: dict(row) for case, row in r.times.items()}
        times[START] = {"a": a, "do-nothing": nothing}
        v = next(v for v in judge(r._replace(times=times)).verdicts if v.what == "a start-up")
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


class Picks(unittest.TestCase):
    """a's pick on a path, from the met record's pick batch: its wrong
    picks, a-says pass by pass against the fastest candidate, and the
    trial's own cost."""

    @staticmethod
    def judged(path, picks=None, says=None, costs=None, load=None):
        """The met record's verdicts not met, a-says on path (a-says@AVX2)
        changed: its picks, as candidates, its work over the fastest
        candidate's in each pass, as says(pass) gives it, and its trial's
        costs; and those withheld, and those within the timings' spread."""
        r = stored("met")
        times = {case: dict(row) for case, row in r.times.items()}
        nothing = min(times[PICK]["do-nothing"])
        fastest = min(candidates(r.mixes, next(p.instruction_set for p in r.paths
                                               if p.says == path)),
                      key=lambda t: min(times[PICK][t]))
        if says:
            times[PICK][path] = [nothing + says(i) * (t - nothing)
                                 for i, t in enumerate(times[PICK][fastest])]
        r = r._replace(times=times, load=r.load if load is None else load,
                       picks={**r.picks, **({path: picks} if picks else {})},
                       trial_costs={**r.trial_costs, **({path: costs} if costs else {})})
        judgement = judge(r)
        return judgement.failed(), [v.what for v in judgement.withheld()
                                    if v.what.startswith("a@AVX2") and "limit" not in v.what], \
            [v.what for v in judgement.within_spread()]

    def test_each_verdict_met_and_missed(self):
        # The met record's AVX2 candidates: 0 at 1.07 of the fastest, 1
        # the fastest, 2 at 1.09, 3 at 1.12; 50 runs in 50 passes.
        runs = 50
        wrong = [0, *[1] * (runs - 1)]
        past = (f"a@AVX2's pick past {PICK_PAST:.2f} of the fastest candidate, more than as far"
                " below")
        within = ["within the timings' spread"]

        def some(count, then, otherwise=1):
            return lambda i: then if i < count else otherwise

        # (what, picks, says, costs, the verdicts not met)
        for what, picks, says, costs, missed in (
                ("2 of 50 wrong", [0, 3, *[1] * (runs - 2)], None, None, []),
                ("3 of 50 wrong", [0, 3, 2, *[1] * (runs - 3)], None, None,
                 ["a@AVX2: wrong picks"]),
                ("1 wrong", wrong, None, None, []),
                ("a-says at 1.02 of the fastest", None, some(runs, 1.02), None, []),
                ("a-says at 1.04 of the fastest", None, some(runs, 1.04), None,
                 ["a@AVX2's pick against the fastest candidate"]),
                # Past 1.05 in 2 passes of 50, and in 3 with one as far below:
                # met. The sign test sets aside the 2 passes that 5.0% of 50
                # allows: 1 or 3 more past, or 8 more past with 7 below, may
                # be the machine's wander; 6 more past with none below, or 10
                # with 1 below, are not.
                ("a-says at 1.06 twice", None, some(2, 1.06), None, []),
                ("a-says at 1.06 three times, 1 / 1.06 once", None,
                 lambda i: [1.06, 1.06, 1.06, 1 / 1.06][i] if i < 4 else 1, None, []),
                ("a-says at 1.06 three times", None, some(3, 1.06), None, within),
                ("a-says at 1.06 five times", None, some(5, 1.06), None, within),
                ("a-says at 1.06 ten times, 1 / 1.06 seven", None,
                 lambda i: 1.06 if i < 10 else 1 / 1.06 if i < 17 else 1, None, within),
                ("a-says at 1.06 eight times", None, some(8, 1.06), None, [past]),
                ("a-says at 1.06 twelve times, 1 / 1.06 once", None,
                 lambda i: 1.06 if i < 12 else 1 / 1.06 if i < 13 else 1, None, [past]),
                ("the trial at 0.9%", None, None, [0.009] * runs, []),
                ("the trial at 1.1% in half the runs", None, None,
                 [0.011] * (runs // 2 + 1) + [0.0] * (runs // 2 - 1), ["a@AVX2's trial"])):
            with self.subTest(what):
                failed, withheld, spread = self.judged("a-says@AVX2", picks, says, costs)
                if missed is within:
                    self.assertEqual((failed, withheld, spread), ([], [], [past]))
                else:
                    self.assertEqual((failed, withheld, spread), (missed, [], []))
        self.assertEqual((GOAL_PICK, GOAL_TRIAL), (1.03, 1.0))

    def test_the_fastest_is_each_candidates_fastest_run_and_near_it_is_no_wrong_pick(self):
        # Candidate 0 made 1.015 of the fastest, candidate 1: picking it
        # is no wrong pick; made 1.03, its 25 picks are.
        r = stored("met")
        times = {case: dict(row) for case, row in r.times.items()}
        nothing = min(times[PICK]["do-nothing"])
        best = min(times[PICK]["limit-avx2-6-6-3"]) - nothing
        for factor, missed in ((1.015, []), (1.03, ["a@AVX2: wrong picks"])):
            with self.subTest(factor):
                runs = times[PICK]["limit-avx2-10-1-0"]
                times[PICK]["limit-avx2-10-1-0"] = [
                    t / min(runs) * (nothing + factor * best) for t in runs]
                picked = r._replace(times=times, picks={**r.picks, "a-says@AVX2": [0, 1] * 25})
                self.assertEqual(judge(picked).failed(), missed)

    def test_busy_withholds_the_picks_verdicts(self):
        failed, withheld, _ = self.judged("a-says@AVX2", [0, 3, 2, *[1] * 47], lambda i: 1.06,
                                       [0.02] * 50, load=0.5)
        self.assertEqual(failed, [])
        self.assertEqual(withheld, ["a@AVX2: wrong picks",
                                    "a@AVX2's pick against the fastest candidate",
                                    f"a@AVX2's pick past {PICK_PAST:.2f} of the fastest"
                                    " candidate, more than as far below",
                                    "a@AVX2's trial"])


class Spread(unittest.TestCase):
    def test_a_verdict_at_the_edge_of_the_spread_is_given_alike_every_time(self):
        # within-spread's a made 1.22 times as slow: the permutation
        # test's p is then 0.043 (2000 permutations), so near its bound that
        # a test seeded anew each time finds the miss beyond the spread in
        # some 94% of tries, and in 100 tries gives it both ways in all but
        # about 1 run in 400.
        r = stored("within-spread")
        nothing = r.fastest(LARGE, "do-nothing")
        a = ([1.22 * t for t in r.times[LARGE]["a"]], nothing)
        limit = (r.times[LARGE][LIMITS["AVX-512"]], nothing)
        shown = {verdict("edge", a, limit, LEVEL["AVX-512"].goal, True, True).shown
                 for _ in range(100)}
        self.assertEqual(len(shown), 1, "given both ways")

    def test_the_permutation_tests_edge(self):
        # Timings whose lower quartiles differ by as much as in exactly 99
        # of the 2000 seeded permutations, p = 100/2001, just below 0.05:
        # shown; and in 100, p = 101/2001, all but 23 of them ties, which
        # count as as far: not shown. One timing of either shows no spread.
        for x, y, shown in (
                ([3, 3, 4, 5, 7, 7, 9, 9, 10, 12], [0, 0, 1, 1, 3, 3, 4, 4, 4, 9], True),
                ([3, 3, 4, 4, 4, 6, 7, 9, 9, 11], [0, 0, 2, 2, 3, 3, 5, 5, 7, 8], False),
                ([9.0], [1.0], False), ([9.0, 9.1], [1.0], False)):
            with self.subTest(x=x, y=y):
                self.assertEqual(beyond_spread(x, y, True), shown)


class Measurements(unittest.TestCase):
    def test_every_record_kept_is_read_and_printed_or_refused_for_its_format(self):
        kept = os.path.join(ROOT, "bench", "measurements")
        records = [f for f in sorted(os.listdir(kept)) if f.endswith(".json")]
        formats = set()
        for name in records:
            with self.subTest(name):
                path = os.path.join(kept, name)
                with open(path, encoding="utf-8") as f:
                    kind = json.load(f)["format"]
                formats.add(kind)
                done = from_record(path)
                if kind == record.FORMAT:
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                else:
                    self.assertEqual((done.returncode, done.stdout), (2, ""))
                    self.assertEqual(done.stderr, f"bench/run: {path}: format {kind}"
                                     f" ({record.FORMATS[kind]}), where this bench/run reads"
                                     f" format {record.FORMAT}\n")
        # Records of today's format are read in StoredRecords, from
        # tests/data/bench, until one is kept here.
        self.assertTrue(records, "no record kept")
        self.assertLessEqual(formats, {*record.FORMATS, record.FORMAT})


class Unreadable(unittest.TestCase):
    def test_a_record_that_cannot_be_read_is_named_in_one_line(self):
        with open(os.path.join(DATA, "met.json"), encoding="utf-8") as f:
            met = f.read()

        def edited(change):
            data = json.loads(met)
            change(data)
            return json.dumps(data)

        def no_work(data):
            data["times"][LARGE]["limit-avx512-8-8-6"] = data["times"][LARGE]["do-nothing"]

        def without_mixes(gone):
            def change(data):
                data["mixes"] = [m for m in data["mixes"] if not gone(m)]
            return change

        def first_timing_of_a(value):
            def change(data):
                data["times"][LARGE]["a"][0] = value
            return change

        against = {"given": "main", "commit": "b1f74d81daca4da1db8118352a2d73ba3aa60f83",
                   "label": "b1f74d8"}
        sets = "['AVX-512', 'AVX2', 'SSE4.1', 'SSE2']"
        with tempfile.TemporaryDirectory() as tmp:
            # (what the file holds, None for no file; what the line says)
            for text, says in ((None, "No such file or directory"),
                               ("{", "not JSON"),
                               ("[1, 2]", "no field format"),
                               (met.replace('"format": 7', '"format": 8'),
                                "format 8, where this bench/run reads format 7"),
                               (met.replace('"format": 7', '"format": 0'),
                                "format 0, where this bench/run reads format 7"),
                               (met.replace('"format": 7', '"format": 6'),
                                "format 6 (it has no trial of a's pick"),
                               (met.replace('"format": 7', '"format": 5'),
                                "format 5 (it has no field against"),
                               (met.replace('"format": 7', '"format": 4'),
                                "format 4 (a was built twice, for --march and for any x86-64"),
                               (met.replace('"format": 7', '"format": 3'),
                                "format 3 (its short runs were timed as loops of runs from sh"),
                               (met.replace('"format": 7', '"format": 2'),
                                "format 2 (its bare multiplier was bench/multiplier.cpp"),
                               (met.replace('"format": 7', '"format": 1'),
                                "format 1 (its limit's mixes were bench/job.cpp's"),
                               (met.replace('"vendor"', '"seller"'),
                                "field machine: 'vendor' is a required property"),
                               (met.replace('"cores": 2', '"cores": "2"'),
                                "field machine.cores: '2' is not of type 'integer'"),
                               (met.replace('"do-nothing"', '"nothing"'),
                                f"times.{START}: no timings of do-nothing"),
                               (edited(lambda d: d.update(built_for="AVX-1")),
                                f"field built_for: 'AVX-1' is not one of {sets}"),
                               (edited(lambda d: d["mixes"][0].update(instruction_set="AVX-1")),
                                f"field mixes.0.instruction_set: 'AVX-1' is not one of {sets}"),
                               (edited(lambda d: d["mixes"][-1].update(instruction_set=None)),
                                "field mixes.24.instruction_set: None is not one of"),
                               (edited(lambda d: d["mixes"][0].update(own_factors=1)),
                                "field mixes.0.own_factors: 1 is not of type 'boolean'"),
                               (edited(lambda d: d["sets"].reverse()),
                                "not instruction sets widest first, down to SSE2"),
                               (edited(lambda d: d["sets"].remove("SSE2")),
                                "not instruction sets widest first, down to SSE2"),
                               (edited(lambda d: d["sets"].insert(0, "AVX-512")),
                                "field sets: a list has non-unique elements"),
                               # The times whole, not printed.
                               (edited(lambda d: d.update(times=[d["times"]])),
                                "field times: a list is not of type 'object'"),
                               (edited(lambda d: d["machine"].update(cores=True)),
                                "field machine.cores: True is not of type 'integer'"),
                               (edited(lambda d: d.pop("spent")), "'spent' is a required property"),
                               (edited(lambda d: d["timing"].update(start_runs="4")),
                                "field timing.start_runs: '4' is not of type 'integer'"),
                               (edited(lambda d: d.update(against={"given": "main"})),
                                "field against: 'commit' is a required property"),
                               (edited(lambda d: d.update(against=against)),
                                f"times.{START}: no timings of b1f74d8/a"),
                               (edited(without_mixes(lambda m: m["bare"]
                                                     and m["instruction_set"] == "AVX2")),
                                "mixes: none of the bare multiplier at AVX2"),
                               (edited(without_mixes(lambda m: not m["bare"]
                                                     and m["instruction_set"] == "SSE4.1")),
                                "mixes: none of the limit at SSE4.1"),
                               (edited(lambda d: d["times"][LARGE].pop("a@SSE2")),
                                f"times.{LARGE}: no timings of a@SSE2"),
                               (edited(first_timing_of_a(0)),
                                f"field times.{LARGE}.a.0: 0 is less than or equal to the minimum"
                                " of 0"),
                               (edited(first_timing_of_a("fast")),
                                f"field times.{LARGE}.a.0: 'fast' is not of type 'number'"),
                               # No timing of a program, which its fastest is taken of.
                               (edited(lambda d: d["times"][SPACES]["a"].clear()),
                                f"field times.{SPACES}.a: a list"),  # jsonschema words the rest
                               (edited(lambda d: d["sizes"].pop("a")), "sizes: no size of a"),
                               (edited(lambda d: d["sizes"].pop("do-nothing")),
                                "sizes: no size of do-nothing"),
                               (edited(no_work), "limit-avx512-8-8-6 no slower than doing nothing"),
                               (edited(lambda d: d["times"][START]["a"].pop()),
                                f"times: n = {START}, not as many timings of each program"),
                               (edited(lambda d: d["times"][PICK]["limit-avx2-7-7-5"].pop()),
                                "times: the pick, not as many timings of each program"),
                               (edited(lambda d: d["times"][PICK].pop("a-says@SSE2")),
                                f"times.{PICK}: no timings of a-says@SSE2"),
                               (edited(lambda d: d["picks"]["a-says@AVX2"].pop()),
                                "picks.a-says@AVX2: not one for each of its timings"),
                               (edited(lambda d: d["trial_costs"].pop("a-says")),
                                "trial_costs.a-says: not one for each of its timings"),
                               (edited(lambda d: d["picks"]["a-says"].__setitem__(0, 4)),
                                "field picks.a-says.0: 4 is greater than the maximum of 3"),
                               (edited(lambda d: d["mixes"][0].update(candidate=None)),
                                "mixes: not each of a's 4 candidates at AVX-512 once, of the"
                                " limit's"),
                               (edited(lambda d: d["mixes"][-1].update(candidate=0)),
                                "mixes: not each of a's 4 candidates at SSE2 once, of the"
                                " limit's")):
                with self.subTest(says):
                    path = os.path.join(tmp, "record.json")
                    if text is None:
                        path = os.path.join(tmp, "missing.json")
                    else:
                        with open(path, "w", encoding="utf-8") as f:
                            f.write(text)
                    done = from_record(path, "--check")
                    self.assertEqual((done.returncode, done.stdout), (2, ""))
                    self.assertRegex(done.stderr,
                                     rf"^bench/run: {re.escape(path)}: .*{re.escape(says)}.*\n$")


if __name__ == "__main__":
    unittest.main()
