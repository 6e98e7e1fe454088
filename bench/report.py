"""The text that bench/run prints: a record (record.py) and its judgement
(judging.py), the answer first, then the verdicts, then the tables that
bench/README.md explains. It reads nothing but the two."""

import math

from judging import (BUSY, GOAL_AGAINST, GOAL_PAST, GOAL_PICK, GOAL_TRIAL, GOAL_WRONG, LEVELS,
                     PICK_PAST, PICK_WRONG, pick)
from record import (A, DO_NOTHING, HALF, LARGE, REFERENCE, REFERENCE_NATIVE, SHORT, SPACES, START,
                    candidates)


def ms(seconds):
    """Milliseconds to three figures, as far as the runs repeat."""
    x = float(f"{seconds * 1000:.3g}")
    return f"{x:.{max(0, 2 - math.floor(math.log10(abs(x))) if x else 2)}f} ms"


def listed(names):
    return " and ".join([", ".join(names[:-1]), names[-1]] if len(names) > 1 else names)


def mix_label(mix):
    factors = ""
    if not mix.bare:
        factors = ", factors of their own" if mix.own_factors else ", one of factors stepped"
    return f"{mix.vectors} vectors{factors} + {mix.scalars} scalars"


def named(against):
    """The commit that --against named, and how it was given where that
    differs: "b1f74d8 (main)"."""
    given = "" if against["given"] == against["label"] else f" ({against['given']})"
    return against["label"] + given


def figure(x, unit):
    return f"{x:.1f}%" if unit == "%" else f"{x:.2f}"


def answer(r, judgement):
    reference = r.fastest(LARGE, REFERENCE)
    theirs = ""
    if r.against:
        theirs = f", {named(r.against)}'s a {ms(r.fastest(LARGE, r.paths[0].of(r.against)))}"
    lines = [
        f"n = {LARGE}, the worst case ({int(LARGE) // 2 - 1:,} multiplications), the fastest"
        f" whole run of a (built for {r.built_for}, taking {r.sets[0]})"
        f" {ms(r.fastest(LARGE, A))}{theirs}; one running product built -O2, {ms(reference)}:"
        f" {reference / r.fastest(LARGE, A):.0f} times as long as a.",
        "",
        f"Machine: {r.machine['model']}, {r.machine['cores']} cores, {r.compiler},"
        f" Linux {r.machine['kernel']}; it runs {listed(r.sets)}.",
        f"While timing, other work took {r.load:.2f} processors (busy above {BUSY:.2f}):"
        f" {'busy' if judgement.busy else 'quiet'}."]
    if judgement.busy:
        lines.append("On a busy machine load slows the vector and the scalar multipliers"
                     " unequally, and a's runs and its peers' unequally, so the verdicts against"
                     " the limit, on start-up, on reading and on a's pick are not judged; growth,"
                     " work skipped and those against another commit are.")
    if r.rounds == 1:
        lines.append("One round: each figure is the fastest of fewer runs, and less steady.")
    lines += ["", "| verdict | ratio | goal | |", "|---|---|---|---|"]
    withheld, within = judgement.withheld(), judgement.within_spread()
    for v in judgement.verdicts:
        bound = f"{'at most' if v.at_most else 'at least'} {figure(v.bound, v.unit)}"
        if v in withheld:
            verdict = "not judged: the machine was busy"
        elif v in within:
            verdict = "not judged: within the timings' spread"
        else:
            verdict = "met" if v.met else "NOT MET"
        lines.append(f"| {v.what} | {figure(v.ratio, v.unit)} | {bound} | {verdict} |")
    if judgement.failed():
        lines += ["", "Not met: " + "; ".join(judgement.failed()) + "."]
    return lines


def by_set(r, mixes, fastest, mark):
    """A table of the mixes' work, a row for each shape and a column for
    each set that the processor runs, the fastest of each set marked."""
    lines = ["", "| mix | " + " | ".join(r.sets) + " |", "|---" * (len(r.sets) + 1) + "|"]

    def shape(m):
        return not m.own_factors, m.vectors, m.scalars

    for each in sorted({shape(m) for m in mixes}):
        row = {m.instruction_set: m for m in mixes if shape(m) == each}
        cells = [ms(r.work(LARGE, row[s].target))
                 + (f" **{mark}**" if fastest[s] == row[s] else "") if s in row else "-"
                 for s in r.sets]
        lines.append(f"| {mix_label(next(iter(row.values())))} | " + " | ".join(cells) + " |")
    return lines


