#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch root
# as dpkg would install it, checks what it holds and declares, and loads the
# installed VST3, LV2 and CLAP through the host tests.
#
#   installed-package-loads.sh BUILD_DIR HOST_TESTS_BINARY
set -euo pipefail
build_dir="$1"
host_tests="$2"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

(cd "$build_dir" && cpack -G DEB > "$scratch/cpack.log") || { cat "$scratch/cpack.log"; exit 1; }
package="$(ls "$build_dir"/package/peln-rumo_*_*.deb)"
echo "package: $package"

root="$scratch/root"
dpkg-deb -x "$package" "$root"

for path in "usr/lib/vst3/PELN RUMO.vst3/Contents/x86_64-linux/PELN RUMO.so" \
            "usr/lib/lv2/PELN RUMO.lv2/manifest.ttl" \
            "usr/bin/peln-rumo" "usr/bin/rumo-render"; do
    [ -e "$root/$path" ] || { echo "missing from the package: /$path"; exit 1; }
done

depends="$(dpkg-deb -f "$package" Depends)"
echo "depends: $depends"
[[ "$depends" == *libc6* ]] || { echo "the package declares no dependency on libc6"; exit 1; }
# JACK is loaded when the app starts, so the package only recommends it.
[[ "$(dpkg-deb -f "$package" Recommends)" == *libjack* ]] || { echo "the package does not recommend libjack"; exit 1; }
if readelf -d "$root/usr/bin/peln-rumo" | grep -q "NEEDED.*libjack"; then
    echo "the Standalone app links libjack: it would not start without JACK"
    exit 1
fi

"$root/usr/bin/rumo-render" --help | grep -q "usage: rumo-render"

# The CLAP, where the tree builds it, and the host tests on it too.
if grep -q "^PELN_CLAP_BUILT:INTERNAL=ON" "$build_dir/CMakeCache.txt"; then
    [ -e "$root/usr/lib/clap/PELN RUMO.clap" ] || { echo "missing from the package: /usr/lib/clap/PELN RUMO.clap"; exit 1; }
    export PELN_CLAP_BUNDLE="$root/usr/lib/clap/PELN RUMO.clap"
fi

# The host tests open the plug-in's window on a display of their own.
PELN_VST3_BUNDLE="$root/usr/lib/vst3/PELN RUMO.vst3" PELN_LV2_BUNDLE="$root/usr/lib/lv2/PELN RUMO.lv2" \
    "$(dirname "${BASH_SOURCE[0]}")/../window/run-with-window-manager.sh" "$host_tests"
