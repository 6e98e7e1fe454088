"""The record of one benchmark run, as bench/run --save writes it and
--from reads it: the machine, what was built, and every timing taken.
Judging (judging.py) and reporting (report.py) read nothing else, so a run
made on one machine can be judged and printed on any other.

Every timing is keyed by its case, an n as a decimal string or "spaces",
and by its program, named by its build's label as the tables print it, a
slash and its CMake target: "release/a", "portable/job-avx2-6-6-3",
"release/do-nothing"; a path of a that the processor's wider instruction
sets were hidden from adds "@" and the set it takes: "portable/a@SSE2".
bench/README.md lists the fields."""

import json
from typing import NamedTuple

FORMAT = 3  # raised whenever a field changes meaning or a needed one is added
# Why a record of an earlier format is refused.
FORMATS = {1: "its limit's mixes were bench/job.cpp's, not a's own loop",
           2: "its bare multiplier was bench/multiplier.cpp, not a's own loop"}

# The cases.
LARGE = "2147483647"  # the worst case: 1,073,741,822 multiplications
HALF = "1073741824"  # half as many
START = "8"  # a run that is all start-up
SHORT = ["10000", "1000000", "100000000"]  # short runs, and the reference's loop growing
SPACES = "spaces"  # white space, then START: the reader

# The targets, as CMakeLists.txt and bench/CMakeLists.txt name them; the
# mixes are listed by bench/CMakeLists.txt in bench/mixes.txt.
A = "a"
DO_NOTHING = "do-nothing"  # start-up alone
REFERENCE = "reference"  # one running product, built -O2; reads with scanf
REFERENCE_TUNED = "reference-tuned"  # the same, built -O3 with a's -march


# The instruction sets of a's paths, widest first; every x86-64 has SSE2.
INSTRUCTION_SETS = ["AVX-512", "AVX2", "SSE4.1", "SSE2"]


class Mix(NamedTuple):
    """One of the mixes, a's loop at one instruction set and shape: a's
    job (the limit's) or the bare multiplier's, its factors held."""
    target: str
    instruction_set: str  # the loop's, of INSTRUCTION_SETS
    vectors: int
    steppers: int  # the vectors of factors, each stepped once a round; 0: none, held
    scalars: int

    @property
    def job(self):
        return self.steppers > 0


class Build(NamedTuple):
    """a as built in one tree, with the mixes beside it."""
    label: str  # as the tables print it: release, portable, a -march=LEVEL
    instruction_set: str  # the widest that the tree's compiler builds for

    def program(self, target):
        return f"{self.label}/{target}"

    @property
    def a(self):
        return self.program(A)


class Path(NamedTuple):
    """a as a user gets it on this processor, judged against the limit of
    its instruction set: each build taking the widest, and portable with
    the wider ones hidden, each narrower set in turn."""
    label: str  # as the verdicts name it: release, portable, portable@SSE2
    program: str  # as the timings name it: release/a, portable/a@SSE2
    instruction_set: str


class Batch(NamedTuple):
    """What one hyperfine run in each round times."""
    what: str  # as the progress line names it
    work: bool  # where the work is measured, each run less doing nothing's
    commands: list  # [(case, program)]


class Record(NamedTuple):
    machine: dict  # vendor, model, cores, kernel
    sets: list  # the instruction sets that the processor runs, widest first
    compiler: str  # its version line
    commit: dict  # id, and whether the tree had changes
    march: str
    rounds: int
    load: float  # processors' worth of other work while timing
    builds: list  # [Build], the one for march first
    mixes: list  # [Mix]
    sizes: dict  # {program: bytes}
    timing: dict  # warmup, runs and work_runs a round, loops: {case: runs in one timing}
    spaces: int  # bytes of white space before START in the SPACES case
    times: dict  # {case: {program: [seconds of one run, from each timing]}}

    @property
    def tuned(self):
        return self.builds[0]

    @property
    def portable(self):
        return self.builds[1]

    @property
    def paths(self):
        return paths(self.builds, self.sets)

    def mix_program(self, mix):
        """The mixes are timed in one tree: their loops are a's assembly,
        the same at every level."""
        return self.portable.program(mix.target)

    def fastest(self, case, program):
        return min(self.times[case][program])

    def work(self, case, program):
        """The program's fastest run less doing nothing's, in the same case."""
        return self.fastest(case, program) - self.fastest(case, self.tuned.program(DO_NOTHING))


def paths(builds, sets):
    """Each build's, then portable's narrower ones."""
    portable = builds[1]
    return [*(Path(b.label, b.a, sets[0]) for b in builds),
            *(Path(f"{portable.label}@{s}", f"{portable.a}@{s}", s) for s in sets[1:])]


def batches(builds, mixes, sets):
    """What each round times, in order: every (case, program) a record
    holds timings of. Doing nothing and the reference are built once, in
    the tree for march, the first build; the mixes in the portable tree
    (Record.mix_program)."""
    tuned, portable = builds
    nothing, reference = tuned.program(DO_NOTHING), tuned.program(REFERENCE)
    both = [b.a for b in builds]
    narrower = [p.program for p in paths(builds, sets)[len(builds):]]
    every = [Batch(f"n = {START}", False, [(START, p) for p in (nothing, *both)])]
    every += [Batch(f"n = {n}", False, [(n, p) for p in (reference, *both)]) for n in SHORT]
    every.append(Batch("the reference's whole runs", False,
                       [(HALF, reference), (LARGE, reference),
                        (LARGE, tuned.program(REFERENCE_TUNED))]))
    # The work: a at both n and its narrower paths between two times of
    # doing nothing, then every mix.
    every.append(Batch("the work", True,
                       [(HALF, nothing), *((n, p) for p in both for n in (HALF, LARGE)),
                        *((LARGE, p) for p in narrower), (LARGE, nothing),
                        *((LARGE, portable.program(m.target)) for m in mixes)]))
    every.append(Batch("the white space", False, [(SPACES, p) for p in (reference, *both)]))
    return every


