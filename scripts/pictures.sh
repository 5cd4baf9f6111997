#!/usr/bin/env bash
# Regenerates the pictures in docs/images/ from the built code, with no display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages "${build_packages[@]}" fontconfig-config fonts-dejavu-core
configure release
cmake --build "$build_dir" --parallel "$jobs" --target RumoSnapshot RumoPlots

"$build_dir/tools/rumo-snapshot" "$repo_root/docs/images/editor.png" --note 36
"$build_dir/tools/rumo-plots" "$repo_root/docs/images/presets.png"
