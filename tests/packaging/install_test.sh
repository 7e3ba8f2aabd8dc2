#!/bin/sh
# Installs the build into a temporary prefix and runs the installed launcher
# headless for a fresh user: the per-user folder gets its own game.ini,
# profiles.ini and (when something is logged) gerr.log, and the shared data
# stays byte for byte as installed. The desktop entry and the metainfo are
# validated when the tools are there, and any remark of theirs fails. The
# user's folder follows XDG_DATA_HOME (set apart from HOME here, so the two
# cannot coincide) and ~/.local/share when it is unset, empty or relative. A returning user whose data link is
# dangling or leads to another install plays this install's data; a relative
# --screenshot lands in the caller's folder; the uninstall rules remove every
# file. The build's own install_manifest.txt is never touched.
# Usage: install_test.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The component's manifest is written instead of the build's install_manifest.txt,
# which keeps the player's own install.
manifest_sum() { cksum "$build/install_manifest.txt" 2>/dev/null || echo none; }
manifest_before=$(manifest_sum)
cmake --install "$build" --prefix "$tmp/usr" --component Unspecified >/dev/null
mv "$build/install_manifest_Unspecified.txt" "$tmp/manifest"
[ "$(manifest_sum)" = "$manifest_before" ] || fail "the build's install_manifest.txt changed"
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
# The entry starts the installed launcher, and docks tie the window to it.
exec_cmd=$(sed -n 's/^Exec=//p' "$desktop" | cut -d' ' -f1)
[ -n "$exec_cmd" ] && [ -x "$p/bin/$exec_cmd" ] || fail "the desktop entry's Exec=$exec_cmd is not the installed launcher"
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry's StartupWMClass is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$p/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not name the desktop entry $id.desktop"
# The validators pass a file they have remarks on (hints, infos, even some
# errors "fatal in the future"): any remark fails here.
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop entry does not validate: $out"
  [ -z "$out" ] || fail "the desktop entry validator has remarks: $out"
fi
if command -v appstreamcli >/dev/null; then
  meta="$p/share/metainfo/$id.metainfo.xml"
  out=$(appstreamcli validate --no-net --pedantic "$meta" 2>&1) || fail "metainfo does not validate: $out"
  # Pedantic notes (P:) only: the id's capital letter is the reverse-DNS name's.
  remarks=$(printf '%s\n' "$out" | grep -E '^[IWE]: ' || true)
  [ -z "$remarks" ] || fail "the metainfo validator has remarks: $remarks"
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
# XDG_DATA_HOME apart from HOME, so that a launcher that ignores it fails.
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg"
user=$XDG_DATA_HOME/quor
run() { (cd / && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 "$p/bin/quor" --headless --frames 40) ||
        fail "the installed launcher failed"; }
run
[ -s "$user/game.ini" ] || fail "no game.ini in $user"
[ -s "$user/profiles.ini" ] || fail "no profiles.ini in $user"
[ ! -e "$HOME/.local/share/quor" ] || fail "XDG_DATA_HOME was set, but the game's folder is under HOME"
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

# Another install of the same game (a copy elsewhere stands for it) whose
# menu sky is damaged: a run on its data logs the picture.
other=$tmp/other/usr
mkdir -p "$tmp/other"
chmod -R u+w "$p/share/quor"
cp -a "$p" "$other"
chmod -R a-w "$p/share/quor"
rm -f "$other/share/quor/data/gfx/menu/sky.jpg"
echo "not a picture" >"$other/share/quor/data/gfx/menu/sky.jpg"
damaged='content: data/gfx/menu/sky.jpg:'
play() { (cd / && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C "$1/bin/quor" --headless --frames 200) ||
         fail "the launcher of $1 failed"; }
own_data() {
  [ "$(readlink -f "$user/data")" = "$(readlink -f "$1/share/quor/data")" ] || fail "$2: $user/data leads to $(readlink "$user/data")"
}
play "$other"
own_data "$other" "the other install"
grep -q "$damaged" "$user/gerr.log" || fail "the other install's damaged picture was not logged"
# Its link in place, this install plays its own data.
play "$p"
own_data "$p" "a link to another install"
! grep -q "$damaged" "$user/gerr.log" || fail "this install played the other install's data"
# The other install removed: the link dangles, and is made afresh.
ln -sfn "$other/share/quor/data" "$user/data"
rm -rf "$tmp/other"
[ -L "$user/data" ] && [ ! -e "$user/data" ] || fail "the link does not dangle"
play "$p"
own_data "$p" "a dangling link"

# A relative path on the command line is the caller's.
mkdir "$tmp/caller"
(cd "$tmp/caller" && "$p/bin/quor" --headless --frames 40 --screenshot menu.png) || fail "the screenshot run failed"
[ -s "$tmp/caller/menu.png" ] || fail "--screenshot menu.png did not land in the caller's folder"
[ ! -e "$user/menu.png" ] || fail "--screenshot menu.png was written into $user"
mkdir "$tmp/caller/shots"
(cd "$tmp/caller" && "$p/bin/quor" --headless --frames 40 --screenshot=shots/eq.png) || fail "the --screenshot= run failed"
[ -s "$tmp/caller/shots/eq.png" ] || fail "--screenshot=shots/eq.png did not land in the caller's folder"

# An absolute path stays as it is.
(cd "$tmp/caller" && "$p/bin/quor" --headless --frames 5 --screenshot "$tmp/abs.png") || fail "the absolute --screenshot run failed"
[ -s "$tmp/abs.png" ] || fail "--screenshot $tmp/abs.png did not land there"

# Started through a link elsewhere (a user's own bin folder), the launcher
# finds the install it belongs to.
mkdir "$tmp/links"
ln -s "$p/bin/quor" "$tmp/links/quor"
(cd / && "$tmp/links/quor" --headless --frames 5) || fail "the launcher started through a link failed"

# XDG_DATA_HOME unset, empty or relative (to be ignored) is ~/.local/share;
# a relative one never makes a folder in the caller's place.
for form in unset empty relative; do
  rm -rf "$HOME/.local/share/quor"
  case $form in
    unset) (cd "$tmp/caller" && env -u XDG_DATA_HOME "$p/bin/quor" --headless --frames 5) ;;
    empty) (cd "$tmp/caller" && XDG_DATA_HOME= "$p/bin/quor" --headless --frames 5) ;;
    relative) (cd "$tmp/caller" && XDG_DATA_HOME=rel "$p/bin/quor" --headless --frames 5) ;;
  esac || fail "the launcher failed with XDG_DATA_HOME $form"
  [ -s "$HOME/.local/share/quor/game.ini" ] || fail "XDG_DATA_HOME $form: no game.ini in $HOME/.local/share/quor"
  [ ! -e "$tmp/caller/rel" ] || fail "XDG_DATA_HOME relative: a folder was made in the caller's place"
done

# The uninstall rules remove every installed file and the game's folders.
chmod -R u+w "$p/share/quor"
cmake -DMANIFEST="$tmp/manifest" -P "$(dirname "$0")/../../cmake/Uninstall.cmake" >/dev/null
left=$(find "$p" -type f -o -type l)
[ -z "$left" ] || fail "uninstall left: $left"
[ ! -e "$p/share/quor" ] && [ ! -e "$p/libexec/quor" ] || fail "uninstall left the game's folders"
echo "install test passed ($id)"
