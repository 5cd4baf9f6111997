#!/usr/bin/env bash
# Validates the LV2 bundle's Turtle with lv2_validate. The framework's LV2 client
# writes a few statements the validator rejects (the plug-in's doap properties
# without a doap:Project type, the UI's ui:noUserResize and opts:interface, the
# presets' Program state key); those are allowed, anything else fails.
#
#   lv2-metadata-validates.sh BUNDLE
set -euo pipefail

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -R "$1" "$scratch/plugin.lv2" # lv2_validate cannot take paths with spaces

report="$(lv2_validate "$scratch"/plugin.lv2/*.ttl 2>&1 | grep -v '^Skipping' || true)"

# One line per error: its message and the statement it is about.
errors="$(echo "$report" | awk '/^(error|warning):/ { if (e) print e; e = $0; next } e { e = e " " $1 } END { if (e) print e }')"
unexpected="$(echo "$errors" | grep -vE \
    -e 'Subject not in domain <http://usefulinc.com/ns/doap#Project> .*doap#(maintainer|release)' \
    -e 'Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData> .*ui#noUserResize' \
    -e 'Object not in range <http://lv2plug.in/ns/lv2core#Feature> .*options#interface' \
    -e '(Use of undefined property|Property <[^>]*:Program> has no label) .*:Program' || true)"

echo "lv2_validate: $(echo "$errors" | grep -c .) errors in all"
if [ -n "$unexpected" ]; then
    echo "lv2_validate found errors in the bundle's metadata:"
    echo "$unexpected"
    exit 1
fi