class RecordError(Exception):
    """What is wrong with a record, said in one line."""


def save(record, path):
    data = record._asdict()
    data["builds"] = [b._asdict() for b in record.builds]
    data["mixes"] = [m._asdict() for m in record.mixes]
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"format": FORMAT, **data}, f, indent=1)
        f.write("\n")


def load(path):
    """The record saved in path; RecordError where there is none."""
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except OSError as e:
        raise RecordError(e.strerror) from e
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        raise RecordError(f"not JSON: {e}") from e
    return from_json(data)


def field(data, path, kind, within=""):
    """data's field at path, its keys joined by dots, of the given kind;
    within names data itself in the record, where it is not the whole."""
    value = data
    for key in path.split("."):
        if not isinstance(value, dict) or key not in value:
            raise RecordError(f"no field {within}{path}")
        value = value[key]
    kinds = kind if isinstance(kind, tuple) else (kind,)
    if not isinstance(value, kinds) or (isinstance(value, bool) and bool not in kinds):
        raise RecordError(f"field {within}{path} is not {kind_name(kind)}")
    return value


def kind_name(kind):
    names = {str: "a string", int: "a whole number", bool: "true or false", list: "a list",
             dict: "an object", (int, float): "a number", (str, type(None)): "a string or null",
             (bool, type(None)): "true, false or null"}
    return names[kind]


def from_json(data):
    """The record that data, a record's parsed JSON, holds: every field and
    every timing that judging and reporting read, or RecordError naming the
    first one missing."""
    if not isinstance(data, dict) or "format" not in data:
        raise RecordError("not a record of bench/run: no field format")
    if data["format"] != FORMAT:
        kind = data["format"]
        why = f" ({FORMATS[kind]})" if isinstance(kind, int) and kind in FORMATS else ""
        raise RecordError(f"format {kind!r}{why}, where this bench/run reads format {FORMAT}")
    number = (int, float)
    sets = field(data, "sets", list)
    if sets != [s for s in INSTRUCTION_SETS if s in sets] or sets[-1:] != ["SSE2"]:
        raise RecordError(f"sets {sets!r}: not instruction sets widest first, down to SSE2")
    builds = [Build(field(b, "label", str, f"builds.{i}."),
                    field(b, "instruction_set", str, f"builds.{i}."))
              for i, b in enumerate(field(data, "builds", list))]
    if len(builds) != 2:
        raise RecordError(f"{len(builds)} builds, not 2")
    for b in builds:
        if b.instruction_set not in INSTRUCTION_SETS:
            raise RecordError(f"build {b.label}: no instruction set {b.instruction_set!r}")
    mixes = [Mix(*(field(m, name, kind, f"mixes.{i}.") for name, kind in
                   (("target", str), ("instruction_set", str), ("vectors", int),
                    ("steppers", int), ("scalars", int))))
             for i, m in enumerate(field(data, "mixes", list))]
    for m in mixes:
        if m.instruction_set not in INSTRUCTION_SETS:
            raise RecordError(f"mix {m.target}: no instruction set {m.instruction_set!r}")
    for s in sets:
        for job, what in ((True, "a's job"), (False, "the bare multiplier")):
            if not any(m.instruction_set == s and m.job == job for m in mixes):
                raise RecordError(f"mixes: none of {what} at {s}")
    record = Record(
        machine={k: field(data, f"machine.{k}", kind) for k, kind in
                 (("vendor", str), ("model", str), ("cores", int), ("kernel", str))},
        sets=sets,
        compiler=field(data, "compiler", str),
        commit={"id": field(data, "commit.id", (str, type(None))),
                "changed": field(data, "commit.changed", (bool, type(None)))},
        march=field(data, "march", str),
        rounds=field(data, "rounds", int),
        load=field(data, "load", number),
        builds=builds,
        mixes=mixes,
        sizes=field(data, "sizes", dict),
        timing={"warmup": field(data, "timing.warmup", int),
                "runs": field(data, "timing.runs", int),
                "work_runs": field(data, "timing.work_runs", int),
                "loops": {case: field(data, f"timing.loops.{case}", int)
                          for case in field(data, "timing.loops", dict)}},
        spaces=field(data, "spaces", int),
        times=field(data, "times", dict))
    every = batches(builds, mixes, sets)
    for batch in every:
        for case, program in batch.commands:
            runs = field(data, f"times.{case}", dict).get(program)
            if not runs or not all(isinstance(t, number) and t > 0 for t in runs):
                raise RecordError(f"times.{case}: no timings of {program}, or not all positive")
    # A pass times each program of a batch once: start-up is judged pass by
    # pass.
    for batch in every:
        counts = {len(data["times"][case][program]) for case, program in batch.commands}
        if len(counts) > 1:
            raise RecordError(f"times: {batch.what}, not as many timings of each program")
    # Work is a run less doing nothing's, and a ratio's denominator.
    nothing = builds[0].program(DO_NOTHING)
    for batch in (b for b in every if b.work):
        for case, program in batch.commands:
            if program != nothing and record.fastest(case, program) <= record.fastest(case, nothing):
                raise RecordError(f"times.{case}: {program} no slower than doing nothing")
    for program in (builds[0].program(DO_NOTHING), *(b.a for b in builds)):
        if not isinstance(record.sizes.get(program), int):
            raise RecordError(f"sizes: no size of {program}")
    return record
