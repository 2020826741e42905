#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes VELNO.EXE's English resources from the English catalogue.

    win32_english_rc.py TEXTS_H TEXTS_CPP EN_PO ASSET_DIR OUTPUT

Under LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US: the intro (129) and course
(146) dialogs with the English geometry of shell/common/dialog_logic.cpp, a
string table with every text of shell/common/texts.h (string number
ENGLISH_STRING_BASE + the text's number, as shell/win32/shell_logic.h says),
and the English pictures of ASSET_DIR/pictures/en. Each text is found in the
catalogue by its context and message id, read from the table in texts.cpp;
a text the catalogue lacks, leaves fuzzy or translates into anything but
ASCII stops the build.
"""
import os
import re
import sys

ENGLISH_STRING_BASE = 2000

# The dialogs, as dialog_logic.cpp lays them out for English: (kind, id,
# text, x, y, width, height). A text is the name of a texts::Id.
INTRO = ("IntroCaption", 271, 149, [
    ("DEFPUSHBUTTON", "IDOK", "Agree", 156, 128, 50, 14),
    ("PUSHBUTTON", "IDCANCEL", "Refuse", 214, 128, 50, 14),
    ("LTEXT", "IDC_STATIC", "ReadFirst", 7, 7, 72, 8),
    ("STORY", "1000", None, 7, 24, 257, 90),
    ("ETCHED", "IDC_STATIC", None, 7, 121, 257, 1),
    ("LTEXT", "IDC_STATIC", "MakerNotice", 7, 126, 141, 16),
])
COURSE = ("CourseCaption", 271, 115, [
    ("DEFPUSHBUTTON", "IDOK", "Ok", 158, 94, 50, 14),
    ("PUSHBUTTON", "IDCANCEL", "Cancel", 214, 94, 50, 14),
    ("LTEXT", "IDC_STATIC", "Choose", 7, 7, 72, 8),
    ("RADIO", "1001", "RadioDialup", 7, 30, 257, 10),
    ("RADIO", "1002", "RadioIsdn", 7, 45, 257, 10),
    ("RADIO", "1003", "RadioAdsl", 7, 60, 257, 10),
    ("RADIO", "1004", "RadioHikari", 7, 75, 257, 10),
])
STYLE = "DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU"
# Tahoma, the face "MS Shell Dlg" stands for on an English system, named
# itself and in the ANSI character set (the texts are ASCII): a Japanese
# system would otherwise put a face of its own in its place (for "MS Shell
# Dlg", or for any face asked for in its default Shift-JIS set), whose wider
# Latin letters the English boxes do not have room for.
FONT = '8, "Tahoma", 400, 0, 0'


def fail(message):
    sys.stderr.write("win32_english_rc: " + message + "\n")
    sys.exit(1)


def c_unescape(body):
    out, i = [], 0
    simple = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'"}
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            nxt = body[i + 1]
            if nxt in simple:
                out.append(simple[nxt])
                i += 2
                continue
            fail("unexpected escape \\" + nxt)
        out.append(c)
        i += 1
    return "".join(out)


LITERAL = re.compile(r'\s*"((?:[^"\\]|\\.)*)"', re.S)


def literals(text, pos):
    """Adjacent string literals from pos: (their joined value, the end)."""
    parts = []
    while True:
        m = LITERAL.match(text, pos)
        if not m:
            break
        parts.append(c_unescape(m.group(1)))
        pos = m.end()
    if not parts:
        fail("no string literal at " + repr(text[pos:pos + 40]))
    return "".join(parts), pos


def text_ids(texts_h):
    body = re.search(r"enum class Id \{(.*?)\};", texts_h, re.S)
    if not body:
        fail("no enum class Id in texts.h")
    names = []
    for line in body.group(1).splitlines():
        line = line.split("//")[0].strip().rstrip(",")
        if line:
            names.append(line)
    if names[-1] != "Count":
        fail("the Id enum does not end in Count")
    return names[:-1]


def table_keys(texts_cpp):
    keys = []
    for m in re.finditer(r"\{NC_\(", texts_cpp):
        context, pos = literals(texts_cpp, m.end())
        if not texts_cpp[pos:].lstrip().startswith(","):
            fail("NC_ without its text")
        msgid, _ = literals(texts_cpp, texts_cpp.index(",", pos) + 1)
        keys.append((context, msgid))
    return keys


def read_po(po):
    entries, current, field = {}, {}, None

    def flush():
        if "msgid" in current and current["msgid"]:
            key = (current.get("msgctxt", ""), current["msgid"])
            entries[key] = (current.get("msgstr", ""), current.get("fuzzy", False))

    for raw in po.splitlines():
        line = raw.strip()
        if not line:
            flush()
            current, field = {}, None
            continue
        if line.startswith("#,") and "fuzzy" in line:
            current["fuzzy"] = True
        elif line.startswith("#~"):
            continue
        elif line.startswith("#"):
            continue
        else:
            m = re.match(r'(msgctxt|msgid|msgstr)\s+(".*")$', line)
            if m:
                field = m.group(1)
                current[field] = c_unescape(m.group(2)[1:-1])
            elif line.startswith('"') and field:
                current[field] += c_unescape(line[1:-1])
            else:
                fail("cannot read the catalogue line " + repr(raw))
    flush()
    return entries


def rc_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '""').replace("\n", "\\n") + '"'


def dialog(number, template, english):
    caption, width, height, controls = template
    lines = ["%d DIALOGEX 0, 0, %d, %d" % (number, width, height),
             "STYLE " + STYLE,
             "CAPTION " + rc_string(english[caption]),
             "FONT " + FONT,
             "BEGIN"]
    for kind, ident, text, x, y, w, h in controls:
        where = "%d, %d, %d, %d" % (x, y, w, h)
        if kind in ("DEFPUSHBUTTON", "PUSHBUTTON"):
            lines.append("    %-15s %s, %s, %s, WS_TABSTOP" % (kind, rc_string(english[text]), ident, where))
        elif kind == "LTEXT":
            lines.append("    %-15s %s, %s, %s" % (kind, rc_string(english[text]), ident, where))
        elif kind == "STORY":
            lines.append("    EDITTEXT        %s, %s, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | "
                         "WS_VSCROLL | WS_BORDER | WS_TABSTOP" % (ident, where))
        elif kind == "ETCHED":
            lines.append('    CONTROL         "", %s, "Static", SS_ETCHEDHORZ, %s' % (ident, where))
        elif kind == "RADIO":
            lines.append('    CONTROL         %s, %s, "Button", BS_AUTORADIOBUTTON, %s'
                         % (rc_string(english[text]), ident, where))
    lines.append("END")
    return "\n".join(lines)


def main(argv):
    if len(argv) != 6:
        fail("usage: win32_english_rc.py TEXTS_H TEXTS_CPP EN_PO ASSET_DIR OUTPUT")
    _, texts_h, texts_cpp, en_po, asset_dir, output = argv
    read = lambda path: open(path, encoding="utf-8").read()
    names = text_ids(read(texts_h))
    keys = table_keys(read(texts_cpp))
    if len(names) != len(keys):
        fail("texts.h names %d texts, the table in texts.cpp has %d" % (len(names), len(keys)))
    catalogue = read_po(read(en_po))
    english = {}
    for name, key in zip(names, keys):
        if key not in catalogue:
            fail("%s: %s has no entry in %s" % (name, key, en_po))
        text, fuzzy = catalogue[key]
        if not text or fuzzy:
            fail("%s: %s is not translated in %s" % (name, key, en_po))
        if any(ord(c) >= 0x80 for c in text):
            fail("%s: the translation is not plain ASCII: %r" % (name, text))
        english[name] = text

    pictures_dir = os.path.join(asset_dir, "pictures", "en")
    pictures = sorted(f for f in os.listdir(pictures_dir) if re.fullmatch(r"\d+\.bmp", f))
    out = ["// Generated by tools/win32_english_rc.py from po/en.po: do not edit.",
           "// VELNO.EXE's English dialogs, texts and pictures.",
           "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US",
           "",
           dialog(129, INTRO, english),
           "",
           dialog(146, COURSE, english),
           "",
           "STRINGTABLE",
           "BEGIN"]
    for number, name in enumerate(names):
        out.append("    %d, %s" % (ENGLISH_STRING_BASE + number, rc_string(english[name])))
    out += ["END", ""]
    for picture in pictures:
        out.append('%s BITMAP "pictures/en/%s"' % (picture[:-4], picture))
    text = "\n".join(out) + "\n"
    if os.path.exists(output) and read(output) == text:
        return 0
    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
