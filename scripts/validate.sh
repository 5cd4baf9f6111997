#!/usr/bin/env bash
# Runs the outside validators on a built VST3 bundle: Steinberg's validator (its
# extensive suite), then pluginval at strictness 10 with its editor tests on a
# virtual display, then pluginval in random test orders for a set of seeds. Any
# failure fails. Without the validators' archive it says so and passes (exits with
# PELN_SKIPPED_STATUS, which CTest reads as a skip), or fails when CI is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

bundle="${1:?usage: validate.sh PATH/PELN\ RUMO.vst3}"
if ! validators="$(unpack_shared plugin-validators.tar.xz "$repo_root/build-validators")"; then
    skip_or_fail "the VST3 validators: no plugin-validators.tar.xz in $shared_dir" || exit 1
    exit "${PELN_SKIPPED_STATUS:-0}"
fi
bin="$validators/plugin-validators/bin"

# Orders that once failed, and more; each run takes about a second.
# PELN_VALIDATE_SEEDS replaces them ("0x1 0x2 ...").
seeds=(0x777 0x2a 0x333b4f0 0xbeef 0x5eed 0x1234 0x1 0x2 0x3 0x10 0x99 0xabc 0xdead 0xf00d 0x7777 0x31337 0x4242 0x600d)
if [ -n "${PELN_VALIDATE_SEEDS:-}" ]; then
    read -r -a seeds <<< "$PELN_VALIDATE_SEEDS"
fi

log="$(mktemp)"
trap 'rm -f "$log"' EXIT

# Runs one validation, showing its output only when it fails.
run() { # description, command...
    local what="$1"
    shift
    local status=0
    "$@" > "$log" 2>&1 || status=$?
    # pluginval now and then dies by a signal in its own exit, after its verdict: with a
    # plain JUCE 8 plug-in of seven parameters and six programs, 5 of 328 runs in random
    # orders beside two busy loops (this plug-in: 0 of the same 328), always at the same
    # place in pluginval's code, a lookup in a table its shutdown had already freed. Its
    # output is line-buffered so the verdict is written before that; a SUCCESS verdict
    # stands and the crash after it is said. Anything else fails.
    if [ "$status" -gt 128 ] && grep -qx "SUCCESS" "$log" && ! grep -q "FAILED" "$log"; then
        echo "  passed: $what (pluginval then ended by signal $((status - 128)) in its own exit, after its verdict)"
        return 0
    fi
    if [ "$status" != 0 ]; then
        cat "$log"
        # A validator that stops without a verdict was ended by a signal: 128 + its number.
        echo "FAILED: $what (exit status $status$([ "$status" -gt 128 ] && echo ", signal $((status - 128))"))" >&2
        return 1
    fi
    echo "  passed: $what"
}

echo "Validating $(basename "$bundle")"
run "the VST3 validator's extensive suite" "$bin/vst3-validator" -e "$bundle"
run "pluginval, strictness 10, with the editor" \
    "$repo_root/tests/window/run-with-window-manager.sh" stdbuf -oL -eL "$bin/pluginval" --strictness-level 10 --validate "$bundle"
for seed in "${seeds[@]}"; do
    run "pluginval, strictness 10, random order $seed" \
        stdbuf -oL -eL "$bin/pluginval" --strictness-level 10 --skip-gui-tests --randomise --random-seed "$seed" \
        --validate "$bundle"
done
