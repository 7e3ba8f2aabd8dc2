#!/bin/sh
# Installed entry point. The game runs in a folder that holds data/ and keeps
# game.ini, profiles.ini and gerr.log beside it, so each user gets a folder of
# their own under $XDG_DATA_HOME that links to the shared, read-only data.
# The shared parts are found from this script's own place.
set -e
here=$(dirname "$(readlink -f "$0")")
share=$(cd "$here/@QUOR_SHARE_REL@" && pwd)
bin="$here/@QUOR_BIN_REL@"
home="${XDG_DATA_HOME:-$HOME/.local/share}/quor"
mkdir -p "$home"
[ -e "$home/data" ] || ln -s "$share/data" "$home/data"
cd "$home"
exec "$bin" "$@"
