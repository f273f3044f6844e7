#!/usr/bin/env python3
"""Timing harness for bench/run.sh: runs two commands in turn (A B A B ...) as whole processes
through bench_measure (pinned by taskset to BENCH_CORES), taking each child's wall time, CPU time
and peak RSS from wait4 on that child, or the figure a command prints; keeps every run's figures
in a JSON file; and writes BENCHMARKS.md from those files.

  harness.py pairs OUT.json NAME --pairs N [--figure wall|stdout] [--status K]
             --a 'COMMAND A' --b 'COMMAND B' [--a-label L] [--b-label L] [--target T]
  harness.py trace STRACE_LOG DATABASE OUT.trace   (the floor's recording of one export)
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


MEASURE = os.environ.get("BENCH_MEASURE", "")   # bench_measure: the child's own figures
CORES = os.environ.get("BENCH_CORES", "")        # taskset list the pairs are pinned to


def run_once(command, figure, status, stdout_to):
    """One run as a whole process, through the small wrapper bench_measure pinned by taskset:
    its figure (wall seconds from before the fork to its end, or the number it prints), and the
    child's own user and system time and peak RSS from wait4 in the wrapper, never this
    harness's: a child forked from this Python process would carry its resident set."""
    result = os.path.join(os.environ.get("BENCH_WORK", "/tmp"), "measure.out")
    wrapped = [MEASURE, result] + command
    if CORES:
        wrapped = ["taskset", "-c", CORES] + wrapped
    out = subprocess.PIPE if figure == "stdout" else stdout_to
    proc = subprocess.Popen(wrapped, stdout=out, stderr=subprocess.DEVNULL, shell=False)
    text = proc.stdout.read().decode() if figure == "stdout" else ""
    if proc.wait() != 0:
        sys.exit(f"harness: bench_measure failed on {command[0]}")
    with open(result) as f:
        wall, user, system, rss, code = f.read().split()
    if int(code) not in status:
        sys.exit(f"harness: {command[0]} ended with status {code}")
    value = float(text.split()[-1]) if figure == "stdout" else float(wall)
    return value, {"rss_kib": int(rss), "user": float(user), "sys": float(system)}


def pairs(args):
    opts = parse(args, {"--pairs": "11", "--figure": "wall", "--status": "0", "--target": "",
                        "--a": None, "--b": None, "--a-label": "A", "--b-label": "B",
                        "--warmup": "1", "--b-status": "0"})
    a, b = shlex.split(opts["--a"]), shlex.split(opts["--b"])
    status = {int(s) for s in opts["--status"].split(",")}
    status_b = {int(s) for s in opts["--b-status"].split(",")}
    n = int(opts["--pairs"])
    figure = opts["--figure"]
    with open(os.devnull, "wb") as null:
        for _ in range(int(opts["--warmup"])):  # page cache and dynamic loader warmed alike
            run_once(a, figure, status, null)
            run_once(b, figure, status_b, null)
        runs = []
        for i in range(n):
            va, ua = run_once(a, figure, status, null)
            vb, ub = run_once(b, figure, status_b, null)
            runs.append({"a": va, "b": vb, "a_rss_kib": ua["rss_kib"], "b_rss_kib": ub["rss_kib"],
                         "a_user": ua["user"], "b_user": ub["user"],
                         "a_sys": ua["sys"], "b_sys": ub["sys"]})
            print(f"  pair {i + 1}: {opts['--a-label']} {va:.4f} ({ua['rss_kib']} KiB), "
                  f"{opts['--b-label']} {vb:.4f} ({ub['rss_kib']} KiB)", flush=True)
    save(opts, runs)


TRACE_LINE = re.compile(r"^(?:\d+\s+)?(\w+)\((\w+), (.*)\)\s+= (-?\d+)")


