#!/usr/bin/env bash
# What a hosted instance's own threads cost, in a host with nothing else: each
# bundle given (a .vst3 or .lv2) and none at all, each in a host process of its
# own (RumoPluginThreadsCpu, the framework's hosting, with a reference plug-in
# that starts no thread loaded first), in ROUNDS rounds taken in
# turn, so that a busy machine weighs on all alike. Prints, in percent of a core,
# the threads the host did not start at rest (loaded, nothing played) and beside
# the audio (blocks in real time, a note twice a second), the whole process's,
# and each bundle's against the host with nothing loaded.
#
#   benchmarks/plugin-threads-cpu.sh [--seconds N] [--rounds R] PROGRAM BUNDLE [BUNDLE...]
set -eu
seconds=20
rounds=2
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        *) break ;;
    esac
done
[ $# -ge 2 ] || { echo "usage: $0 [--seconds N] [--rounds R] PROGRAM BUNDLE [BUNDLE...]" >&2; exit 2; }
program="$1"
shift
subjects=(none "$@")

kind_of() {
    case "$1" in
        none) echo none ;;
        *.vst3 | *.vst3/) echo vst3 ;;
        *.lv2 | *.lv2/) echo lv2 ;;
        *) echo "not a .vst3 or .lv2 bundle: $1" >&2; exit 2 ;;
    esac
}

# Each subject's figures, summed over the rounds.
declare -A sums
for _ in $(seq "$rounds"); do
    for subject in "${subjects[@]}"; do
        kind="$(kind_of "$subject")"
        if [ "$kind" = none ]; then
            line="$(HOME="$(mktemp -d)" "$program" "$seconds" none)"
        else
            line="$(HOME="$(mktemp -d)" "$program" "$seconds" "$kind" "$subject")"
        fi
        sums[$subject]="$(awk -v a="${sums[$subject]:-0 0 0 0}" -v b="$line" \
            'BEGIN { split(a, x); split(b, y); printf "%f %f %f %f", x[1]+y[1], x[2]+y[2], x[3]+y[3], x[4]+y[4] }')"
    done
done

echo "Over $rounds rounds of $seconds s each, in % of a core (threads the host did not start / whole process):"
printf "%-60s %18s %18s\n" "" "at rest" "beside the audio"
reference=""
for subject in "${subjects[@]}"; do
    read -r rest playing rest_whole playing_whole <<< "$(awk -v s="${sums[$subject]}" -v r="$rounds" \
        'BEGIN { split(s, x); printf "%.2f %.2f %.2f %.2f", x[1]/r, x[2]/r, x[3]/r, x[4]/r }')"
    name="$subject"
    [ "${#name}" -le 60 ] || name="...${name: -57}"
    [ "$subject" != none ] || { name="nothing loaded (the reference alone)"; reference="$rest_whole $playing_whole"; }
    versus=""
    if [ "$subject" != none ]; then
        versus="$(awk -v ref="$reference" -v a="$rest_whole" -v b="$playing_whole" \
            'BEGIN { split(ref, r); printf "  (the process: %+.2f and %+.2f against nothing loaded)", a-r[1], b-r[2] }')"
    fi
    printf "%-60s %8s / %-8s %8s / %-8s%s\n" "$name" "$rest" "$rest_whole" "$playing" "$playing_whole" "$versus"
done
