#!/usr/bin/env bash
# Tries the window as a new reader would, with real X events: plays the
# bundled game from its start to its ending in the window (keys, and mouse
# clicks on the on-screen buttons), resizes the window and toggles full
# screen on the way, opens and answers the quit dialog (--platform android:
# Escape is the back key), then opens the game again and closes it with the
# window manager's close button (the demo asks first; a second close says
# yes). Sound goes to SDL's "disk" audio driver, so
# the trial can tell that it was played. Screenshots of the X screen are
# taken at chosen points, and a short report is printed.
#
# Usage: tools/desktop-trial.sh [--display DISPLAY] [--dt SECONDS] [OUTPUT_DIR]
#   --display  play on this X display (a desktop of your own; a window
#              manager should run there) instead of an Xvfb of the trial's own
#              with openbox
#   --dt       a fixed frame time, to hurry the story (0.05 plays it three
#              times as fast); default: real time, as a reader plays
#   OUTPUT_DIR screenshots, the trace, the samples and the store (default
#              build/desktop-trial; emptied first)
# Installs what is missing (tools/deps.sh, and imagemagick for the
# screenshots) and builds build/ (Release) when build/tsuzuri is missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

display=
dt=
out=build/desktop-trial
while [ $# -gt 0 ]; do
    case "$1" in
    --display) display=$2; shift 2 ;;
    --dt) dt=$2; shift 2 ;;
    -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "desktop-trial.sh: unknown option $1" >&2; exit 2 ;;
    *) out=$1; shift ;;
    esac
done

source tools/deps.sh
TSUZURI_PACKAGES+=(imagemagick python3)
tsuzuri_install_packages
if [ ! -x build/tsuzuri ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
    cmake --build build -j"$(nproc)" --target tsuzuri >&2
fi

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}" ${XVFB_PID:-}; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "$display" ]; then
    # An X server of the trial's own, and a window manager on it.
    . "$root/tools/xvfb.sh"
    start_xvfb "$out/display" desktop-trial.sh
    display=$XVFB_DISPLAY
    rm "$out/display"
    DISPLAY=$display XDG_CONFIG_HOME=$out/none openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do DISPLAY=$display wmctrl -m >/dev/null 2>&1 && break; sleep 0.05; done
fi
echo "desktop trial on display $display, output in $out" >&2

DISPLAY=$display TSUZURI="$root/build/tsuzuri" GAME="$root/game" OUT="$out" DT="$dt" python3 - <<'PY'
import json, os, struct, subprocess, sys, time

BIN, GAME, OUT, DT = os.environ["TSUZURI"], os.environ["GAME"], os.environ["OUT"], os.environ["DT"]
CANVAS_W, CANVAS_H = 540, 960
BUTTON_Y = -410                       # the on-screen buttons' row (canvas units, y up)
BUTTONS = {"up": -170, "down": 0, "select": 170}
TITLE = json.load(open(os.path.join(GAME, "game.json"), encoding="utf-8"))["title"]
report, shots = [], []


def say(line):
    report.append(line)
    print(line, file=sys.stderr, flush=True)


def tool(*args, check=True):
    done = subprocess.run(list(args), capture_output=True, text=True, timeout=30)
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {done.stderr.strip()}")
    return done.stdout.strip()


def xdo(*args):
    return tool("xdotool", *args)


def screenshot(name, what):
    path = os.path.join(OUT, name)
    tool("import", "-window", "root", path)
    shots.append((name, what))


