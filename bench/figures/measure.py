"""What the figure scripts share: a figure reported to script/bench, the CPU a process used, and
the start of a pass of the cycle seen in screenshots. Figures are printed, never asserted; a
script fails only when a measurement could not be made.
"""
import operator
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "tests")
# The end-to-end harness (X server, terminal, screenshots) is the tests'.
sys.path.insert(0, os.path.join(TESTS, "e2e"))

from harness import TestFailure, children_of, wait_until  # noqa: E402


def report(name, value, unit="", note=""):
    """One figure, on a line of its own that script/bench puts in its table: name, value, unit, note."""
    fields = [str(f).replace("\t", " ").replace("\n", " ") for f in (name, value, unit, note)]
    print("figure\t" + "\t".join(fields), flush=True)


def processes(pid):
    """`pid` and all its descendants now."""
    found, queue = [pid], [pid]
    while queue:
        children = children_of(queue.pop())
        found += children
        queue += children
    return found


def cpu_seconds(pid, tree=False):
    """The user and system time `pid` has used so far; with `tree`, it and all its descendants
    (of which those that have ended are left out)."""
    total = 0.0
    for each in processes(pid) if tree else [pid]:
        try:
            with open(f"/proc/{each}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            if not tree:
                raise
            continue
        total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return total


def resident_kb(pid):
    """The resident memory of `pid` and all its descendants."""
    total = 0
    for each in processes(pid):
        try:
            with open(f"/proc/{each}/status") as f:
                total += next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
        except (FileNotFoundError, StopIteration):
            pass
    return total


class CpuMeter:
    """The shares of a core that processes use from the meter's start on, all over the same
    time: each a pid, with its descendants where `tree`."""

    def __init__(self, *pids, tree=False):
        self.pids, self.tree = pids, tree
        self.start = [cpu_seconds(pid, tree) for pid in pids]
        self.at = time.monotonic()

    def shares(self):
        """One share for each pid, in their order; OSError when one (not a tree) has ended."""
        spent = time.monotonic() - self.at
        return [(cpu_seconds(pid, self.tree) - start) / spent for pid, start in zip(self.pids, self.start)]


def cpu_shares(seconds, *pids, tree=False):
    """The shares of a core `pids` use over the next `seconds`."""
    meter = CpuMeter(*pids, tree=tree)
    time.sleep(seconds)
    return meter.shares()


def cpu_share(pid, seconds, tree=False):
    """The share of one core `pid` uses over the next `seconds`."""
    return cpu_shares(seconds, pid, tree=tree)[0]


def dots_frame(shot, area):
    """The cycle's first phase: few lit pixels, most of them alone (every pixel of a line, a box
    or a circle has a lit neighbour)."""
    x0, y0, x1, y1 = area
    scale_x, scale_y = (x1 - x0 + 1) / 640, (y1 - y0 + 1) / 480
    take = operator.itemgetter(*[x0 + int((px + 0.5) * scale_x) for px in range(640)])
    mask = shot._mask()

    def row(py):
        start = (y0 + int((py + 0.5) * scale_y)) * shot.width
        return take(mask[start:start + shot.width])

    lit = alone = 0
    for py in range(1, 478, 8):
        above, middle, below = row(py - 1), row(py), row(py + 1)
        for px in range(1, 639):
            if middle[px]:
                lit += 1
                alone += not any(above[px - 1:px + 2]) and not any(below[px - 1:px + 2]) and not (
                    middle[px - 1] or middle[px + 1])
    return 0 < lit < 0.08 * 60 * 638 and alone > 0.6 * lit


def pass_onset(x):
    """The time the next dots phase begins on `x`'s screen: the start of a pass."""
    wait_until("the end of a dots phase", lambda: not dots_frame(x.screenshot(), x.area), 60)
    return wait_until("a dots phase", lambda: dots_frame(x.screenshot(), x.area) and time.monotonic(), 60)


def main_of(body, *args):
    """Runs `body(*args)`; a measurement that could not be made is a FAIL and exit code 1."""
    try:
        body(*args)
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
