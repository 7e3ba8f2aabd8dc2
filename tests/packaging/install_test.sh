#!/bin/sh
# Installs the build into a temporary prefix and runs the installed launcher
# headless for a fresh user: the per-user folder gets its own game.ini,
# profiles.ini and (when something is logged) gerr.log, and the shared data
# stays byte for byte as installed. The desktop entry and the metainfo are
# validated when the tools are there. Usage: install_test.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
p=$tmp/usr
for f in bin/quor libexec/quor/quor share/quor/data/translation.ini share/quor/data/scripts/menu/main.ini \
         share/quor/data/lang/de/translation.ini share/quor/data/lang/fr/translation.ini \
         share/quor/data/lang/de/gfx/comics/page1.jpg share/quor/data/gfx/icon.tga share/man/man6/quor.6; do
  [ -s "$p/$f" ] || fail "not installed: $f"
done
[ ! -e "$p/share/quor/data/icons" ] || fail "the theme's icons were copied into the game's data"
desktop=$(ls "$p"/share/applications/*.desktop)
id=$(basename "$desktop" .desktop)
[ -s "$p/share/metainfo/$id.metainfo.xml" ] || fail "no metainfo for $id"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
for size in 16 32 48 64 128 256; do
  icon="$p/share/icons/hicolor/${size}x$size/apps/$id.png"
  [ -s "$icon" ] || fail "no $size-pixel icon"
  # The PNG header's width and height (bytes 17..24) are the folder's size.
  dims=$(od --endian=big -An -tu4 -j16 -N8 "$icon" | tr -s ' ')
  [ "$dims" = " $size $size" ] || fail "$icon is not $size x $size:$dims"
done
grep -q '<svg' "$p/share/icons/hicolor/scalable/apps/$id.svg" || fail "no scalable icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop entry does not validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "metainfo does not validate: $(appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml")"
fi
if command -v man >/dev/null; then
  out=$(MANWIDTH=80 man --warnings -l "$p/share/man/man6/quor.6" 2>&1 >/dev/null) || fail "man page: $out"
  [ -z "$out" ] || fail "man page warnings: $out"
fi

# The shared data as installed, then locked: a write into it fails loudly
# for a normal user, and the sums catch one made as root.
sums() { (cd "$p/share/quor" && find . -type f -exec cksum {} + | sort); }
before=$(sums)
chmod -R a-w "$p/share/quor"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share"
user=$XDG_DATA_HOME/quor
run() { (cd / && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 "$p/bin/quor" --headless --frames 40) ||
        fail "the installed launcher failed"; }
run
[ -s "$user/game.ini" ] || fail "no game.ini in $user"
[ -s "$user/profiles.ini" ] || fail "no profiles.ini in $user"
[ "$(readlink -f "$user/data")" = "$(readlink -f "$p/share/quor/data")" ] || fail "$user/data does not lead to the shared data"
# A profile file that cannot be written is logged, in the user's own folder.
rm "$user/profiles.ini"
mkdir "$user/profiles.ini"
run
grep -q 'could not write' "$user/gerr.log" 2>/dev/null || fail "no gerr.log with the fault in $user"
[ "$(sums)" = "$before" ] || fail "the shared data changed"
for f in game.ini profiles.ini gerr.log; do
  [ ! -e "$p/share/quor/$f" ] && [ ! -e "$p/share/quor/data/$f" ] || fail "$f was written into the shared data"
done
echo "install test passed ($id)"
