# Shared by the scripts: where things are, installing the Debian packages each
# script needs (quietly), and a ccache set up so rebuilds take seconds.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What each job needs from Debian. The build: the toolchain and JUCE, whose
# recommended packages bring the libraries its modules compile against, SLEEF, and
# JACK's header for the Standalone app.
build_packages=(build-essential cmake pkg-config ccache patch juce-modules-source libsleef-dev libjack-jackd2-dev)
# The tests: GoogleTest and Google Benchmark, a font and fontconfig so the editor's
# text renders, a virtual display with a window manager and synthetic input for
# the window tests, a JACK server for the Standalone app's, the LV2 validator, and
# what the shared archives need: xz to unpack them, and the libraries pluginval loads;
# Python reads clap-info's JSON; sox checks that the WAV files it reads raise no warning.
test_packages=(libgtest-dev libbenchmark-dev fontconfig-config fonts-dejavu-core
    xvfb xauth openbox xdotool x11-utils jackd2 lv2-dev sordi sox
    xz-utils libasound2 libfreetype6 libfontconfig1 libpng16-16 python3)
# The fuzzers: clang; its sanitizer runtime follows the installed clang's version.
fuzz_packages=(clang)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get as root, waiting while another package manager (an engineer's install, the
# system's unattended upgrades) holds a lock of its: dpkg's with apt's own timeout;
# the package lists' and the archives' (apt 2.6 waits for neither) by trying again.
# PELN_APT_LOCK_SECONDS bounds the wait (default 20 minutes).
apt_get() { # apt-get arguments...
    local seconds="${PELN_APT_LOCK_SECONDS:-1200}" output
    local deadline=$((SECONDS + seconds))
    while true; do
        if output="$(as_root env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$seconds" "$@" 2>&1)"; then
            echo "$output"
            return 0
        fi
        echo "$output"
        grep -q "^E: Could not get lock" <<< "$output" && [ "$SECONDS" -lt "$deadline" ] || return 1
        echo "Another package manager holds its lock: trying again in 5 s" >&2
        sleep 5
    done
}

apt_updated=0

# Installs whichever of the given packages are missing. The package manager's
# progress goes to a log, shown only when it fails.
install_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ "${#missing[@]}" -gt 0 ] || return 0

    echo "Installing Debian packages: ${missing[*]}"
    local log
    log="$(mktemp)"
    if ! { [ "$apt_updated" = 1 ] || apt_get update -q; } > "$log" 2>&1 ||
        ! apt_get install -y -q "${missing[@]}" >> "$log" 2>&1; then
        cat "$log"
        rm -f "$log"
        echo "Installing ${missing[*]} failed" >&2
        return 1
    fi
    apt_updated=1
    rm -f "$log"
}

# clang, then the sanitizer runtime of exactly that clang.
install_fuzz_packages() {
    install_packages "${fuzz_packages[@]}"
    local major
    major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
    install_packages "libclang-rt-${major}-dev"
}

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=1

# How many jobs a build runs at once: every core, unless PELN_JOBS says (a shared machine).
jobs="${PELN_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Configures a build tree from one of CMakePresets.json's presets; PELN_BUILD_DIR
# moves the release and tests trees elsewhere. The Scala tuning library and the
# CLAP's sources come unpacked from the shared folder's kits (the presets look in
# build-tuning-library/ and build-clap-kit/); the tuning library is needed.
configure() { # preset, extra cmake arguments...
    local preset="$1"
    shift
    if ! unpack_shared tuning-library.tar.xz "$repo_root/build-tuning-library" > /dev/null; then
        echo "No tuning-library.tar.xz in $shared_dir: the Scala scales need it" >&2
        return 1
    fi
    unpack_shared clap-kit.tar.xz "$repo_root/build-clap-kit" > /dev/null ||
        skip_or_fail "the CLAP: no clap-kit.tar.xz in $shared_dir, so the tree builds the other formats" || return 1
    local where=()
    if [ -n "${PELN_BUILD_DIR:-}" ] && { [ "$preset" = release ] || [ "$preset" = tests ]; }; then
        where=(-B "$PELN_BUILD_DIR")
    fi
    local log
    log="$(mktemp)"
    if ! (cd "$repo_root" && cmake --preset "$preset" "${where[@]}" "$@") > "$log" 2>&1; then
        cat "$log"
        rm -f "$log"
        return 1
    fi
    grep -E "^(CMake Warning|CMake Deprecation)" -A4 "$log" || true
    rm -f "$log"
}

build_dir="${PELN_BUILD_DIR:-$repo_root/build}"

# Archives the project uses but never holds: JUCE 8.0.4's sources, the VST3
# validators and the CLAP kit. They sit in a shared folder beside the repository (PELN_SHARED_DIR
# moves it) and are unpacked into build folders.
shared_dir="${PELN_SHARED_DIR:-$repo_root/../shared}"

