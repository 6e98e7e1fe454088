"""bench/run's measuring: builds a and its peers with the bench preset,
times them and returns the record of the run (record.py), with the
machine's facts and the load while timing. It prints nothing but its
progress, on standard error.

Each round times every batch of record.batches in turn. Within a batch the
programs are timed in alternation, one run each in every pass over them,
so that a drift of the machine between passes lands on every program alike
instead of whole in the ratio of two; in the pick's batch each path's
a-says and candidates take a fresh order each pass (fresh_order). A
timing is one run, from posix_spawn to wait4: the same cost of starting a
program lands on every program, and doing nothing's timings show it.
After the rounds, the verdicts still within the timings' spread
(judging.py) are timed further in the same way."""

import contextlib
import os
import platform
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from judging import judge
from record import (A, CANDIDATES, DO_NOTHING, INSTRUCTION_SETS, LARGE, PICK, REFERENCE,
                    REFERENCE_NATIVE, SAYS, SPACES, START, Mix, Record, batches, paths)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SPACES_BYTES = 50 * 10**6  # of white space before START, for the reader
WARMUP = 1  # untimed runs of each program, before a batch's first pass
RUNS = 5  # passes over each batch in a round
WORK_RUNS = 20  # the same where the work is measured
# The same at START: a's whole run there is within some tenths of doing
# nothing's, and the spread of its timings as wide, so a start-up 1.2 times
# doing nothing's is shown beyond the spread only with many timings, each
# under a millisecond.
START_RUNS = 500
# The same over a's pick: each pass a run of a-says on each path, whose
# every pick counts toward 1 in 20 wrong at most.
PICK_RUNS = 50
BLOCK = 10  # seconds of passes between two judgements, when timing further
STAT = "/proc/stat"  # the processors' times, read before and after timing
CPUINFO = "/proc/cpuinfo"

# Each instruction set but SSE2, which every x86-64 has: the macro that the
# compiler predefines for it, its flag in CPUINFO, and its name in the C
# library's glibc.cpu.hwcaps tunable, which hides it from a's choice of
# path (a.cpp).
WIDER = {"AVX-512": ("__AVX512F__", "avx512f", "AVX512F"), "AVX2": ("__AVX2__", "avx2", "AVX2"),
         "SSE4.1": ("__SSE4_1__", "sse4_1", "SSE4_1")}


class Failed(Exception):
    """A build or a tool failed; what it printed, then a line saying so."""


class BadRevision(Exception):
    """--against names no commit of this repository."""


def say(*args):
    print("bench/run:", *args, file=sys.stderr, flush=True)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


def cmake(*args, cwd=ROOT):
    say(shlex.join(["cmake", *args]))
    done = subprocess.run(["cmake", *args], cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, check=False)
    if done.returncode != 0:
        raise Failed(f"{done.stdout}bench/run: cmake failed with status {done.returncode}")


def git(*args):
    return run("git", *args, cwd=ROOT).strip()


def revision(given):
    """{given, commit, label}: the commit that given names, and its short
    name; BadRevision where it names none."""
    try:
        commit = git("rev-parse", "--verify", "--quiet", "--end-of-options", given + "^{commit}")
        label = git("rev-parse", "--short", commit)
    except (OSError, subprocess.CalledProcessError) as e:
        raise BadRevision(f"bench/run: --against {given}: not a commit of this repository") from e
    return {"given": given, "commit": commit, "label": label}


def tree():
    return os.path.join(ROOT, "build", "bench")


def against_tree():
    return os.path.join(ROOT, "build", "bench-against")


def build(against=None):
    """[tree]: this tree's, configured with the bench preset, the release
    preset's settings with the benchmark's programs, and built whole; and
    where against names a commit, a built from it by its own release
    preset, its source checked out in a git worktree beside, for the
    build alone."""
    trees = [tree()]
    cmake("--preset", "bench", "-B", trees[0])
    cmake("--build", trees[0])
    if against:
        trees.append(against_tree())
        source = trees[1] + "-source"
        # Left by a run stopped short.
        with contextlib.suppress(subprocess.CalledProcessError):
            git("worktree", "remove", "--force", source)
        shutil.rmtree(source, ignore_errors=True)
        git("worktree", "prune")
        say(f"git worktree add --detach {source} {against['commit']}")
        try:
            git("worktree", "add", "--detach", source, against["commit"])
        except subprocess.CalledProcessError as e:
            raise Failed(f"{e.stderr}bench/run: git worktree add failed with status"
                         f" {e.returncode}") from e
        try:
            cmake("--preset", "release", "-B", trees[1], "-DBUILD_TESTING=OFF", cwd=source)
            cmake("--build", trees[1], "--target", A)
        finally:
            git("worktree", "remove", "--force", source)
    return trees


