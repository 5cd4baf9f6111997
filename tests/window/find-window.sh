#!/usr/bin/env bash
# Prints the X id of the first visible window whose name matches, waiting up to
# the given seconds (30 unless given) for it to show; fails when none shows.
# xdotool walks every window with Xlib's default error handler, which ends it
# when a window goes away under the walk (BadWindow, as a starting program's
# windows come and go): such a search is tried again.
#
#   tests/window/find-window.sh NAME-PATTERN [SECONDS]
set -u
pattern="$1" seconds="${2:-30}"
deadline=$((SECONDS + seconds))
while [ "$SECONDS" -lt "$deadline" ]; do
    window="$(xdotool search --onlyvisible --name "$pattern" 2> /dev/null | head -n 1)"
    if [ -n "$window" ]; then
        echo "$window"
        exit 0
    fi
    sleep 0.2
done
exit 1
