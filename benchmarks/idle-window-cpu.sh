#!/usr/bin/env bash
# What an open window costs at rest: starts each Standalone app given (side by
# side, on one virtual display with a window manager, with no audio device and a
# settings file of its own), waits for its window, lets it settle, then counts
# the processor time it spends over SECONDS (20 by default) with nothing playing.
#
#   benchmarks/idle-window-cpu.sh [--seconds N] APP [APP...]
set -u
seconds=20
if [ "${1:-}" = "--seconds" ]; then
    seconds="$2"
    shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [--seconds N] APP [APP...]" >&2; exit 2; }
if [ -z "${PELN_INSIDE_XVFB:-}" ]; then
    exec "$(dirname "$0")/../tests/window/run-with-window-manager.sh" "$0" --seconds "$seconds" "$@"
fi

work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2> /dev/null; wait 2> /dev/null; rm -rf "$work"' EXIT

for app in "$@"; do
    home="$work/${#pids[@]}"
    mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" "$app" > /dev/null 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    timeout 30 xdotool search --sync --onlyvisible --pid "$pid" > /dev/null || { echo "no window from $pid"; exit 1; }
done
sleep 3

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
before=()
for pid in "${pids[@]}"; do before+=("$(ticks "$pid")"); done
sleep "$seconds"
hz=$(getconf CLK_TCK)
i=0
for app in "$@"; do
    used=$(($(ticks "${pids[i]}") - before[i]))
    printf '%s: %d ticks in %d s, %.2f %% of a core\n' "$app" "$used" "$seconds" \
        "$(echo "100 * $used / ($hz * $seconds)" | bc -l)"
    i=$((i + 1))
done
