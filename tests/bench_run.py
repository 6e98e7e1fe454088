#!/usr/bin/env python3
"""bench/run from end to end, with stand-ins for cmake and hyperfine on PATH:
the cmake makes two trees that hold a list of mixes and empty programs, the
hyperfine answers each command with canned runs of the program and input it
was given, as if each program took a start-up time plus a cost for each
multiplication. What bench/run times, which of hyperfine's figures it reads,
what it subtracts, which mixes it judges each build against, how it builds
the trees and what --check exits with are seen in its output and status."""

import contextlib
import importlib.machinery
import importlib.util
import io
import json
import os
import sys
import tempfile
import unittest
from unittest import mock

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
# pylint: disable-next=wrong-import-position
from judging import HALF, LARGE, LEVEL  # noqa: E402

MIXES = ["job-6-6-0 6 6 0", "job-6-6-11 6 6 11", "job-12-2-11 12 2 11",
         "multiplier-8-11 8 0 11"]

CMAKE = f"""#!{sys.executable}
import os, sys
args = sys.argv[1:]
with open(os.environ["FAKE_LOG"], "a") as log:
    print(*args, file=log)
if args[0] == "--preset":
    tree = args[args.index("-B") + 1]
    march = next(a for a in args if a.startswith("-DA_MARCH=")).split("=", 1)[1]
    os.makedirs(os.path.join(tree, "bench"), exist_ok=True)
    with open(os.path.join(tree, "CMakeCache.txt"), "w") as f:
        f.write(f"A_MARCH:STRING={{march}}\\nCMAKE_CXX_FLAGS:STRING=\\n"
                f"CMAKE_CXX_COMPILER:FILEPATH={{os.environ['FAKE_CXX']}}\\n")
    with open(os.path.join(tree, "bench", "mixes.txt"), "w") as f:
        f.write({"".join(m + chr(10) for m in MIXES)!r})
    for name in ["a", *(os.path.join("bench", p) for p in
                        ("reference", "reference-tuned", "do-nothing"))]:
        open(os.path.join(tree, name), "w").close()
"""

# Answers each command, sh -c SCRIPT PROGRAM INPUT, from the model in
# FAKE_MODEL: {program path: [start-up, seconds a multiplication, reading]},
# the path relative to the tree's parent. The fastest run is the model's; a's
# other runs are twice as slow, and hyperfine's means and processor times
# are made up, so that reading any other figure changes the verdicts.
HYPERFINE = f"""#!{sys.executable}
import json, os, re, shlex, sys
args = sys.argv[1:]
with open(os.environ["FAKE_MODEL"]) as f:
    model = json.load(f)
out = args[args.index("--export-json") + 1]
results = []
for i, arg in enumerate(args):
    if arg != "-n":
        continue
    name, command = args[i + 1], args[i + 2]
    _, _, script, program, input_path = shlex.split(command)
    loop = int(re.search(r"-lt ([0-9]+)", script).group(1)) if "-lt" in script else 1
    with open(input_path, "rb") as f:
        token = (f.read(16).split() or [b""])[0]
    start, each, reading = model[os.path.relpath(program, os.environ["FAKE_BUILD"])]
    if token.isdigit() and len(token) < 16:
        m = int(token) // 2
        t = start + each * max(m - 1, 0)
    else:
        t = start + reading
    with open(os.environ["FAKE_LOG"], "a") as log:
        print("timed", os.path.relpath(program, os.environ["FAKE_BUILD"]),
              token.decode() if token.isdigit() else "spaces", file=log)
    slow = 2.0 if program.endswith("/a") else 1.01
    runs = [t * loop * slow, t * loop, t * loop * slow]
    results.append({{"command": name, "times": runs, "mean": t * loop * slow,
                     "median": t * loop * slow, "user": slow * t * loop, "system": 0.0}})
with open(out, "w") as f:
    json.dump({{"results": results}}, f)
"""

MULTIPLICATIONS = LARGE // 2 - 1


def per_multiplication(work_ms):
    return work_ms / 1000 / MULTIPLICATIONS


def model(changes=None):
    """{program: [start-up, seconds a multiplication, reading]}: a landed
    build on a quiet machine, work in milliseconds at LARGE as in
    per_multiplication, with changes."""
    start = 0.005  # large beside the work, so that not subtracting it shows
    ms = {"bench-native/a": 10.0, "bench-portable/a": 50.0,
          "bench-native/bench/reference": 1300.0, "bench-native/bench/reference-tuned": 65.0,
          "bench-native/bench/do-nothing": 0.0,
          "bench-native/bench/job-6-6-0": 12.0, "bench-native/bench/job-6-6-11": 10.0,
          "bench-native/bench/job-12-2-11": 11.0, "bench-native/bench/multiplier-8-11": 7.0,
          "bench-portable/bench/job-6-6-0": 80.0, "bench-portable/bench/job-6-6-11": 50.0,
          "bench-portable/bench/job-12-2-11": 55.0,
          "bench-portable/bench/multiplier-8-11": 30.0}
    ms.update(changes or {})
    reading = {"bench-native/a": 0.040, "bench-portable/a": 0.040,
               "bench-native/bench/reference": 0.060}
    return {p: [start, per_multiplication(w), reading.get(p, 0.0)] for p, w in ms.items()}


