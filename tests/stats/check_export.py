#!/usr/bin/env python3
"""Reads the statistics window's exports back with openpyxl, a reader of its own.

Runs the export probe three times with a fresh XDG cache, config and data home:
  - a mimeapps.list points .xlsx at a recording script: both workbooks are handed to it, and
    their sheets hold the title, the header and the grid's rows with the layout of the export;
  - no program for .xlsx: the message names the written file;
  - a file size limit makes writing fail: the message says so and no file is left.
The probe runs on a virtual X display, where Qt hands files to xdg-open.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import openpyxl

XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
PROBE = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def environment(root, with_program):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    for name in ("cache", "config", "data", "sysdata"):
        os.makedirs(os.path.join(root, name), exist_ok=True)
    env["XDG_CACHE_HOME"] = os.path.join(root, "cache")
    env["XDG_CONFIG_HOME"] = os.path.join(root, "config")
    env["XDG_DATA_HOME"] = os.path.join(root, "data")
    # The system's MIME database without the system's programs.
    mime = os.path.join(root, "sysdata", "mime")
    if not os.path.exists(mime):
        os.symlink("/usr/share/mime", mime)
    env["XDG_DATA_DIRS"] = os.path.join(root, "sysdata")
    env["XDG_CONFIG_DIRS"] = os.path.join(root, "sysdata")
    for variable in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                     "BROWSER", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
        env.pop(variable, None)
    if with_program:
        record = os.path.join(root, "record.sh")
        with open(record, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % os.path.join(root, "opened.txt"))
        os.chmod(record, 0o755)
        applications = os.path.join(root, "data", "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "orvandel-record.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Record\nExec=%s %%f\nMimeType=%s;\n" % (record, XLSX))
        with open(os.path.join(root, "config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n%s=orvandel-record.desktop\n" % XLSX)
    return env


def run_probe(env, limit_blocks=None):
    # On a virtual X display: the launcher of Qt's desktop services runs xdg-open there, which
    # the offscreen platform has none of.
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"]
    if limit_blocks is None:
        command.append(PROBE)
    else:
        # The limit on written file size (512-byte blocks) for the probe alone; the program itself
        # must keep the kernel's SIGXFSZ from ending it.
        command += ["/bin/sh", "-c", "ulimit -f %d; exec \"$0\"" % limit_blocks, PROBE]
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=180)
    check(done.returncode == 0, "probe exit code %d: %s" % (done.returncode, done.stderr[-2000:]))
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    return json.loads(lines[-1])


def exports(root):
    folder = os.path.join(root, "cache", "orvandel", "exports")
    return folder, sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def number_text(text):
    try:
        float(text)
    except ValueError:
        return False
    return all(c in "-.0123456789" for c in text) and not text.startswith(".") and not text.endswith(".")


def check_sheet(path, title, grid, widths):
    book = openpyxl.load_workbook(path)
    check(len(book.worksheets) == 1, "%s: one sheet" % path)
    sheet = book.worksheets[0]
    columns = len(grid[0])
    last = openpyxl.utils.get_column_letter(columns)
    check([str(r) for r in sheet.merged_cells.ranges] == ["A1:%s1" % last], "%s: title merged over A1:%s1" % (path, last))
    a1 = sheet["A1"]
    check(a1.value == title, "%s: title %r, expected %r" % (path, a1.value, title))
    check(a1.font.name == "宋体" and a1.font.b and a1.font.sz == 20, "%s: title font %s" % (path, a1.font))
    check(a1.alignment.horizontal == "center", "%s: title centred" % path)
    check(sheet.row_dimensions[1].height == 28, "%s: title row height" % path)
    for c, width in enumerate(widths, start=1):
        # The file keeps a column width as the spreadsheet program lays it out: whole pixels of a
        # default font whose digits are 7 pixels wide, plus 5 pixels of padding, in characters.
        stored = sheet.column_dimensions[openpyxl.utils.get_column_letter(c)].width
        pixels = int(width * 7 + 0.5) + 5
        check(abs(stored - int(pixels / 7 * 256) / 256) < 1e-9,
              "%s: column %d width %s, expected %s characters" % (path, c, stored, width))
    check(sheet.max_row == len(grid) + 1, "%s: %d rows, expected %d" % (path, sheet.max_row, len(grid) + 1))
    for r, row in enumerate(grid, start=2):
        check(sheet.row_dimensions[r].height == 18, "%s: row %d height" % (path, r))
        for c, text in enumerate(row, start=1):
            cell = sheet.cell(row=r, column=c)
            where = "%s: %s" % (path, cell.coordinate)
            for side in ("left", "right", "top", "bottom"):
                check(getattr(cell.border, side).style == "hair", "%s: %s border" % (where, side))
            check(cell.font.sz == 12, "%s: font size %s" % (where, cell.font.sz))
            check(cell.alignment.wrap_text, "%s: wrapping" % where)
            text = text.strip()
            if r > 2 and number_text(text):
                check(isinstance(cell.value, (int, float)) and not isinstance(cell.value, bool),
                      "%s: %r should be a number" % (where, cell.value))
                check(cell.value == float(text), "%s: %r is not %s" % (where, cell.value, text))
                if c == 7:
                    check(cell.number_format == "0.00", "%s: number format %s" % (where, cell.number_format))
            elif text:
                check(cell.value == text, "%s: %r, expected the text %r" % (where, cell.value, text))
            else:
                check(cell.value in (None, ""), "%s: %r should be empty" % (where, cell.value))
    return sheet


with tempfile.TemporaryDirectory() as root:
    env = environment(root, with_program=True)
    shown = run_probe(env)
    check(shown["messages"] == [], "messages with a program for .xlsx: %s" % shown["messages"])
    folder, files = exports(root)
    daily_name = "Orvandel 2026-12-11净单量统计.xlsx"
    variety_name = "Orvandel 玻璃23日净单量统计.xlsx"
    check(files == sorted([daily_name, variety_name]), "exported files: %s" % files)
    if not failures:
        daily = shown["daily"]
        check(len(daily) == 41, "the daily board holds forty rows")
        sheet = check_sheet(os.path.join(folder, daily_name), "Orvandel 2026-12-11净单量统计", daily, [11.88] * 7)
        changes = [sheet.cell(row=r, column=7).value for r in range(3, 43)]
        check(all(isinstance(v, (int, float)) for v in changes) and changes == sorted(changes),
              "the sheet keeps the board's ascending order: %s" % changes)
        variety = shown["variety"]
        check(any(row[0] == " 20261115 " for row in variety), "the single-variety grid holds the padded date")
        sheet = check_sheet(os.path.join(folder, variety_name), "Orvandel 玻璃23日净单量统计", variety,
                            [13.7808, 10.8108, 10.3356, 11.88, 11.88, 11.88, 11.88])
        padded = [sheet.cell(row=r, column=1).value for r in range(3, 26)]
        check(20261115 in padded, "the padded number arrives as the number alone: %s" % padded)
        # The recording program gets both files; the launcher runs apart from the probe.
        opened = os.path.join(root, "opened.txt")
        deadline = time.time() + 20
        expected = sorted(os.path.join(folder, name) for name in (daily_name, variety_name))
        recorded = []
        while time.time() < deadline:
            if os.path.exists(opened):
                with open(opened) as f:
                    recorded = sorted(line.strip() for line in f if line.strip())
                if recorded == expected:
                    break
            time.sleep(0.2)
        check(recorded == expected, "handed to the spreadsheet program: %s" % recorded)

with tempfile.TemporaryDirectory() as root:
    shown = run_probe(environment(root, with_program=False))
    folder, files = exports(root)
    texts = [m["text"] for m in shown["messages"]]
    check(texts == ["可能未安装excel!\n" + os.path.join(folder, name)
                    for name in ("Orvandel 2026-12-11净单量统计.xlsx", "Orvandel 玻璃23日净单量统计.xlsx")],
          "no program for .xlsx: %s" % texts)
    check(all(m["kind"] == "plain" and m["caption"] == "Orvandel" for m in shown["messages"]), "plain boxes")
    check(len(files) == 2, "the files stay for the user to take: %s" % files)

with tempfile.TemporaryDirectory() as root:
    shown = run_probe(environment(root, with_program=True), limit_blocks=4)
    folder, files = exports(root)
    texts = [m["text"] for m in shown["messages"]]
    check(len(texts) == 2 and all(t.startswith("出现错误") and len(t) > len("出现错误") for t in texts),
          "a failed write: %s" % texts)
    check(files == [], "nothing is left after a failed write: %s" % files)

for failure in failures:
    print("FAIL:", failure)
print("%d problems" % len(failures))
sys.exit(1 if failures else 0)
