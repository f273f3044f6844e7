#!/usr/bin/env python3
"""Timing harness for bench/run.sh: runs two commands in turn (A B A B ...), timing each with the
monotonic clock around fork, exec and wait, or taking the figure a command prints; keeps every
run's figure in a JSON file; and writes BENCHMARKS.md from those files.

  harness.py pairs OUT.json NAME --pairs N [--figure wall|stdout] [--status K]
             --a 'COMMAND A' --b 'COMMAND B' [--a-label L] [--b-label L] [--target T]
  harness.py lines OUT.json NAME --target T -- COMMAND...   (pairs printed by one program)
  harness.py memory OUT.json NAME --runs N --target T -- COMMAND...
  harness.py report RESULTS_DIR OUT.md COMMANDS_FILE
"""
import json
import os
import re
import shlex
import statistics
import subprocess
import sys
import time


def spread(values):
    """Median, min, max and the quartiles of a list of figures."""
    values = sorted(values)
    q = statistics.quantiles(values, n=4, method="inclusive") if len(values) > 1 else values * 3
    return {"median": statistics.median(values), "min": values[0], "max": values[-1],
            "q1": q[0], "q3": q[2], "n": len(values)}


def run_once(command, figure, status, stdout_to):
    """One run: its figure (seconds of wall time, or the number it prints) and its peak RSS."""
    out = subprocess.PIPE if figure == "stdout" else stdout_to
    start = time.monotonic_ns()
    proc = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL, shell=False)
    text = proc.stdout.read().decode() if figure == "stdout" else ""
    _, wait_status, usage = os.wait4(proc.pid, 0)
    elapsed = (time.monotonic_ns() - start) / 1e9
    proc.returncode = os.waitstatus_to_exitcode(wait_status)
    if proc.returncode not in status:
        sys.exit(f"harness: {command[0]} ended with status {proc.returncode}")
    value = float(text.split()[-1]) if figure == "stdout" else elapsed
    return value, usage.ru_maxrss


def pairs(args):
    opts = parse(args, {"--pairs": "7", "--figure": "wall", "--status": "0", "--target": "",
                        "--a": None, "--b": None, "--a-label": "A", "--b-label": "B",
                        "--warmup": "1"})
    a, b = shlex.split(opts["--a"]), shlex.split(opts["--b"])
    status = {int(s) for s in opts["--status"].split(",")}
    status_b = {0}
    n = int(opts["--pairs"])
    figure = opts["--figure"]
    with open(os.devnull, "wb") as null:
        for _ in range(int(opts["--warmup"])):  # page cache and dynamic loader warmed alike
            run_once(a, figure, status, null)
            run_once(b, figure, status_b, null)
        runs = []
        for i in range(n):
            va, ra = run_once(a, figure, status, null)
            vb, rb = run_once(b, figure, status_b, null)
            runs.append({"a": va, "b": vb, "a_rss_kib": ra, "b_rss_kib": rb})
            print(f"  pair {i + 1}: {opts['--a-label']} {va:.4f}, {opts['--b-label']} {vb:.4f}",
                  flush=True)
    save(opts, runs)


def lines(args):
    """Pairs printed by one program, one a line: 'pair N: export X s, floor Y s'."""
    opts = parse(args, {"--target": "", "--a-label": "A", "--b-label": "B"})
    text = subprocess.run(opts["command"], check=True, stdout=subprocess.PIPE).stdout.decode()
    runs = []
    for line in text.splitlines():
        m = re.match(r"pair \d+: \S+ ([0-9.]+) s, \S+ ([0-9.]+) s", line)
        if m:
            runs.append({"a": float(m.group(1)), "b": float(m.group(2))})
            print(f"  {line}", flush=True)
        else:
            print(f"  {line}")
    save(opts, runs, extra={"output": text})


