"""The goals that bench/run judges a by, and the verdicts on a record
(record.py): what bench/run measured just now, or saved on any machine.
a is judged against its limit, which is its own loop at other shapes, and
with --against, against a built from another commit, which shows a
slowing of the loop itself.

Each figure is a program's fastest run: a program with fixed work is only
ever slowed by whatever else the machine does, so its fastest run is the one
that repeats (bench/README.md, "The estimate"). Work is a program's fastest
run less that of doing nothing, timed in the same case. Start-up is judged
by the median of each pass's ratio, where the fastest runs do not repeat.
A ratio is judged as it is printed, to two decimals, so a row never shows
a ratio equal to its bound and the verdict that it is over it.

A ratio that misses its bound is a goal not met only where the timings show
it beyond their own spread; where they cannot tell, bench/run times the
verdict's programs further (measure.py), and the verdict is withheld, as on
a busy machine, where they still cannot when its budget is spent."""

import math
import random
import statistics
from typing import NamedTuple

from record import (A, DO_NOTHING, HALF, INSTRUCTION_SETS, LARGE, PICK, REFERENCE, SPACES, START,
                    candidates)


class Level(NamedTuple):
    name: str  # the instruction set
    goal: float  # a's work over its limit's, at most
    why: str


# The goal for each instruction set, set for Intel's processors and AMD's
# alike: a goal missed on one is reported, not widened.
SHAPES = ("the same on every processor: a times its candidates, each the fastest of some"
          " processor's sweep (bench/measurements/sweeps.md), and the limit is a's own loop at"
          " the fastest of its candidates and the shapes around them")
LEVELS = [Level("AVX-512", 1.05, SHAPES), Level("AVX2", 1.05, SHAPES),
          Level("SSE4.1", 1.05, SHAPES), Level("SSE2", 1.05, SHAPES)]
LEVEL = {level.name: level for level in LEVELS}
assert list(LEVEL) == INSTRUCTION_SETS, "a goal for each instruction set"

# Processors' worth of time that something other than the timing itself
# took while it ran, above which the machine was busy: well above what quiet
# runs show, well below one busy neighbour (bench/README.md, "Under load").
BUSY = 0.10

# a makes as many multiplications as every mix and steps its factors as the
# limit's do, so it cannot beat the fastest by much; below this it made
# fewer. A build that stops once the product is 0 works for almost nothing;
# correct builds measure near 1 or above, under load too.
SKIPPED = 0.75
# a's work at LARGE over its work at HALF: 2 less noise. A build that stops
# once the product is 0, or reads LARGE as HALF, gives about 1.
GOAL_GROWTH = 1.60
# a's whole run at START over doing nothing's in the same pass, at most:
# a's own start-up is a read, a seek, printf setting up standard output, a
# write and a close (bench/measurements/intel-skylake-sp-start-up.txt), and
# no vector instruction that could slow the processor's clock; a build of a
# linked dynamically misses it.
GOAL_START = 1.10
# a's time over that of a built from the commit that --against names, at
# most, on each path at LARGE, at START and on SPACES: a change to a that
# slows it by more is seen, as one to the loop is not against the limit,
# which is that loop at other shapes. The two are the same program but for
# the change, timed in the same passes, so a neighbour slows both alike:
# these verdicts stand on a busy machine too.
GOAL_AGAINST = 1.05
# a's whole run on SPACES over the reference's, which reads with scanf, at
# most: a takes each byte without a call or a lock, and reads 64 KiB at a
# time; taking the stream's lock for each byte misses it.
GOAL_READER = 0.80
# a's pick of its candidate shapes, at LARGE on each path, from a-says'
# runs, each pass beside each of its set's candidates forced (bench/README.md,
# "The pick"). A pick is wrong where its candidate's work is beyond
# PICK_WRONG of the fastest candidate's: what a loses beside the limit's
# 1.05 there. Wrong picks, a plain count: at most GOAL_WRONG percent of the
# runs, 1 in 20.
PICK_WRONG = 1.02
GOAL_WRONG = 5.0
# a-says' work over the fastest candidate's in the same pass: the median at
# most GOAL_PICK, what the trial's slices on the slower candidates cost and
# a wrong pick now and then; and past PICK_PAST in at most GOAL_PAST
# percent of the passes more than are as far below, under 1 / PICK_PAST.
# Where the machine's speed wanders from run to run, a-says and the
# fastest candidate, timed in one pass, differ by that much either way,
# and as often either way, as each path's programs take a fresh order each
# pass (measure.fresh_order): the passes below count what the wander alone
# puts past (bench/README.md, "The pick"), and a pick that slows some runs
# puts more past than below; a miss is shown beyond the spread only by a
# sign test.
GOAL_PICK = 1.03
PICK_PAST = 1.05
GOAL_PAST = 5.0
# The trial's own cost, the median over the runs, in percent of the whole
# run at most: its slices on the slower candidates, less what the rest's
# candidate would have taken for the same factors. The lead-in of 2^24
# factors on the first candidate and 48 slices of 2^18 are 2.7% of the
# worst case's 2^30, the most of them on candidates near the fastest.
GOAL_TRIAL = 1.0


