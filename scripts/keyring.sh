# The test run's keyring: sourced inside the run's private session bus (test.sh).
#
# kv_start_keyring FOLDER starts gnome-keyring-daemon with its keyrings and control socket in
# FOLDER (empty, mode 0700), its login keyring unlocked, and returns once the daemon itself
# owns org.freedesktop.secrets on the bus and its default collection is unlocked; it answers 1
# with the reason when that does not happen within about 30 s. The daemon's process id is left
# in kv_keyring_pid.
#
# Why a folder of its own: every daemon started on the user's own ~/.local/share/keyrings
# shares one login.keyring file with the daemons of other test runs (and the desktop). Each
# daemon rewrites the whole file after a change and reloads it when another one wrote it, so an
# item stored through one daemon was dropped by another's write, and a test that stored a login
# did not find it a moment later. Why wait on the bus rather than sleep: a test asking before
# the daemon owns its name has the bus start another, locked daemon on the user's keyrings.

kv_keyring_call() {
    gdbus call --session --timeout 5 "$@" 2>/dev/null
}

kv_keyring_ready() {
    local owner alias collection locked
    owner="$(kv_keyring_call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets)" || return 1
    [ "$owner" = "(true,)" ] || return 1
    # Owned by this daemon, not by one the bus started on a request that came too early.
    [ "$(kv_keyring_call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets)" \
        = "(uint32 $kv_keyring_pid,)" ] || return 1
    alias="$(kv_keyring_call --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
        --method org.freedesktop.Secret.Service.ReadAlias default)" || return 1
    collection="$(sed -n "s/^(objectpath '\(.*\)',)$/\1/p" <<<"$alias")"
    [ -n "$collection" ] && [ "$collection" != "/" ] || return 1
    locked="$(kv_keyring_call --dest org.freedesktop.secrets --object-path "$collection" \
        --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked)" || return 1
    [ "$locked" = "(<false>,)" ]
}

kv_start_keyring() {
    local folder="$1"
    printf "x" | XDG_DATA_HOME="$folder" XDG_RUNTIME_DIR="$folder" \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$folder/daemon.log" 2>&1 &
    kv_keyring_pid=$!
    for _ in $(seq 300); do
        kv_keyring_ready && return 0
        if ! kill -0 "$kv_keyring_pid" 2>/dev/null; then
            echo "The keyring daemon ended before it was ready:" >&2
            cat "$folder/daemon.log" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "The keyring daemon did not own org.freedesktop.secrets with an unlocked default collection within 30 s:" >&2
    cat "$folder/daemon.log" >&2
    return 1
}
