# Installs the Debian packages that building, testing and playing need, when
# any is missing. Sourced by tools/play.sh, tools/test.sh and tools/longrun.sh.

TSUZURI_PACKAGES=(
    build-essential cmake pkg-config
    libsqlite3-dev libfreetype-dev libfontconfig-dev
    nlohmann-json3-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    graphviz
    fonts-ipaexfont-gothic fonts-dejavu-core
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libpng-dev
    libvorbis-dev libsndfile1-dev
    xvfb xdotool openbox wmctrl
    clang-format
    time
    clang-14 libclang-rt-14-dev libfuzzer-14-dev
)

tsuzuri_install_packages() {
    local missing=() package
    for package in "${TSUZURI_PACKAGES[@]}"; do
        if ! dpkg -s "$package" 2>/dev/null | grep -q '^Status: install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        # A fresh Debian installed with a root password has no sudo: say what
        # to run instead of failing on a missing command.
        if ! command -v sudo >/dev/null; then
            echo "tools/deps.sh: missing packages and no sudo to install them; as root run:" >&2
            echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
            echo "  (or install sudo and add $(id -un) to the sudo group)" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
