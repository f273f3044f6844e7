#!/usr/bin/env bash
# Runs a command on a session bus of its own with an unlocked keyring (gnome-keyring-daemon, its
# Secret Service alone), in a throw-away home, so that the keyring of whoever runs the tests is
# never touched. Both end with the command.
#     with_keyring.sh COMMAND [ARGS...]
set -uo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/keyring.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run" "$home/data"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP
for tool in dbus-run-session gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "with_keyring.sh: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
# The keyring's own password unlocks the new login keyring; it is no database password.
dbus-run-session -- bash -c '
    printf %s keyring-of-the-tests | gnome-keyring-daemon --unlock --components=secrets >/dev/null ||
        { echo "with_keyring.sh: the keyring did not start"; exit 1; }
    exec "$@"' with_keyring "$@" 2> >(grep -v -e "Failed to set fd limit" -e "SystemPrompter" -e "gcr-prompter" -e "cannot open display" >&2)
