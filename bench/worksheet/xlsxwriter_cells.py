#!/usr/bin/python3
"""The anchor of the xlsx benchmark: Python's XlsxWriter writing the cells of an xlsx export.

  xlsxwriter_cells.py dump EXPORT.xlsx CELLS.pickle   the cells of raceexport's xlsx, typed
  xlsxwriter_cells.py write CELLS.pickle OUT.xlsx     the same cells written anew by XlsxWriter
  xlsxwriter_cells.py plain CELLS.pickle CELLS.bin    the cells for bench_xlsxfloor (xlsxfloor.cpp)

`write` takes the cells as raceexport writes them (numbers, booleans, UTF-8 texts, dates with
the same visible formats, the same column widths) and writes them in XlsxWriter's
constant-memory mode, as raceexport does with libxlsxwriter."""
import datetime
import pickle
import sys

FORMATS = {"date": "yyyy-mm-dd", "time": "hh:mm:ss", "datetime": "yyyy-mm-dd hh:mm:ss"}


def dump(export, cells):
    import openpyxl
    sheet = openpyxl.load_workbook(export, read_only=True).worksheets[0]
    rows = []
    for row in sheet.iter_rows():
        out = []
        for cell in row:
            value = cell.value
            if isinstance(value, datetime.datetime):
                kind = "datetime" if "h" in cell.number_format else "date"
                value = (kind, value)
            elif isinstance(value, datetime.time):
                value = ("time", value)
            out.append(value)
        rows.append(out)
    with open(cells, "wb") as f:
        pickle.dump(rows, f, protocol=pickle.HIGHEST_PROTOCOL)


def write(cells, out):
    import xlsxwriter
    with open(cells, "rb") as f:
        rows = pickle.load(f)
    book = xlsxwriter.Workbook(out, {"constant_memory": True})
    sheet = book.add_worksheet()
    formats = {kind: book.add_format({"num_format": f}) for kind, f in FORMATS.items()}
    widths = {"date": 11, "time": 9, "datetime": 20}
    if len(rows) > 1:
        for c, value in enumerate(rows[1]):
            if isinstance(value, tuple):
                sheet.set_column(c, c, widths[value[0]])
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, tuple):
                sheet.write_datetime(r, c, value[1], formats[value[0]])
            elif isinstance(value, bool):
                sheet.write_boolean(r, c, value)
            elif isinstance(value, (int, float)):
                sheet.write_number(r, c, value)
            else:
                sheet.write_string(r, c, value)
    book.close()


def plain(cells, out):
    """The cells in the plain form bench_xlsxfloor reads (see xlsxfloor.cpp), dates and times as
    the serial numbers the sheet holds."""
    import struct
    with open(cells, "rb") as f:
        rows = pickle.load(f)
    epoch = datetime.datetime(1899, 12, 30)
    kinds = {"date": 3, "time": 4, "datetime": 5}
    parts = [struct.pack("<I", len(rows))]
    for row in rows:
        parts.append(struct.pack("<I", len(row)))
        for value in row:
            if value is None:
                parts.append(b"\0")
            elif isinstance(value, tuple):
                kind, moment = value
                if kind == "time":
                    serial = (moment.hour * 3600 + moment.minute * 60 + moment.second
                              + moment.microsecond / 1e6) / 86400
                else:
                    serial = (moment - epoch) / datetime.timedelta(days=1)
                parts.append(struct.pack("<Bd", kinds[kind], serial))
            elif isinstance(value, bool):
                parts.append(struct.pack("<BB", 2, value))
            elif isinstance(value, (int, float)):
                parts.append(struct.pack("<Bd", 1, value))
            else:
                text = value.encode("utf-8")
                parts.append(struct.pack("<BI", 6, len(text)) + text)
    with open(out, "wb") as f:
        f.write(b"".join(parts))


if __name__ == "__main__":
    {"dump": dump, "write": write, "plain": plain}[sys.argv[1]](*sys.argv[2:])
