#!/usr/bin/env python3
"""bench/run's measuring as wired to its tools, with the stand-in in
tests/bench-stand-ins for cmake on PATH and a model of the machine in
place of each run's timing: which tree it builds, what it times, each
narrower path of a with the processor's wider instruction sets hidden,
that --against builds a from another commit in a git worktree, times it in
the same batches and judges this tree's a against it, and refuses a
REV that names no commit, that a verdict within the timings' spread is timed further until
it is clear or the budget is spent, that the record it saves holds every
timing taken and the machine's load, steal time counted as other work,
and that --from prints that record as the run did, with the same status,
where neither cmake nor a compiler is found; that a bad option or a
--save FILE that cannot be written is refused before anything is built or
timed; and that a timing is one run of the program on its input, its
output thrown away, as long as the run takes, and a program that fails
ends the run."""

import contextlib
import importlib.machinery
import importlib.util
import io
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUN = os.path.join(ROOT, "bench", "run")
sys.path.insert(0, os.path.join(ROOT, "bench"))
# pylint: disable=wrong-import-position
import measure  # noqa: E402
import record  # noqa: E402
from record import HALF, LARGE, START  # noqa: E402

MULTIPLICATIONS = int(LARGE) // 2 - 1
TIME_ONE = measure.time_one  # the timer itself, which the model stands in for

# The processor that the model makes: AVX2, no AVX-512.
CPUINFO = "vendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC\nflags\t\t: fpu sse2 sse4_1 avx avx2\n"
# The sets that a chooses from, widest first: each with its flag and the
# name that glibc.cpu.hwcaps hides it by.
SETS = [("AVX-512", "avx512f", "AVX512F"), ("AVX2", "avx2", "AVX2"), ("SSE4.1", "sse4_1", "SSE4_1"),
        ("SSE2", "sse2", None)]


# The seed of each program's noise, one that gives each case of
# test_a_saved_run_prints_again_alike_from_its_record_alone the timings it
# is named for.
SEED = 19

# The model's a-says: each slice's ticks at 3 GHz, a candidate's factors
# at its mix's speed, the rest on the candidate that it picks, the
# fastest unless BenchRun.picks names another for the set.
HZ = 3e9
SLICE_FACTORS = 1 << 20
CANDIDATES = {"AVX2": ("limit-avx2-10-1-0", "limit-avx2-6-6-3", "limit-avx2-7-7-5",
                       "limit-avx2-13-1-0"),
              "SSE4.1": ("limit-sse4.1-12-1-2", "limit-sse4.1-6-6-3", "limit-sse4.1-7-7-6",
                         "limit-sse4.1-13-1-4"),
              "SSE2": ("limit-sse2-7-7-4", "limit-sse2-7-7-6", "limit-sse2-6-6-6",
                       "limit-sse2-7-7-5")}
FIRST_PATH = {"AVX2": 8, "SSE4.1": 4, "SSE2": 0}


def model(changes=None, noise=None):
    """{program: [start-up, seconds a multiplication, reading, noise]}:
    builds that meet every goal, with changes; work in milliseconds at
    LARGE; each timing of a program with noise slowed by up to that
    fraction. a is named with the set that it takes (BenchRun.time_one)."""
    start = 0.005  # large beside the work, so that not subtracting it shows
    ms = {"bench/a@AVX2": 10.2, "bench/a@SSE4.1": 20.0, "bench/a@SSE2": 40.0,
          "bench/bench/reference": 1300.0, "bench/bench/reference-native": 65.0,
          "bench/bench/do-nothing": 0.0,
          "bench/bench/limit-avx2-10-1-0": 10.0, "bench/bench/limit-avx2-6-6-3": 12.0,
          "bench/bench/limit-avx2-7-7-5": 12.5, "bench/bench/limit-avx2-13-1-0": 13.0,
          "bench/bench/limit-sse4.1-12-1-2": 19.5, "bench/bench/limit-sse4.1-6-6-3": 20.5,
          "bench/bench/limit-sse4.1-7-7-6": 21.0, "bench/bench/limit-sse4.1-13-1-4": 22.0,
          "bench/bench/limit-sse2-7-7-4": 39.0, "bench/bench/limit-sse2-7-7-6": 40.0,
          "bench/bench/limit-sse2-6-6-6": 41.0, "bench/bench/limit-sse2-7-7-5": 42.0,
          "bench/bench/bare-avx2-6-3": 9.0,
          "bench/bench/bare-sse4.1-7-6": 18.0,
          "bench/bench/bare-sse2-7-0": 30.0,
          # a as built from the commit that --against names.
          "bench-against/a@AVX2": 10.2, "bench-against/a@SSE4.1": 20.0,
          "bench-against/a@SSE2": 40.0}
    ms.update(changes or {})
    reading = {"bench/a@AVX2": 0.040, "bench-against/a@AVX2": 0.040,
               "bench/bench/reference": 0.060}
    noise = noise or {}
    return {p: [start, w / 1000 / MULTIPLICATIONS, reading.get(p, 0.0), noise.get(p, 0.0)]
            for p, w in ms.items()}


