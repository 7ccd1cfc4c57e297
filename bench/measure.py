#!/usr/bin/env python3
"""Times quarn (the full check and the defaults) and ftnchek side by side over each input directory:
median wall time of a few runs, lines per second, peak memory (the child's own rusage) and the
ratio quarn/ftnchek. A quarn run that ends with status 4 or more, by a signal, or with an internal
error in its output stops the benchmark. Each pair of inputs BIG,SMALL ends with a memory line."""
import argparse
import glob
import os
import statistics
import subprocess
import sys
import time

TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None
QUARN_RUNS = (("quarn -g -u -w -f", ["-g", "-u", "-w", "-f"]), ("quarn", []))


def run_once(cmd, env, log):
    """Wall seconds, peak resident KiB and exit code (negative: signal) of one run. A child's own
    rusage counts the resident set of this script at the fork, so /usr/bin/time, small, takes the
    peak when it is there."""
    rssfile = log + ".rss"
    if TIME:
        cmd = [TIME, "-f", "%M", "-o", rssfile] + cmd
    with open(log, "wb") as out:
        t0 = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - t0
    proc.returncode = os.waitstatus_to_exitcode(status)
    rss = usage.ru_maxrss
    if TIME:
        with open(rssfile) as fp:
            rss = int(fp.read().split()[-1])
    return wall, rss, proc.returncode


def fault(log, code):
    if code < 0:
        return "killed by signal %d" % -code
    if code >= 4:
        return "exit status %d" % code
    with open(log, "rb") as fp:
        if b"internal error" in fp.read().lower():
            return "internal error"
    return None


def measure(name, path, args):
    """Prints the figures of every command over one input; the commands take turns, run by run,
    so that a load on the machine weighs on them alike. Answers the full check's peak."""
    files = sorted(glob.glob(os.path.join(path, "*.f")))
    lines = 0
    for f in files:
        with open(f, "rb") as fp:
            lines += fp.read().count(b"\n")
    print("%s: %s lines in %d files" % (name, format(lines, ","), len(files)))
    env = dict(os.environ, DAVAZARED=args.home, NODEFQXRCFG="1")
    cmds = [(label, [args.quarn] + opts + files, env) for label, opts in QUARN_RUNS]
    if args.ftnchek:
        cmds.append(("ftnchek", [args.ftnchek] + files, os.environ))
    log = os.path.join(args.out, "last-run.txt")
    walls = {label: [] for label, _, _ in cmds}
    peaks = {label: 0 for label, _, _ in cmds}
    for _ in range(args.runs):
        for label, cmd, cmdenv in cmds:
            wall, rss, code = run_once(cmd, cmdenv, log)
            why = fault(log, code) if label != "ftnchek" else None
            if why:
                sys.exit("bench: %s failed on %s: %s (output in %s)" % (label, name, why, log))
            walls[label].append(wall)
            peaks[label] = max(peaks[label], rss)
    base = statistics.median(walls["ftnchek"]) if args.ftnchek else None
    for label, _, _ in cmds:
        wall = statistics.median(walls[label])
        ratio = "ratio %5.2f" % (wall / base) if base and label != "ftnchek" else " " * 11
        print("  %-18s %s %8.3f s %12s lines/s %7.1f MiB"
              % (label, ratio, wall, format(round(lines / wall), ","), peaks[label] / 1024))
    return peaks[QUARN_RUNS[0][0]]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quarn", required=True)
    ap.add_argument("--home", required=True)
    ap.add_argument("--ftnchek", help="the peer checker (omitted: quarn is timed alone)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--out", default="bench/out")
    ap.add_argument("pairs", nargs="+", metavar="BIG=DIR,SMALL=DIR")
    args = ap.parse_args()
    print("median wall time of %d run(s); peak = largest resident set of a run%s"
          % (args.runs, "" if TIME else " (no /usr/bin/time: it includes this script's own)"))
    for pair in args.pairs:
        (big, bigdir), (small, smalldir) = (p.split("=", 1) for p in pair.split(","))
        peak_big = measure(big, bigdir, args)
        peak_small = measure(small, smalldir, args)
        growth = 100.0 * (peak_big - peak_small) / peak_small
        print("memory of %s: %.1f MiB on %s against %.1f MiB on %s (%+.1f%%; goal within 10%%, "
              "at most 64 MiB)\n" % (QUARN_RUNS[0][0], peak_big / 1024, big, peak_small / 1024,
                                     small, growth))


if __name__ == "__main__":
    main()
