#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
#   ./test.sh [ctest arguments]                       plain build in build/
#   ./test.sh --sanitize=address [ctest arguments]    AddressSanitizer + UndefinedBehaviorSanitizer, build-asan/
#   ./test.sh --sanitize=thread [ctest arguments]     ThreadSanitizer, build-tsan/
#   ./test.sh --fuzz[=SECONDS]                        every fuzz target for SECONDS (60), build-fuzz/
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/scripts/common.sh"

ctest_args=()
for arg in "$@"; do
    case "$arg" in
        --sanitize=*) kv_sanitize="${arg#--sanitize=}" ;;
        --fuzz) kv_fuzz_seconds=60 ;;
        --fuzz=*) kv_fuzz_seconds="${arg#--fuzz=}" ;;
        *) ctest_args+=("$arg") ;;
    esac
done
kv_sanitizer_environment

kv_install_packages

if [ -n "${kv_fuzz_seconds:-}" ]; then
    kv_fuzz "$kv_fuzz_seconds"
    exit $?
fi

kv_build

build_dir="$(kv_build_dir)"
cd "$build_dir"

# Tests that open windows run on virtual displays, one for each test running at a time (CTest
# hands them out); the password-store tests talk to a real keyring daemon on a private session
# bus.
jobs="$(nproc)"
previous=""
for arg in "${ctest_args[@]:-}"; do
    case "$arg" in
        -j[0-9]*) jobs="${arg#-j}" ;;
        --parallel=*) jobs="${arg#--parallel=}" ;;
        [0-9]*) if [ "$previous" = "-j" ] || [ "$previous" = "--parallel" ]; then jobs="$arg"; fi ;;
    esac
    previous="$arg"
done
displays=""
display_list="$build_dir/test-displays.json"
if kv_start_displays "$jobs" "$display_list"; then
    displays="--resource-spec-file $display_list"
fi
# The run's own temporary folder: each test removes what it made there, failed or not, and the
# run checks at its end that nothing is left.
run_tmp="$(mktemp -d "${TMPDIR:-/tmp}/kv-test-run-XXXXXX")"
# The keyring daemon's own folder (scripts/keyring.sh says why), outside the run's folder.
keyring_home="$(mktemp -d "${TMPDIR:-/tmp}/kv-test-keyring-XXXXXX")"
trap 'kill "${kv_display_pids[@]}" 2>/dev/null || true; rm -rf "$run_tmp" "$keyring_home"' EXIT
export TMPDIR="$run_tmp"
# The framework asks gsettings for the desktop's scale and theme and leaves it behind when it is
# slow; gsettings' dconf backend then makes ~/.cache/dconf in a test's home after the test removed
# it. Settings kept in memory are read the same and write nothing.
export GSETTINGS_BACKEND=memory
export KV_CTEST_ARGS="--output-on-failure --timeout 600 -j $(nproc) $displays ${ctest_args[*]:-}"
status=0
export KV_KEYRING_HOME="$keyring_home" KV_KEYRING_SCRIPT="$kv_root/scripts/keyring.sh"
dbus-run-session -- bash -c '
    source "$KV_KEYRING_SCRIPT"
    kv_start_keyring "$KV_KEYRING_HOME" || exit 1
    status=0
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest $KV_CTEST_ARGS || status=$?
    kill $kv_keyring_pid 2>/dev/null && wait $kv_keyring_pid 2>/dev/null
    exit $status
' || status=$?

# Whatever the tests left behind is listed (and removed with the folder) and fails the run.
left="$(find "$run_tmp" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)"
if [ -n "$left" ]; then
    echo "The tests left these in the run's temporary folder ($run_tmp):" >&2
    echo "$left" >&2
    # What lies inside usually names the test that made it.
    # (head ends the pipe early; that is no failure of the run's listing)
    find "$run_tmp" -mindepth 2 -maxdepth 5 | sed "s|^$run_tmp/||" | head -60 >&2 || true
    [ "$status" -ne 0 ] || status=1
fi
exit $status
