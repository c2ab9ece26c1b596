#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the desktop client.
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/scripts/common.sh"

kv_install_packages
kv_build

build_dir="${KV_BUILD_DIR:-$kv_root/build}"
app="$build_dir/client/Korvanthell ZOR"
if [ ! -x "$app" ]; then
    echo "The desktop client was not built: $app is missing." >&2
    exit 1
fi

# With KORVANTHELL_SITE set the client uses that service. Otherwise the local service (the
# tests' fake service with a store of its own and a demo account) runs for as long as the client
# does; it keeps what the client makes in $XDG_DATA_HOME/korvanthell/local-service.sqlite, so the
# next run finds it again.
if [ -n "${KORVANTHELL_SITE:-}" ]; then
    exec "$app" "$@"
fi

service="$build_dir/tools/kv-local-service/kv-local-service"
if [ ! -x "$service" ]; then
    echo "The local service was not built ($service); set KORVANTHELL_SITE to use another service." >&2
    exit 1
fi

service_out="$(mktemp)"
"$service" > "$service_out" &
service_pid=$!
stop_service() {
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    rm -f "$service_out"
}
trap stop_service EXIT

for _ in $(seq 100); do
    grep -q '^data:' "$service_out" && break
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
done
site="$(sed -n 's/^KORVANTHELL_SITE=//p' "$service_out")"
if [ -z "$site" ]; then
    echo "The local service did not start." >&2
    exit 1
fi

echo "Local service: $site"
sed -n 's/^login: /Demo login (user \/ password): /p' "$service_out"
sed -n 's/^data: /Local service data: /p' "$service_out"
KORVANTHELL_SITE="$site" "$app" "$@"
