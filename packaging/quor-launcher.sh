#!/bin/sh
# Installed entry point. The game runs in a folder that holds data/ and keeps
# game.ini, profiles.ini and gerr.log beside it, so each user gets a folder of
# their own under $XDG_DATA_HOME that links to the shared, read-only data.
# The shared parts are found from this script's own place.
set -e
here=$(dirname "$(readlink -f "$0")")
share=$(cd "$here/@QUOR_SHARE_REL@" && pwd)
bin="$here/@QUOR_BIN_REL@"
# An unset, empty or relative XDG_DATA_HOME means the default (a relative
# one is to be ignored, as the XDG base directory rules say).
data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;
  *) data_home=$HOME/.local/share ;;
esac
home="$data_home/quor"
mkdir -p "$home"
# The link is made afresh on every start, so one left by a removed install
# (dangling) or leading to another install never stops or steers this one.
# It is renamed into place: two starts at once both succeed.
if [ -L "$home/data" ] || [ ! -e "$home/data" ]; then
  ln -s "$share/data" "$home/data.new.$$"
  mv -f -T "$home/data.new.$$" "$home/data"
else
  echo "quor: $home/data is not a link; playing the data in it" >&2
fi
# Paths given on the command line are the caller's, not the game folder's.
caller=$(pwd)
n=$#
while [ "$n" -gt 0 ]; do
  arg=$1
  shift
  n=$((n - 1))
  case $arg in
    --screenshot=/*) ;;
    --screenshot=*) arg="--screenshot=$caller/${arg#--screenshot=}" ;;
  esac
  set -- "$@" "$arg"
  if [ "$arg" = --screenshot ] && [ "$n" -gt 0 ]; then
    path=$1
    shift
    n=$((n - 1))
    case $path in
      /*) ;;
      *) path="$caller/$path" ;;
    esac
    set -- "$@" "$path"
  fi
done
cd "$home"
exec "$bin" "$@"