def trace(args):
    """strace's log of one export (-f -s 0 -e trace=openat,close,read,pread64,lseek,write) made
    into bench_floor's recording: the reads of the database, the writes to the output file and to
    standard error, in order."""
    log, database, out = args
    database = os.path.realpath(database)
    kinds = {}  # fd -> "db" or "out"
    records = bytearray()
    counts = {"db": 0, "out": 0, "err": 0}
    with open(log) as f:
        for line in f:
            m = TRACE_LINE.match(line)
            if not m:
                continue
            call, fd, rest, result = m.group(1), m.group(2), m.group(3), int(m.group(4))
            if call == "openat":
                if result < 0:
                    continue
                path = rest.split('"')[1]
                if path.startswith("/proc/self/fd/") and kinds.get(path[14:]) == "db":
                    kinds[str(result)] = "db"
                elif os.path.realpath(path) == database:
                    kinds[str(result)] = "db"
                elif "O_CREAT" in rest:
                    kinds[str(result)] = "out"
                else:
                    kinds.pop(str(result), None)
                continue
            if call == "close":
                kinds.pop(fd, None)
                continue
            kind = "err" if fd == "2" and call == "write" else kinds.get(fd)
            if kind is None:
                continue
            size = int(rest.rsplit(", ", 2)[1] if call == "pread64" else rest.rsplit(", ", 1)[-1]) \
                if call != "lseek" else 0
            if call == "read" and kind == "db":
                records += b"r" + size.to_bytes(4, "little")
            elif call == "pread64" and kind == "db":
                offset = int(rest.rsplit(", ", 1)[1])
                records += b"p" + offset.to_bytes(8, "little") + size.to_bytes(4, "little")
            elif call == "lseek" and kind == "db":
                records += b"s" + int(rest.split(", ")[0]).to_bytes(8, "little")
            elif call == "write" and kind in ("out", "err"):
                records += (b"w" if kind == "out" else b"e") + size.to_bytes(2, "little")
            else:
                continue
            counts[kind] += 1
    if counts["db"] == 0 or counts["out"] == 0:
        sys.exit("harness: the strace log shows no read of the database or no write to the output")
    with open(out, "wb") as f:
        f.write(records)
    print(f"  floor recording: {counts['db']} database reads and seeks, {counts['out']} writes "
          f"to the output, {counts['err']} to standard error")
    with open(out + ".json", "w") as f:
        json.dump(counts, f)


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


START_LOAD = " ".join(open("/proc/loadavg").read().split()[:3])


