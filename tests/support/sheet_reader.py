#!/usr/bin/env python3
"""Reads an exported spreadsheet back with readers of its own and prints it as JSON.

    sheet_reader.py FILE.xlsx   {"sheets": [{"name", "freeze", "widths", "rows": [[cell]]}]}
    sheet_reader.py FILE.csv    {"bom": bool, "crlf": bool, "rows": [[text]]}

An XLSX cell is null when empty, else {"t": "n" | "s" | "d" | ..., "v": value, "f": number
format, "b": bold, "k": the cell's data type as stored ("s" for text, "f" for a formula)}; dates
come as ISO text.
"""
import csv
import datetime
import io
import json
import sys


def xlsx(path):
    from openpyxl import load_workbook
    from openpyxl.utils import get_column_letter

    book = load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows():
            cells = []
            for c in row:
                v = c.value
                if v is None:
                    cells.append(None)
                    continue
                if isinstance(v, datetime.datetime):
                    t, v = "d", v.isoformat()
                elif isinstance(v, bool):
                    t = "bool"
                elif isinstance(v, (int, float)):
                    t, v = "n", float(v)
                else:
                    t, v = "s", str(v)
                cells.append({"t": t, "v": v, "f": c.number_format, "b": bool(c.font and c.font.b),
                              "k": c.data_type})
            rows.append(cells)
        widths = []
        for i in range(1, sheet.max_column + 1):
            d = sheet.column_dimensions.get(get_column_letter(i))
            widths.append(d.width if d is not None and d.customWidth else None)
        sheets.append({"name": sheet.title, "freeze": sheet.freeze_panes, "widths": widths, "rows": rows})
    return {"sheets": sheets}


def csv_file(path):
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8-sig")
    # Every line break outside quotes is CR LF: the reader sees no bare LF between records.
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=";", quotechar='"', strict=True))
    return {"bom": raw.startswith(b"\xef\xbb\xbf"), "crlf": raw.endswith(b"\r\n"), "rows": rows}


def main():
    path = sys.argv[1]
    result = csv_file(path) if path.lower().endswith(".csv") else xlsx(path)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
