#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in every format and installs it
# for this user: VST3 in ~/.vst3, LV2 in ~/.lv2, CLAP in ~/.clap (where its
# sources are at hand), the Standalone app and the command-line renderer in
# ~/.local/bin.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_release

artefacts="$build_dir/PelnRumo_artefacts/Release"
vst3_dir="${VST3_INSTALL_DIR:-$HOME/.vst3}"
lv2_dir="${LV2_INSTALL_DIR:-$HOME/.lv2}"
clap_dir="${CLAP_INSTALL_DIR:-$HOME/.clap}"
bin_dir="${BIN_INSTALL_DIR:-$HOME/.local/bin}"

install_bundle() { # from, into folder
    mkdir -p "$2"
    rm -rf "${2:?}/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "Installed $(basename "$1"): $2/$(basename "$1")"
}

install_bundle "$artefacts/VST3/PELN RUMO.vst3" "$vst3_dir"
install_bundle "$artefacts/LV2/PELN RUMO.lv2" "$lv2_dir"
if has_clap "$build_dir"; then
    install_bundle "$artefacts/CLAP/PELN RUMO.clap" "$clap_dir"
else
    echo "No CLAP: the clap-kit is not in $shared_dir and its sources could not be fetched"
fi

mkdir -p "$bin_dir"
install -m 755 "$artefacts/Standalone/PELN RUMO" "$bin_dir/peln-rumo"
echo "Installed the Standalone app: $bin_dir/peln-rumo"
install -m 755 "$build_dir/tools/rumo-render" "$bin_dir/rumo-render"
echo "Installed the renderer: $bin_dir/rumo-render"