def limit(r, judgement):
    lines = ["", f"n = {LARGE}, each of the limit's mixes, a's own loop at each shape (its"
             " fastest run less doing nothing's); the fastest of each instruction set is its"
             " limit:",
             *by_set(r, [m for m in r.mixes if not m.bare], judgement.limits, "limit"),
             "", f"n = {LARGE}, each of the bare multiplier's mixes, a's own loop with every"
             " factor held, n | 1, and never stepped:",
             *by_set(r, [m for m in r.mixes if m.bare], judgement.bare, "fastest"),
             "", f"n = {LARGE}, a's work against the limit of the instruction set it takes; and"
             " what stepping the factors costs, the limit against the fastest bare multiplier of"
             " the same set:", "",
             "| a | instruction set | a | limit | limit's mix | a / limit | limit / bare |",
             "|---|---|---|---|---|---|---|"]
    against = {v.what: v.ratio for v in judgement.verdicts}
    for p in r.paths:
        mix = judgement.limits[p.instruction_set]
        work = r.work(LARGE, mix.target)
        ratio = against[f"{p.program} against its limit"]
        remark = " (below the limit: noise)" if ratio < 1 else ""
        cost = work / r.work(LARGE, judgement.bare[p.instruction_set].target)
        lines.append(f"| {p.program} | {p.instruction_set} | {ms(r.work(LARGE, p.program))} |"
                     f" {ms(work)} | {mix_label(mix)} | {ratio:.2f}{remark} | {cost:.2f} |")
    goals = {}
    for level in LEVELS:
        goals.setdefault((level.goal, level.why), []).append(level.name)
    lines += ["", "Goals, a / limit at most: "
              + "; ".join(f"{goal:.2f} at {listed(names)} ({why})"
                          for (goal, why), names in goals.items()) + "."]
    return lines


def against(r, judgement):
    """a against a built from the commit that --against named, where it
    named one."""
    if not r.against:
        return []
    rev = r.against["label"]
    ratios = {v.what: v.ratio for v in judgement.verdicts}
    lines = ["", f"a against a built from {named(r.against)}, commit {r.against['commit']}, by"
             f" its release preset, timed in the same passes: at n = {LARGE} each path's work,"
             f" at n = {START} the median of the passes' ratios, on the white space whole runs;"
             " below 1, this tree's is faster:", "",
             f"| a | this tree | {rev} | this / {rev} |", "|---|---|---|---|"]
    rows = [(p.program, ms(r.work(LARGE, p.program)), ms(r.work(LARGE, p.of(r.against))),
             f"{p.program} against {rev}") for p in r.paths]
    theirs = r.paths[0].of(r.against)
    rows += [(f"{A} at n = {START}", ms(r.fastest(START, A)), ms(r.fastest(START, theirs)),
              f"{A} start-up against {rev}"),
             (f"{A} on the white space", ms(r.fastest(SPACES, A)), ms(r.fastest(SPACES, theirs)),
              f"{A} reading against {rev}")]
    for what, ours, them, verdict in rows:
        ratio = ratios[verdict]
        remark = " (faster)" if ratio < 1 else ""
        lines.append(f"| {what} | {ours} | {them} | {ratio:.2f}{remark} |")
    lines += ["", f"Goal, this / {rev} at most: {GOAL_AGAINST:.2f}, on every path and case: a"
              " slowing of the loop itself, which the limit shares, is seen here."]
    return lines


def picks(r):
    lines = ["", f"n = {LARGE}, a's pick: a-says, a saying its trial's slices, on each path,"
             " beside each of its set's candidates forced, in the same passes; each"
             " candidate's work against the fastest's, and how often a picked it:", "",
             "| a | candidate | mix | work | / fastest | picked |", "|---|---|---|---|---|---|"]
    rows = ["", "a-says' work against the fastest candidate's, pass by pass, and the trial's"
            " own cost, its slices less what the rest's candidate would have taken, in the"
            " whole run:", "",
            f"| a | runs | wrong picks | a-says / fastest, median | past {PICK_PAST:.2f} |"
            f" below 1 / {PICK_PAST:.2f} | past, more than below | trial's cost, median |",
            "|---|---|---|---|---|---|---|---|"]
    mixes = {m.target: m for m in r.mixes}
    for p in r.paths:
        chosen = pick(r, p)
        best = chosen.work[chosen.fastest]
        for c, target in enumerate(candidates(r.mixes, p.instruction_set)):
            lines.append(f"| {p.program} | {c} | {mix_label(mixes[target])} |"
                         f" {ms(chosen.work[target])} | {chosen.work[target] / best:.2f} |"
                         f" {chosen.picked.count(target)} of {len(chosen.picked)} |")
        wrong, median, past, cost = (v.ratio for v in chosen.verdicts)
        rows.append(f"| {p.program} | {len(chosen.picked)} | {wrong:.1f}% | {median:.2f} |"
                    f" {100 * chosen.past:.1f}% | {100 * chosen.below:.1f}% | {past:.1f}% |"
                    f" {cost:.1f}% |")
    return [*lines, *rows, "", f"Goals: a pick is wrong where its candidate's work is beyond"
            f" {PICK_WRONG:.2f} of the fastest's, in at most {GOAL_WRONG:.1f}% of the runs;"
            f" a-says / fastest at most {GOAL_PICK:.2f}, the median, and past {PICK_PAST:.2f}"
            f" in at most {GOAL_PAST:.1f}% of the passes more than below 1 / {PICK_PAST:.2f};"
            f" the trial's cost at most"
            f" {GOAL_TRIAL:.1f}%, the median."]