# What a stage cannot test, said in a line that stands out; under CI (CI set) it
# fails: a green run there has tested everything the test command tests.
skip_or_fail() { # what goes untested, and why
    echo "!!! SKIPPED: $1" >&2
    if [ -n "${CI:-}" ]; then
        echo "!!! CI is set: what the test command skips fails it" >&2
        return 1
    fi
}

# Unpacks an archive of the shared folder into a folder (again when the archive
# is newer) and prints that folder; fails when the archive is not there (the
# caller says what goes untested).
unpack_shared() { # archive name, folder
    local archive="$shared_dir/$1" into="$2"
    [ -f "$archive" ] || return 1
    if [ ! -f "$into/.unpacked" ] || [ "$archive" -nt "$into/.unpacked" ]; then
        rm -rf "$into"
        mkdir -p "$into"
        tar -xJf "$archive" -C "$into"
        touch "$into/.unpacked"
    fi
    echo "$into"
}

# Whether a configured tree builds the CLAP (its sources were at hand).
has_clap() { # build folder
    grep -q "^PELN_CLAP_BUILT:INTERNAL=ON" "$1/CMakeCache.txt" 2> /dev/null
}

# The project's version, as CMakeLists.txt declares it.
project_version() {
    sed -n 's/^project(PelnRumo VERSION \([0-9.]*\).*/\1/p' "$repo_root/CMakeLists.txt"
}

# The plug-in in every format and rumo-render, as installed and packaged.
build_release() {
    install_packages "${build_packages[@]}"
    echo "Building the VST3, LV2 and Standalone formats and rumo-render in $build_dir"
    configure release
    local targets=(PelnRumo_VST3 PelnRumo_LV2 PelnRumo_Standalone RumoRender)
    if has_clap "$build_dir"; then targets+=(PelnRumo_CLAP); fi
    cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"
}

# Windows x64, cross-built with MinGW-w64 and run under Wine. NSIS makes the installer.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 nsis zip)
windows_kit="$repo_root/build-windows-kit"
windows_dir="$repo_root/build-windows"

# Quiet Wine, which never asks to install Mono or Gecko (the Windows tests set the
# same, with a prefix in their build tree).
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Runs a command with its output in a log, shown only when it fails.
quietly() { # command...
    local log
    log="$(mktemp)"
    if ! "$@" > "$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

# The Windows artefacts in build-windows/ (SLEEF built there first, from the
# windows-kit's sources): the VST3, the CLAP, the app and rumo-render, and the
# tests' Windows programs when given "tests".
build_windows() { # [tests]
    install_packages "${build_packages[@]}" "${windows_packages[@]}"
    unpack_shared windows-kit.tar.xz "$windows_kit" > /dev/null || return 1
    echo "Building the Windows VST3, CLAP, app and rumo-render in $windows_dir"
    configure windows -DPELN_LINUX_TOOLS_DIR="$build_dir/tools"
    local targets=(PelnRumo_VST3 PelnRumo_CLAP PelnRumo_Standalone RumoRender)
    if [ "${1:-}" = tests ]; then targets+=(RumoWindowsHostTests); fi
    cmake --build "$windows_dir" --parallel "$jobs" --target "${targets[@]}"
}

# The installer and the zip, from the Windows artefacts, into build-windows/package.
package_windows() {
    local version artefacts package
    version="$(project_version)"
    artefacts="$windows_dir/PelnRumo_artefacts/Release"
    package="$windows_dir/package"
    rm -rf "$package"
    mkdir -p "$package"
    quietly makensis -V2 -DVERSION="$version" -DARTEFACTS="$artefacts" -DRENDER="$windows_dir/tools/rumo-render.exe" \
        -DOUTFILE="$package/peln-rumo-$version-windows-x64-setup.exe" "$repo_root/packaging/windows-installer.nsi"

    # For those who copy by hand: each part in a folder named for where it goes.
    local staged="$package/PELN RUMO $version"
    mkdir -p "$staged/VST3" "$staged/CLAP" "$staged/App"
    cp -R "$artefacts/VST3/PELN RUMO.vst3" "$staged/VST3/"
    cp "$artefacts/CLAP/PELN RUMO.clap" "$staged/CLAP/"
    cp "$artefacts/Standalone/PELN RUMO.exe" "$windows_dir/tools/rumo-render.exe" "$staged/App/"
    (cd "$package" && zip -q -r "peln-rumo-$version-windows-x64.zip" "PELN RUMO $version")
    rm -rf "$staged"
    echo "Built $package/peln-rumo-$version-windows-x64-setup.exe and peln-rumo-$version-windows-x64.zip"
}
