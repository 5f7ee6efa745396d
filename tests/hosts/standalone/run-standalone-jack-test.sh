#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Standalone on JACK as a user who picked JACK in its audio settings would: a private
# JACK server with the dummy driver (no sound card), the X display it is given (with-display.sh
# runs it), and a home folder of the test's own whose settings file names JACK, as the
# Standalone's options dialog leaves it.
# Checks that the Standalone's ports appear on the server, has kestrand-jack-probe play a burst
# through them and hear the reverb tail come back, quits the Standalone as a terminal's Ctrl-C
# does, and checks that it ended cleanly and still remembers JACK. Everything started here is
# stopped on every way out, and each also stops by itself after a while should this be killed.
#
#     run-standalone-jack-test.sh STANDALONE PROBE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../private-jack.sh"

standalone="$(realpath "$1")"
probe="$(realpath "$2")"
client="Kestrand"   # JUCE's JACK client takes the plug-in's name
seconds=4           # of audio through the Standalone
give_up_after=90    # seconds, for the server and the Standalone on their own

for tool in jackd jack_wait jack_lsp; do
    command -v "$tool" >/dev/null || { echo "run-standalone-jack-test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
jackd_pid=""
standalone_pid=""
probe_pid=""
cleanup() {
    stop_processes $probe_pid $standalone_pid $jackd_pid
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "run-standalone-jack-test: $1" >&2
    for log in "$work"/*.log; do
        echo "--- $(basename "$log"):" >&2
        cat "$log" >&2
    done
    exit 1
}

start_private_jack kestrand-standalone-test "$give_up_after" "$work/jackd.log" || fail "the JACK server did not start"

# The settings the Standalone's options dialog writes when a user picks JACK and the server's
# system ports, with the input let through (JUCE mutes it until told otherwise).
export HOME="$work/home"
mkdir -p "$HOME/.config"
cat >"$HOME/.config/$client.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS

timeout --kill-after=5 "$give_up_after" "$standalone" >"$work/standalone.log" 2>&1 &
standalone_pid=$!

ports=("$client:in_1" "$client:in_2" "$client:out_1" "$client:out_2")
for _ in $(seq 300); do
    listed="$(jack_lsp 2>/dev/null || true)"
    missing=0
    for port in "${ports[@]}"; do grep -qxF "$port" <<<"$listed" || missing=1; done
    [ "$missing" -eq 0 ] && break
    kill -0 "$standalone_pid" 2>/dev/null || fail "the Standalone stopped before its ports appeared"
    sleep 0.1
done
[ "$missing" -eq 0 ] || fail "the Standalone's ports did not appear on the server (found: $(echo $listed))"
echo "ports on the server: ${ports[*]}"

# In the background, so that a signal to this script is handled at once.
"$probe" "$client" "$seconds" tail in_ out_ &
probe_pid=$!
wait "$probe_pid" || fail "no reverb came back through the Standalone"
probe_pid=""

kill -INT "$standalone_pid"
status=0
wait "$standalone_pid" || status=$?
standalone_pid=""
[ "$status" -eq 0 ] || fail "the Standalone ended with status $status after Ctrl-C"
grep -q 'deviceType="JACK"' "$HOME/.config/$client.settings" || fail "the Standalone did not keep JACK in its settings"
echo "the Standalone quit cleanly and keeps JACK as its audio system"
