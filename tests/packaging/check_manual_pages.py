#!/usr/bin/python3
"""The manual pages as man shows them, each under its own locale: the English page under C (plain
ASCII, nothing turned into "?") and the Chinese page under zh_CN.UTF-8 (a locale made here with
localedef). Neither hyphenates a path; the Chinese page has no stray space after its punctuation
or between two Chinese characters.
    check_manual_pages.py PACKAGING_DIR"""
import os
import re
import subprocess
import sys
import tempfile

packaging = sys.argv[1]
failures = []


def render(page, lang, locpath=None):
    env = {"PATH": "/usr/bin:/bin", "LANG": lang, "MANWIDTH": "80"}
    if locpath:
        env["LOCPATH"] = locpath
    done = subprocess.run(["man", "-l", page],
                          env=env, capture_output=True)
    if done.returncode != 0 or done.stderr:
        failures.append(f"{page} under {lang}: man says {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8", errors="replace")


# A path cut at a hyphen: a line that ends in a word holding "/" or "\" and a "-" of its own.
HYPHENATED_PATH = re.compile(r"[/\\][^\s]*-$", re.M)
# The paths of the FILES section, which must show whole.
PATHS = ["$WINEPREFIX/drive_c/Program Files/zelt/data/rova.mdb",
         r"c:\program files\zelt\data\rova.mdb", "~/.config/raceexport/raceexport.conf"]


def check_paths(name, text):
    for cut in HYPHENATED_PATH.findall(text):
        failures.append(f"{name}: a path is hyphenated: {cut}")
    for path in PATHS:
        if path not in text:
            failures.append(f"{name}: the path {path} is not shown whole")


english = os.path.join(packaging, "man", "raceexport.1")
chinese = os.path.join(packaging, "man", "zh_CN", "raceexport.1")

# English: under C nothing is lost, where under C.UTF-8 only the typographic quotes and hyphens
# differ, character for character.
plain = render(english, "C")
utf8 = render(english, "C.UTF-8")
if "OPTIONS" not in plain:
    failures.append("the English page did not render")
if len(plain.splitlines()) != len(utf8.splitlines()):
    failures.append("the English page is laid out differently under C and C.UTF-8")
for ascii_line, utf8_line in zip(plain.splitlines(), utf8.splitlines()):
    lost = [b for a, b in zip(ascii_line, utf8_line) if a == "?" and b != "?"]
    if lost or len(ascii_line) != len(utf8_line):
        failures.append(f"the English page under C loses {''.join(lost)}: {ascii_line.strip()}")
check_paths("the English page", plain)

# Chinese, under a Chinese locale of the test's own.
with tempfile.TemporaryDirectory() as locales:
    made = subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8",
                           os.path.join(locales, "zh_CN.UTF-8")], capture_output=True)
    if made.returncode not in (0, 1) or not os.path.isdir(os.path.join(locales, "zh_CN.UTF-8")):
        print("SKIP: localedef cannot make zh_CN.UTF-8: the Chinese page is not read under it")
    else:
        text = render(chinese, "zh_CN.UTF-8", locales)
        name = "the Chinese page"
        if "选项" not in text or "??" in text:
            failures.append(f"{name} did not render in Chinese")
        for line in text.splitlines():
            stray = re.search(r"[，。、；：）！？”」](?= +\S)|[\u4e00-\u9fff](?= +[\u4e00-\u9fff])",
                              line)
            if stray:
                failures.append(f"{name}: a stray space after {stray.group(0)}: {line.strip()}")
        check_paths(name, text)

for failure in failures:
    print("FAIL:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