class Run:
    """One window run of tsuzuri, its trace followed as it is written."""

    def __init__(self, extra, trace):
        self.trace_path = os.path.join(OUT, trace)
        args = [BIN, "play", GAME, "--renderer", "software", "--trace", self.trace_path] + extra
        if DT:
            args += ["--dt", DT]
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(OUT, "data"),
                   XDG_STATE_HOME=os.path.join(OUT, "state"), SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=os.path.join(OUT, "samples-" + trace.replace(".jsonl", ".raw")))
        self.err = open(os.path.join(OUT, trace.replace(".jsonl", ".stderr")), "w")
        self.proc = subprocess.Popen(args, cwd=OUT, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self.err)
        self.events, self._offset, self._partial = [], 0, b""
        self.window = self.wait_for_window()

    def wait_for_window(self):
        deadline = time.time() + 30
        while time.time() < deadline:
            found = tool("xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$", check=False)
            if found:
                window = found.splitlines()[0]
                xdo("windowactivate", "--sync", window)
                return window
            time.sleep(0.05)
        raise RuntimeError("the window did not appear")

    def poll(self):
        """Reads the trace's new complete lines; returns them."""
        new = []
        try:
            with open(self.trace_path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return new
        self._offset += len(data)
        data = self._partial + data
        lines = data.split(b"\n")
        self._partial = lines.pop()
        for line in lines:
            if line:
                event = json.loads(line)
                self.events.append(event)
                new.append(event)
        return new

    def wait_for(self, match, seconds=30):
        deadline = time.time() + seconds
        for event in self.events:
            if match(event):
                return event
        while time.time() < deadline:
            for event in self.poll():
                if match(event):
                    return event
            if self.proc.poll() is not None:
                self.poll()
                return next((e for e in self.events if match(e)), None)
            time.sleep(0.02)
        return None

    def size(self):
        geometry = xdo("getwindowgeometry", self.window)
        w, h = geometry.split("Geometry: ")[1].split()[0].split("x")
        return int(w), int(h)

    def wait_for_size(self, size, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.size() == size:
                return True
            time.sleep(0.05)
        return False

    def point(self, x, y):
        """A canvas point (from its centre, y up) in the window: letterboxed."""
        w, h = self.size()
        s = min(w / CANVAS_W, h / CANVAS_H)
        return (round((w - CANVAS_W * s) / 2 + (CANVAS_W / 2 + x) * s),
                round((h - CANVAS_H * s) / 2 + (CANVAS_H / 2 - y) * s))

    def click(self, name):
        x, y = self.point(BUTTONS[name], BUTTON_Y)
        xdo("mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def inputs(self):
        return [e["action"] for e in self.events if e["event"] == "input"]


def active_window():
    return tool("xdotool", "getactivewindow", check=False)


def answer_dialog(run, key, name):
    """Escape (the back key) opens the quit dialog; `key` answers it."""
    xdo("windowactivate", "--sync", run.window, "key", "Escape")
    deadline = time.time() + 10
    while time.time() < deadline and active_window() in ("", run.window):
        time.sleep(0.05)
    if active_window() in ("", run.window):
        say("quit dialog: did not appear")
        return False
    time.sleep(0.2)
    screenshot(name, "the quit dialog over the game")
    xdo("key", key)
    return True


def sound_report(path):
    try:
        data = open(path, "rb").read()
    except FileNotFoundError:
        return "no samples were written (the disk audio driver is not there?)"
    samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
    per_second = 2 * 44100
    seconds = len(samples) / per_second
    loud = sum(1 for i in range(0, len(samples), per_second)
               if max(abs(v) for v in samples[i:i + per_second]) > 1000)
    peak = max((abs(v) for v in samples), default=0)
    return f"{seconds:.0f} s of samples written, {loud} s of them with sound, peak {peak} of 32767"


# ---- the first run: the story from its start to its ending ----
start = time.time()
run = Run(["--platform", "android", "--size", "540x960"], "trace.jsonl")
run.wait_for(lambda e: e["event"] == "scene" and e["name"] == "title")
say(f"window {run.window} titled {TITLE!r}, {run.size()[0]}x{run.size()[1]}")
time.sleep(0.5)
screenshot("01-title.png", "the title page at the window's first size, 540x960")

# What the reader does, page by page: keys and clicks in turn.
advances = [("key", "Down"), ("click", "down"), ("key", "Up"), ("click", "up")]
decisions = [("key", "space"), ("click", "select")]
turns = choices = 0
status, waiting, at_choice_shown = {}, False, False
steps = {  # at the Nth page turn: what else the reader does
    2: "first-page", 6: "wide", 10: "fullscreen", 14: "tall", 20: "back", 30: "dialog",
    34: "f12",
}
ended = False
last_press = time.time()
while run.proc.poll() is None:
    for e in run.poll():
        if e["event"] == "status":
            status = e
        elif e["event"] == "icon":
            waiting = e["visible"]
            at_choice_shown = e["visible"] and e["sprite"].endswith("icon_arrow") and \
                status.get("display") == "PlayerSelect"
        elif e["event"] == "pref" and e["key"] == "ClearCount":
            say(f"ending reached at frame {e['frame']} ({e['time']:.0f} s of game time): ClearCount = {e['value']}")
            ended = True
        elif e["event"] == "scene" and e["name"] == "title" and ended:
            run.wait_for(lambda x: x["event"] == "text" and x["frame"] > e["frame"] + 120, 20)
            screenshot("09-ending-title.png", "back at the title after the ending")
            answer_dialog(run, "Return", "10-quit-dialog-yes.png")
            break
    else:
        selecting = status.get("interpreter") == "SelectWait"
        click_wait = status.get("interpreter") == "ClickWait"
        idle = time.time() - last_press
        if selecting:
            if status.get("display") == "PlayerSelect" and status.get("sub") == "None" and \
                    at_choice_shown and idle > 0.3:
                if choices == 0:
                    screenshot("06-choice.png", "the first choice, its cursor on the first answer")
                how, what = decisions[choices % 2]
                (xdo("key", what) if how == "key" else run.click(what))
                choices += 1
                at_choice_shown = waiting = False
                last_press = time.time()
        elif (waiting or click_wait or idle > 2.0) and idle > 0.25:
            how, what = advances[turns % len(advances)]
            (xdo("key", what) if how == "key" else run.click(what))
            turns += 1
            waiting = False
            last_press = time.time()
            step = steps.get(turns)
            if step == "first-page":
                time.sleep(0.6)
                screenshot("02-first-pages.png", "the story's first pages in the 540x960 window")
            elif step == "wide":
                xdo("windowsize", "--sync", run.window, "1000", "600")
                run.wait_for_size((1000, 600))
                time.sleep(0.6)
                screenshot("03-wide-1000x600.png", "resized to 1000x600: bands left and right")
            elif step == "fullscreen":
                xdo("key", "F11")
                screen = tuple(int(v) for v in xdo("getdisplaygeometry").split())
                ok = run.wait_for_size(screen)
                time.sleep(0.6)
                say(f"F11: full screen {'on' if ok else 'did not come'} ({run.size()[0]}x{run.size()[1]})")
                screenshot("04-fullscreen.png", "full screen (F11)")
            elif step == "tall":
                xdo("key", "alt+Return")
                ok = run.wait_for_size((1000, 600))
                say(f"Alt+Enter: full screen off, back to {run.size()[0]}x{run.size()[1]}" +
                    ("" if ok else " (expected 1000x600)"))
                xdo("windowsize", "--sync", run.window, "360", "800")
                run.wait_for_size((360, 800))
                time.sleep(0.6)
                screenshot("05-tall-360x800.png", "resized to 360x800: bands above and below")
            elif step == "back":
                xdo("windowsize", "--sync", run.window, "540", "960")
                run.wait_for_size((540, 960))
            elif step == "dialog":
                answer_dialog(run, "Escape", "07-quit-dialog-no.png")
                run.wait_for(lambda x: x["event"] == "input" and x["action"] == "dialog:no", 10)
                say("quit dialog answered No: the story goes on")
                last_press = time.time()
            elif step == "f12":
                xdo("key", "F12")
                shot = run.wait_for(lambda x: x["event"] == "screenshot", 10)
                say(f"F12: the game wrote {shot['file'] if shot else 'nothing'}")
                time.sleep(0.3)
                screenshot("08-later.png", "later in the story, at 540x960 again")
        time.sleep(0.03)
        continue
    break

code = run.proc.wait(timeout=60)
run.poll()
inputs = run.inputs()
keys = sum(1 for a in inputs if a.startswith("key:"))
clicks = sum(1 for a in inputs if a.startswith("release:"))
bgm = sum(1 for e in run.events if e["event"] == "bgm" and e["op"] == "play")
se = sum(1 for e in run.events if e["event"] == "se" and e["op"] == "play")
say(f"first run: exit code {code}, {time.time() - start:.0f} s, last event {run.events[-1]['event']!r} at frame {run.events[-1]['frame']}")
say(f"reader's input: {keys} keys, {clicks} clicks, {choices} choices; dialog answers: " +
    ", ".join(a for a in inputs if a.startswith("dialog:")))
say(f"sound: {bgm} BGM starts and {se} sound effects in the trace; " + sound_report(os.path.join(OUT, "samples-trace.raw")))
if not ended:
    say("THE ENDING WAS NOT REACHED")

# ---- the second run: opened again, closed with the title bar's close button ----
run2 = Run([], "trace-close.jsonl")
run2.wait_for(lambda e: e["event"] == "scene" and e["name"] == "title")
time.sleep(0.5)
w, h = run2.size()
kept = json.load(open(os.path.join(OUT, "state/tsuzuri/tsuzuri-demo/window.json")))
say(f"second run: the window opened at {w}x{h}; window.json of the first run: {json.dumps(kept, sort_keys=True)}")
screenshot("11-reopened.png", f"opened again at the kept size, {w}x{h}")
# The close button is the title bar's last one, at its right end.
info = tool("xwininfo", "-id", run2.window)
ax = int(info.split("Absolute upper-left X:")[1].split()[0])
ay = int(info.split("Absolute upper-left Y:")[1].split()[0])
extents = tool("xprop", "-id", run2.window, "_NET_FRAME_EXTENTS").split("=")[-1]
left, right, top, bottom = (int(v) for v in extents.split(","))
xdo("mousemove", str(ax + w + right - 10), str(ay - top // 2), "click", "1")
# The demo asks before it closes (confirmQuit): a second close says yes.
if run2.wait_for(lambda e: e["event"] == "confirm" and e.get("op") == "open", seconds=5):
    screenshot("12-quit-confirmation.png", "closing asks first, in the game's language")
    xdo("mousemove", str(ax + w + right - 10), str(ay - top // 2), "click", "1")
try:
    code2 = run2.proc.wait(timeout=10)
    how = "the title bar's close button"
except subprocess.TimeoutExpired:
    tool("wmctrl", "-i", "-c", run2.window)
    code2 = run2.proc.wait(timeout=10)
    how = "wmctrl (the close button was not hit)"
run2.poll()
say(f"second run closed by {how}: exit code {code2}, inputs {run2.inputs()}, last event {run2.events[-1]['event']!r}")
store = subprocess.run([BIN, "prefs", "list"], capture_output=True, text=True,
                       env=dict(os.environ, XDG_DATA_HOME=os.path.join(OUT, "data")))
keys_kept = dict(line.split("=", 1) for line in store.stdout.splitlines())
say(f"store after both runs: PlayCount={keys_kept.get('PlayCount')}, ClearCount={keys_kept.get('ClearCount')}, "
    f"{len(keys_kept)} keys, none of the window's: {not any(k.lower() in ('width', 'height', 'fullscreen') for k in keys_kept)}")

print("\n== desktop trial ==")
for line in report:
    print(line)
print("screenshots:")
for name, what in shots:
    print(f"  {os.path.join(OUT, name)}: {what}")
sys.exit(0 if ended and code == 0 and code2 == 0 else 1)
PY