def save(opts, runs, extra=None):
    record = {"name": opts["name"], "runs": runs,
              "load": [START_LOAD, " ".join(open("/proc/loadavg").read().split()[:3])],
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
    if "a_user" in runs[0]:
        for side, label in (("a", la), ("b", lb)):
            user = spread([r[side + "_user"] for r in runs])
            system = spread([r[side + "_sys"] for r in runs])
            rss = spread([r[side + "_rss_kib"] / 1024 for r in runs])
            rows.append(f"| {label}: user / system CPU, peak RSS (medians) | {user['median']:.3f} s"
                        f" / {system['median']:.3f} s | {rss['median']:.1f} MiB "
                        f"({rss['min']:.1f}–{rss['max']:.1f}) | |")
    return rows, per_pair, a["n"]


CELLS_RACE1 = 65535 * 18


def report(args):
    results, out, commands_file = args
    load = lambda n: json.load(open(os.path.join(results, n + ".json")))  # noqa: E731
    with open(commands_file) as f:
        commands = f.read()
    md = ["# Benchmarks", "",
          f"Measured on {time.strftime('%Y-%m-%d %H:%M %Z')} at commit "
          f"{os.environ.get('BENCH_COMMIT', 'unknown')}, {os.cpu_count()} cores "
          f"(`nproc`: {os.cpu_count()}), runs pinned to cores "
          f"{os.environ.get('BENCH_CORES_USED', os.environ.get('BENCH_CORES', 'none'))}; load "
          f"average (1, 5, 15 min) {os.environ.get('BENCH_LOAD_START', START_LOAD)} at the start, "
          f"{' '.join(open('/proc/loadavg').read().split()[:3])} at the end (each measure's own "
          "below).", "",
          "Every figure comes from `bench/run.sh`. Every run is a whole process, started by the "
          "small wrapper `bench_measure` (bench/process/measure.cpp), which times it from just "
          "before its fork to its end and takes its user and system time and its peak RSS from "
          "`wait4` on that child alone. Each measure runs in turn with its anchor (A B A B …) "
          "after one warm-up run of each. Each table gives the median, the range (min–max) and "
          "the interquartile range; the ratio is taken per pair, and its median is held against "
          "the target.", ""]
    verdicts = []

    def verdict(name, spread_, target, fmt):
        value = spread_["median"]
        verdicts.append(f"| {name} | {fmt.format(value)} [{fmt.format(spread_['min'])}–"
                        f"{fmt.format(spread_['max'])}] | ≤ {fmt.format(target)} | "
                        f"{'met' if value <= target else 'NOT met'} |")

    sections = [
        ("startup", "Start-up: exec to the window mapped (under Xvfb)", "ms", 1.0, 1.15, "{:.3f}"),
        ("query", "Open and query of race 2 of big.mdb, whole process, no session bus (the "
         "password from the settings file)", "s", 1.0, 0.06, "{:.3f}"),
        ("export", "Race 1 end to end against its floor, whole processes, on disk", "s", 1.0,
         1.05, "{:.3f}"),
    ]
    if os.path.exists(os.path.join(results, "startup_keyring.json")):
        sections.insert(1, ("startup_keyring", "Start-up: exec to the window mapped (under Xvfb), "
                            "on a session bus with an unlocked keyring holding the password",
                            "ms", 1.0, 1.15, "{:.3f}"))
    if os.path.exists(os.path.join(results, "query_keyring.json")):
        sections.insert(sections.index(next(x for x in sections if x[0] == "query")) + 1,
                        ("query_keyring", "Open and query of race 2 of big.mdb, whole process, "
                         "on a session bus with an unlocked keyring holding the password",
                         "s", 1.0, 0.06, "{:.3f}"))
    if os.path.exists(os.path.join(results, "export_tmpfs.json")):
        sections.append(("export_tmpfs", "Race 1 end to end against its floor, in memory (tmpfs)",
                         "s", 1.0, 1.05, "{:.3f}"))
    if os.path.exists(os.path.join(results, "xlsx.json")):
        sections.append(("xlsx", "xlsx export of race 1 of big.mdb against Python's XlsxWriter "
                         "writing the same cells, whole processes", "s", 1.0, 0.2, "{:.3f}"))
    if os.path.exists(os.path.join(results, "xlsx_floor.json")):
        sections.append(("xlsx_floor", "xlsx export of race 1 of big.mdb against libxlsxwriter "
                         "alone writing the same cells (its floor), whole processes", "s", 1.0,
                         None, "{:.3f}"))
    if os.path.exists(os.path.join(results, "xlsx_floor_py.json")):
        sections.append(("xlsx_floor_py", "libxlsxwriter alone against Python's XlsxWriter, the "
                         "same cells, whole processes", "s", 1.0, None, "{:.3f}"))
    for key, title, unit, scale, target, fmt in sections:
        rec = load(key)
        rows, ratio, n = ratio_lines(rec, unit, scale)
        md += [f"## {title}", "", f"{n} pairs; load average {rec['load'][0]} at the start, "
               f"{rec['load'][1]} at the end.", "", "| | median | min–max | IQR |",
               "|---|---|---|---|"] + rows + [""]
        if key in ("startup", "startup_keyring"):
            md += ["The figure is `bench_mapwatch`'s own (fork to MapNotify); CPU and RSS are "
                   "those of `bench_mapwatch` and the program it starts, together.", ""]
        if key == "export":
            floor = os.path.join(os.environ.get("BENCH_WORK", ""), "floor.trace.json")
            if os.path.exists(floor):
                counts = json.load(open(floor))
                md += [f"The floor (`bench_floor`, bench/process/floor.cpp) replays, as a whole "
                       f"process, the export's own {counts['db']} reads and seeks of the "
                       f"database and its {counts['out']} write calls to the output file (and "
                       f"{counts['err']} to standard error), recorded by strace from one export, "
                       "then flushes, renames and flushes the folder as the export does. Its "
                       "peak RSS includes the recording it holds.", ""]
        if key == "xlsx_floor":
            md += ["The floor (`bench_xlsxfloor`, bench/worksheet/xlsxfloor.cpp) is libxlsxwriter "
                   "alone writing the cells of the export, read from a file, with the export's "
                   "options, formats and column widths, then the file synced, renamed and its "
                   "folder synced as the export does; its sheet is checked to be the export's, "
                   "byte for byte.", ""]
        if target is not None:
            verdict(title, ratio, target, fmt)
        else:
            verdicts.append(f"| {title} | {fmt.format(ratio['median'])} [{fmt.format(ratio['min'])}"
                            f"–{fmt.format(ratio['max'])}] | (no target) | |")

    whole = load("memory_whole")
    per_cell = spread([(r["a_rss_kib"] - r["b_rss_kib"]) * 1024 / CELLS_RACE1
                       for r in whole["runs"]])
    md += ["## Held result of race 1 of big.mdb, whole process", "",
           f"{per_cell['n']} pairs; load average {whole['load'][0]} at the start, "
           f"{whole['load'][1]} at the end. Peak RSS of a whole `raceexport` exporting race 1 "
           f"({CELLS_RACE1} cells) less that of the same command for a race with no row (it "
           "opens, queries and ends with status 1), per cell, taken per pair.", "",
           "| | median | min–max | IQR |", "|---|---|---|---|",
           f"| peak RSS per held cell (bytes) | {per_cell['median']:.2f} | "
           f"{per_cell['min']:.2f}–{per_cell['max']:.2f} | "
           f"{per_cell['q1']:.2f}–{per_cell['q3']:.2f} |"]
    for side, label in (("a", "race 1"), ("b", "no row")):
        rss = spread([r[side + "_rss_kib"] / 1024 for r in whole["runs"]])
        md.append(f"| peak RSS, {label} (MiB) | {rss['median']:.1f} | "
                  f"{rss['min']:.1f}–{rss['max']:.1f} | {rss['q1']:.1f}–{rss['q3']:.1f} |")
    md.append("")
    mem = load("memory")
    held = spread([r["held bytes per cell"] for r in mem["runs"]])
    added = spread([r["resident bytes added per cell"] for r in mem["runs"]])
    md += [f"In process (`bench_racequery`, {held['n']} runs): the result's row store holds "
           f"{held['median']:.2f} bytes per cell, and the resident memory it adds is "
           f"{added['median']:.2f} bytes per cell ({added['min']:.2f}–{added['max']:.2f}).", ""]
    verdict("Held result of race 1, peak RSS per cell (bytes)", per_cell, 12, "{:.2f}")

    md += ["## Targets", "", "| measure | median [min–max] | target | |", "|---|---|---|---|"]
    md += verdicts
    md += ["", "## How to reproduce", "", "```sh", commands.rstrip(), "```", ""]
    notes = os.path.join(os.path.dirname(os.path.abspath(__file__)), "PROFILE.md")
    if os.path.exists(notes):
        md += [open(notes).read().rstrip(), ""]
    with open(out, "w") as f:
        f.write("\n".join(md))
    print("\n".join(verdicts))


if __name__ == "__main__":
    {"pairs": pairs, "trace": trace, "memory": memory,
     "report": report}[sys.argv[1]](sys.argv[2:])
