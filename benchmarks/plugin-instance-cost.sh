#!/usr/bin/env bash
# What loading an instance costs: each bundle given (a .vst3 or .lv2) in a host
# process of its own (RumoPluginThreadsCpu --instances, the framework's hosting),
# which scans it once and then makes and prepares N + 1 instances in turn, in
# ROUNDS rounds taken in turn. Prints the median over the rounds of the time and
# the resident memory of the scan (a VST3's module loads there, an LV2's with its
# first instance), of the first instance and of each further one (the median
# time, the mean memory).
#
#   benchmarks/plugin-instance-cost.sh [--instances N] [--rounds R] PROGRAM BUNDLE [BUNDLE...]
set -eu
instances=32
rounds=5
while [ $# -gt 0 ]; do
    case "$1" in
        --instances) instances="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        *) break ;;
    esac
done
[ $# -ge 2 ] || { echo "usage: $0 [--instances N] [--rounds R] PROGRAM BUNDLE [BUNDLE...]" >&2; exit 2; }
program="$1"
shift

kind_of() {
    case "$1" in
        *.vst3 | *.vst3/) echo vst3 ;;
        *.lv2 | *.lv2/) echo lv2 ;;
        *) echo "not a .vst3 or .lv2 bundle: $1" >&2; exit 2 ;;
    esac
}

# Each bundle's lines, one a round.
declare -A lines
for _ in $(seq "$rounds"); do
    for bundle in "$@"; do
        line="$(HOME="$(mktemp -d)" "$program" --instances "$instances" "$(kind_of "$bundle")" "$bundle")"
        lines[$bundle]="${lines[$bundle]:-}$line"$'\n'
    done
done

echo "The median of $rounds rounds, each a process of its own loading 1 + $instances instances:"
printf "%-44s %26s %26s %26s\n" "" "the scan" "the first instance" "each further one"
for bundle in "$@"; do
    name="$bundle"
    [ "${#name}" -le 44 ] || name="...${name: -41}"
    figures="$(printf '%s' "${lines[$bundle]}" | awk '
        { for (i = 1; i <= NF; i++) v[i, NR] = $i }
        END {
            for (i = 1; i <= 6; i++) {
                n = 0
                for (r = 1; r <= NR; r++) s[++n] = v[i, r]
                for (a = 1; a <= n; a++) for (b = a + 1; b <= n; b++) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
                m[i] = n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
            }
            printf "%8.1f ms %8.2f MB %8.1f ms %8.2f MB %8.2f ms %8.3f MB", m[1], m[4], m[2], m[5], m[3], m[6]
        }')"
    printf "%-44s %s\n" "$name" "$figures"
done
