"""Runs the sample writer, then opens its worksheet with xlrd and checks every cell."""
import subprocess
import sys

import xlrd

TEXT, NUMBER = xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER

EXPECTED = [
    [(TEXT, "名次"), (TEXT, "姓名"), (TEXT, "速度"), (TEXT, "奖金"),
     (TEXT, "到达时间"), (TEXT, "参赛"), (TEXT, "足环"), (TEXT, "总分")],
    [(NUMBER, 1.0), (TEXT, "张三"), (NUMBER, 1234.5), (NUMBER, 1.2345),
     (TEXT, "01/02/20 18:00:00"), (TEXT, "True"), (TEXT, "1234567890123"),
     (NUMBER, 1000000000.0)],
    [(NUMBER, -5.0), (TEXT, "鸽王·李四"), (NUMBER, 0.5), (NUMBER, -12.34),
     (TEXT, "01/02/20"), (TEXT, "False"), (TEXT, "-1"), (NUMBER, -536870913.0)],
    [(NUMBER, 0.0), (TEXT, ""), (NUMBER, 0.0), (NUMBER, 0.0),
     (TEXT, ""), (TEXT, ""), (TEXT, ""), (NUMBER, 0.0)],
]


def main():
    writer, path = sys.argv[1], sys.argv[2]
    subprocess.run([writer, path], check=True)
    book = xlrd.open_workbook(path, encoding_override="cp936")
    sheet = book.sheet_by_index(0)
    failures = []
    if (sheet.nrows, sheet.ncols) != (len(EXPECTED), len(EXPECTED[0])):
        failures.append("size %dx%d, expected %dx%d" % (sheet.nrows, sheet.ncols,
                                                        len(EXPECTED), len(EXPECTED[0])))
    for r, row in enumerate(EXPECTED):
        for c, (kind, value) in enumerate(row):
            if r >= sheet.nrows or c >= sheet.ncols:
                continue
            cell = sheet.cell(r, c)
            if cell.ctype != kind or cell.value != value:
                failures.append("(%d,%d): got %r of type %d, expected %r of type %d"
                                % (r, c, cell.value, cell.ctype, value, kind))
    for f in failures:
        print(f)
    print("xlrd read %dx%d cells: %s" % (sheet.nrows, sheet.ncols, "FAILED" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
