#!/usr/bin/env bash
# Starts the Standalone app, waits for its window, closes it the way a user
# does, and expects a clean exit that leaves the app's settings file beside the
# shared one ($PELN_RUMO_SETTINGS_FILE), nothing in the home folder, and nothing
# from libjack on standard error when no JACK server runs.
set -u
app="$1"

home="$(mktemp -d)"
app_settings="$(dirname "$PELN_RUMO_SETTINGS_FILE")/PELN RUMO Standalone.settings"
rm -f "$app_settings"

HOME="$home" "$app" 2> "$home/stderr" &
pid=$!

if ! "$(dirname "${BASH_SOURCE[0]}")/find-window.sh" "PELN RUMO" > /dev/null; then
    echo "the Standalone app showed no window"
    kill "$pid" 2>/dev/null
    exit 1
fi
sleep 1

if ! kill -0 "$pid" 2>/dev/null; then
    echo "the Standalone app exited by itself"
    exit 1
fi

window="$("$(dirname "${BASH_SOURCE[0]}")/find-window.sh" "PELN RUMO")"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4

for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

if kill -0 "$pid" 2>/dev/null; then
    echo "the Standalone app did not quit when its window was closed"
    kill -9 "$pid"
    exit 1
fi

wait "$pid"
status=$?
echo "the Standalone app quit with status $status"

if [ ! -f "$app_settings" ]; then
    echo "the Standalone app wrote no $app_settings"
    status=1
fi
if [ -n "$(find "$home" -name '*.settings')" ]; then
    echo "the Standalone app wrote settings into the home folder: $(find "$home" -name '*.settings')"
    status=1
fi
if ! pgrep -x jackd > /dev/null && grep -qi "jack" "$home/stderr"; then
    echo "with no JACK server running, the Standalone app printed:"
    cat "$home/stderr"
    status=1
fi
rm -rf "$home"
exit "$status"
