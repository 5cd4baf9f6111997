#!/usr/bin/env bash
# Runs a command on a virtual X display with a window manager, as a desktop
# session would: JUCE 7 windows need one to be mapped and focused.
set -u
if [ -z "${PELN_INSIDE_XVFB:-}" ]; then
    PELN_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
