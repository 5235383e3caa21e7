#!/bin/sh
# What hostile pictures cost, one game folder a case made here in a scratch
# folder and removed afterwards. Each game shows one background,
# Image/bg/hostile, on its upper screen (bg.csv row 0, script command 10)
# and waits; the pictures are made by a generator below that writes PNGs
# whose pixels are all zero bytes (a stored run of zero rows in one deflate
# block: 2.6 MB for 30000x30000 with every row) and JPEGs of a few hundred
# bytes that declare any size:
#   png 30000 full     PNG 30000x30000 RGB, every row present
#   png 20000 full     PNG 20000x20000 RGB, every row present
#   png 16384 full     PNG 16384x16384 RGB, every row present
#   png 30000 one row  PNG 30000x30000 RGB, its first row only (cut short)
#   png as .jpg        the 30000x30000 PNG named hostile.jpg
#   jpeg 65000         baseline JPEG declaring 65000x65000
#   jpeg prog 30000    progressive JPEG declaring 30000x30000
#   jpeg 20000         baseline JPEG declaring 20000x20000
#   control 540x400    a palette PNG of a background's own size
# Each case runs three times: headless (30 frames; F12 at frame 20 draws the
# screens, so the picture is decoded), in the window (the same, with
# --renderer software and SDL_AUDIODRIVER=dummy, under an Xvfb of the
# script's own; skipped without Xvfb) and `check`. Every run gets a data
# folder and a working directory of its own in the scratch folder (the
# screenshot lands there). A row a case and run: the peak RSS (VmHWM of
# /proc/PID/status, polled every 5 ms; a run's resident memory past CAP_MB,
# default 4096, kills it, as does a run longer than SECONDS, default 300),
# the exit status, and the lines about the picture on standard output and
# error (`check` reports on standard output, a run on standard error): those
# naming a picture, PNG or JPEG, or a sanitizer's report, their count and
# the first, with the game's folder left out of its paths.
#
# Usage: bench/hostile-pictures.sh [TSUZURI_BINARY] [CAP_MB] [SECONDS]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/tsuzuri}
cap=${2:-4096}
limit=${3:-300}

if [ ! -x "$bin" ]; then
    echo "hostile-pictures.sh: no executable at $bin (build the Release target 'tsuzuri' first)" >&2
    exit 2
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
if ! command -v python3 >/dev/null 2>&1; then
    echo "hostile-pictures.sh: python3 is needed" >&2
    exit 2
fi

