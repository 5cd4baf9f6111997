#!/usr/bin/env bash
# Builds the Debian package peln-rumo_VERSION_ARCH.deb: the VST3 in /usr/lib/vst3,
# the LV2 bundle in /usr/lib/lv2, the CLAP in /usr/lib/clap, the Standalone app (peln-rumo) and rumo-render in
# /usr/bin, with the libraries they link declared as dependencies.
#
#   ./scripts/package.sh windows
#
# builds the Windows x64 installer (peln-rumo-VERSION-windows-x64-setup.exe) and zip
# instead, cross-built with MinGW-w64, in build-windows/package.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ "${1:-}" = windows ]; then
    build_windows
    package_windows
    exit 0
fi

build_release
(cd "$build_dir" && cpack -G DEB > /dev/null)
echo "Built $(ls "$build_dir"/package/peln-rumo_*.deb)"