def whole_runs(r, judgement):
    lines = ["", f"n = {LARGE}, whole runs against one running product:", "",
             "| reference | fastest run | a / reference |", "|---|---|---|"]
    for target, label in ((REFERENCE, "-O2"), (REFERENCE_NATIVE, "-O3 -march=native")):
        p = r.fastest(LARGE, target)
        lines.append(f"| {label} | {ms(p)} | {r.fastest(LARGE, A) / p:.3f} |")

    lines += ["", "How the time grows with n (fastest whole runs):", "",
              "| n | reference | a |", "|---|---|---|"]
    for n in (*SHORT, HALF, LARGE):
        lines.append(f"| {n} | {ms(r.fastest(n, REFERENCE))} | {ms(r.fastest(n, A))} |")

    growth = {v.what: v.ratio for v in judgement.verdicts}
    lines += ["", f"a's work at n = {HALF} and {LARGE}, which is twice as much:", "",
              f"| n = {HALF} | n = {LARGE} | ratio |", "|---|---|---|",
              f"| {ms(r.work(HALF, A))} | {ms(r.work(LARGE, A))} | {growth[f'{A} growth']:.2f} |"]
    return lines


def start_up(r, judgement):
    ratio = next(v.ratio for v in judgement.verdicts if v.what == f"{A} start-up")
    remark = " (below doing nothing: noise)" if ratio < 1 else ""
    return ["", f"n = {START}, a whole short run against a static program that does nothing"
            " in the same passes; this / do-nothing is the median of the passes' ratios:",
            "", "| program | fastest run | this / do-nothing | executable |", "|---|---|---|---|",
            f"| {DO_NOTHING} | {ms(r.fastest(START, DO_NOTHING))} | 1.00 |"
            f" {r.sizes[DO_NOTHING] / 1e6:.2f} MB |",
            f"| {A} | {ms(r.fastest(START, A))} | {ratio:.2f}{remark} | {r.sizes[A] / 1e6:.2f} MB |"]


def reading(r):
    scanf = r.fastest(SPACES, REFERENCE)
    return ["", f"{r.spaces // 10**6} MB of white space, then {START}: a's reader against scanf"
            " (the reference, -O2):", "", "| program | fastest run | this / scanf |",
            "|---|---|---|", f"| scanf | {ms(scanf)} | 1.00 |",
            f"| {A} | {ms(r.fastest(SPACES, A))} | {r.fastest(SPACES, A) / scanf:.2f} |"]


def how(r):
    rounds = f"{r.rounds} round{'s' * (r.rounds > 1)}"
    warmup = {1: "one"}.get(r.timing["warmup"], r.timing["warmup"])
    further = (f"Verdicts within the timings' spread after the rounds were timed further, in"
               f" alternation, for {r.spent:.0f} s of a budget of {r.budget:.0f} s.")
    return ["", f"Each figure is a program's fastest run over {rounds}; a round times every"
            f" program in turn, {r.timing['runs']} times ({r.timing['work_runs']} where the work"
            f" is measured, {r.timing['start_runs']} at n = {START}, {r.timing['pick_runs']} over"
            " a's pick), the first round after"
            f" {warmup} untimed run{'s' * (r.timing['warmup'] != 1)} of each. {further}"]


def report(r, judgement):
    """The whole text, one line to each item, ending in a newline."""
    lines = [*answer(r, judgement), *limit(r, judgement), *picks(r), *against(r, judgement),
             *whole_runs(r, judgement), *start_up(r, judgement), *reading(r), *how(r)]
    return "\n".join(lines) + "\n"