def cached(tree, name):
    with open(os.path.join(tree, "CMakeCache.txt"), encoding="utf-8") as f:
        return re.search(rf"^{name}:\w+=(.*)$", f.read(), re.M).group(1)


def widest(defines):
    """The widest of INSTRUCTION_SETS that a compiler's predefined macros
    (its -dM -E output) show."""
    names = set(re.findall(r"^#define (\w+)", defines, re.M))
    return next(s for s in INSTRUCTION_SETS if s not in WIDER or WIDER[s][0] in names)


def instruction_sets(cpuinfo):
    """The instruction sets that the processor runs, widest first, as its
    first processor's flags in CPUINFO show them."""
    found = re.search(r"^flags\s*:(.*)$", cpuinfo, re.M)
    flags = set(found.group(1).split()) if found else set()
    return [s for s in INSTRUCTION_SETS if s not in WIDER or WIDER[s][1] in flags]


def hiding(instruction_set):
    """The GLIBC_TUNABLES that hide every set wider than this one."""
    wider = INSTRUCTION_SETS[:INSTRUCTION_SETS.index(instruction_set)]
    return "glibc.cpu.hwcaps=" + ",".join("-" + WIDER[s][2] for s in wider)


def instruction_set(tree):
    """The instruction set that the tree's compiler builds for with its
    flags."""
    flags = shlex.split(cached(tree, "CMAKE_CXX_FLAGS"))
    return widest(run(cached(tree, "CMAKE_CXX_COMPILER"), *flags, "-dM", "-E", "-x", "c++",
                      os.devnull))


def executables(trees, mixes, sets, against):
    """{program: (its path, the GLIBC_TUNABLES it runs with, or "")}: a on
    each path, the wider sets hidden from it on the narrower ones, the
    mixes and the peers, in this tree; and REV's a on each path, in the
    tree against names."""
    exe = {p.program: (os.path.join(trees[0], A), hiding(p.instruction_set) if i else "")
           for i, p in enumerate(paths(sets))}
    exe.update({p.says: (os.path.join(trees[0], "bench", SAYS), hiding(p.instruction_set) if i
                         else "") for i, p in enumerate(paths(sets))})
    for target in (*(m.target for m in mixes), REFERENCE, REFERENCE_NATIVE, DO_NOTHING):
        exe[target] = (os.path.join(trees[0], "bench", target), "")
    if against:
        for i, p in enumerate(paths(sets)):
            exe[p.of(against)] = (os.path.join(trees[1], A), hiding(p.instruction_set) if i else "")
    return exe


def cpuinfo():
    with open(CPUINFO, encoding="utf-8") as f:
        return f.read()


def machine():
    info = cpuinfo()

    def said(key):
        found = re.search(rf"^{key}\s*:\s*(.*)$", info, re.M)
        return found.group(1) if found else "unknown"

    return {"vendor": said("vendor_id"), "model": said("model name"), "cores": os.cpu_count(),
            "kernel": platform.release()}


def commit():
    """The commit checked out and whether the tree had changes; None for
    both outside a git work tree."""
    try:
        head = run("git", "rev-parse", "HEAD", cwd=ROOT).strip()
        changed = bool(run("git", "status", "--porcelain", "--untracked-files=no", cwd=ROOT))
    except (OSError, subprocess.CalledProcessError):
        return {"id": None, "changed": None}
    return {"id": head, "changed": changed}


