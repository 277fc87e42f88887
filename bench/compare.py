#!/usr/bin/env python3
"""Times whole commands side by side on one CPU: runs them in turn (A B C, B C A, C A B, ...)
after a warm-up, each pinned to the same processor, then prints each command's median CPU
time (user + system, the kernel's own accounting of the finished child), the ratio of
medians to the first command of the group, and its peak resident memory (measured once
more, untimed, under GNU time, because a child forked from this interpreter starts with
the interpreter's pages).

Usage: compare.py [--runs N] [--warmup N] [--cpu N] [--touched HELPER] NAME=COMMAND [NAME=COMMAND ...]
Each COMMAND is split like a shell would split it (no shell runs it); its standard
output goes to /dev/null. The processor is --cpu, else the last one this process may use.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys


def run_once(argv):
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    return usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def peak_memory(argv):
    """Peak resident set size in bytes, from GNU time's %M (KiB)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=False)
    return int(result.stderr.strip().splitlines()[-1]) * 1024


def touched_memory(argv, helper):
    """Bytes of memory the command faulted in, counted in base pages (bench_touched)."""
    result = subprocess.run([helper, *argv], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, check=False)
    return int(result.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--touched", help="the bench_touched helper; without it, no column")
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    # The children inherit the processor. Pinning this process rather than each child keeps
    # Python code out of the child before its exec, which would count in its CPU time.
    os.sched_setaffinity(0, {args.cpu})
    named = []
    for item in args.commands:
        name, _, command = item.partition("=")
        named.append((name, shlex.split(command)))
    times = {name: [] for name, _ in named}
    peaks = {name: 0 for name, _ in named}
    codes = {name: set() for name, _ in named}
    for round_index in range(args.warmup + args.runs):
        # The order rotates from round to round: a command that always ran right after
        # the same one would carry that one's after-effects (a large process's exit
        # slowed whichever short run came next by a fifth here).
        shift = round_index % len(named)
        for name, argv in named[shift:] + named[:shift]:
            elapsed, code = run_once(argv)
            if round_index >= args.warmup:
                times[name].append(elapsed)
                codes[name].add(code)
    touched = {}
    for name, argv in named:
        peaks[name] = peak_memory(argv)
        touched[name] = touched_memory(argv, args.touched) if args.touched else 0
    base = statistics.median(times[named[0][0]])
    print(f"{'command':<28} {'cpu ms':>10} {'ratio':>7} {'peak MiB':>9} {'touched MB':>11}  exit  (cpu {args.cpu})")
    for name, _ in named:
        median = statistics.median(times[name])
        print(f"{name:<28} {median * 1000:>10.3f} {median / base:>7.2f} "
              f"{peaks[name] / 1048576:>9.2f} {touched[name] / 1e6:>11.1f}  {sorted(codes[name])}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
