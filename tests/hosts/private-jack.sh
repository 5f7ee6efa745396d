# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the host tests that play through JACK.
#
#     start_private_jack NAME SECONDS LOG
#         starts a JACK server of the test's own with the dummy driver (no sound card), so that
#         nothing else on the machine is disturbed or relied upon, as the server of every JACK
#         client started after it; it logs to LOG and stops by itself after SECONDS should the
#         test be killed. Sets jackd_pid; fails if the server is not up within 10 seconds.
#     stop_processes PID...
#         stops the processes a test started (empty arguments are skipped), for its way out.

start_private_jack() {
    export JACK_DEFAULT_SERVER="$1-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    timeout --kill-after=5 "$2" jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$3" 2>&1 &
    jackd_pid=$!
    jack_wait --wait --timeout 10 >/dev/null 2>&1
}

stop_processes() {
    local pid
    for pid in "$@"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