def time_one(program, input_path, said=None):
    """Seconds from starting the program, (path, GLIBC_TUNABLES or ""), on
    the input, its output thrown away, and its standard error written to
    the file said where given, to its end; Failed where it does not exit
    with status 0."""
    path, tunables = program
    env = {k: v for k, v in os.environ.items() if k != "GLIBC_TUNABLES"}
    if tunables:
        env["GLIBC_TUNABLES"] = tunables
    actions = [(os.POSIX_SPAWN_OPEN, 0, input_path, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
    # Opened here, not in the program's time: emptying the file of the run
    # before took some 0.1 ms of a run of 33 ms on the Ice Lake-SP.
    with contextlib.ExitStack() as stack:
        if said is not None:
            fd = os.open(said, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            stack.callback(os.close, fd)
            actions.append((os.POSIX_SPAWN_DUP2, fd, 2))
        start = time.perf_counter()
        pid = os.posix_spawn(path, [path], env, file_actions=actions)
        _, status, _ = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
    if status != 0:
        how = (f"was killed by signal {os.WTERMSIG(status)}" if os.WIFSIGNALED(status)
               else f"exited with status {os.WEXITSTATUS(status)}")
        raise Failed(f"bench/run: {path} {how} on {os.path.basename(input_path)}")
    return round(seconds, 9)


SLICE = re.compile(r"a: slice of (\d+) factors from \d+: path (\d+), (\d+) ticks")


def trial(text, first_path):
    """(the candidate picked, the trial's own cost) from what a-says wrote,
    a line a slice, the last the rest with the candidate picked: the ticks
    of the slices before it, the lead-in's and the trial's, less what their
    factors would take at the rest's ticks a factor, over every slice's
    ticks; Failed where it said no trial, or a path not of its set."""
    slices = [tuple(map(int, m.groups())) for m in SLICE.finditer(text)]
    if len(slices) < 2 or not 0 <= slices[-1][1] - first_path < CANDIDATES:
        raise Failed(f"bench/run: {SAYS} said no trial of its candidates at its set:\n{text}")
    factors, _, ticks = slices[-1]
    cost = sum(t - f * ticks / factors for f, _, t in slices[:-1]) / sum(t for *_, t in slices)
    return slices[-1][1] - first_path, round(cost, 6)


def untimed(trials):
    """trials, but that what is added to it is thrown away."""
    return {"firsts": trials["firsts"], "picks": {}, "trial_costs": {}}


def fresh_order(commands, says, order):
    """commands, each a-says of says and the candidates after it up to the
    next a-says shuffled by the random.Random order. The machine's speed
    drifts within a pass too: a program always timed just after another
    would be timed at another speed than one always timed later, and a
    pick judged pass by pass would follow that place, not the pick."""
    groups = []
    for c in commands:
        if c[1] in says or not groups:
            groups.append([])
        groups[-1].append(c)
    for g in groups:
        if g[0][1] in says:
            order.shuffle(g)
    return [c for g in groups for c in g]


def time_pass(tmp, commands, exe, times, trials, order):
    """Times each command, (case, program), once in turn, those of the pick
    in a fresh order (fresh_order) drawn from order, adding each
    timing to times: {case: {program: [seconds]}}; and for each run of
    a-says on a path, trials["firsts"] giving it the path's first_path,
    what its trial picked and what it cost to trials["picks"] and
    trials["trial_costs"]: {program: [...]}. a-says' standard error is a
    file, read after the run's timing."""
    for case, p in fresh_order(commands, trials["firsts"], order):
        said = os.path.join(tmp, "said") if p in trials["firsts"] else None
        seconds = time_one(exe[p], os.path.join(tmp, case), *([said] if said else []))
        times.setdefault(case, {}).setdefault(p, []).append(seconds)
        if said:
            with open(said, encoding="utf-8") as f:
                pick, cost = trial(f.read(), trials["firsts"][p])
            trials["picks"].setdefault(p, []).append(pick)
            trials["trial_costs"].setdefault(p, []).append(cost)


def snapshot():
    """(wall seconds, seconds that the processors were busy, seconds of
    processor time that this process and the children it waited for used)."""
    with open(STAT, encoding="ascii") as f:
        user, nice, system, _, _, irq, softirq, steal = map(int, f.readline().split()[1:9])
    busy = (user + nice + system + irq + softirq + steal) / os.sysconf("SC_CLK_TCK")
    own = os.times()
    return time.monotonic(), busy, own.user + own.system + own.children_user + own.children_system


def others(before, after):
    """Processors' worth of time that something else took between two
    snapshots: steal time, which the host gave to others, included."""
    wall, busy, own = (a - b for a, b in zip(after, before))
    return max(0.0, (busy - own) / wall)


def clock(seconds):
    return f"{int(seconds) // 60}:{int(seconds) % 60:02d}"


def time_rounds(tmp, every, exe, rounds, times, trials, order):
    took = [0.0] * len(every)  # seconds that each batch took in the last round
    first = time.monotonic()
    for i in range(rounds):
        for j, batch in enumerate(every):
            so_far = time.monotonic() - first
            left = ""
            if i > 0:
                rest = sum(took[j:]) + (rounds - i - 1) * sum(took)
                left = f", about {clock(rest)} left"
            say(f"round {i + 1} of {rounds}: {batch.what}, {len(batch.commands)} programs"
                f" ({clock(so_far)} so far{left})")
            start = time.monotonic()
            passes = WORK_RUNS if batch.work else RUNS
            if batch.paired:
                passes = PICK_RUNS if batch.commands[0][0] == PICK else START_RUNS
            if i == 0:
                for _ in range(WARMUP):
                    time_pass(tmp, batch.commands, exe, {}, untimed(trials), order)
            for _ in range(passes):
                time_pass(tmp, batch.commands, exe, times, trials, order)
            took[j] = time.monotonic() - start


def time_further(tmp, every, exe, times, trials, order, within, budget):
    """Times the programs of the verdicts that within(times) finds within
    the timings' spread further, in alternation, a block of passes at a
    time, until it finds none or budget seconds are spent: the seconds
    spent. A pass over start-up times each of its programs, which are
    judged pass by pass."""
    start = time.monotonic()
    while True:
        left, spent = within(times), time.monotonic() - start
        if not left or spent >= budget:
            return round(spent, 1)
        say(f"within the timings' spread: {'; '.join(v.what for v in left)}; timing them"
            f" further ({clock(spent)} of {clock(budget)})")
        wanted = {command for v in left for command in v.timed}
        commands = [c for b in every if wanted & set(b.commands)
                    for c in b.commands if b.paired or c in wanted]
        end = time.monotonic() + min(BLOCK, budget - spent)
        while time.monotonic() < end:
            time_pass(tmp, commands, exe, times, trials, order)


def write_inputs(tmp, cases):
    for case in cases:
        with open(os.path.join(tmp, case), "wb") as f:
            if case == SPACES:
                f.write(b" \t\n\v\f\r" * (SPACES_BYTES // 6) + f"{START}\n".encode())
            elif case == PICK:
                f.write(f"{LARGE}\n".encode())
            else:
                f.write(f"{case}\n".encode())


def measure(rounds, budget, against=None):
    """The record of building and timing every program, then the verdicts
    still within the timings' spread for up to budget seconds more; a
    built from the commit that against names, where it names one, timed
    beside this tree's."""
    built = commit()  # as it was built, whatever changes while timing
    trees = build(against)
    sets = instruction_sets(cpuinfo())
    with open(os.path.join(trees[0], "bench", "mixes.txt"), encoding="utf-8") as f:
        mixes = [Mix(target, s, int(v), own == "1", int(scalars), bare == "1",
                     None if candidate == "-" else int(candidate))
                 for target, s, v, own, scalars, bare, candidate in map(str.split, f)]
    # A loop of a set that the processor lacks dies at its first instruction.
    mixes = [m for m in mixes if m.instruction_set in sets]
    exe = executables(trees, mixes, sets, against)
    every = batches(mixes, sets, against)
    compiler = run(cached(trees[0], "CMAKE_CXX_COMPILER"), "--version").splitlines()[0]

    # The record but for what timing gives: judged as it grows, and saved.
    base = Record(
        machine=machine(), sets=sets, compiler=compiler, commit=built,
        built_for=instruction_set(trees[0]), against=against, rounds=rounds, load=0.0,
        mixes=mixes,
        sizes={p: os.path.getsize(path) for p, (path, hidden) in exe.items()
               if not hidden and "/" not in p},
        timing={"warmup": WARMUP, "runs": RUNS, "work_runs": WORK_RUNS, "start_runs": START_RUNS,
                "pick_runs": PICK_RUNS},
        spaces=SPACES_BYTES, budget=budget, spent=0.0, times={}, picks={}, trial_costs={})
    times = {}
    trials = {"firsts": {p.says: p.first_path for p in paths(sets)}, "picks": {},
              "trial_costs": {}}
    with tempfile.TemporaryDirectory() as tmp:
        write_inputs(tmp, {case for batch in every for case, _ in batch.commands})
        first = snapshot()
        # Seeded: a run's orders are the same wherever it runs.
        order = random.Random(0)
        time_rounds(tmp, every, exe, rounds, times, trials, order)
        spent = time_further(tmp, every, exe, times, trials, order, budget=budget,
                             within=lambda t: judge(base._replace(
                                 times=t, picks=trials["picks"], trial_costs=trials["trial_costs"],
                                 load=others(first, snapshot()))).within_spread())
        load = others(first, snapshot())
    return base._replace(times=times, picks=trials["picks"], trial_costs=trials["trial_costs"],
                         load=round(load, 4), spent=spent)
