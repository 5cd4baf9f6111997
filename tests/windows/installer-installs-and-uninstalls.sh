#!/usr/bin/env bash
# The installer, as a Windows user runs it, silently (/S) under Wine in a prefix of
# its own: every file lands where Windows hosts and users look, the Windows host
# tests load the installed VST3 and CLAP, and the uninstaller removes everything it
# installed and leaves the user's presets.
set -uo pipefail
setup="$1" host_tests="$2"

export WINEPREFIX
WINEPREFIX="$(mktemp -d)/prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$(dirname "$WINEPREFIX")"' EXIT
wineboot -i > /dev/null 2>&1
wineserver -w

drive="$WINEPREFIX/drive_c"
common="$drive/Program Files/Common Files"
app_folder="$drive/Program Files/PELN Audio/PELN RUMO"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/PELN RUMO"
installed=("$common/VST3/PELN RUMO.vst3/Contents/x86_64-win/PELN RUMO.vst3"
    "$common/CLAP/PELN RUMO.clap" "$app_folder/PELN RUMO.exe" "$app_folder/rumo-render.exe"
    "$app_folder/Uninstall.exe" "$menu/PELN RUMO.lnk")
status=0

wine "$setup" /S
wineserver -w
for file in "${installed[@]}"; do
    [ -f "$file" ] || { echo "not installed: ${file#"$drive"/}"; status=1; }
done
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PELN RUMO' /v DisplayVersion 2>/dev/null |
    grep -q DisplayVersion || { echo "the installer left no entry in Apps & features"; status=1; }
[ "$status" = 0 ] && echo "the installer put the VST3, the CLAP, the app, rumo-render and the Start-menu entry in place"

# The installed plug-ins, as a Windows host finds them.
PELN_VST3_BUNDLE='C:\Program Files\Common Files\VST3\PELN RUMO.vst3' \
    PELN_CLAP_BUNDLE='C:\Program Files\Common Files\CLAP\PELN RUMO.clap' \
    wine "$host_tests" --gtest_brief=1 \
    --gtest_filter='*DescribesItself*:*RunsTheLibraryOfTheNamedBundle*:*NoteThroughTheBundleEqualsTheProcessor*' |
    tr -d '\r' | grep -E '^\[  (PASSED|FAILED) |Failure|Expected|Which is|Actual|bundle' || status=1

# A preset of the user's, which the uninstaller must leave.
user_presets="$(find "$drive/users" -maxdepth 2 -type d -name Documents | head -n 1)/PELN Audio/PELN RUMO/Presets"
mkdir -p "$user_presets"
echo '<RumoPreset/>' > "$user_presets/Mine.rumopreset"

wine "$app_folder/Uninstall.exe" /S
wineserver -w
for file in "${installed[@]}"; do
    [ ! -e "$file" ] || { echo "left after uninstalling: ${file#"$drive"/}"; status=1; }
done
for folder in "$common/VST3/PELN RUMO.vst3" "$app_folder" "$drive/Program Files/PELN Audio" "$menu"; do
    [ ! -e "$folder" ] || { echo "left after uninstalling: ${folder#"$drive"/}"; status=1; }
done
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PELN RUMO' > /dev/null 2>&1 &&
    { echo "the uninstaller left its entry in Apps & features"; status=1; }
[ -f "$user_presets/Mine.rumopreset" ] || { echo "the uninstaller removed the user's presets"; status=1; }
[ "$status" = 0 ] && echo "the uninstaller removed everything it installed and left the user's presets"
exit "$status"
