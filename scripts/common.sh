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
# behaviour stops the program with a stack (but for the framework's one listed in
# scripts/sanitizers/ubsan.supp); the thread sanitizer skips only the framework's known benign
# races listed in scripts/sanitizers/.
kv_sanitizer_environment() {
    local supp="$kv_root/scripts/sanitizers"
    case "$kv_sanitize" in
        "") ;;
        address)
            export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
            export LSAN_OPTIONS="suppressions=$supp/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
            export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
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

# Starts COUNT virtual displays (Xvfb) and writes CTest's resource list of them to FILE, so that
# each test program gets a display of its own (tests side by side on one display take each
# other's keyboard focus). The servers' process ids are left in kv_display_pids; a display that
# does not come up is left out of the list.
kv_start_displays() {
    # Each server picks a free display number itself and tells it once it accepts clients: two
    # test runs starting at once never share a display (a tray one run's test starts must not
    # show up in the other run's tests).
    local count="$1" list_file="$2" started=() sep="" number_file number pid
    kv_display_pids=()
    for _ in $(seq "$count"); do
        number_file="$(mktemp)"
        Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
        pid=$!
        kv_display_pids+=("$pid")
        for _ in $(seq 200); do
            grep -q '[0-9]' "$number_file" 2>/dev/null && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        number="$(tr -dc '0-9' < "$number_file")"
        rm -f "$number_file"
        if [ -n "$number" ] && kill -0 "$pid" 2>/dev/null; then
            started+=("$number")
        fi
    done
    {
        printf '{"version":{"major":1,"minor":0},"local":[{"display":['
        for number in "${started[@]}"; do
            printf '%s{"id":"%s","slots":1}' "$sep" "$number"
            sep=","
        done
        printf ']}]}\n'
    } > "$list_file"
    [ "${#started[@]}" -gt 0 ]
}

kv_build() {
    local build_dir
    build_dir="$(kv_build_dir)"
    export CCACHE_BASEDIR="$kv_root"
    export CCACHE_NOHASHDIR=true
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
    # Units compiled against a precompiled header are cached only with this sloppiness.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
    # A CI run keeps the optimised build but leaves out debug information: it takes about a third
    # off the compile time, and nobody attaches a debugger there. It also precompiles the
    # framework's widget header once per target (about half of each unit's compile time).
    local flags=()
    if [ "${CI:-}" = "true" ] && [ -z "${KV_BUILD_TYPE:-}" ] && [ -z "$kv_sanitize" ]; then
        flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DKV_PCH=ON)
    fi
    cmake -S "$kv_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${KV_BUILD_TYPE:-RelWithDebInfo}" \
        -DKV_SANITIZE="$kv_sanitize" "${flags[@]}"
    cmake --build "$build_dir" --parallel "${KV_JOBS:-$(nproc)}"
}

# Fuzzing (test.sh --fuzz[=SECONDS]): the libFuzzer targets of tests/fuzz, one per reader of
# outside input, built with clang and the address and undefined-behaviour sanitizers into a
# folder of their own, each run for SECONDS (default 60), one after another (KV_FUZZ_JOBS at a
# time). Each starts from its corpus of earlier runs, the starting inputs made with the
# project's own writers, and the committed findings in tests/fixtures/fuzz/<target>. Corpora,
# findings (crash-*, leak-*, timeout-*, oom-*) and logs stay under build-fuzz/fuzz/. Answers 1
# when any target found something.
kv_fuzz() {
    local seconds="${1:-60}"
    local build_dir="${KV_BUILD_DIR:-$kv_root/build-fuzz}"
    local work="$build_dir/fuzz"
    export CCACHE_BASEDIR="$kv_root"
    export CCACHE_NOHASHDIR=true
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
    # Units compiled against a precompiled header are cached only with this sloppiness.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
    cmake -S "$kv_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${KV_BUILD_TYPE:-RelWithDebInfo}" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON -DKV_SANITIZE=
    cmake --build "$build_dir" --parallel "${KV_JOBS:-$(nproc)}" --target kv_fuzz_targets

    rm -rf "$work/seeds"
    mkdir -p "$work/seeds" "$work/corpus" "$work/findings" "$work/logs"
    "$build_dir/tests/fuzz/kv_fuzz_seeds_plugin" "$work/seeds"
    "$build_dir/tests/fuzz/kv_fuzz_seeds_client" "$work/seeds"

    export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$kv_root/scripts/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$kv_root/tests/fuzz/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

    local program name status=0 running=0
    for program in "$build_dir"/tests/fuzz/fuzz_*; do
        name="${program##*/fuzz_}"
        kv_fuzz_one "$program" "$name" "$seconds" "$work" &
        running=$((running + 1))
        if [ "$running" -ge "${KV_FUZZ_JOBS:-1}" ]; then
            wait -n || status=1
            running=$((running - 1))
        fi
    done
    while [ "$running" -gt 0 ]; do
        wait -n || status=1
        running=$((running - 1))
    done
    return $status
}

# One target: its corpus first (new inputs go there), then its seeds and committed findings.
kv_fuzz_one() {
    local program="$1" name="$2" seconds="$3" work="$4"
    local corpora=("$work/corpus/$name") folder
    for folder in "$work/seeds/$name" "$kv_root/tests/fixtures/fuzz/$name"; do
        [ -d "$folder" ] && corpora+=("$folder")
    done
    mkdir -p "$work/corpus/$name" "$work/findings/$name" "$work/logs"
    # The targets that read XML share its dictionary; others have one of their own.
    local dictionary="$kv_root/tests/fuzz/dictionaries/$name.dict" options=()
    case "$name" in sound_xml|kgraph|effect_state) dictionary="$kv_root/tests/fuzz/dictionaries/xml.dict" ;; esac
    [ -f "$dictionary" ] && options+=("-dict=$dictionary")
    local log="$work/logs/$name.log" status=0
    # An input is a hang when it runs 30 s: the import budgets admit files (a FLAC of 12 M
    # frames, an SFZ whose definitions expand to tens of megabytes) that take about a second
    # in a release build and ten to twenty under the sanitizers.
    "$program" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 "${options[@]}" \
        -artifact_prefix="$work/findings/$name/" "${corpora[@]}" >"$log" 2>&1 || status=$?
    # libFuzzer's last progress line holds the coverage (cov:) and features (ft:) reached.
    echo "fuzz_$name: $(grep -E '^#[0-9]+' "$log" | tail -1) [$(grep -m1 -E '^stat::number_of_executed_units' "$log" | sed 's/.*: *//') runs]$([ $status -ne 0 ] && echo " FOUND: see $log")"
    return $status
}
