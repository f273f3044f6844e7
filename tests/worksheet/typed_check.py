"""Runs the xlsx and csv sample writer, then reads both files with real readers and checks every
cell: openpyxl and Python's csv module (python), or LibreOffice headless (libreoffice), which
turns the xlsx into csv and the csv into xlsx. Exits 77, saying why, when a reader is missing."""
import csv
import datetime
import math
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

DT, T = datetime.datetime, datetime.time
HEADINGS = ["名次", "姓名", "速度", "奖金", "到达时间", "日期", "时刻", "参赛", "足环", "备注",
            "数据"]
# The cells as a reader of the xlsx sees them; None is an empty cell.
ROWS = [
    [1, "张三", 1234.5, 1.2345, DT(2009, 5, 16, 19, 5, 11), DT(2009, 5, 16), T(12, 0), True,
     1234567890123, 'a,b "c"\r\nd', "01AB"],
    [-5, "鿏𠀀😀", 0.1, -12.34, DT(2009, 5, 16), DT(2020, 1, 2), T(18, 0), False,
     "9007199254740993", " 前后空格 ", None],
    [0, None, 0, 0, None, None, None, None, None, None, None],
    [2147483647, "=1+1", 1e-07, -0.0001, "1850-03-15 06:30:00", "1899-12-30", T(18, 0), True,
     -1, "鸽王·李四", "78797A"],
    # Before 1900-03-01 the 1900 date system counts a 29 February that never was; before
    # 1900-01-01 it has no days at all. A time rounded up to midnight is the next day's 0:00.
    [0, None, 0, 0, DT(1900, 2, 15, 12, 0), "1899-12-31", T(0, 0), None, -9007199254740992, "\t",
     None],
]
# The visible formats of the date and time cells, by kind.
FORMATS = {DT: ("yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd"), T: ("hh:mm:ss",)}


