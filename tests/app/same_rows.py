"""Exports every kind of list from the club database as xls, xlsx and csv with the program, and
checks with real readers (xlrd, openpyxl, Python's csv module) that the three files hold the
same heading row, rows and columns: the same texts, the same numbers, the date texts of the xls
as the date cells of the xlsx, and the csv as the xlsx shows its cells.
Usage: same_rows.py PROGRAM DATABASE FOLDER (run under LC_ALL=C.UTF-8)."""
import csv
import datetime
import os
import shutil
import subprocess
import sys

import openpyxl
import xlrd

KINDS = range(6)


def run(program, database, kind, fmt, path):
    arguments = [program, "--database", database, "--kind", str(kind), "--race", "1",
                 "--output", path]
    if fmt != "default":
        arguments += ["--format", fmt]
    result = subprocess.run(arguments, capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit("kind %d as %s: status %d: %s" % (kind, fmt, result.returncode,
                                                          result.stderr))


def xls_text(value):
    """A cell of the xlsx as the xls writes it under C.UTF-8: dates as %x %X, booleans as words."""
    if isinstance(value, bool):
        return "True" if value else "False"
    if isinstance(value, datetime.datetime):
        if value.time() == datetime.time(0):
            return value.strftime("%m/%d/%y")
        return value.strftime("%m/%d/%y %H:%M:%S")
    if isinstance(value, datetime.time):
        return value.strftime("%H:%M:%S")
    return value


def csv_text(value):
    """A cell of the xlsx as the csv writes it."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, (int, float)):
        return "%.16G" % value
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%d" if value.time() == datetime.time(0)
                              else "%Y-%m-%d %H:%M:%S")
    return value


def compare(kind, xls_path, xlsx_path, csv_path):
    failures = []
    sheet = xlrd.open_workbook(xls_path, encoding_override="cp936").sheet_by_index(0)
    xls_rows = [sheet.row_values(r) for r in range(sheet.nrows)]
    xlsx_rows = [list(r) for r in
                 openpyxl.load_workbook(xlsx_path, read_only=True).worksheets[0]
                 .iter_rows(values_only=True)]
    with open(csv_path, newline="", encoding="utf-8-sig") as f:
        csv_rows = list(csv.reader(f, strict=True))
    if not (len(xls_rows) == len(xlsx_rows) == len(csv_rows)) or len(xls_rows) < 2:
        return ["kind %d: %d, %d and %d rows" % (kind, len(xls_rows), len(xlsx_rows),
                                                 len(csv_rows))]
    for r, (a, b, c) in enumerate(zip(xls_rows, xlsx_rows, csv_rows)):
        b = b + [None] * (len(a) - len(b))
        if not (len(a) == len(b) == len(c)):
            failures.append("kind %d row %d: %d, %d and %d columns" % (kind, r, len(a), len(b),
                                                                      len(c)))
            continue
        for col, (x, y, z) in enumerate(zip(a, b, c)):
            shown = xls_text(y)
            same = (x == shown) if isinstance(x, str) else (type(y) in (int, float)
                                                            and float(x) == y)
            if y is None:  # an empty cell of the xlsx is an empty text of the xls
                same = x == ""
            if not same or z != csv_text(y):
                failures.append("kind %d (%d,%d): xls %r, xlsx %r, csv %r"
                                % (kind, r, col, x, y, z))
    return failures


def main():
    program, database, folder = sys.argv[1:4]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    failures = []
    for kind in KINDS:
        paths = {fmt: os.path.join(folder, "kind%d.%s" % (kind, fmt))
                 for fmt in ("xls", "xlsx", "csv")}
        run(program, database, kind, "default", paths["xls"])
        # --format xls writes the same bytes as no --format.
        run(program, database, kind, "xls", paths["xls"] + "2")
        with open(paths["xls"], "rb") as a, open(paths["xls"] + "2", "rb") as b:
            if a.read() != b.read():
                failures.append("kind %d: --format xls differs from the default" % kind)
        run(program, database, kind, "xlsx", paths["xlsx"])
        run(program, database, kind, "csv", paths["csv"])
        found = compare(kind, paths["xls"], paths["xlsx"], paths["csv"])
        failures += found
        print("kind %d: %s" % (kind, "FAILED" if found else "same rows in xls, xlsx and csv"))
    for f in failures[:50]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
