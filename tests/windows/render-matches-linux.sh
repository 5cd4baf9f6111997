#!/usr/bin/env bash
# rumo-render.exe under Wine writes, for every factory preset, the file the Linux
# rumo-render writes, byte for byte; and it fails as the Linux one does: exit 1, a
# one-line reason, no file.
set -u
linux_render="$1" windows_render="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

"$linux_render" --all-presets --note 33 -o "$work/linux" > /dev/null || { echo "rumo-render failed"; exit 1; }
wine "$windows_render" --all-presets --note 33 -o "$(winepath -w "$work/windows")" > /dev/null ||
    { echo "rumo-render.exe failed"; exit 1; }

count=0
for linux in "$work/linux"/*.wav; do
    windows="$work/windows/$(basename "$linux")"
    count=$((count + 1))
    if ! cmp -s "$linux" "$windows"; then
        echo "differs from the Linux build's: $(basename "$linux")"
        status=1
    fi
done
echo "rumo-render.exe: $count factory presets rendered, $( [ "$status" = 0 ] && echo "every file equal to the Linux build's" || echo "some differ")"

# name, arguments, what the reason must say
fails() {
    local name="$1" expected="$2"
    shift 2
    local out="$work/fail.wav" err code
    wine "$windows_render" "$@" -o "$(winepath -w "$out")" > /dev/null 2> "$work/stderr"
    code=$?
    err="$(tr -d '\r' < "$work/stderr")"
    if [ "$code" != 1 ] || [ "$(printf '%s\n' "$err" | wc -l)" != 1 ] || ! grep -q -- "$expected" <<< "$err" ||
        [ -e "$out" ]; then
        echo "rumo-render.exe $name: exit $code, said \"$err\", file left: $([ -e "$out" ] && echo yes || echo no)"
        status=1
    fi
}
fails "with an unknown preset" "or 0" --preset "No Such Sound" --note 36
fails "with a missing MIDI file" "missing.mid" --midi "$(winepath -w "$work/missing.mid")"
fails "with a value in the wrong unit" "decay" --note 36 --set decay=2kHz
fails "with NaN" "glide" --note 36 --set glide=nan
[ "$status" = 0 ] && echo "rumo-render.exe: its errors exit 1 with one line and no file"
exit "$status"