# A ratio of fastest runs that misses its bound is shown beyond the
# timings' spread where a permutation test finds the lower quartile of one
# program's timings past the bound times the other's, one-sided, with p
# below SIGNIFICANCE. The fast end of the timings is what repeats, as the
# fastest run does, where a mean or a median would follow the slow runs
# that load adds. The test takes the standard library's random and
# statistics, which serve whichever python3 runs bench/run, and is seeded,
# so that a record is judged alike wherever it is judged.
SIGNIFICANCE = 0.05
PERMUTATIONS = 2000


class Verdict(NamedTuple):
    what: str  # as a goal not met is named
    ratio: float  # as printed, to two decimals
    bound: float
    at_most: bool  # the bound is the most the ratio may be; else the least
    load_can_fake: bool  # withheld when the machine was busy
    shown: bool = True  # where not met: shown beyond the timings' spread
    timed: tuple = ()  # the (case, program)s whose timings it is judged by
    unit: str = ""  # "%": a share in percent, judged as printed to 0.1; else a ratio

    @property
    def met(self):
        return self.ratio <= self.bound if self.at_most else self.ratio >= self.bound


class Judgement(NamedTuple):
    limits: dict  # {instruction set: the Mix that is its limit, the fastest of the limit's}
    bare: dict  # {instruction set: the fastest Mix of the bare multiplier there}
    verdicts: list  # [Verdict]
    busy: bool  # the machine was busy: verdicts that load can fake are withheld

    def given(self):
        return [v for v in self.verdicts if not (self.busy and v.load_can_fake)]

    def withheld(self):
        return [v for v in self.verdicts if self.busy and v.load_can_fake]

    def within_spread(self):
        """The verdicts given that missed their bound within the timings'
        spread: not judged."""
        return [v for v in self.given() if not v.met and not v.shown]

    def failed(self):
        return [v.what for v in self.given() if not v.met and v.shown]

    def status(self):
        """bench/run --check's exit status: 1 when a verdict given is not
        met, else 3 when some were withheld or within the spread, else 0."""
        if self.failed():
            return 1
        return 3 if self.withheld() or self.within_spread() else 0


def as_printed(ratio):
    return float(f"{ratio:.2f}")


def share(what, part, bound, timed):
    """The verdict that part, a share of the runs or a median fraction, in
    percent, is at most bound: a plain figure, never within a spread."""
    return Verdict(what, float(f"{100 * part:.1f}"), bound, True, True, timed=timed, unit="%")


def beyond_spread(x, y, above):
    """Whether the timings x lie beyond the timings y, above them or below,
    by more than their spread: a one-sided permutation test of the
    difference of their lower quartiles. Fewer than two timings of either
    show no spread, and nothing beyond it."""
    if min(len(x), len(y)) < 2:
        return False

    def quartile(timings):
        return statistics.quantiles(timings, n=4)[0]

    sign = 1 if above else -1
    observed = sign * (quartile(x) - quartile(y))
    pooled = [*x, *y]
    shuffle = random.Random(0).shuffle
    as_far = 0
    for _ in range(PERMUTATIONS):
        shuffle(pooled)
        as_far += sign * (quartile(pooled[:len(x)]) - quartile(pooled[len(x):])) >= observed
        if (as_far + 1) / (PERMUTATIONS + 1) >= SIGNIFICANCE:
            return False  # as_far only grows: p stays at SIGNIFICANCE or above
    return True


def verdict(what, x, y, bound, at_most, load_can_fake, timed=()):
    """The verdict on x's timings over y's, each less the figure given for
    doing nothing: [timings], less."""
    (xs, x_less), (ys, y_less) = x, y
    ratio = as_printed((min(xs) - x_less) / (min(ys) - y_less))
    v = Verdict(what, ratio, bound, at_most, load_can_fake, timed=timed)
    if v.met:
        return v
    return v._replace(shown=beyond_spread([t - x_less for t in xs],
                                          [bound * (t - y_less) for t in ys], at_most))


def paired_verdict(what, xs, ys, bound, timed=(), load_can_fake=True):
    """The verdict that x's timings are at most bound times y's, each pair
    timed in the same pass: the median of the pairs' ratios. Where the
    machine's speed wanders from pass to pass, a run of a millisecond or
    less takes its fastest time in whichever pass was luckiest for it, and
    a ratio of fastest runs follows the luck (bench/README.md, "The
    estimate"); two runs in one pass share it. A median past the bound is
    shown beyond the spread where a one-sided sign test finds more ratios
    past it than chance would put there."""
    ratios = [x / y for x, y in zip(xs, ys)]  # as many of each: record.py checks
    v = Verdict(what, as_printed(statistics.median(ratios)), bound, True, load_can_fake,
                timed=timed)
    if v.met:
        return v
    return v._replace(shown=more_than_chance(sum(r > bound for r in ratios),
                                             sum(r < bound for r in ratios)))


def more_than_chance(past, below):
    """Whether past counts more than chance would, where each of past +
    below fell on either side alike: a one-sided sign test."""
    counted = past + below
    p = sum(math.comb(counted, k) for k in range(past, counted + 1)) / 2**counted
    return p < SIGNIFICANCE


