"""The record of one benchmark run, as bench/run --save writes it and
--from reads it: the machine, what was built, and every timing taken.
Judging (judging.py) and reporting (report.py) read nothing else, so a run
made on one machine can be judged and printed on any other.

Every timing is keyed by its case, an n as a decimal string or "spaces",
and by its program, named by its build's label as the tables print it, a
slash and its CMake target: "release/a", "portable/job-avx2-6-6-3",
"release/do-nothing"; a path of a that the processor's wider instruction
sets were hidden from adds "@" and the set it takes: "portable/a@SSE2".
record.schema.json declares the fields, their types and what each holds."""

import collections
import json
import os
from typing import NamedTuple

# The record's form, and in it the instruction sets of a's paths, widest
# first; every x86-64 has SSE2.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "record.schema.json"),
          encoding="utf-8") as schema_file:
    SCHEMA = json.load(schema_file)
FORMAT = SCHEMA["properties"]["format"]["const"]
# Why a record of an earlier format is refused.
FORMATS = {1: "its limit's mixes were bench/job.cpp's, not a's own loop",
           2: "its bare multiplier was bench/multiplier.cpp, not a's own loop",
           3: "its short runs were timed as loops of runs from sh, and no verdict within the"
              " timings' spread was timed further"}
INSTRUCTION_SETS = SCHEMA["definitions"]["set"]["enum"]


def fields(schema):
    return [name for name in schema["required"] if name != "format"]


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


PROPERTIES = SCHEMA["properties"]


class Mix(collections.namedtuple("Mix", fields(PROPERTIES["mixes"]["items"]))):
    """One of the mixes, a's loop at one instruction set and shape: a's
    job (the limit's) or the bare multiplier's, its factors held."""

    @property
    def job(self):
        return self.steppers > 0


class Build(collections.namedtuple("Build", fields(PROPERTIES["builds"]["items"]))):
    """a as built in one tree, with the mixes beside it."""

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
    """What each round times, a pass over its commands at a time."""
    what: str  # as the progress line names it
    work: bool  # where the work is measured, each run less doing nothing's
    commands: list  # [(case, program)]

    @property
    def paired(self):
        """Judged pass by pass: start-up."""
        return self.commands[0][0] == START


class Record(collections.namedtuple("Record", fields(SCHEMA))):
    """A run's record: its fields as record.schema.json has them, builds
    and mixes as Build and Mix."""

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


# How a refusal names a type of the schema.
KINDS = {"string": "a string", "integer": "a whole number", "number": "a number",
         "boolean": "true or false", "array": "a list", "object": "an object",
         ("string", "null"): "a string or null", ("boolean", "null"): "true, false or null"}


def refusal(error):
    """One line for the schema's error: the field, and what is wrong."""
    at = ".".join(map(str, error.absolute_path))
    value, kind = error.validator_value, error.validator
    if kind == "required":
        missing = next(name for name in value if name not in error.instance)
        return f"no field {at + '.' if at else ''}{missing}"
    if kind == "type":
        return f"field {at} is not {KINDS[tuple(value) if isinstance(value, list) else value]}"
    if kind == "enum":
        return f"field {at} is {error.instance!r}, not one of {', '.join(value)}"
    if kind == "uniqueItems":
        return f"field {at} holds an item twice"
    if kind in ("minItems", "maxItems"):
        return f"field {at} has {len(error.instance)} items, not {value}"
    if kind in ("minimum", "exclusiveMinimum"):
        return f"field {at} is {error.instance!r}, not {'above' if kind[0] == 'e' else 'at least'}" \
               f" {value}"
    return f"field {at}: {error.message}"


def from_json(data):
    """The record that data, a record's parsed JSON, holds: every field
    that record.schema.json declares, of its type, and every timing that
    judging and reporting read, or RecordError saying what is wrong."""
    import jsonschema  # pylint: disable=import-outside-toplevel

    if not isinstance(data, dict) or "format" not in data:
        raise RecordError("not a record of bench/run: no field format")
    if data["format"] != FORMAT:
        kind = data["format"]
        why = f" ({FORMATS[kind]})" if isinstance(kind, int) and kind in FORMATS else ""
        raise RecordError(f"format {kind!r}{why}, where this bench/run reads format {FORMAT}")
    error = jsonschema.exceptions.best_match(jsonschema.Draft7Validator(SCHEMA).iter_errors(data))
    if error is not None:
        raise RecordError(refusal(error))
    sets = data["sets"]
    if sets != [s for s in INSTRUCTION_SETS if s in sets] or sets[-1:] != ["SSE2"]:
        raise RecordError(f"sets {sets!r}: not instruction sets widest first, down to SSE2")
    record = Record(**{name: data[name] for name in Record._fields})
    record = record._replace(builds=[Build(**b) for b in record.builds],
                             mixes=[Mix(**m) for m in record.mixes])
    for s in sets:
        for job, what in ((True, "a's job"), (False, "the bare multiplier")):
            if not any(m.instruction_set == s and m.job == job for m in record.mixes):
                raise RecordError(f"mixes: none of {what} at {s}")
    every = batches(record.builds, record.mixes, sets)
    for batch in every:
        for case, program in batch.commands:
            if program not in data["times"].get(case, {}):
                raise RecordError(f"times.{case}: no timings of {program}")
    # A pass over start-up times each of its programs once: it is judged
    # pass by pass.
    for batch in (b for b in every if b.paired):
        if len({len(data["times"][case][program]) for case, program in batch.commands}) > 1:
            raise RecordError(f"times: {batch.what}, not as many timings of each program")
    # Work is a run less doing nothing's, and a ratio's denominator.
    nothing = record.tuned.program(DO_NOTHING)
    for batch in (b for b in every if b.work):
        for case, program in batch.commands:
            if program != nothing and record.fastest(case, program) <= record.fastest(case, nothing):
                raise RecordError(f"times.{case}: {program} no slower than doing nothing")
    for program in (nothing, *(b.a for b in record.builds)):
        if program not in record.sizes:
            raise RecordError(f"sizes: no size of {program}")
    return record
