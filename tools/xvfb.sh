# An X server of a script's own (Xvfb, screen 1280x1024x24 or XVFB_SCREEN) on a free
# display. Sourced by the scripts that open windows.
#
#   start_xvfb FILE NAME
#
# The server writes its display number to FILE once it accepts clients.
# Sets XVFB_PID at once (for the caller's clean-up) and XVFB_DISPLAY (":N")
# when the server is up; after 10 s without it, says so under NAME and exits.
# -noreset: without it the server resets whenever its last client leaves,
# and a run that starts in that moment cannot connect.
start_xvfb() {
    : >"$1"
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$1" >/dev/null 2>&1 &
    XVFB_PID=$!
    xvfb_tries=0
    while [ ! -s "$1" ]; do
        xvfb_tries=$((xvfb_tries + 1))
        if [ "$xvfb_tries" -gt 100 ]; then
            echo "$2: Xvfb did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    XVFB_DISPLAY=:$(head -n 1 "$1")
}
