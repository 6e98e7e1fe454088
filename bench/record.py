"""The record of one benchmark run, as bench/run --save writes it and
--from reads it: the machine, what was built, and every timing taken.
Judging (judging.py) and reporting (report.py) read nothing else, so a run
made on one machine can be judged and printed on any other.

Every timing is keyed by its case, an n as a decimal string, "spaces" or
"pick", and by its program, named as the tables print it: a CMake target,
"a", "limit-avx2-6-6-3", "do-nothing"; a path of a or a-says that the
processor's wider instruction sets were hidden from adds "@" and the set
it takes: "a@SSE2";
a built from the commit that --against names is named by that commit and
a slash: "b1f74d8/a", "b1f74d8/a@SSE2". record.schema.json declares the
fields, their types and what each holds."""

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
              " timings' spread was timed further",
           4: "a was built twice, for --march and for any x86-64, and its programs were named"
              " by those builds",
           5: "it has no field against: it was not timed against another commit",
           6: "it has no trial of a's pick: no a-says, nor a's candidates among the mixes"}
INSTRUCTION_SETS = SCHEMA["definitions"]["set"]["enum"]


def fields(schema):
    return [name for name in schema["required"] if name != "format"]


# The cases.
LARGE = "2147483647"  # the worst case: 1,073,741,822 multiplications
HALF = "1073741824"  # half as many
START = "8"  # a run that is all start-up
SHORT = ["10000", "1000000", "100000000"]  # short runs, and the reference's loop growing
SPACES = "spaces"  # white space, then START: the reader
PICK = "pick"  # LARGE again, in the pick's own batch, judged pass by pass

# The targets, as CMakeLists.txt and bench/CMakeLists.txt name them; the
# mixes are listed by bench/CMakeLists.txt in bench/mixes.txt.
A = "a"
SAYS = "a-says"  # a saying each slice of its trial of the candidates
CANDIDATES = 4  # a's candidate shapes at each set, each forced by a mix
DO_NOTHING = "do-nothing"  # start-up alone
REFERENCE = "reference"  # one running product, built -O2; reads with scanf
REFERENCE_NATIVE = "reference-native"  # the same, built -O3 -march=native


PROPERTIES = SCHEMA["properties"]


class Mix(collections.namedtuple("Mix", fields(PROPERTIES["mixes"]["items"]))):
    """One of the mixes, a's loop at one instruction set and shape: the
    limit's, or the bare multiplier's, its factors held."""


class Path(NamedTuple):
    """a as a user gets it on this processor, judged against the limit of
    its instruction set: a taking the widest, and a with the wider ones
    hidden, each narrower set in turn."""
    program: str  # as the timings and the verdicts name it: a, a@SSE2
    instruction_set: str

    def of(self, against):
        """The same path of a as built from the commit against names."""
        return f"{against['label']}/{self.program}"

    @property
    def says(self):
        """a-says on the same path: a-says, a-says@SSE2."""
        return SAYS + self.program[len(A):]

    @property
    def first_path(self):
        """a.cpp's number of its set's first candidate: SSE2's is 0."""
        return CANDIDATES * (len(INSTRUCTION_SETS) - 1 - INSTRUCTION_SETS.index(
            self.instruction_set))


class Batch(NamedTuple):
    """What each round times, a pass over its commands at a time."""
    what: str  # as the progress line names it
    work: bool  # where the work is measured, each run less doing nothing's
    commands: list  # [(case, program)]

    @property
    def paired(self):
        """Judged pass by pass: start-up, and a's pick."""
        return self.commands[0][0] in (START, PICK)


class Record(collections.namedtuple("Record", fields(SCHEMA))):
    """A run's record: its fields as record.schema.json has them, mixes as
    Mix."""

    @property
    def paths(self):
        return paths(self.sets)

    def fastest(self, case, program):
        return min(self.times[case][program])

    def work(self, case, program):
        """The program's fastest run less doing nothing's, in the same case."""
        return self.fastest(case, program) - self.fastest(case, DO_NOTHING)


