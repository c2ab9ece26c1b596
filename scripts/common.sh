# Shared by run.sh and test.sh: installs what is missing, then configures and builds.

kv_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Sanitizer of the build: empty (plain), address (with undefined behaviour) or thread. test.sh
# sets it from --sanitize=...; each sanitizer builds into a folder of its own.
kv_sanitize="${kv_sanitize:-}"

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

kv_build_dir() {
    case "$kv_sanitize" in
        "") echo "${KV_BUILD_DIR:-$kv_root/build}" ;;
        address) echo "${KV_BUILD_DIR:-$kv_root/build-asan}" ;;
        thread) echo "${KV_BUILD_DIR:-$kv_root/build-tsan}" ;;
    esac
}

# The sanitizers' run-time options for everything the tests start. Leaks are faults; undefined
# behaviour stops the program with a stack; the thread sanitizer skips only the framework's
# known benign races listed in scripts/sanitizers/.
kv_sanitizer_environment() {
    local supp="$kv_root/scripts/sanitizers"
    case "$kv_sanitize" in
        "") ;;
        address)
            export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
            export LSAN_OPTIONS="suppressions=$supp/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
            export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
            ;;
        thread)
            export TSAN_OPTIONS="suppressions=$supp/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
            ;;
        *)
            echo "Unknown sanitizer '$kv_sanitize': use --sanitize=address or --sanitize=thread" >&2
            exit 2
            ;;
    esac
}

kv_build() {
    local build_dir
    build_dir="$(kv_build_dir)"
    export CCACHE_BASEDIR="$kv_root"
    export CCACHE_NOHASHDIR=true
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
    cmake -S "$kv_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${KV_BUILD_TYPE:-RelWithDebInfo}" \
        -DKV_SANITIZE="$kv_sanitize"
    cmake --build "$build_dir" --parallel "${KV_JOBS:-$(nproc)}"
}