def memory(args):
    """A program printing 'key: value' lines, run several times; every run's figures kept."""
    opts = parse(args, {"--runs": "7", "--target": ""})
    runs = []
    for _ in range(int(opts["--runs"])):
        text = subprocess.run(opts["command"], check=True, stdout=subprocess.PIPE).stdout.decode()
        figures = {}
        for line in text.splitlines():
            key, _, value = line.partition(": ")
            try:
                figures[key] = float(value)
            except ValueError:
                pass
        runs.append(figures)
    print("  " + ", ".join(f"{k}: {v:g}" for k, v in runs[-1].items()))
    save(opts, runs)


def parse(args, defaults):
    opts = dict(defaults)
    opts["out"], opts["name"] = args[0], args[1]
    rest = args[2:]
    if "--" in rest:
        cut = rest.index("--")
        opts["command"] = rest[cut + 1:]
        rest = rest[:cut]
    for i in range(0, len(rest), 2):
        opts[rest[i]] = rest[i + 1]
    return opts


START_LOAD = open("/proc/loadavg").read().split()[0]


def save(opts, runs, extra=None):
    record = {"name": opts["name"], "runs": runs,
              "load": [START_LOAD, open("/proc/loadavg").read().split()[0]],
              "options": {k: v for k, v in opts.items() if k.startswith("--")}}
    if "command" in opts:
        record["command"] = opts["command"]
    record.update(extra or {})
    with open(opts["out"], "w") as f:
        json.dump(record, f, indent=1)


def ratio_lines(rec, unit, scale):
    runs = rec["runs"]
    a = spread([r["a"] * scale for r in runs])
    b = spread([r["b"] * scale for r in runs])
    per_pair = spread([r["a"] / r["b"] for r in runs])
    la, lb = rec["options"].get("--a-label", "A"), rec["options"].get("--b-label", "B")
    rows = [
        f"| {la} | {a['median']:.3f} {unit} | {a['min']:.3f}–{a['max']:.3f} | "
        f"{a['q1']:.3f}–{a['q3']:.3f} |",
        f"| {lb} | {b['median']:.3f} {unit} | {b['min']:.3f}–{b['max']:.3f} | "
        f"{b['q1']:.3f}–{b['q3']:.3f} |",
        f"| ratio {la} / {lb}, per pair | {per_pair['median']:.3f} | "
        f"{per_pair['min']:.3f}–{per_pair['max']:.3f} | "
        f"{per_pair['q1']:.3f}–{per_pair['q3']:.3f} |",
    ]
    return rows, per_pair["median"], a["n"]