work=$(mktemp -d)
XVFB_PID=
cleanup() {
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The pictures: the same bytes as ZeroPng and TinyJpeg of tests/support/Pictures.h.
cat >"$work/pictures.py" <<'EOF'
import struct, sys, zlib


class Bits:
    """Deflate's bits, packed from the low bit of each byte up."""

    def __init__(self):
        self.out, self.acc, self.used = bytearray(), 0, 0

    def bits(self, value, count):
        self.acc |= (value & ((1 << count) - 1)) << self.used
        self.used += count
        while self.used >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.used -= 8

    def code(self, code, length):  # a Huffman code goes out from its highest bit
        self.bits(int(format(code, "0%db" % length)[::-1], 2), length)

    def zeros(self, count):  # zero bits, whole bytes at once
        head = min(count, (8 - self.used) % 8)
        self.bits(0, head)
        count -= head
        if count >= 8:
            self.out += bytes(count // 8)
        self.bits(0, count % 8)

    def take(self):
        if self.used:
            self.out.append(self.acc & 0xFF)
        return bytes(self.out)


def zlib_zeros(count):
    # One dynamic Huffman block of three symbols: literal 0 ("10"), end of
    # block ("11") and a copy of 258 bytes ("0") at distance 1 ("0").
    out = Bits()
    out.bits(1, 1)  # the final block
    out.bits(2, 2)  # dynamic codes
    out.bits(286 - 257, 5)
    out.bits(0, 5)
    out.bits(18 - 4, 4)
    for symbol in (16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1):
        out.bits(1 if symbol == 18 else 2 if symbol in (1, 2) else 0, 3)

    def runs(n):
        while n > 0:
            run = min(n, 138)
            out.code(0, 1)
            out.bits(run - 11, 7)
            n -= run

    out.code(3, 2)  # literal 0: length 2
    runs(255)
    out.code(3, 2)  # end of block: length 2
    runs(28)
    out.code(2, 2)  # 285, a length of 258: length 1
    out.code(2, 2)  # distance code 0: length 1
    out.code(2, 2)  # the first zero as a literal
    left = count - 1
    out.zeros(left // 258 * 2)  # each copy is "0" then distance "0"
    for _ in range(left % 258):
        out.code(2, 2)
    out.code(3, 2)
    adler = (count % 65521) << 16 | 1
    return b"\x78\x01" + out.take() + struct.pack(">I", adler)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def zero_png(width, height, rows, palette=False):
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3 if palette else 2, 0, 0, 0))
    if palette:
        png += chunk(b"PLTE", b"\xff\x00\x00")
    row = 1 + width * (1 if palette else 3)
    png += chunk(b"IDAT", zlib_zeros(row * min(rows, height)))
    return png + chunk(b"IEND", b"")


def segment(marker, data):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data


def tiny_jpeg(width, height, progressive=False):
    jpeg = b"\xff\xd8" + segment(0xDB, b"\0" + b"\x01" * 64)
    frame = b"\x08" + struct.pack(">HH", height, width) + b"\x03"
    frame += b"".join(bytes([i, 0x11, 0]) for i in (1, 2, 3))
    jpeg += segment(0xC2 if progressive else 0xC0, frame)
    jpeg += segment(0xC4, b"".join(bytes([c, 1]) + bytes(15) + b"\0" for c in (0x00, 0x10)))
    scan = b"\x03" + b"".join(bytes([i, 0]) for i in (1, 2, 3))
    scan += b"\0\0\0" if progressive else b"\0\x3f\0"
    return jpeg + segment(0xDA, scan) + bytes(16) + b"\xff\xd9"


folder = sys.argv[1]
pictures = {
    "full30000.png": lambda: zero_png(30000, 30000, 30000),
    "full20000.png": lambda: zero_png(20000, 20000, 20000),
    "full16384.png": lambda: zero_png(16384, 16384, 16384),
    "one30000.png": lambda: zero_png(30000, 30000, 1),
    "j65000.jpg": lambda: tiny_jpeg(65000, 65000),
    "p30000.jpg": lambda: tiny_jpeg(30000, 30000, True),
    "j20000.jpg": lambda: tiny_jpeg(20000, 20000),
    "control.png": lambda: zero_png(540, 400, 400, palette=True),
}
for name, make in pictures.items():
    with open(folder + "/" + name, "wb") as f:
        f.write(make())
EOF

# measure.py CAP_MB SECONDS FOLDER -- COMMAND...: runs COMMAND with its
# standard output and error in FOLDER/out and FOLDER/err; prints "PEAK_MB STATUS".
cat >"$work/measure.py" <<'EOF'
import os, signal, subprocess, sys, time

cap_kb, limit, folder = int(sys.argv[1]) * 1024, float(sys.argv[2]), sys.argv[3]
with open(folder + "/out", "wb") as o, open(folder + "/err", "wb") as e:
    p = subprocess.Popen(sys.argv[5:], stdin=subprocess.DEVNULL, stdout=o, stderr=e,
                         start_new_session=True)
start, peak, why = time.time(), 0, None
while p.poll() is None:
    try:
        with open("/proc/%d/status" % p.pid) as f:
            fields = dict(l.split(":", 1) for l in f if l.startswith(("VmHWM", "VmRSS")))
        peak = max(peak, int(fields["VmHWM"].split()[0]))
        rss = int(fields["VmRSS"].split()[0])
    except (OSError, KeyError, ValueError):
        rss = 0
    if why is None and rss > cap_kb:
        why = "killed past %d MB" % (cap_kb // 1024)
    elif why is None and time.time() - start > limit:
        why = "killed after %g s" % limit
    if why is not None:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
        break
    time.sleep(0.005)
code = p.returncode
status = why or ("signal %d" % -code if code < 0 else "exit %d" % code)
print(peak // 1024, status)
EOF

python3 "$work/pictures.py" "$work"
printf '20 key:f12\n' >"$work/input.txt"

# A game whose title script shows picture 0 (Image/bg/hostile.EXT) on the
# upper screen and then waits.
make_game() { # NAME PICTURE EXT
    g=$work/games/$1
    mkdir -p "$g/Csv/scenario" "$g/Csv/data" "$g/Csv/script" "$g/Image/bg"
    echo '{"title": "pictures"}' >"$g/game.json"
    printf '0,0,,0,\n' >"$g/Csv/scenario/scenario.csv"
    printf '0,hostile\n' >"$g/Csv/data/bg.csv"
    printf '0,10,0,0,0,0,0,0,0,0,0,0\n1,21,0,0,0,100,0,0,0,0,0,0\n' >"$g/Csv/script/script0.csv"
    cp "$work/$2" "$g/Image/bg/hostile.$3"
}
make_game png-30000-full full30000.png png
make_game png-20000-full full20000.png png
make_game png-16384-full full16384.png png
make_game png-30000-one-row one30000.png png
make_game png-as-jpg full30000.png jpg
make_game jpeg-65000 j65000.jpg jpg
make_game jpeg-prog-30000 p30000.jpg jpg
make_game jpeg-20000 j20000.jpg jpg
make_game control-540x400 control.png png
rm -f "$work"/*.png "$work"/*.jpg

display=
if command -v Xvfb >/dev/null 2>&1; then
    . "$here/../tools/xvfb.sh"
    start_xvfb "$work/display" hostile-pictures.sh
    display=$XVFB_DISPLAY
fi

# One run: a row of its figures.
run() { # CASE MODE COMMAND...
    name=$1 mode=$2
    shift 2
    dir=$work/run/$name-$mode
    mkdir -p "$dir"
    # shellcheck disable=SC2046 # the peak and the status, split into words
    set -- $(cd "$dir" && XDG_DATA_HOME=$dir/data XDG_STATE_HOME=$dir/state \
        python3 "$work/measure.py" "$cap" "$limit" "$dir" -- "$@")
    peak=$1
    shift
    cat "$dir/out" "$dir/err" | sed "s|$work/games/$name/||g; s|$work/games/$name|.|g" |
        grep -i -E 'picture|png|jpe?g|AddressSanitizer|LeakSanitizer|runtime error' |
        grep -v -E '^ +#[0-9]' >"$dir/lines" || true
    printf '%-18s %-8s %7s  %-18s %5s  %s\n' "$name" "$mode" "$peak" "$*" \
        "$(wc -l <"$dir/lines")" "$(head -n 1 "$dir/lines" | cut -c1-170)"
}

echo "tsuzuri: $bin"
echo "cap: $cap MB resident, $limit s a run; window: ${display:-skipped (no Xvfb)}"
printf '%-18s %-8s %7s  %-18s %5s  %s\n' case run "peak MB" status lines "first line about the picture"
for g in png-30000-full png-20000-full png-16384-full png-30000-one-row png-as-jpg \
    jpeg-65000 jpeg-prog-30000 jpeg-20000 control-540x400; do
    run "$g" headless "$bin" play "$work/games/$g" --headless --frames 30 \
        --input "$work/input.txt" --trace /dev/null
    if [ -n "$display" ]; then
        run "$g" window env DISPLAY="$display" SDL_AUDIODRIVER=dummy "$bin" play "$work/games/$g" \
            --renderer software --frames 30 --dt 0.016666666666666666 \
            --input "$work/input.txt" --trace /dev/null
    fi
    run "$g" check "$bin" check "$work/games/$g"
done
