"""What bench/run times, the goals it judges a by and the verdicts, from
timings alone: what bench/run measured, or figures made up by the tests.

Timings are {case: {Program: seconds}}, a case being an n or SPACES_CASE and
each figure the fastest run of that program on that input. A program with
fixed work is only ever slowed by whatever else the machine does, so its
fastest run is the one that repeats (bench/README.md, "The estimate").
Work is a program's fastest run less that of doing nothing, timed in the
same case."""

import re
from typing import NamedTuple

LARGE = 2147483647  # the worst case: 1,073,741,822 multiplications
HALF = 1073741824  # half as many
START = 8  # a run that is all start-up
SPACES_CASE = "spaces"  # white space before START, for the reader

# The two trees that bench/run builds: a and its peers for the level asked,
# and a with the mixes for any x86-64.
TUNED = "tuned"
PORTABLE = "portable"

# The targets, as CMakeLists.txt and bench/CMakeLists.txt name them; the
# mixes are listed by bench/CMakeLists.txt in bench/mixes.txt.
A = "a"
NOTHING = "do-nothing"  # start-up alone
REFERENCE = "reference"  # one running product, built -O2; reads with scanf
REFERENCE_TUNED = "reference-tuned"  # the same, built -O3 with a's -march


class Program(NamedTuple):
    tree: str  # TUNED or PORTABLE
    target: str


# The peers that are no build's own, built once, in the tuned tree.
DOING_NOTHING = Program(TUNED, NOTHING)
RUNNING_PRODUCT = Program(TUNED, REFERENCE)


class Mix(NamedTuple):
    """One of the mixes: a's job (the limit's) or the bare multiplier's."""
    target: str
    vectors: int
    steppers: int  # the vectors of factors, each stepped once a round; 0: one multiplier
    scalars: int

    @property
    def job(self):
        return self.steppers > 0


class Level(NamedTuple):
    name: str
    macro: str  # what the compiler predefines for it; "" for SSE2, which every x86-64 has
    goal: float  # a's work over its limit's, at most
    why: str


# The instruction sets, widest first: a build is judged by the first whose
# macro its compiler defines. The goals hold on every processor, Intel's and
# AMD's alike, and a goal missed on one is reported, not widened
# (bench/README.md, "Goals").
LEVELS = [
    Level("AVX-512", "__AVX512F__", 1.10, "a's lanes are one of the limit's shapes"),
    Level("AVX2", "__AVX2__", 1.10, "a's lanes are one of the limit's shapes"),
    Level("SSE4.1", "__SSE4_1__", 1.10, "a's lanes are one of the limit's shapes"),
    Level("SSE2", "", 1.25,
          "one count of scalar lanes for every processor, where the fastest shape has as many"
          " as this one's scalar multipliers take"),
]
LEVEL = {level.name: level for level in LEVELS}

# Processors' worth of time that something other than the timing itself
# took while it ran, above which the machine was busy: well above what quiet
# runs show, well below one busy neighbour (bench/README.md, "Under load").
BUSY = 0.10

# a makes as many multiplications as every mix and steps its factors as the
# limit's do, so it cannot beat the fastest by much; below this it made
# fewer. A build that stops once the product is 0 works for almost nothing;
# correct builds measure near 1 or above, under load too (bench/README.md,
# "Goals").
SKIPPED = 0.75
# a's work at LARGE over its work at HALF: 2 less noise. A build that stops
# once the product is 0, or reads LARGE as HALF, gives about 1.
GOAL_GROWTH = 1.60
# a's whole run at START over doing nothing's, at most: a's own start-up is
# a read, a seek, a write and a close, and no vector instruction that could
# slow the processor's clock; a build of a linked dynamically misses it
# (bench/README.md, "Goals").
GOAL_START = 1.10
# a's whole run on SPACES_CASE over the reference's, which reads with scanf,
# at most: a takes each byte without a call or a lock, and reads 64 KiB at a
# time; taking the stream's lock for each byte misses it (bench/README.md, "Goals").
GOAL_READER = 0.80


class Build(NamedTuple):
    """a as built in one tree, and the mixes built beside it."""
    label: str  # as the tables name it
    tree: str
    level: str  # one of LEVEL's keys

    @property
    def a(self):
        return Program(self.tree, A)

    def mix(self, mix):
        return Program(self.tree, mix.target)


class Verdict(NamedTuple):
    what: str  # as a goal not met is named
    ratio: float
    bound: float
    at_most: bool  # the bound is the most the ratio may be; else the least
    load_can_fake: bool  # withheld when the machine was busy

    @property
    def met(self):
        return self.ratio <= self.bound if self.at_most else self.ratio >= self.bound


class Judgement(NamedTuple):
    limits: dict  # {build label: the Mix that is its limit, the fastest of a's job}
    bare: dict  # {build label: the fastest Mix of the bare multiplier}
    verdicts: list  # [Verdict]
    busy: bool  # the machine was busy: verdicts that load can fake are withheld

    def given(self):
        return [v for v in self.verdicts if not (self.busy and v.load_can_fake)]

    def withheld(self):
        return [v for v in self.verdicts if self.busy and v.load_can_fake]

    def failed(self):
        return [v.what for v in self.given() if not v.met]

    def status(self):
        """bench/run --check's exit status: 1 when a verdict given is not
        met, else 3 when some were withheld, else 0."""
        if self.failed():
            return 1
        return 3 if self.withheld() else 0


def level_of(defines):
    """The widest instruction set that the compiler's predefined macros (its
    -dM -E output) show."""
    names = set(re.findall(r"^#define (\w+)", defines, re.M))
    return next(level.name for level in LEVELS if not level.macro or level.macro in names)


def work(times, program, case):
    return times[case][program] - times[case][DOING_NOTHING]


def fastest(times, build, mixes):
    """The fastest of the build's mixes at LARGE."""
    return min(mixes, key=lambda mix: work(times, build.mix(mix), LARGE))


def judge(times, builds, mixes, busy):
    """Every verdict on the builds, the first of which is the tuned one,
    against the fastest of the mixes that do a's job."""
    limits = {b.label: fastest(times, b, [m for m in mixes if m.job]) for b in builds}
    bare = {b.label: fastest(times, b, [m for m in mixes if not m.job]) for b in builds}
    verdicts = []
    for b in builds:
        against = work(times, b.a, LARGE) / work(times, b.mix(limits[b.label]), LARGE)
        verdicts += [
            Verdict(f"{b.label} against its limit", against, LEVEL[b.level].goal, True, True),
            Verdict(f"{b.label}: work skipped", against, SKIPPED, False, False),
            Verdict(f"{b.label} growth",
                    work(times, b.a, LARGE) / work(times, b.a, HALF), GOAL_GROWTH, False, False),
        ]
    for b in builds:
        verdicts.append(Verdict(f"{b.label} start-up",
                                times[START][b.a] / times[START][DOING_NOTHING],
                                GOAL_START, True, True))
    for b in builds:
        verdicts.append(Verdict(
            f"{b.label} reading",
            times[SPACES_CASE][b.a] / times[SPACES_CASE][RUNNING_PRODUCT],
            GOAL_READER, True, True))
    return Judgement(limits, bare, verdicts, busy)
