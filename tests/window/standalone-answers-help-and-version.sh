#!/usr/bin/env bash
# The Standalone app answers --help and --version on standard output and exits 0,
# and refuses an unknown option with status 1, all without a display: none of
# them opens a window.
set -u
app="$1"
version="$2"
status=0

check() {
    local expected_code="$1" pattern="$2"
    shift 2
    local output code
    output="$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$app" "$@" 2>&1)"
    code=$?
    if [ "$code" -ne "$expected_code" ] || ! grep -q -- "$pattern" <<< "$output"; then
        echo "peln-rumo $*: exit status $code (expected $expected_code), output:"
        echo "$output"
        status=1
    fi
}

check 0 "^usage: peln-rumo" --help
check 0 "^usage: peln-rumo" -h
check 0 "^peln-rumo $version (PELN RUMO)$" --version
check 1 'unknown option "--frobnicate" (see --help)' --frobnicate
exit "$status"
