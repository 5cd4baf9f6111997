#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and installs it for this user.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
configure -DPELN_BUILD_TESTS=OFF
cmake --build "$build_dir" --parallel "$jobs" --target PelnRumo_VST3

artefacts="$build_dir/PelnRumo_artefacts/Release"
vst3_dir="${VST3_INSTALL_DIR:-$HOME/.vst3}"

mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/PELN RUMO.vst3"
cp -R "$artefacts/VST3/PELN RUMO.vst3" "$vst3_dir/"
echo "Installed VST3: $vst3_dir/PELN RUMO.vst3"
