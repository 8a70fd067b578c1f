#!/bin/sh
# Runs a command on a private session bus with a Secret Service of its own: an
# unlocked gnome-keyring in a temporary home, ended with the command. Without
# gnome-keyring the command runs on the private bus alone.
home=$(mktemp -d) || exit 1
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c '
  keyring=
  if command -v gnome-keyring-daemon >/dev/null 2>&1; then
    printf test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    keyring=$!
    # The command starts once the service owns its name, so that no second one is
    # started on demand by the bus.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
      tries=$((tries + 1)); [ $tries -gt 100 ] && break; sleep 0.05
    done
  fi
  LV_SECRET_SESSION=1 "$@"; status=$?
  [ -n "$keyring" ] && kill $keyring 2>/dev/null && wait $keyring 2>/dev/null
  exit $status' sh "$@"
status=$?
rm -rf "$home"
exit $status
