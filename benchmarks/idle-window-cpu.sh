#!/usr/bin/env bash
# What an open window costs at rest: starts each Standalone app given (side by
# side, on one virtual display with a window manager, with no audio device and a
# settings file of its own), waits for its window, lets it settle, then counts
# the processor time each of its threads spends over SECONDS (20 by default) with
# nothing playing. The time is the scheduler's own (nanoseconds on a core), not
# clock ticks, which miss most of a thread that wakes often for microseconds.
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

# One line a thread: its id, nanoseconds on a core so far, times it was put on
# one, and its name (which may hold spaces).
threads() {
    local task
    for task in /proc/"$1"/task/*; do
        read -r ns _ runs 2> /dev/null < "$task/schedstat" || continue
        echo "${task##*/} $ns $runs $(cat "$task/comm" 2> /dev/null)"
    done
}
i=0
for pid in "${pids[@]}"; do
    threads "$pid" > "$work/before-$i"
    i=$((i + 1))
done
sleep "$seconds"
i=0
for app in "$@"; do
    threads "${pids[i]}" > "$work/after-$i"
    # A thread that started during the count is counted from nothing.
    awk -v seconds="$seconds" -v app="$app" '
        NR == FNR { ns[$1] = $2; runs[$1] = $3; next }
        {
            tid = $1; name = $4; for (f = 5; f <= NF; f++) name = name " " $f
            used = $2 - ns[tid]; woken = $3 - runs[tid]; total += used
            line[++n] = sprintf("  %-7s %-16s %6.2f %% %7.0f runs/s", tid, name, 100 * used / (seconds * 1e9), woken / seconds)
        }
        END {
            printf "%s: %.2f %% of a core over %d s\n", app, 100 * total / (seconds * 1e9), seconds
            for (k = 1; k <= n; k++) print line[k]
        }' "$work/before-$i" "$work/after-$i"
    i=$((i + 1))
done