def text_of(value):
    """The text of a cell in the csv: the number form the xlsx holds, dates as shown."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, (int, float)):
        return ("%.16G" % value)
    if isinstance(value, DT):
        return value.strftime("%Y-%m-%d" if value.time() == T(0) else "%Y-%m-%d %H:%M:%S")
    if isinstance(value, T):
        return value.strftime("%H:%M:%S")
    return value


def same_text(got, expected):
    """Whether LibreOffice's text of a cell says the expected value. It shows numbers with 15
    significant digits, and counts the days before 1900-03-01 from 1899-12-30 where the 1900
    date system (and so every other reader) counts a 29 February 1900: one day apart."""
    if isinstance(expected, (int, float)) and not isinstance(expected, bool):
        try:
            return math.isclose(float(got), float(expected), rel_tol=1e-14)
        except ValueError:
            return False
    if isinstance(expected, DT) and expected < DT(1900, 3, 1):
        return got in (text_of(expected), text_of(expected - datetime.timedelta(days=1)))
    return got == text_of(expected)


class Check:
    def __init__(self, reader):
        self.reader, self.failures = reader, []

    def rows(self, got_rows, same):
        expected = [HEADINGS] + ROWS
        if len(got_rows) != len(expected):
            self.failures.append("%s: %d rows, expected %d" % (self.reader, len(got_rows),
                                                               len(expected)))
        for r, (got, want) in enumerate(zip(got_rows, expected)):
            got = list(got) + [None] * (len(want) - len(got))
            for c, w in enumerate(want):
                if not same(got[c], w):
                    self.failures.append("%s (%d,%d): got %r, expected %r"
                                         % (self.reader, r, c, got[c], w))

    def done(self):
        for f in self.failures:
            print(f)
        print("%s: %s" % (self.reader, "FAILED" if self.failures else "ok"))
        return not self.failures


def kept_by_csv_import(got, want):
    if isinstance(want, str) and not want.isascii():
        return got == want
    if type(want) in (int, float):  # read with 15 significant digits
        return type(got) in (int, float) and math.isclose(got, want, rel_tol=1e-14)
    return True


def unescaped(value):
    """A text cell as the xlsx means it: the _xHHHH_ escapes of control characters decoded."""
    if isinstance(value, str):
        from openpyxl.utils.escape import unescape
        return unescape(value)
    return value


def same_cell(got, want):
    if isinstance(want, float) or (isinstance(want, int) and not isinstance(want, bool)):
        return type(got) in (int, float) and got == want
    return type(got) is type(want) and got == want


def read_xlsx(path, reader="openpyxl"):
    check = Check(reader)
    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    rows = []
    for row in sheet.iter_rows():
        rows.append([unescaped(cell.value) for cell in row])
        for cell in row:
            allowed = FORMATS.get(type(cell.value))
            if allowed and cell.number_format not in allowed:
                check.failures.append("%s: format %r of %r" % (reader, cell.number_format,
                                                              cell.value))
    check.rows(rows, same_cell)
    return check.done()


def read_csv(path):
    check = Check("csv module")
    with open(path, "rb") as f:
        raw = f.read()
    if not raw.startswith(b"\xef\xbb\xbf"):
        check.failures.append("csv: no byte-order mark")
    if raw.count(b"\n") != raw.count(b"\r\n") or not raw.endswith(b"\r\n"):
        check.failures.append("csv: a line ends without CRLF")
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f, strict=True))
    check.rows(rows, lambda got, want: got == text_of(want))
    return check.done()


def with_decimal_comma(folder):
    """The environment of a locale whose numbers have a decimal comma, or None."""
    locales = os.path.join(folder, "locales")
    os.makedirs(locales)
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                           os.path.join(locales, "de_DE.UTF-8")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if made.returncode != 0:
        return None
    env = dict(os.environ, LOCPATH=locales + ":/usr/lib/locale", LC_NUMERIC="de_DE.UTF-8")
    env.pop("LC_ALL", None)
    # Under LOCPATH the C library keeps the search path it made for good, which the leak
    # checker of the sanitizer build would count against the writer.
    suppressions = os.path.join(folder, "lsan.supp")
    with open(suppressions, "w") as f:
        f.write("leak:argz_add_sep\n")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"),
                                                 "suppressions=" + suppressions]))
    return env


def python_readers(writer, folder):
    xlsx, out_csv = os.path.join(folder, "sample.xlsx"), os.path.join(folder, "sample.csv")
    subprocess.run([writer, xlsx, out_csv], check=True)
    ok = read_xlsx(xlsx) & read_csv(out_csv)
    env = with_decimal_comma(folder)
    if env is None:
        print("SKIP: localedef cannot make de_DE.UTF-8: numbers under a decimal comma not checked")
        return ok, True
    subprocess.run([writer, xlsx, out_csv], check=True, env=env)
    ok &= read_xlsx(xlsx, "openpyxl, LC_NUMERIC=de_DE.UTF-8") & read_csv(out_csv)
    return ok, False


def libreoffice(folder, *args):
    profile = "file://" + os.path.join(folder, "profile")
    env = dict(os.environ, LC_ALL="C")  # Chinese must come through whatever the locale
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=" + profile] + list(args)
                   + ["--outdir", os.path.join(folder, "lo")], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)


def libreoffice_readers(writer, folder):
    if shutil.which("soffice") is None:
        print("SKIP: LibreOffice is not installed: its reading of xlsx and csv not checked")
        return True, True
    xlsx, out_csv = os.path.join(folder, "sample.xlsx"), os.path.join(folder, "sample.csv")
    subprocess.run([writer, xlsx, out_csv], check=True)
    libreoffice(folder, "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", xlsx)
    check = Check("LibreOffice xlsx")
    with open(os.path.join(folder, "lo", "sample.csv"), newline="", encoding="utf-8") as f:
        rows = [[field.replace("\n", "\r\n") for field in row] for row in csv.reader(f)]
    check.rows(rows, same_text)
    ok = check.done()
    # The csv read as UTF-8: the byte-order mark is no part of the first heading. A csv reader
    # guesses the types of the texts, so only what it must keep is compared: texts with Chinese
    # or other characters beyond ASCII, and the numbers of the number columns.
    libreoffice(folder, "--infilter=CSV:44,34,76", "--convert-to", "xlsx", out_csv)
    check = Check("LibreOffice csv")
    sheet = openpyxl.load_workbook(os.path.join(folder, "lo", "sample.xlsx")).worksheets[0]
    rows = [[unescaped(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    check.rows(rows, kept_by_csv_import)
    return ok & check.done(), False


def main():
    mode, writer, folder = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    run = {"python": python_readers, "libreoffice": libreoffice_readers}[mode]
    ok, skipped = run(writer, folder)
    if not ok:
        return 1
    return 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main())
