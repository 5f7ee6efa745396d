#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the LV2 bundle in jalv, a host that is not built on JUCE, against a private JACK
# server with the dummy driver (no sound card), and has kestrand-jack-probe play a burst
# through it and check the reverb tail that comes back: in jalv's console host, once more with
# the mix set through its control port on jalv's command line, and in jalv.gtk3 with the
# plug-in's editor open in jalv's window (on the X display the test runs with). The server and
# jalv are stopped on every way out, and each also stops by itself after a while should this
# script be killed.
#
#     run-jalv-test.sh LV2_BUNDLE PROBE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../private-jack.sh"

bundle="$(realpath "$1")"
probe="$(realpath "$2")"
uri="https://brindlewick.audio/plugins/kestrand"
seconds=4           # of audio through the plug-in
give_up_after=60    # seconds, for the server and jalv on their own

for tool in jackd jack_wait jalv jalv.gtk3 xwininfo; do
    command -v "$tool" >/dev/null || { echo "run-jalv-test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -f "$bundle/manifest.ttl" ] || { echo "run-jalv-test: no LV2 bundle at $bundle" >&2; exit 1; }

work="$(mktemp -d)"
jackd_pid=""
jalv_pid=""
probe_pid=""
cleanup() {
    exec 3>&- 2>/dev/null || true
    stop_processes $probe_pid $jalv_pid $jackd_pid
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if ! start_private_jack kestrand-test "$give_up_after" "$work/jackd.log"; then
    echo "run-jalv-test: the JACK server did not start:" >&2
    cat "$work/jackd.log" >&2
    exit 1
fi

# jalv reads commands from its standard input and quits at its end: keep it open. Once at the
# plug-in's own settings (a reverb tail comes back), once with the mix set to 0 through its
# control port on jalv's command line (the burst comes back dry).
play_through_jalv() {
    local program="$1" expect="$2"; shift 2
    rm -f "$work/commands"
    mkfifo "$work/commands"
    LV2_PATH="$(dirname "$bundle")" timeout --kill-after=5 "$give_up_after" \
        "$program" -n kestrand-jalv "$@" -x "$uri" <"$work/commands" >"$work/jalv.log" 2>&1 &
    jalv_pid=$!
    exec 3>"$work/commands"

    # In the background, so that a signal to this script is handled at once.
    "$probe" kestrand-jalv "$seconds" "$expect" &
    probe_pid=$!
    if ! wait "$probe_pid"; then
        echo "run-jalv-test: $program $* said:" >&2
        cat "$work/jalv.log" >&2
        exit 1
    fi
    probe_pid=""

    if ! kill -0 "$jalv_pid" 2>/dev/null; then
        echo "run-jalv-test: jalv stopped while audio ran:" >&2
        cat "$work/jalv.log" >&2
        exit 1
    fi
    if [ "$program" = jalv.gtk3 ]; then
        # The plug-in's own UI, not jalv's generic controls: the editor's window, 1080 x 720,
        # embedded in jalv's window named after the plug-in.
        grep -q "^UI: *$uri:UI" "$work/jalv.log" || { echo "run-jalv-test: jalv.gtk3 did not take the plug-in's UI:" >&2; cat "$work/jalv.log" >&2; exit 1; }
        xwininfo -root -tree >"$work/windows"
        if ! grep -A3 '"Kestrand": ("jalv.gtk3"' "$work/windows" | grep -q "(has no name): ()  1080x720+"; then
            echo "run-jalv-test: no editor window in jalv.gtk3's window:" >&2
            cat "$work/windows" >&2
            exit 1
        fi
        kill "$jalv_pid" 2>/dev/null || true
    fi
    exec 3>&-
    wait "$jalv_pid" 2>/dev/null || true
    jalv_pid=""
}

play_through_jalv jalv tail
play_through_jalv jalv dry -c mix=0
play_through_jalv jalv.gtk3 tail
