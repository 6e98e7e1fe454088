"""The goals that bench/run judges a by, and the verdicts, from timings
alone: what bench/run measured, or figures made up by the tests.

Timings are {case: {program: Time}}, a case being an n or SPACES_CASE.
Work is a program's processor time less that of doing nothing, timed in
the same case: a busy machine stretches a run's wall time, but barely the
processor time that the run itself takes."""

import re
from typing import NamedTuple

LARGE = 2147483647  # the worst case: 1,073,741,822 multiplications
HALF = 1073741824  # half as many
START = 8  # a run that is all start-up
SPACES_CASE = "spaces"  # white space before START, for the reader
NOTHING = "do-nothing"  # the program whose time is start-up alone
SCANF = "reference"  # the program that reads with scanf

# a's work over its limit's, at most, by the instruction set it was built for.
GOALS = {"AVX-512": 1.10, "AVX2": 1.15, "SSE4.1": 1.10, "SSE2": 1.50}
WHY_SSE2 = ("portable keeps 4 scalar lanes, fewer than the fastest mix may have, since"
            " where the scalar and vector multipliers share a port, each scalar lane costs"
            " the vectors more than it adds")
SKIPPED = 0.90  # a's work over its limit's, below which work was skipped
GOAL_GROWTH = 1.80  # a's work at LARGE over a's work at HALF, at least
GOAL_START = 1.10  # a's processor time at START over doing nothing's, at most
GOAL_READER = 1.10  # a's processor time over scanf's on SPACES_CASE, at most


class Time(NamedTuple):
    """One program's time for one run, in seconds."""
    wall: float
    processor: float  # user + system


class Mix(NamedTuple):
    """One of the limit's programs: a target of bench/CMakeLists.txt."""
    target: str
    vectors: int
    scalars: int


class Build(NamedTuple):
    """a as built in one tree, and the limit's mixes built beside it."""
    label: str  # as the tables name it
    program: str  # a's name in the timings
    mix_prefix: str  # a mix's name in the timings is this before its target
    instruction_set: str  # one of GOALS' keys

    def mix(self, mix):
        return self.mix_prefix + mix.target


class Verdict(NamedTuple):
    what: str  # as a goal not met is named
    ratio: float
    bound: float
    at_most: bool  # the bound is the most the ratio may be; else the least
    skipped: bool = False  # faster than the limit by more than SKIPPED allows

    @property
    def met(self):
        return self.ratio <= self.bound if self.at_most else self.ratio >= self.bound


class Judgement(NamedTuple):
    limits: dict  # {build label: the Mix that is its limit}
    against_limit: dict  # {build label: Verdict}
    growth: dict  # {build label: Verdict}
    start_up: Verdict  # the first build's
    reading: dict  # {build label: Verdict}

    def failed(self):
        verdicts = [*self.against_limit.values(), *self.growth.values(), self.start_up,
                    *self.reading.values()]
        return [v.what for v in verdicts if not v.met]


def instruction_set(defines):
    """The widest instruction set that the compiler's predefined macros
    (its -dM -E output) show, as GOALS names it."""
    names = set(re.findall(r"^#define (\w+)", defines, re.M))
    for macro, name in (("__AVX512F__", "AVX-512"), ("__AVX2__", "AVX2"),
                        ("__SSE4_1__", "SSE4.1")):
        if macro in names:
            return name
    return "SSE2"


def work(times, program, case):
    return times[case][program].processor - times[case][NOTHING].processor


def limit(times, build, mixes):
    """The fastest of the build's mixes at LARGE."""
    return min(mixes, key=lambda mix: work(times, build.mix(mix), LARGE))


def against_limit(times, build, mix):
    ratio = work(times, build.program, LARGE) / work(times, build.mix(mix), LARGE)
    if ratio < SKIPPED:
        return Verdict(f"{build.label}: work skipped", ratio, SKIPPED, False, skipped=True)
    return Verdict(f"{build.label} against its limit", ratio, GOALS[build.instruction_set], True)


def growth(times, build):
    ratio = work(times, build.program, LARGE) / work(times, build.program, HALF)
    return Verdict(f"{build.label} growth", ratio, GOAL_GROWTH, False)


def start_up(times, build):
    small = times[START]
    ratio = small[build.program].processor / small[NOTHING].processor
    return Verdict(f"{build.label} start-up", ratio, GOAL_START, True)


def reading(times, build):
    read = times[SPACES_CASE]
    ratio = read[build.program].processor / read[SCANF].processor
    return Verdict(f"{build.label} reading", ratio, GOAL_READER, True)


def judge(times, builds, mixes):
    """Every verdict on the builds, the first of which is the tuned one."""
    limits = {b.label: limit(times, b, mixes) for b in builds}
    return Judgement(limits=limits,
                     against_limit={b.label: against_limit(times, b, limits[b.label])
                                    for b in builds},
                     growth={b.label: growth(times, b) for b in builds},
                     start_up=start_up(times, builds[0]),
                     reading={b.label: reading(times, b) for b in builds})