def load_run():
    loader = importlib.machinery.SourceFileLoader("bench_run", os.path.join(ROOT, "bench", "run"))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("bench_run", loader))
    loader.exec_module(module)
    return module


class BenchRun(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()  # pylint: disable=consider-using-with
        self.addCleanup(self.tmp.cleanup)
        tmp = self.tmp.name
        fakes = os.path.join(tmp, "bin")
        os.makedirs(fakes)
        for name, text in (("cmake", CMAKE), ("hyperfine", HYPERFINE)):
            path = os.path.join(fakes, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.log = os.path.join(tmp, "log")
        self.model = os.path.join(tmp, "model.json")
        environment = {"PATH": fakes + os.pathsep + os.environ["PATH"], "FAKE_LOG": self.log,
                       "FAKE_MODEL": self.model, "FAKE_BUILD": os.path.join(tmp, "build"),
                       "FAKE_CXX": os.environ.get("CXX", "c++")}
        patcher = mock.patch.dict(os.environ, environment)
        patcher.start()
        self.addCleanup(patcher.stop)
        self.run_module = load_run()
        self.run_module.ROOT = tmp
        self.run_module.SPACES = 600  # bytes: the reader's input, written for each run

    def bench(self, changes=None, others=0.01, args=("--rounds", "2", "--check")):
        """bench/run's (exit status, standard output, standard error), the
        machine's other work being `others` processors."""
        with open(self.model, "w", encoding="utf-8") as f:
            json.dump(model(changes), f)
        snapshots = iter([(0.0, 0.0, 0.0), (100.0, 100.0 * others + 30.0, 30.0)])
        self.run_module.snapshot = lambda: next(snapshots)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            try:
                status = self.run_module.main(list(args))
            except SystemExit as e:
                status = e.code
        return status, out.getvalue(), err.getvalue()

    def test_landed_builds_on_a_quiet_machine_meet_every_goal(self):
        status, out, err = self.bench()
        self.assertEqual(status, 0, out + err)
        self.assertTrue(out.startswith(f"n = {LARGE}, the worst case"), out)
        self.assertRegex(out, r"release 15\.0 ms, portable 55\.0 ms; one running product built"
                              r" -O2, 1300 ms")
        self.assertNotIn("NOT MET", out)
        self.assertIn("quiet", out)
        self.assertRegex(err, r"round 2 of 2: .* so far, about [0-9:]+ left")

    def test_each_build_is_judged_against_its_own_mixes(self):
        # 1.00 of each limit, portable's 50 ms of work against the SSE2
        # mixes and release's 10 against the tuned ones.
        _, out, _ = self.bench()
        self.assertRegex(out, r"\| release \| [^|]+ \| 10\.0 ms \| 10\.0 ms \| 6 vectors, 6 of"
                              r" factors \+ 11 scalars \| 1\.00 \| 1\.43 \|")
        self.assertRegex(out, r"\| portable \| SSE2 \| 50\.0 ms \| 50\.0 ms \| 6 vectors, 6 of"
                              r" factors \+ 11 scalars \| 1\.00 \| 1\.67 \|")

    def test_a_slowdown_is_not_met_with_status_1(self):
        slow = 50.0 * LEVEL["SSE2"].goal * 1.05
        status, out, _ = self.bench({"bench-portable/a": slow})
        self.assertEqual(status, 1)
        self.assertIn("Not met: portable against its limit.", out)
        status, out, _ = self.bench({"bench-portable/a": slow}, args=("--rounds", "1"))
        self.assertEqual(status, 0, "without --check")
        self.assertIn("One round", out)

    def test_a_busy_machine_withholds_what_load_can_fake(self):
        slow = 50.0 * LEVEL["SSE2"].goal * 1.05
        status, out, _ = self.bench({"bench-portable/a": slow}, others=0.5)
        self.assertEqual(status, 3, out)
        self.assertIn("busy", out)
        self.assertIn("| portable against its limit |", out)
        self.assertIn("not judged: the machine was busy", out)
        self.assertNotIn("Not met", out)

    def test_trees_are_built_for_the_level_asked_and_for_any_x86_64(self):
        self.bench(args=("--build-only",))
        with open(self.log, encoding="utf-8") as f:
            configured = [line.split() for line in f if line.startswith("--preset")]
        self.assertCountEqual([(c[c.index("-B") + 1], c[-1]) for c in configured],
                              [(os.path.join(self.tmp.name, "build", "bench-native"),
                                "-DA_MARCH=native"),
                               (os.path.join(self.tmp.name, "build", "bench-portable"),
                                "-DA_MARCH=")])

    def test_what_is_timed(self):
        self.bench(args=("--rounds", "1"))
        with open(self.log, encoding="utf-8") as f:
            timed = {tuple(line.split()[1:]) for line in f if line.startswith("timed")}
        work = {(p, str(n)) for p in ("bench-native/a", "bench-portable/a",
                                      "bench-native/bench/do-nothing") for n in (HALF, LARGE)}
        work |= {(f"{tree}/bench/{m.split()[0]}", str(LARGE))
                 for tree in ("bench-native", "bench-portable") for m in MIXES}
        reading = {(p, "spaces") for p in ("bench-native/a", "bench-portable/a",
                                           "bench-native/bench/reference")}
        self.assertLessEqual(work | reading, timed)
        self.assertIn(("bench-native/bench/do-nothing", "8"), timed)


if __name__ == "__main__":
    unittest.main()
