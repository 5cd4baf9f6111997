#!/usr/bin/env bash
# Starts a JACK server on the dummy driver and the Standalone app set to JACK,
# expects the app to register its outputs, then plays a note on the window's
# keyboard with the mouse and expects it to reach them.
set -u
app="$1"
probe="$2"

work="$(mktemp -d)"
# A server name of this run's own, so that runs at once on one machine each play to
# their own: the first of four names no other run holds (a lock held as long as this
# run or anything it started lives). Never a new name per run: JACK's table holds
# eight servers, and a run ended by a signal leaves its name's entry there until a
# server of that name starts again (eight fresh names killed so filled the table).
for number in 0 1 2 3; do
    exec {name_lock}> "${TMPDIR:-/tmp}/peln-rumo-test-jack-$number.lock"
    if flock -n "$name_lock"; then
        export JACK_DEFAULT_SERVER="peln-rumo-test-$number"
        break
    fi
    exec {name_lock}>&-
done
if [ -z "${JACK_DEFAULT_SERVER:-}" ]; then
    echo "four runs of this test hold every JACK server name it uses"
    exit 1
fi
export PELN_RUMO_SETTINGS_FILE="$work/PELN RUMO.settings"
# The clients first, then the server, each given time to leave cleanly.
pids=()
finish() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null && wait "${pids[i]}" 2> /dev/null
    done
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    jack_lsp > /dev/null 2>&1 && break
    sleep 0.1
done
if ! jack_lsp > /dev/null 2>&1; then
    echo "the JACK server did not start:"
    cat "$work/jackd.log"
    exit 1
fi

# The app's own settings file, as its Audio/MIDI settings would leave it.
cat > "$work/PELN RUMO Standalone.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
</PROPERTIES>
XML

"$app" > "$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
if ! window="$("$(dirname "${BASH_SOURCE[0]}")/find-window.sh" "PELN RUMO")"; then
    echo "the Standalone app showed no window"
    cat "$work/app.log"
    exit 1
fi

"$probe" "PELN RUMO" 20 > "$work/probe.log" 2>&1 &
probe_pid=$!
pids+=("$probe_pid")
for _ in $(seq 300); do
    grep -q "^listening" "$work/probe.log" || ! kill -0 "$probe_pid" 2> /dev/null && break
    sleep 0.1
done
sed -n 's/^outputs:/the app registered:/p' "$work/probe.log"
if ! grep -q "^outputs: PELN RUMO:out_1 PELN RUMO:out_2$" "$work/probe.log"; then
    echo "expected the app's two outputs on JACK:"
    cat "$work/probe.log" "$work/app.log"
    exit 1
fi

# A white key near the middle of the keyboard, pressed in the active window. At
# 100 % the keys end 24 pixels above the instrument's bottom edge (its margin),
# which is the window's bottom less its 1-pixel frame; the press lands 8 above
# that, below the black keys. A press the display drops is pressed again.
eval "$(xdotool getwindowgeometry --shell "$window")"
for _ in 1 2 3; do
    kill -0 "$probe_pid" 2> /dev/null || break
    xdotool windowactivate --sync "$window"
    xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT - 1 - 24 - 8)) mousedown 1
    sleep 0.3
    xdotool mouseup 1
    sleep 1
done

wait "$probe_pid"
status=$?
cat "$work/probe.log"
[ "$status" -eq 0 ] && echo "a note from the window's keyboard reached the app's JACK outputs"
exit "$status"
