#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with an X display of its own: a private Xvfb server on a display number it
# picks itself (so that tests running side by side never share or fight over one), stopped when
# the command ends. The plug-ins' editors open in X windows, embedded in the host's. The server
# knows the names (atoms) that a desktop's window manager defines: JUCE looks them up without
# defining them and uses them on every window it shows, which a bare server refuses.
# Its screen is a high-density one's size, so a window at a host's scale of 2 fits it whole
# (the editor shrinks to fit a smaller screen).
#
#     with-display.sh COMMAND [ARGUMENTS...]
set -euo pipefail

for tool in Xvfb xprop; do
    command -v "$tool" >/dev/null || { echo "with-display: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The first free display from :200 on: never :0, which JUCE programs started without $DISPLAY (the
# unit tests' editors) reach and would lose when this command ends, nor the displays from :90 that
# the Standalone's display test takes. A number another server holds makes Xvfb exit at once,
# closing the pipe unwritten; the next one is tried.
mkfifo "$work/display"
number=""
for candidate in $(seq 200 299); do
    Xvfb ":$candidate" -displayfd 3 -nolisten tcp -noreset -screen 0 3840x2400x24 3>"$work/display" 2>"$work/xvfb.log" &
    server=$!
    if read -r -t 20 number <"$work/display"; then
        break
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
    number=""
done
if [ -z "$number" ]; then
    echo "with-display: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$number"
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING _NET_WM_WINDOW_TYPE \
    _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_ALLOWED_ACTIONS _NET_FRAME_EXTENTS _NET_WORKAREA _MOTIF_WM_HINTS; do
    xprop -root -f "$atom" 32a -set "$atom" "$atom"
done

status=0
"$@" || status=$?
exit "$status"