def report(args):
    results, out, commands_file = args
    load = lambda n: json.load(open(os.path.join(results, n + ".json")))  # noqa: E731
    with open(commands_file) as f:
        commands = f.read()
    md = ["# Benchmarks", "",
          f"Measured on {time.strftime('%Y-%m-%d %H:%M %Z')} at commit "
          f"{os.environ.get('BENCH_COMMIT', 'unknown')}, {os.cpu_count()} cores "
          f"(`nproc`: {os.cpu_count()}), {open('/proc/loadavg').read().split()[0]} load "
          "average when the report was written (see below for the load during the runs).", "",
          "Every figure comes from `bench/run.sh`: each measure runs in turn with its anchor "
          "(A B A B …), after one warm-up run of each, timed with the monotonic clock. Each "
          "table gives the median, the range (min–max) and the interquartile range; the ratio "
          "is taken per pair, and its median is held against the target.", ""]
    verdicts = []

    def verdict(name, value, target, fmt):
        met = value <= target
        verdicts.append(f"| {name} | {fmt.format(value)} | ≤ {fmt.format(target)} | "
                        f"{'met' if met else 'NOT met'} |")

    sections = [
        ("startup", "Start-up: exec to the window mapped (under Xvfb)", "ms", 1.0, 1.3, "{:.2f}"),
        ("query", "Open and query of race 2 of big.mdb, whole process", "s", 1.0, 0.1, "{:.3f}"),
        ("export", "Export against the write-call floor", "s", 1.0, 1.10, "{:.3f}"),
    ]
    if os.path.exists(os.path.join(results, "export_tmpfs.json")):
        sections.append(("export_tmpfs", "Export against the write-call floor, in memory (tmpfs)",
                         "s", 1.0, 1.10, "{:.3f}"))
    if os.path.exists(os.path.join(results, "xlsx.json")):
        sections.append(("xlsx", "xlsx export of race 1 of big.mdb against Python's XlsxWriter "
                         "writing the same cells, whole processes", "s", 1.0, 0.5, "{:.3f}"))
    for key, title, unit, scale, target, fmt in sections:
        rec = load(key)
        rows, ratio, n = ratio_lines(rec, unit, scale)
        md += [f"## {title}", "", f"{n} pairs; load average {rec['load'][0]} at the start, "
               f"{rec['load'][1]} at the end.", "", "| | median | min–max | IQR |",
               "|---|---|---|---|"] + rows + [""]
        if key in ("query", "xlsx"):
            rss_a = spread([r["a_rss_kib"] / 1024 for r in rec["runs"]])
            rss_b = spread([r["b_rss_kib"] / 1024 for r in rec["runs"]])
            anchor = "mdb-export" if key == "query" else "XlsxWriter"
            md += [f"Peak RSS: raceexport {rss_a['median']:.1f} MiB, {anchor} "
                   f"{rss_b['median']:.1f} MiB (medians).", ""]
        if key == "export" and "output" in rec:
            calls = re.search(r"write calls: (\d+)", rec["output"])
            if calls:
                md += [f"Write calls per export: {calls.group(1)}. The export also flushes its "
                       "file to the disk before it replaces the target (fsync), which the bare "
                       "writes do not; in memory (below) there is no disk to flush to.", ""]
        verdict(title, ratio, target, fmt)

    mem = load("memory")
    per_cell = spread([r["held bytes per cell"] for r in mem["runs"]])
    rss_cell = spread([r["resident bytes added per cell"] for r in mem["runs"]])
    peak = spread([r["peak resident MiB"] for r in mem["runs"]])
    first = mem["runs"][0]
    md += ["## Held result of race 1 of big.mdb", "",
           f"{per_cell['n']} runs; {int(first['rows'])} rows × {int(first['columns'])} columns.",
           "", "| | median | min–max |", "|---|---|---|",
           f"| bytes the result holds per cell | {per_cell['median']:.2f} | "
           f"{per_cell['min']:.2f}–{per_cell['max']:.2f} |",
           f"| resident memory the result adds, per cell | {rss_cell['median']:.2f} | "
           f"{rss_cell['min']:.2f}–{rss_cell['max']:.2f} |",
           f"| peak RSS of the benchmark (MiB) | {peak['median']:.1f} | "
           f"{peak['min']:.1f}–{peak['max']:.1f} |", ""]
    whole = load("memory_whole")
    rss_a = spread([r["a_rss_kib"] / 1024 for r in whole["runs"]])
    rss_b = spread([r["b_rss_kib"] / 1024 for r in whole["runs"]])
    md += [f"Whole process, {whole['runs'].__len__()} pairs: `raceexport` exporting race 1 peaks "
           f"at {rss_a['median']:.1f} MiB ({rss_a['min']:.1f}–{rss_a['max']:.1f}), `mdb-export "
           f"big.mdb handp` at {rss_b['median']:.1f} MiB ({rss_b['min']:.1f}–{rss_b['max']:.1f}).",
           ""]
    verdict("Held result of race 1, bytes per cell", per_cell["median"], 24, "{:.2f}")

    md += ["## Targets", "", "| measure | median | target | |", "|---|---|---|---|"] + verdicts
    md += ["", "## How to reproduce", "", "```sh", commands.rstrip(), "```", ""]
    with open(out, "w") as f:
        f.write("\n".join(md))
    print("\n".join(verdicts))


if __name__ == "__main__":
    {"pairs": pairs, "lines": lines, "memory": memory, "report": report}[sys.argv[1]](sys.argv[2:])
