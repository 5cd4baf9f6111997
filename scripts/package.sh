#!/usr/bin/env bash
# Builds the Debian package peln-rumo_VERSION_ARCH.deb: the VST3 in /usr/lib/vst3,
# the LV2 bundle in /usr/lib/lv2, the CLAP in /usr/lib/clap, the Standalone app (peln-rumo) and rumo-render in
# /usr/bin, with the libraries they link declared as dependencies.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_release
(cd "$build_dir" && cpack -G DEB > /dev/null)
echo "Built $(ls "$build_dir"/package/peln-rumo_*.deb)"
