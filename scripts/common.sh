# Shared by run.sh and test.sh: installs what is missing, then configures and builds.

kv_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

kv_install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^#' "$kv_root/scripts/packages.txt" | sed '/^\s*$/d')
    for p in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

kv_build() {
    local build_dir="${KV_BUILD_DIR:-$kv_root/build}"
    export CCACHE_BASEDIR="$kv_root"
    export CCACHE_NOHASHDIR=true
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
    cmake -S "$kv_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${KV_BUILD_TYPE:-RelWithDebInfo}"
    cmake --build "$build_dir" --parallel "$(nproc)"
}
