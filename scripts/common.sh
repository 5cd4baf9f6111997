# Shared by the build and test scripts: where things are, the packages the
# project needs, and a ccache set up so rebuilds take seconds.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${PELN_BUILD_DIR:-$repo_root/build}"

# Debian packages: the toolchain, JUCE with its SDKs, the test tools, and a font
# plus fontconfig so the editor's text renders.
required_packages=(
    build-essential cmake pkg-config ccache
    juce-modules-source
    libgtest-dev libbenchmark-dev
    fontconfig-config fonts-dejavu-core
    xvfb xauth openbox xdotool
    clang libclang-rt-14-dev
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing_packages() {
    local missing=()
    for package in "${required_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done

    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=1

jobs="$(nproc 2>/dev/null || echo 2)"

configure() {
    cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@"
}