def load_run():
    loader = importlib.machinery.SourceFileLoader("bench_run", RUN)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("bench_run", loader))
    loader.exec_module(module)
    return module


class BenchRun(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()  # pylint: disable=consider-using-with
        self.addCleanup(self.tmp.cleanup)
        tmp = self.tmp.name
        self.log = os.path.join(tmp, "log")
        self.saved = os.path.join(tmp, "run.json")
        self.cpuinfo = os.path.join(tmp, "cpuinfo")
        with open(self.cpuinfo, "w", encoding="utf-8") as f:
            f.write(CPUINFO)
        self.machine, self.clock, self.runs_of_a, self.noise, self.picks = {}, 0.0, 0, {}, {}
        environment = {"PATH": os.path.join(ROOT, "tests", "bench-stand-ins") + os.pathsep
                       + os.environ["PATH"], "FAKE_LOG": self.log,
                       "FAKE_CXX": os.environ.get("CXX", "c++")}
        for patcher in (mock.patch.dict(os.environ, environment),
                        mock.patch.object(measure, "ROOT", tmp),
                        mock.patch.object(measure, "CPUINFO", self.cpuinfo),
                        mock.patch.object(measure, "SPACES_BYTES", 600),
                        mock.patch.object(measure, "RUNS", 2),
                        mock.patch.object(measure, "WORK_RUNS", 3),
                        mock.patch.object(measure, "START_RUNS", 4),
                        mock.patch.object(measure, "PICK_RUNS", 3),
                        mock.patch.object(measure, "BLOCK", 1.0),
                        mock.patch.object(measure, "time_one", self.time_one),
                        mock.patch.object(measure.time, "monotonic", lambda: self.clock)):
            patcher.start()
            self.addCleanup(patcher.stop)
        self.run_module = load_run()

    def says(self, instruction_set, said):
        """a-says' work on the set, in seconds, as its slices' ticks have it,
        writing the slices to the file said."""
        def rate(target):
            return self.machine[f"bench/bench/{target}"][1] * HZ

        trial = [c for _ in range(3) for c in range(4)]
        pick = self.picks.get(instruction_set, min(range(4), key=lambda c: rate(
            CANDIDATES[instruction_set][c])))
        rest = MULTIPLICATIONS - len(trial) * SLICE_FACTORS
        slices = [(SLICE_FACTORS, c) for c in trial] + [(rest, pick)]
        k, ticks = 1, 0
        with open(said, "w", encoding="utf-8") as f:
            for factors, c in slices:
                t = round(factors * rate(CANDIDATES[instruction_set][c]))
                print(f"a: slice of {factors} factors from {k}: path"
                      f" {FIRST_PATH[instruction_set] + c}, {t} ticks", file=f)
                k, ticks = k + factors, ticks + t
        return ticks / HZ

    def time_one(self, program, input_path, said=None):
        """A run's time as the model has it: its program's start-up plus its
        work for the input, a's on the set that the C library would give
        it, the widest that CPUINFO's flags show and the GLIBC_TUNABLES do
        not hide, a-says' as its slices have it (says). Every third run of
        a is half as slow again, so that a's fastest runs, and the median of
        its start-up's ratios pass by pass, meet the goals where means would
        not. The machine's clock moves on by that time; each run is logged
        as "timed PROGRAM INPUT"."""
        path, tunables = program
        with open(input_path, "rb") as f:
            token = (f.read(16).split() or [b""])[0]
        relative = os.path.relpath(path, os.path.join(self.tmp.name, "build"))
        taken = None
        if path.endswith(("/a", "/a-says")):
            hidden = re.fullmatch(r"glibc\.cpu\.hwcaps=(\S+)", tunables).group(1).split(",") \
                if tunables else []
            taken = next(s for s, flag, hwcap in SETS
                         if flag in CPUINFO.split() and f"-{hwcap}" not in hidden)
            relative += "@" + taken
            self.runs_of_a += path.endswith("/a")
        if path.endswith("/a-says"):
            self.assertIsNotNone(said, "a-says' standard error is not kept")
            start, t = 0.005, 0.005 + self.says(taken, said)
            noise = 0.0
        else:
            start, each, reading, noise = self.machine[relative]
            t = start + (each * max(int(token) // 2 - 1, 0) if token.isdigit() else reading)
        t *= 1.5 if path.endswith("/a") and self.runs_of_a % 3 == 0 else 1.0
        t *= 1 + noise * self.noise.setdefault(relative, random.Random(f"{SEED} {relative}")).random()
        with open(self.log, "a", encoding="utf-8") as log:
            print("timed", relative, token.decode() if token.isdigit() else "spaces", file=log)
        self.clock += t
        return t

    def bench(self, changes=None, others=0.01, args=("--rounds", "2", "--check"), noise=None,
              picks=None):
        """bench/run's (exit status, standard output, standard error), the
        machine's other work being `others` processors, a-says picking
        the candidate that picks gives for a set, else the fastest."""
        self.machine, self.runs_of_a, self.noise = model(changes, noise), 0, {}
        self.picks = picks or {}
        out, err = io.StringIO(), io.StringIO()
        own = 0.3  # processors' worth of bench/run's own time
        with mock.patch.object(measure, "snapshot", lambda: (
                self.clock, self.clock * (others + own), self.clock * own)), \
                contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            try:
                status = self.run_module.main(list(args))
            except SystemExit as e:
                status = e.code
        return status, out.getvalue(), err.getvalue()

    def from_record(self, *args):
        """bench/run --from the saved record, as its own process with
        neither cmake nor a compiler on PATH."""
        return subprocess.run([sys.executable, RUN, "--from", self.saved, *args],
                              env={"PATH": self.tmp.name}, capture_output=True, text=True,
                              check=False)

    def test_a_saved_run_prints_again_alike_from_its_record_alone(self):
        sse4 = {"bench/a@SSE4.1": 20.7}  # 1.06 of its limit, limit-sse4.1-12-1-2
        # Timings that overlap: a's up to 40% slow, the limit's 20%; or both
        # up to 40%.
        noisy = {"bench/a@SSE4.1": 0.4, "bench/bench/limit-sse4.1-12-1-2": 0.2}
        alike = dict.fromkeys(noisy, 0.4)
        sse4_further = ("a@SSE4.1 against its limit", LARGE, "a@SSE4.1")
        # (changes, noise, other work, budget, status, what is not met, what
        # progress names as timed further and a program timed further in
        # that case, or None)
        for changes, noise, others, budget, status, missed, further in (
                ({}, None, 0.01, "120", 0, None, None),
                ({"bench/a@AVX2": 11.0}, None, 0.01, "120", 1, "a against its limit", None),
                ({"bench/a@SSE4.1": 21.0}, None, 0.01, "120", 1, "a@SSE4.1 against its limit",
                 None),
                ({"bench/a@SSE2": 42.0}, None, 0.01, "120", 1, "a@SSE2 against its limit", None),
                ({}, None, 0.5, "120", 3, None, None),
                # Within the spread after the rounds, and shown beyond it
                # by the timings that follow; left within it by a budget of
                # none; and a path at 1.046 of its limit, 1.06 after the
                # rounds, met in the timings that follow.
                (sse4, noisy, 0.01, "120", 1, "a@SSE4.1 against its limit", sse4_further),
                (sse4, noisy, 0.01, "0", 3, None, None),
                # A budget of less than a block, the block cut to fit it.
                (sse4, noisy, 0.01, "0.3", 3, None, sse4_further),
                ({"bench/a@SSE4.1": 20.4}, alike, 0.01, "120", 0, None, sse4_further),
                # a's every run up to 30% slow: its start-up within the
                # spread, then shown beyond it, each pass over start-up
                # timing doing nothing too, which start-up is judged beside
                # pass by pass.
                ({}, {"bench/a@AVX2": 0.3}, 0.01, "120", 1, "a against its limit; a start-up",
                 ("a start-up", START, "do-nothing")),
                # a-says picking AVX2's slowest candidate, at 1.30 of the
                # fastest, in every run; and a candidate so slow that the
                # trial's slices on it cost 2.6% of the run, a-says then at
                # 1.03 of the fastest.
                ({"pick": 3}, None, 0.01, "120", 1, "a: wrong picks; a's pick against the"
                 " fastest candidate; a's pick past 1.05 of the fastest candidate, more than as"
                 " far below", None),
                ({"bench/bench/limit-avx2-13-1-0": 100.0}, None, 0.01, "120", 1, "a's trial",
                 None)):
            with self.subTest(changes=changes, noise=noise, others=others, budget=budget):
                picks = {"AVX2": changes["pick"]} if "pick" in changes else None
                ran = self.bench({k: v for k, v in changes.items() if k != "pick"}, others,
                                 ("--rounds", "2", "--check", "--budget", budget,
                                  "--save", self.saved), noise, picks)
                self.assertEqual(ran[0], status, ran[1] + ran[2])
                if missed:
                    self.assertIn(f"Not met: {missed}.\n", ran[1])
                run = record.load(self.saved)
                if further:
                    what, case, program = further
                    self.assertIn(f"spread: {what}; timing them further (0:00 of"
                                  f" {measure.clock(float(budget))})", ran[2])
                    passes = {LARGE: 3, START: 4}[case]  # a round's, as setUp has them
                    self.assertGreater(len(run.times[case][program]), run.rounds * passes)
                    self.assertGreater(run.spent, 0)
                else:
                    self.assertNotIn("timing them further", ran[2])
                    self.assertEqual(run.spent, 0)
                # The budget, and the pass under way when it ran out.
                self.assertLessEqual(run.spent, float(budget) + measure.BLOCK / 5)
                again = self.from_record("--check")
                self.assertEqual((again.returncode, again.stdout, again.stderr),
                                 (status, ran[1], ""))
                self.assertEqual(self.from_record().returncode, 0, "without --check")

    def repository(self):
        """Makes the directory that bench/run builds in a git repository of
        one commit, and returns that commit's short name."""
        def git(*args):
            return subprocess.run(["git", "-C", self.tmp.name, "-c", "user.name=a",
                                   "-c", "user.email=a@example.com", *args], check=True,
                                  capture_output=True, text=True).stdout.strip()

        git("init", "-q")
        git("commit", "-q", "--allow-empty", "-m", "REV")
        return git("rev-parse", "HEAD"), git("rev-parse", "--short", "HEAD")

    def test_against_times_a_built_from_another_commit_in_the_same_batches(self):
        commit, short = self.repository()
        source = os.path.join(self.tmp.name, "build", "bench-against-source")
        tree = os.path.join(self.tmp.name, "build", "bench-against")
        # (changes, status, what is not met, the row of a@SSE4.1 against
        # REV): this tree's a@SSE4.1 takes 20.0 ms, 1.03 of its limit.
        for changes, status, missed, row in (
                ({}, 0, None, "| a@SSE4.1 | 20.0 ms | 20.0 ms | 1.00 |"),
                ({"bench-against/a@SSE4.1": 18.8}, 1, f"a@SSE4.1 against {short}",
                 "| a@SSE4.1 | 20.0 ms | 18.8 ms | 1.06 |"),
                ({"bench-against/a@SSE4.1": 19.2}, 0, None,
                 "| a@SSE4.1 | 20.0 ms | 19.2 ms | 1.04 |"),
                ({"bench-against/a@SSE4.1": 22.0}, 0, None,
                 "| a@SSE4.1 | 20.0 ms | 22.0 ms | 0.91 (faster) |")):
            with self.subTest(changes=changes):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(self.log)
                ran = self.bench(changes, args=("--rounds", "2", "--check", "--against", "HEAD",
                                                "--save", self.saved))
                self.assertEqual(ran[0], status, ran[1] + ran[2])
                self.assertIn(row + "\n", ran[1])
                if missed:
                    self.assertIn(f"Not met: {missed}.\n", ran[1])
                    self.assertIn(f"| {missed} | 1.06 | at most 1.05 | NOT MET |", ran[1])
                else:
                    self.assertNotIn("Not met", ran[1])
                # REV's a built by its own release preset, from a worktree
                # of REV, which is gone after.
                with open(self.log, encoding="utf-8") as f:
                    log = f.read()
                self.assertIn(f"--preset release -B {tree} -DBUILD_TESTING=OFF\n"
                              f"in {source} at {commit}\n--build {tree} --target a\n", log)
                self.assertFalse(os.path.exists(source))
                worktrees = subprocess.run(["git", "-C", self.tmp.name, "worktree", "list"],
                                           capture_output=True, text=True, check=True).stdout
                self.assertEqual(len(worktrees.splitlines()), 1, worktrees)
                # Each REV path timed in alternation with this tree's, pass by
                # pass, at the worst case; REV's a at n = 8 and on the white
                # space too.
                timed = [line.split()[1:] for line in log.splitlines() if line.startswith("timed")]
                for case, s in (*((LARGE, s) for s in ("AVX2", "SSE4.1", "SSE2")),
                                (START, "AVX2"), ("spaces", "AVX2")):
                    runs = [p for p, n in timed if n == case and p.endswith(f"/a@{s}")]
                    self.assertEqual(runs[:2], [f"bench/a@{s}", f"bench-against/a@{s}"], case)
                    self.assertTrue(all(x != y for x, y in zip(runs, runs[1:])), runs)
                run = record.load(self.saved)
                self.assertEqual(run.against, {"given": "HEAD", "commit": commit, "label": short})
                again = self.from_record("--check")
                self.assertEqual((again.returncode, again.stdout, again.stderr),
                                 (status, ran[1], ""))

    def test_against_a_rev_that_names_no_commit_is_a_bad_option(self):
        self.repository()
        # A branch that is not there, a commit before the first, and a
        # tree, which is no commit.
        for rev in ("no-such-branch", "HEAD~1", "HEAD^{tree}"):
            with self.subTest(rev):
                status, out, err = self.bench(args=("--against", rev, "--check"))
                self.assertEqual((status, out, err),
                                 (2, "", f"bench/run: --against {rev}: not a commit of this"
                                  " repository\n"))
                self.assertFalse(os.path.exists(self.log), "built or timed")

    def test_the_record_holds_every_timing_taken(self):
        self.bench(args=("--rounds", "2", "--save", self.saved))
        run = record.load(self.saved)
        self.assertEqual((run.built_for, run.against), ("SSE2", None))
        self.assertEqual(run.sets, ["AVX2", "SSE4.1", "SSE2"])
        # Of the stand-in's nine mixes, AVX-512's two are left out: their
        # loops would die here.
        self.assertEqual([m.target for m in run.mixes if m.instruction_set == "AVX-512"], [])
        self.assertEqual(len(run.mixes), 15)
        self.assertEqual(run.load, 0.01)
        self.assertEqual(run.machine["vendor"], "AuthenticAMD")
        every = {c for b in record.batches(run.mixes, run.sets, None) for c in b.commands}
        self.assertEqual({(case, p) for case, row in run.times.items() for p in row}, every)
        # One timing a pass, each of one run, whatever the loop, as many passes
        # as each batch takes: a's alternate between its model's time and half
        # as much again.
        for case, runs in (("8", 2 * 4), ("10000", 2 * 2), (HALF, 2 * 3)):
            self.assertEqual(len(run.times[case]["a"]), runs)
        # Each run of a-says, on each path, its pick and its trial's cost:
        # its slices on the slower candidates, less what the pick would
        # have taken for their factors, over every slice's ticks.
        for says, s in (("a-says", "AVX2"), ("a-says@SSE4.1", "SSE4.1"), ("a-says@SSE2", "SSE2")):
            with self.subTest(says):
                work = [model()["bench/bench/" + c][1] for c in CANDIDATES[s]]
                trial = 3 * SLICE_FACTORS * sum(work)
                cost = (trial - 12 * SLICE_FACTORS * work[0]) / (
                    trial + (MULTIPLICATIONS - 12 * SLICE_FACTORS) * work[0])
                self.assertEqual(run.picks[says], [0] * 2 * 3)
                self.assertEqual(len(run.trial_costs[says]), 2 * 3)
                for c in run.trial_costs[says]:
                    self.assertAlmostEqual(c, cost, places=5)
                self.assertGreater(cost, 0)
        a = run.times[LARGE]["a"]
        self.assertEqual(len(set(a)), 2)
        self.assertAlmostEqual(min(a), 0.005 + 0.0102, places=9)
        self.assertAlmostEqual(run.fastest("8", "do-nothing"), 0.005, places=9)

    def test_each_program_is_timed_on_the_inputs_it_is_judged_on(self):
        self.bench(args=("--rounds", "1"))
        with open(self.log, encoding="utf-8") as f:
            timed = {tuple(line.split()[1:]) for line in f if line.startswith("timed")}
        work = {(p, n) for p in ("bench/a@AVX2", "bench/bench/do-nothing") for n in (HALF, LARGE)}
        # a's narrower paths, the GLIBC_TUNABLES hiding the wider sets.
        work |= {(f"bench/a@{s}", LARGE) for s in ("SSE4.1", "SSE2")}
        # The limit's mixes and the bare multiplier's, those of sets that
        # the processor runs.
        work |= {(f"bench/bench/{mix}", LARGE)
                 for mix in (*(c for s in CANDIDATES.values() for c in s), "bare-avx2-6-3",
                             "bare-sse4.1-7-6", "bare-sse2-7-0")}
        # a-says on each path, at the worst case.
        work |= {(f"bench/bench/a-says@{s}", LARGE) for s in CANDIDATES}
        reading = {(p, "spaces") for p in ("bench/a@AVX2", "bench/bench/reference")}
        self.assertLessEqual(work | reading, timed)
        self.assertIn(("bench/bench/do-nothing", "8"), timed)

        def mixes(programs):
            return {p for p in programs if "/bench/limit-" in p or "/bench/bare-" in p}

        self.assertEqual(mixes(p for p, _ in timed), mixes(p for p, _ in work))

    def test_one_tree_is_built_with_the_bench_preset(self):
        status, out, _ = self.bench(args=("--build-only",))
        tree = os.path.join(self.tmp.name, "build", "bench")
        self.assertEqual((status, out), (0, tree + "\n"))
        with open(self.log, encoding="utf-8") as f:
            calls = [line.split() for line in f if line.startswith("--")]
        self.assertEqual(calls, [["--preset", "bench", "-B", tree], ["--build", tree]])

    def test_each_build_takes_the_widest_instruction_set_its_compiler_defines(self):
        # What gcc -dM -E defines for each level, in part.
        def defines(*macros):
            return "".join(f"#define {m} 1\n" for m in ("__x86_64__", "__SSE2__", *macros))

        for level, text, expected in (
                ("x86-64", defines(), "SSE2"),
                ("x86-64-v2", defines("__SSE4_1__", "__SSE4_2__"), "SSE4.1"),
                ("x86-64-v3", defines("__SSE4_1__", "__AVX__", "__AVX2__"), "AVX2"),
                ("x86-64-v4", defines("__SSE4_1__", "__AVX2__", "__AVX512F__", "__AVX512BW__"),
                 "AVX-512")):
            with self.subTest(level):
                self.assertEqual(measure.widest(text), expected)

    def test_the_sets_that_the_processor_runs_come_from_its_flags(self):
        for flags, expected in (
                ("fpu sse sse2 ssse3", ["SSE2"]),
                ("sse2 sse4_1 sse4_2", ["SSE4.1", "SSE2"]),
                ("sse2 sse4_1 avx avx2", ["AVX2", "SSE4.1", "SSE2"]),
                # AVX-512's other flags do not stand for its foundation.
                ("sse2 sse4_1 avx2 avx512vl avx512bw", ["AVX2", "SSE4.1", "SSE2"]),
                ("sse2 sse4_1 avx2 avx512f avx512bw", ["AVX-512", "AVX2", "SSE4.1", "SSE2"])):
            with self.subTest(flags):
                cpuinfo = "".join(f"processor\t: {i}\nflags\t\t: {flags}\n\n" for i in (0, 1))
                self.assertEqual(measure.instruction_sets(cpuinfo), expected)

    def test_a_bad_option_is_refused_before_anything_is_built(self):
        for args, says in ((["--rounds", "0"], "0 rounds: at least 1 is needed"),
                           (["--rounds", "-1"], "-1 rounds: at least 1 is needed"),
                           (["--rounds", "x"], "invalid positive value: 'x'"),
                           *((["--budget", b], f"{b} seconds: a budget is 0 or more, and finite")
                             for b in ("-1", "inf", "nan")),
                           (["--from", self.saved, "--save", self.saved],
                            "--from takes no --save, --build-only or --against"),
                           (["--from", self.saved, "--build-only"],
                            "--from takes no --save, --build-only or --against"),
                           (["--from", self.saved, "--against", "HEAD"],
                            "--from takes no --save, --build-only or --against"),
                           (["--against"], "expected one argument")):
            with self.subTest(args=args):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(self.log)
                status, out, err = self.bench(args=args)
                self.assertEqual((status, out), (2, ""))
                self.assertIn("bench/run: error: ", err)
                self.assertIn(says, err)
                self.assertFalse(os.path.exists(self.log), "built or timed")
        for budget in ("0", "1.5"):
            with self.subTest(budget=budget):
                self.assertEqual(self.run_module.options(["--budget", budget]).budget,
                                 float(budget))

    def test_a_save_file_that_cannot_be_written_is_refused_before_anything_is_built(self):
        read_only = os.path.join(self.tmp.name, "read-only")
        os.mkdir(read_only, 0o555)
        if os.access(read_only, os.W_OK):
            # root writes in any directory; in sysfs no file can be made.
            read_only = "/sys"
        for path, says in ((self.tmp.name, "Is a directory"),
                           (os.path.join(self.tmp.name, "missing", "run.json"),
                            "No such file or directory"),
                           (os.path.join(read_only, "run.json"), "Permission denied")):
            with self.subTest(path):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(self.log)
                status, out, _ = self.bench(args=("--save", path))
                self.assertEqual((status, out), (f"bench/run: {path}: cannot be written: {says}", ""))
                self.assertFalse(os.path.exists(self.log), "built or timed")

    def test_a_run_that_stops_before_timing_leaves_the_save_file_as_it_was(self):
        # (what the file held before, None for no file)
        for before in (None, "a record kept\n"):
            with self.subTest(before=before):
                if before is not None:
                    with open(self.saved, "w", encoding="utf-8") as f:
                        f.write(before)
                with mock.patch.dict(os.environ, {"PATH": self.tmp.name}):
                    status, _, _ = self.bench(args=("--save", self.saved))
                self.assertEqual(status, "bench/run: cmake is missing; see bench/run --help")
                if before is None:
                    self.assertFalse(os.path.exists(self.saved))
                else:
                    with open(self.saved, encoding="utf-8") as f:
                        self.assertEqual(f.read(), before)

    def test_each_batch_is_warmed_up_before_its_first_pass_alone(self):
        self.bench(args=("--rounds", "2", "--save", self.saved))
        run = record.load(self.saved)
        with open(self.log, encoding="utf-8") as f:
            runs = sum(line.startswith("timed") for line in f)
        commands = sum(len(b.commands) for b in record.batches(run.mixes, run.sets, run.against))
        timings = sum(len(t) for row in run.times.values() for t in row.values())
        self.assertEqual((run.timing["warmup"], runs - timings), (1, commands))

    def test_each_paths_programs_of_the_pick_take_a_fresh_order_each_pass(self):
        self.bench(args=("--rounds", "2", "--save", self.saved))
        run = record.load(self.saved)
        batch = record.batches(run.mixes, run.sets, None)[-1].commands
        # As logged: a-says on the widest set named for it.
        names = [("bench/bench/" + (f"{p}@{run.sets[0]}" if p == "a-says" else p), LARGE)
                 for _, p in batch]
        with open(self.log, encoding="utf-8") as f:
            timed = [tuple(line.split()[1:]) for line in f if line.startswith("timed")]
        # The pick's passes, the warm-up's among them: do-nothing, then each
        # path's a-says and candidates, in their places but not their order.
        starts = [i for i, t in enumerate(timed) if t == names[0] and i + len(names) <= len(timed)
                  and sorted(timed[i:i + len(names)]) == sorted(names)]
        self.assertEqual(len(starts), 1 + 2 * 3)
        groups = [range(1 + 5 * g, 6 + 5 * g) for g in range(3)]
        for i in starts:
            for g in groups:
                self.assertEqual(sorted(timed[i + j] for j in g), sorted(names[j] for j in g))
        for g in groups:
            orders = {tuple(timed[i + j] for j in g) for i in starts}
            self.assertGreater(len(orders), 3, orders)

    def test_steal_time_counts_as_other_work(self):
        tick = os.sysconf("SC_CLK_TCK")
        # /proc/stat's first line: user, nice, system, idle, iowait, irq,
        # softirq, steal, guest, guest_nice, in ticks, summed over the
        # processors. Between the two, 10 s apart, this process used 2 s
        # of user time, and the two processors were idle for 12 s, waited
        # for input and output for 1 s and were stolen for 5 s.
        stat = os.path.join(self.tmp.name, "stat")
        times = [(100.0, (1, 1, 1, 1)), (110.0, (3, 1, 1, 1))]
        cpus = [[0] * 10, [2, 0, 0, 12, 1, 0, 0, 5, 0, 0]]
        snapshots = []
        for (wall, own), cpu in zip(times, cpus):
            with open(stat, "w", encoding="ascii") as f:
                f.write("cpu  " + " ".join(str(t * tick) for t in cpu) + "\ncpu0 0\n")
            with mock.patch.object(measure, "STAT", stat), \
                    mock.patch.object(measure.time, "monotonic", lambda w=wall: w), \
                    mock.patch.object(measure.os, "times", lambda o=own: os.times_result(
                        (*o, 0.0))):
                snapshots.append(measure.snapshot())
        self.assertAlmostEqual(measure.others(*snapshots), 0.5)

    def test_a_timing_is_one_run_of_the_program_on_its_input(self):
        program = os.path.join(self.tmp.name, "program")
        with open(program, "w", encoding="utf-8") as f:
            # It logs its input, GLIBC_TUNABLES and where its output goes,
            # writes its input there, exits with the status it reads, or is
            # killed at 9.
            f.write(f'#!/bin/sh\nread n\necho "$n ${{GLIBC_TUNABLES-none}}'
                    f' $(readlink /proc/$$/fd/1)" >>{self.log}\necho "$n"\n'
                    '[ "$n" = 9 ] && kill -9 $$\nexit "$n"\n')
        os.chmod(program, 0o755)
        empty = os.path.join(self.tmp.name, "empty")
        with open(empty, "w", encoding="utf-8"):
            pass
        hide = "glibc.cpu.hwcaps=-AVX2"
        # (input, GLIBC_TUNABLES given, what it logs, how it fails)
        for n, tunables, logged, fails in (
                ("0", "", "0 none /dev/null", None),
                ("0", hide, f"0 {hide} /dev/null", None),
                ("3", "", "3 none /dev/null", f"{program} exited with status 3 on input"),
                ("9", "", "9 none /dev/null", f"{program} was killed by signal 9 on input")):
            with self.subTest(n=n, tunables=tunables):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(self.log)
                with open(os.path.join(self.tmp.name, "input"), "w", encoding="utf-8") as f:
                    f.write(n + "\n")
                # The GLIBC_TUNABLES that bench/run runs with reach no
                # program, nor does its standard output, a file here.
                stdout = os.path.join(self.tmp.name, "stdout")
                with mock.patch.dict(os.environ, {"GLIBC_TUNABLES": "glibc.cpu.x86_shstk=on"}), \
                        open(stdout, "w", encoding="utf-8") as out:
                    saved = os.dup(1)
                    os.dup2(out.fileno(), 1)
                    try:
                        seconds = TIME_ONE((program, tunables), os.path.join(self.tmp.name,
                                                                             "input"))
                        self.assertEqual(fails, None)
                        self.assertGreater(seconds, 0)
                    except measure.Failed as e:
                        self.assertEqual(str(e), f"bench/run: {fails}")
                    finally:
                        os.dup2(saved, 1)
                        os.close(saved)
                with open(self.log, encoding="utf-8") as f:
                    self.assertEqual(f.read(), logged + "\n")
                self.assertEqual(os.path.getsize(stdout), 0)
        with self.assertRaises(PermissionError):
            TIME_ONE((empty, ""), os.path.join(self.tmp.name, "input"))

    def test_standard_error_goes_to_the_file_given_for_it(self):
        program = os.path.join(self.tmp.name, "says")
        with open(program, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\necho said >&2\n")
        os.chmod(program, 0o755)
        said = os.path.join(self.tmp.name, "said")
        for before in ("", "a longer text from the run before\n"):
            with self.subTest(before=before):
                with open(said, "w", encoding="utf-8") as f:
                    f.write(before)
                TIME_ONE((program, ""), os.devnull, said)
                with open(said, encoding="utf-8") as f:
                    self.assertEqual(f.read(), "said\n")

    def test_a_timing_is_the_time_the_run_takes_not_its_processor_time(self):
        program = os.path.join(self.tmp.name, "sleeps")
        with open(program, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\nsleep 0.2\n")
        os.chmod(program, 0o755)
        seconds = TIME_ONE((program, ""), os.devnull)
        self.assertGreaterEqual(seconds, 0.2)
        self.assertLess(seconds, 2.0, "a shell started, and a sleep")

    def test_a_says_that_says_no_trial_of_its_set_ends_the_run(self):
        rest = "a: slice of 900 factors from 101: path 9, 1800 ticks\n"
        trial = "a: slice of 100 factors from 1: path 8, 300 ticks\n"
        # (what a-says wrote, its set's first path, the pick and cost, or None):
        # the trial 100 ticks over the rest's 2 a factor, of 2100.
        for said, first, expected in ((trial + rest, 8, (1, round(100 / 2100, 6))),
                                      (rest, 8, None), ("", 8, None), (trial + rest, 4, None),
                                      (trial + rest, 12, None),
                                      (trial + rest.replace("path 9", "path 12"), 8, None)):
            with self.subTest(said=said, first=first):
                if expected:
                    self.assertEqual(measure.trial(said, first), expected)
                else:
                    with self.assertRaisesRegex(measure.Failed, "a-says said no trial"):
                        measure.trial(said, first)

    def test_a_program_that_fails_ends_the_run_with_status_1_and_saves_nothing(self):
        def fails(program, input_path):
            raise measure.Failed(f"bench/run: {program[0]} exited with status 1 on {input_path}")

        with mock.patch.object(measure, "time_one", fails):
            status, out, _ = self.bench(args=("--save", self.saved))
        self.assertRegex(status, r"^bench/run: .*/bench/do-nothing exited with status 1 on ")
        self.assertEqual(out, "")
        self.assertFalse(os.path.exists(self.saved))


if __name__ == "__main__":
    unittest.main()
