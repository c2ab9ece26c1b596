#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the desktop client.
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/scripts/common.sh"

kv_install_packages
kv_build

build_dir="${KV_BUILD_DIR:-$kv_root/build}"
app="$(find "$build_dir" -type f -name 'Korvanthell ZOR' -perm -u+x 2>/dev/null | head -n 1 || true)"
if [ -n "$app" ]; then
    exec "$app" "$@"
else
    echo "Built everything in $build_dir. The desktop application is not part of the build yet;"
    echo "run ./test.sh to run the tests."
fi