def judge(record):
    """Every verdict on the record's paths, each against the fastest mix of
    the limit at its instruction set, on a's growth, start-up and reading,
    and against the commit that --against named, where it named one."""
    def of(s, bare):
        return min((m for m in record.mixes if m.instruction_set == s and m.bare == bare),
                   key=lambda m: record.work(LARGE, m.target))

    limits = {s: of(s, False) for s in record.sets}
    bare = {s: of(s, True) for s in record.sets}

    def work(case, program):
        """(timings, doing nothing's fastest run in the same case)."""
        return record.times[case][program], record.fastest(case, DO_NOTHING)

    def whole(case, program):
        return record.times[case][program], 0.0

    verdicts = []
    for p in record.paths:
        mix = limits[p.instruction_set].target
        a, limit = work(LARGE, p.program), work(LARGE, mix)
        timed = ((LARGE, p.program), (LARGE, mix))
        verdicts += [
            verdict(f"{p.program} against its limit", a, limit, LEVEL[p.instruction_set].goal,
                    True, True, timed),
            verdict(f"{p.program}: work skipped", a, limit, SKIPPED, False, False, timed)]
    verdicts += [
        verdict(f"{A} growth", work(LARGE, A), work(HALF, A), GOAL_GROWTH, False, False,
                ((LARGE, A), (HALF, A))),
        paired_verdict(f"{A} start-up", record.times[START][A], record.times[START][DO_NOTHING],
                       GOAL_START, ((START, A), (START, DO_NOTHING))),
        verdict(f"{A} reading", whole(SPACES, A), whole(SPACES, REFERENCE), GOAL_READER, True,
                True, ((SPACES, A), (SPACES, REFERENCE)))]
    if record.against:
        rev = record.against["label"]
        for p in record.paths:
            theirs = p.of(record.against)
            verdicts.append(verdict(f"{p.program} against {rev}", work(LARGE, p.program),
                                    work(LARGE, theirs), GOAL_AGAINST, True, False,
                                    ((LARGE, p.program), (LARGE, theirs))))
        theirs = record.paths[0].of(record.against)
        verdicts += [
            paired_verdict(f"{A} start-up against {rev}", record.times[START][A],
                           record.times[START][theirs], GOAL_AGAINST,
                           ((START, A), (START, theirs)), load_can_fake=False),
            verdict(f"{A} reading against {rev}", whole(SPACES, A), whole(SPACES, theirs),
                    GOAL_AGAINST, True, False, ((SPACES, A), (SPACES, theirs)))]
    verdicts += [v for p in record.paths for v in pick(record, p).verdicts]
    return Judgement(limits, bare, verdicts, record.load > BUSY)


class Pick(NamedTuple):
    """a's pick on one path, in the pick's batch."""
    work: dict  # {candidate's target: its fastest run less doing nothing's}
    fastest: str  # the target of the fastest candidate
    picked: list  # [the target each run of a-says picked]
    ratios: list  # [a-says' work over the fastest candidate's, pass by pass]
    past: float  # the share of the ratios past PICK_PAST
    below: float  # the share of the ratios as far below, under 1 / PICK_PAST
    verdicts: list  # [Verdict]


def pick(record, p):
    """The pick's verdicts on the path p, and their figures."""
    times = record.times[PICK]
    nothing = min(times[DO_NOTHING])
    targets = candidates(record.mixes, p.instruction_set)
    work = {t: min(times[t]) - nothing for t in targets}
    fastest = min(targets, key=work.get)
    picked = [targets[c] for c in record.picks[p.says]]
    wrong = sum(as_printed(work[t] / work[fastest]) > PICK_WRONG for t in picked)
    says, best = [t - nothing for t in times[p.says]], [t - nothing for t in times[fastest]]
    ratios = [x / y for x, y in zip(says, best)]
    timed = tuple((PICK, x) for x in (DO_NOTHING, p.says, *targets))
    past = sum(as_printed(r) > PICK_PAST for r in ratios)
    below = sum(as_printed(1 / r) > PICK_PAST for r in ratios)
    # Shown beyond the spread where, the passes that the goal allows past
    # set aside, more are past than below by more than chance.
    beyond = share(f"{p.program}'s pick past {PICK_PAST:.2f} of the fastest candidate, more than"
                   " as far below", (past - below) / len(ratios), GOAL_PAST, timed)
    allowed = math.floor(GOAL_PAST / 100 * len(ratios))
    beyond = beyond._replace(shown=more_than_chance(max(past - allowed, 0), below))
    verdicts = [
        share(f"{p.program}: wrong picks", wrong / len(picked), GOAL_WRONG, timed),
        paired_verdict(f"{p.program}'s pick against the fastest candidate", says, best,
                       GOAL_PICK, timed),
        beyond,
        share(f"{p.program}'s trial", statistics.median(record.trial_costs[p.says]), GOAL_TRIAL,
              timed)]
    return Pick(work, fastest, picked, ratios, past / len(ratios), below / len(ratios), verdicts)