def paths(sets):
    """a, taking the widest set, then a at each narrower one."""
    return [Path(A, sets[0]), *(Path(f"{A}@{s}", s) for s in sets[1:])]


def candidates(mixes, instruction_set):
    """The targets of a's candidates at the set, forced, in a.cpp's order."""
    found = {m.candidate: m.target for m in mixes
             if m.instruction_set == instruction_set and m.candidate is not None}
    return [found[c] for c in range(CANDIDATES) if c in found]


def batches(mixes, sets, against):
    """What each round times, in order: every (case, program) a record
    holds timings of. a as built from the commit that against names, where
    one does, is timed beside a in the same batches, on the same cases."""
    every_path = [p.program for p in paths(sets)]
    theirs = [p.of(against) for p in paths(sets)] if against else []
    both = [A, *theirs[:1]]
    every = [Batch(f"n = {START}", False, [(START, p) for p in (DO_NOTHING, *both)])]
    every += [Batch(f"n = {n}", False, [(n, p) for p in (REFERENCE, A)]) for n in SHORT]
    every.append(Batch("the reference's whole runs", False,
                       [(HALF, REFERENCE), (LARGE, REFERENCE), (LARGE, REFERENCE_NATIVE)]))
    # The work: a at both n and every path between two times of doing
    # nothing, then every mix.
    every.append(Batch("the work", True,
                       [(HALF, DO_NOTHING), (HALF, A),
                        *((LARGE, p) for p in (*every_path, *theirs)), (LARGE, DO_NOTHING),
                        *((LARGE, m.target) for m in mixes)]))
    every.append(Batch("the white space", False, [(SPACES, p) for p in (REFERENCE, *both)]))
    # a-says on every path, beside each of its set's candidates forced.
    every.append(Batch("the pick", True, [(PICK, DO_NOTHING), *(
        (PICK, x) for p in paths(sets) for x in (p.says, *candidates(mixes, p.instruction_set)))]))
    return every


class RecordError(Exception):
    """What is wrong with a record, said in one line."""


def save(record, path):
    data = record._asdict()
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


def refusal(error):
    """One line for the schema's error: the field and jsonschema's own
    message, but where that would print a list or an object whole, a
    record's times perhaps, what kind it is."""
    at = ".".join(map(str, error.absolute_path))
    message = error.message
    if isinstance(error.instance, (dict, list)) and error.validator != "required":
        kind = "a list" if isinstance(error.instance, list) else "an object"
        message = message.replace(repr(error.instance), kind, 1)
    return f"field {at}: {message}" if at else message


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
    record = record._replace(mixes=[Mix(**m) for m in record.mixes])
    for s in sets:
        for bare, what in ((False, "the limit"), (True, "the bare multiplier")):
            if not any(m.instruction_set == s and m.bare == bare for m in record.mixes):
                raise RecordError(f"mixes: none of {what} at {s}")
        marked = [m for m in record.mixes if m.instruction_set == s and m.candidate is not None]
        if sorted(m.candidate for m in marked) != list(range(CANDIDATES)) or \
                any(m.bare for m in marked):
            raise RecordError(f"mixes: not each of a's {CANDIDATES} candidates at {s} once,"
                              " of the limit's")
    every = batches(record.mixes, sets, record.against)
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
    for batch in (b for b in every if b.work):
        for case, program in batch.commands:
            if program != DO_NOTHING and \
                    record.fastest(case, program) <= record.fastest(case, DO_NOTHING):
                raise RecordError(f"times.{case}: {program} no slower than doing nothing")
    # Each run of a-says picked a candidate, at a cost.
    for p in record.paths:
        for field in ("picks", "trial_costs"):
            if len(data[field].get(p.says, [])) != len(data["times"][PICK][p.says]):
                raise RecordError(f"{field}.{p.says}: not one for each of its timings")
    for program in (DO_NOTHING, A):
        if program not in record.sizes:
            raise RecordError(f"sizes: no size of {program}")
    return record
