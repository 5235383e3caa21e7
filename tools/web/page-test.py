#!/usr/bin/env python3
"""The demo's page in headless Chromium: plays with --dt and --input from its
address and gives the trace of the same run under node; its canvas is not
blank; a key and a tap on the down button reach the story; a second visit
finds the progress that the first one saved.

    page-test.py SITE_DIR NODE_TRACE_FILE WORK_DIR
"""

import functools
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

site, node_trace, work = sys.argv[1:4]
failures = []


def check(ok, what):
    print("web test: %s: %s" % ("ok" if ok else "FAILED", what), file=sys.stderr)
    if not ok:
        failures.append(what)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(
    ("127.0.0.1", 0), functools.partial(Quiet, directory=site))
threading.Thread(target=server.serve_forever, daemon=True).start()
base = "http://127.0.0.1:%d/index.html?log=1&args=" % server.server_port


def url(args):
    return base + urllib.parse.quote(args)


def trace_of(browser):
    text = browser.evaluate("document.getElementById('log').textContent") or ""
    return [line for line in text.split("\n") if line.startswith("{")]


def wait_for_event(browser, predicate, seconds, what):
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        events = [json.loads(line) for line in trace_of(browser)]
        if any(predicate(e) for e in events):
            return time.monotonic() - start
        time.sleep(0.05)
    raise TimeoutError("the page never had " + what)


def distinct_bytes(png_path):
    """How many different byte values the picture's pixel data holds: a blank
    canvas has one or two."""
    data = open(png_path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    return len(set(zlib.decompress(idat)))


# 1. The demo's autoplay in the page, against the same run under node.
browser = Browser(os.path.join(work, "profile-1"), 540, 960)
try:
    args = "--dt 0.05 --frames 400 --input /game/autoplay.txt --trace - --dump /tmp/dump.json"
    start = time.monotonic()
    browser.open(url(args))
    first = wait_for_event(browser, lambda e: e.get("event") == "text", 30, "a text event")
    print("web test: the first text event %.2f s after the page was asked for" % first,
          file=sys.stderr)
    time.sleep(0.5)
    shot = os.path.join(os.environ.get("TSUZURI_WEB_SHOTS", work), "page.png")
    browser.screenshot(shot)
    check(distinct_bytes(shot) > 16, "the canvas is not blank (%s)" % shot)
    wait_for_event(browser, lambda e: e.get("event") == "quit", 120, "the quit event")
    page = trace_of(browser)
    native = [line for line in open(node_trace, encoding="utf-8").read().split("\n") if line]
    same = page == native
    if not same:
        for i, (a, b) in enumerate(zip(page, native)):
            if a != b:
                print("  line %d: page %s\n          node %s" % (i + 1, a[:200], b[:200]),
                      file=sys.stderr)
                break
        print("  lines: page %d, node %d" % (len(page), len(native)), file=sys.stderr)
    check(same, "the page's trace equals the node build's (%d lines)" % len(native))
    saved = json.loads(browser.evaluate("FS.readFile('/tmp/dump.json', {encoding: 'utf8'})"))
    saved_prefs = saved.get("prefs", {})
    time.sleep(1)  # the last write's copy to the browser's storage
finally:
    browser.close()

# 2. A second visit with the same browser profile finds the progress.
browser = Browser(os.path.join(work, "profile-1"), 540, 960)
try:
    browser.open(url("--frames 1 --trace - --dump /tmp/dump.json"))
    wait_for_event(browser, lambda e: e.get("event") == "quit", 60, "the quit event")
    time.sleep(0.2)
    again = json.loads(browser.evaluate("FS.readFile('/tmp/dump.json', {encoding: 'utf8'})"))
    again_prefs = again.get("prefs", {})
    # The title counts each start, so the second visit's count is one more
    # than the first's and every other value is the one the first saved.
    count = saved_prefs.get("PlayCount", 0)
    kept = {k: v for k, v in again_prefs.items() if k != "PlayCount" and saved_prefs.get(k) == v}
    check(len(saved_prefs) > 0 and again_prefs.get("PlayCount") == count + 1
          and len(kept) == len(saved_prefs) - 1,
          "a second visit has the %d values of the store the first one saved, "
          "and counts its own start (%s after %s)"
          % (len(saved_prefs), again_prefs.get("PlayCount"), count))
finally:
    browser.close()

# ... which a visit with a fresh profile does not have.
browser = Browser(os.path.join(work, "profile-3"), 540, 960)
try:
    browser.open(url("--frames 1 --trace - --dump /tmp/dump.json"))
    wait_for_event(browser, lambda e: e.get("event") == "quit", 60, "the quit event")
    time.sleep(0.2)
    fresh = json.loads(browser.evaluate("FS.readFile('/tmp/dump.json', {encoding: 'utf8'})"))
    check(fresh.get("prefs", {}).get("PlayCount") == 1,
          "a visit with a fresh profile starts afresh (its count of starts is %s)"
          % fresh.get("prefs", {}).get("PlayCount"))
finally:
    browser.close()

# 3. A key and a tap on the down button reach the story as presses.
browser = Browser(os.path.join(work, "profile-2"), 540, 960)
try:
    browser.open(url("--trace -"))
    wait_for_event(browser, lambda e: e.get("event") == "icon" and e.get("visible"), 60,
                   "the title's wait")
    browser.call("Runtime.evaluate", {"expression": "canvas.focus()"})
    browser.key("ArrowDown", "ArrowDown", 40)
    wait_for_event(browser, lambda e: e.get("event") == "input", 10, "the key's input event")
    check(True, "the Down key reaches the story")
    presses = sum(1 for line in trace_of(browser) if '"event":"input"' in line)
    rect = browser.evaluate("(function(){var r = canvas.getBoundingClientRect();"
                            "return [r.left, r.top, r.width, r.height];})()")
    # The down button stands at the canvas's centre line, 410 of 480 units
    # below the middle of a 540 x 960 canvas.
    x = rect[0] + rect[2] * 0.5
    y = rect[1] + rect[3] * (480 + 410) / 960
    time.sleep(1.0)
    browser.tap(x, y)
    start = time.monotonic()
    while time.monotonic() - start < 10:
        if sum(1 for line in trace_of(browser) if '"event":"input"' in line) > presses:
            break
        time.sleep(0.05)
    check(sum(1 for line in trace_of(browser) if '"event":"input"' in line) > presses,
          "a tap on the down button reaches the story")
finally:
    browser.close()
    server.shutdown()

sys.exit(1 if failures else 0)
