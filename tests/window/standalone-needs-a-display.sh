#!/usr/bin/env bash
# Starts the Standalone app with no display and with one that does not exist:
# each time it says on standard error that it needs one, naming the variable,
# and exits with status 1 rather than crashing.
set -u
app="$1"
status=0

for display in "" ":4321"; do
    output="$(env -u DISPLAY ${display:+DISPLAY="$display"} timeout 30 "$app" 2>&1 > /dev/null)"
    code=$?
    if [ "$code" -ne 1 ] || ! grep -q "needs a graphical display.*DISPLAY" <<< "$output"; then
        echo "with DISPLAY=\"$display\": exit status $code, standard error:"
        echo "$output"
        status=1
    fi
done
exit "$status"
