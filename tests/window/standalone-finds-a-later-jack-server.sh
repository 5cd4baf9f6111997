#!/usr/bin/env bash
# Starts the Standalone app set to JACK with no server running, then starts a
# server on the dummy driver and expects the app to register its outputs on it;
# stops the server and starts it again, and expects the outputs back, all
# without restarting the app. The server's name is this run's own, so that two
# runs on one machine never meet.
set -u
app="$1"

work="$(mktemp -d)"
export JACK_DEFAULT_SERVER="peln-rumo-later-server-$$"
export PELN_RUMO_SETTINGS_FILE="$work/PELN RUMO.settings"
server=""
app_pid=""
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
        server=""
    fi
}
# The app first, then the server, each given time to leave cleanly.
finish() {
    [ -z "$app_pid" ] || { kill "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null; }
    stop_server
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

start_server() {
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >> "$work/jackd.log" 2>&1 &
    server=$!
    for _ in $(seq 100); do
        jack_lsp > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the JACK server did not start:"
    cat "$work/jackd.log"
    exit 1
}

# Until the app's outputs are on the server, or 30 seconds have passed.
expect_outputs() { # when
    for _ in $(seq 300); do
        if [ "$(jack_lsp 2> /dev/null | grep -c '^PELN RUMO:out_[12]$')" = 2 ]; then
            echo "the app registered its outputs $1"
            return 0
        fi
        sleep 0.1
    done
    echo "the app did not register its outputs $1; the server has:"
    jack_lsp
    cat "$work/app.log"
    exit 1
}

cat > "$work/PELN RUMO Standalone.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
XML

"$app" > "$work/app.log" 2>&1 &
app_pid=$!
if ! "$(dirname "${BASH_SOURCE[0]}")/find-window.sh" "PELN RUMO" > /dev/null; then
    echo "the Standalone app showed no window"
    cat "$work/app.log"
    exit 1
fi

start_server
expect_outputs "on a server started after it"
stop_server
start_server
expect_outputs "again on the server started again"
if ! kill -0 "$app_pid" 2> /dev/null; then
    echo "the Standalone app exited"
    exit 1
fi
