#!/usr/bin/env python3
"""Writes game/story.txt, the demo's story source, from the story as
tools/make-demo-story.py holds it: the same rows, labels and texts, its
comments beside the rows they stand before, pages written before the first
command that shows them. The command slots come from `tsuzuri commands`,
the command table of the program itself.

    tools/demo-story-to-source.py build/tsuzuri
"""

import os
import re
import subprocess
import sys
import tokenize

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
STORY = os.path.join(HERE, "make-demo-story.py")


def command_slots(tsuzuri):
    """{command: [(slot name, field, written as)]} from the reference."""
    text = subprocess.run([tsuzuri, "commands"], check=True, capture_output=True,
                          text=True).stdout
    commands, current = {}, None
    for line in text.splitlines():
        m = re.match(r"### \d+ `(\w+)`", line)
        if m:
            current = m.group(1)
            commands[current] = []
            continue
        m = re.match(r"\| (\w+) \| `(\w+)` \| ([^|]*) \|", line)
        if current and m and m.group(1) != "slot":
            commands[current].append((m.group(1), m.group(2), m.group(3)))
    return commands


def run_story():
    """The story module's globals, and the module line of each row and label call."""
    calls = []
    path = os.path.abspath(STORY)

    def profile(frame, event, arg):
        if event != "call" or frame.f_code.co_filename != path:
            return
        if frame.f_code.co_name not in ("row", "label"):
            return
        outer = frame
        while outer.f_code.co_name != "<module>":
            outer = outer.f_back
        calls.append((frame.f_code.co_name, frame.f_locals["self"].number, outer.f_lineno))

    source = open(path, encoding="utf-8").read()
    space = {"__name__": "demo_story", "__file__": path}
    sys.setprofile(profile)
    try:
        exec(compile(source, path, "exec"), space)
    finally:
        sys.setprofile(None)
    return space, calls


def comments():
    """{line: comment text} of the story's lines that hold only a comment."""
    out = {}
    with open(STORY, "rb") as f:
        for tok in tokenize.tokenize(f.readline):
            if tok.type == tokenize.COMMENT and tok.line.strip().startswith("#"):
                out[tok.start[0]] = tok.string
    return out


def table_names(name):
    rows = open(os.path.join(ROOT, "game", "Csv", "data", name), encoding="utf-8").read().split("\n")
    return [row.split(",")[1] for row in rows if row]


def main():
    tsuzuri = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tsuzuri")
    slots = command_slots(tsuzuri)
    space, calls = run_story()
    notes = comments()
    names = {"images": table_names("bg.csv"), "bgm": table_names("bgm.csv"),
             "se": table_names("se.csv")}
    C = space["C"]
    by_slot = {number: name for name, number in C.items()}
    pages = space["pages"]

    # Page names: p_sea is "sea"; pages_1[k] is "ch1_<k+1>".
    page_names = {}
    for var, value in space.items():
        if var.startswith("p_") and isinstance(value, int) and value not in page_names:
            page_names[value] = var[2:]
        m = re.match(r"pages_(\d+)$", var)
        if m and isinstance(value, list):
            for k, p in enumerate(value):
                page_names.setdefault(p, "ch%s_%d" % (m.group(1), k + 1))
    params = sorted((value, var[2:].lower()) for var, value in space.items()
                    if var.startswith("P_") and isinstance(value, int))
    param_names = {slot: name for slot, name in params}
    colours = ["white", "orange", "cyan", "yellow", "red", "blue"]

    out = []
    w = out.append
    w("# 春の一日 (\"One spring day\"), the demo's story: Tsuzuri's own, under CC BY 4.0.")
    w("# tsuzuri build game/story.txt game writes the tables of game/Csv from it;")
    w("# docs/authoring.md describes every line.")
    w("")
    w("rownumbers 10")
    for key in ("images", "bgm", "se"):
        w(key + " " + " ".join(names[key]))
    source_lines = open(STORY, encoding="utf-8").read().split("\n")
    for slot, name in params:
        line = next((l for l in source_lines if re.match(r"P_%s\s*=" % name.upper(), l)), "")
        note = line.split("#", 1)[1].strip() if "#" in line else ""
        w("param %s %d" % (name, slot) + ("    # " + note if note else ""))

    def number(value):
        if isinstance(value, float):
            text = ("%.3f" % value).rstrip("0").rstrip(".")
            return text or "0"
        return str(value)

    written_pages = set()
    chapters = space["chapters"]
    heading = {}
    for line, text in notes.items():
        m = re.match(r"# Chapter (\d+): (.*)", text)
        if m:
            heading[int(m.group(1))] = (line, m.group(2).rstrip("."))
    for chapter in chapters:
        start, title = heading[chapter.number]
        w("")
        w("chapter %d %s" % (chapter.number, title))
        events = [c for c in calls if c[1] == chapter.number]
        last_line = start + 1
        row_index = 0
        labels_at = {}
        for name, position in chapter.labels.items():
            labels_at.setdefault(position, []).append(name)
        label_calls = iter(sorted(chapter.labels.items(), key=lambda kv: kv[1]))
        for kind, _, line in events:
            for l in range(last_line, line):
                if l in notes and not notes[l].startswith("# ===") and not notes[l].startswith("# Chapter"):
                    w(notes[l])
            last_line = max(last_line, line)
            if kind == "label":
                name, _ = next(label_calls)
                w("*" + name)
                continue
            row = chapter.rows[row_index]
            row_index += 1
            command = by_slot[row[0]]
            fields = dict(zip(["arg1", "arg2", "arg3", "f_arg1", "f_arg2", "f_arg3",
                               "jump1", "jump2", "jump3", "jump4"], row[1:]))
            values = []
            used = set()
            for slot, field, written in slots[command]:
                used.add(field)
                value = fields[field]
                if slot == "PAGE" and value not in written_pages:
                    written_pages.add(value)
                    w("page " + page_names.get(value, "page%d" % value))
                    up_kind, up, down_kind, down = pages[value]
                    if up or up_kind:
                        w(("up choice:" if up_kind else "up:") + (" " + up if up else ""))
                    if down or down_kind:
                        w(("down choice:" if down_kind else "down:") + (" " + down if down else ""))
                if isinstance(value, str):
                    text = value  # a label
                elif slot == "SCREEN":
                    text = ["up", "down"][value]
                elif slot == "PAGE":
                    text = page_names.get(value, "page%d" % value)
                elif slot == "KIND":
                    text = ["player", "auto"][value]
                elif slot == "COLOUR":
                    text = colours[value]
                elif slot == "ALIGNMENT":
                    text = ["upperleft", "middleleft"][value]
                elif slot == "IMAGE":
                    text = names["images"][value]
                elif slot == "BGM":
                    text = names["bgm"][value]
                elif slot == "SE":
                    text = names["se"][value]
                elif slot == "PARAM" and value in param_names:
                    text = param_names[value]
                else:
                    text = number(value)
                values.append(text)
            while values and values[-1] == "0":
                values.pop()
            extra = ["%s=%s" % (field, number(value)) for field, value in fields.items()
                     if field not in used and number(value) != "0"]
            w(" ".join([command] + values + extra))
    unshown = [p for p in range(len(pages)) if p not in written_pages]
    if unshown:
        raise SystemExit("pages no row shows: %s" % unshown)
    with open(os.path.join(ROOT, "game", "story.txt"), "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
