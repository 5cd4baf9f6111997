#!/usr/bin/env bash
# Runs a command on a virtual X display with a window manager, as a desktop
# session would: JUCE 7 windows need one to be mapped and focused. The screen is
# 1920 x 1200 (room for the window at 200 %) unless PELN_SCREEN gives another (WIDTHxHEIGHTxDEPTH).
set -u
if [ -z "${PELN_INSIDE_XVFB:-}" ]; then
    PELN_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 ${PELN_SCREEN:-1920x1200x24}" "$0" "$@"
fi

openbox --sm-disable >/dev/null 2>&1 &
wm=$!

# Wait until the window manager has taken the display (on a busy machine that can
# take seconds): one that starts after the window would move the focus away from it.
# Then give it a moment more to declare the rest of its atoms, which the framework
# looks up without creating them.
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done
sleep 1
# The framework looks these up without creating them, and a window made before a
# busy window manager has created one dies of BadAtom: each is created here first,
# by setting and removing a root property of its name.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
    _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f "$atom" 8s -set "$atom" x && xprop -root -remove "$atom"
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
