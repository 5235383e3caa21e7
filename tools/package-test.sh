#!/usr/bin/env bash
# The Debian package's test, run by tools/test.sh only when
# TSUZURI_PACKAGE_TEST=1 (it builds a release and changes the machine's
# installed packages): builds the package (tools/package.sh), installs it
# with dpkg -i on this machine (its dependencies through apt-get), checks
# that `tsuzuri --version` says the package's version, that a headless run
# finds the installed demo and plays it to its ending, that the desktop
# entry's command opens the demo in a window (under an Xvfb of its own),
# and that `man` finds the page; then removes it with dpkg -r and checks
# that every file it installed is gone. Needs root (or sudo).
#
#   tools/package-test.sh [DEB]     (DEB: a package already built)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
say() { echo "package test: $*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

deb=${1:-}
[ -n "$deb" ] || deb=$(tools/package.sh) || [ -n "$deb" ] || fail "tools/package.sh made no package"
deb=$(realpath "$deb")
version=$(dpkg-deb -f "$deb" Version)
say "package $deb, version $version"

if dpkg -s tsuzuri >/dev/null 2>&1; then
    say "tsuzuri $(dpkg-query -W -f '${Version}' tsuzuri) was installed already: removing it first"
    "${sudo[@]}" dpkg -r tsuzuri >/dev/null
fi
# The dependencies from the archive, then the package itself with dpkg.
mapfile -t depends < <(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g' | grep .)
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${depends[@]}" xvfb >/dev/null
"${sudo[@]}" dpkg -i "$deb" >&2
mapfile -t files < <(dpkg -L tsuzuri | while read -r f; do [ -d "$f" ] || echo "$f"; done)
say "installed ${#files[@]} files"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
# Run as a reader would, from a folder of their own and by the command's name.
cd "$work"
PATH=/usr/games:$PATH
command -v tsuzuri | grep -qx /usr/games/tsuzuri || fail "tsuzuri is not /usr/games/tsuzuri"

said=$(tsuzuri --version)
[ "$said" = "tsuzuri $version" ] || fail "tsuzuri --version says '$said', the package is $version"
say "tsuzuri --version: $said"

game=/usr/share/games/tsuzuri/game
[ "$(tsuzuri check)" = "$game: no problems" ] || fail "tsuzuri check does not check $game"
tsuzuri --headless --input "$game/autoplay.txt" --dump dump.json >/dev/null 2>err.txt ||
    fail "the headless demo run failed: $(cat err.txt)"
python3 - dump.json <<'PY' || fail "the headless demo did not reach its ending"
import json, sys
dump = json.load(open(sys.argv[1]))
assert dump["scene"] == "title" and dump["prefs"].get("ClearCount") == 1, dump["prefs"]
PY
say "a headless run without a game folder played $game to its ending"

# The desktop entry's command, its field code %f empty, as a launcher runs it.
desktop=/usr/share/applications/org.tsuzuri.Tsuzuri.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -r -a launch <<<"${exec_line//%f/}"
source "$root/tools/xvfb.sh"
start_xvfb "$work/display" "package test"
xvfb_pid=$XVFB_PID
DISPLAY=$XVFB_DISPLAY SDL_AUDIODRIVER=dummy "${launch[@]}" --frames 60 --renderer software \
    --trace trace.jsonl 2>err.txt || fail "the desktop entry's command failed: $(cat err.txt)"
grep -q '"name":"title"' trace.jsonl || fail "the desktop entry's command did not reach the title"
[ -f "$XDG_STATE_HOME/tsuzuri/tsuzuri-demo/window.json" ] ||
    fail "the window run kept no window.json in the state folder"
say "the desktop entry's command (${launch[*]}) opened the demo in a window"

page=$(man -w tsuzuri) || fail "man finds no page for tsuzuri"
man tsuzuri 2>/dev/null | grep -q "tsuzuri - player for visual novels" || fail "man tsuzuri shows no page"
say "man tsuzuri: $page"

"${sudo[@]}" dpkg -r tsuzuri >&2
left=()
for f in "${files[@]}"; do
    [ ! -e "$f" ] && [ ! -L "$f" ] || left+=("$f")
done
[ "${#left[@]}" -eq 0 ] || fail "dpkg -r left ${left[*]}"
[ ! -e /usr/share/games/tsuzuri ] || fail "dpkg -r left /usr/share/games/tsuzuri"
say "dpkg -r removed all ${#files[@]} files"
say "passed"
