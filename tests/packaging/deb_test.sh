#!/bin/sh
# Builds the Debian package with CPack into a temporary folder (nothing is
# installed) and checks its control fields and file list.
# Usage: deb_test.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$tmp"/*.deb)
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')
for f in usr/bin/quor usr/libexec/quor/quor usr/share/quor/data/translation.ini \
         usr/share/quor/data/lang/de/translation.ini usr/share/quor/data/lang/fr/translation.ini \
         usr/share/quor/data/scripts/menu/main.ini usr/share/quor/data/gfx/menu/loading.jpg \
         usr/share/quor/data/lang/fr/gfx/comics/page1.jpg usr/share/man/man6/quor.6; do
  echo "$files" | grep -qx "$f" || fail "the package lacks $f"
done
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
  echo "$files" | grep -q "^usr/share/icons/hicolor/$size/apps/.*\.png$" || fail "the package lacks the $size icon"
done
echo "$files" | grep -q '^usr/share/icons/hicolor/scalable/apps/.*\.svg$' || fail "the package lacks the scalable icon"
echo "$files" | grep -q '^usr/share/applications/.*\.desktop$' || fail "the package lacks the desktop entry"
echo "$files" | grep -q '^usr/share/metainfo/.*\.metainfo\.xml$' || fail "the package lacks the metainfo"
# The launcher in the package finds the game from its own place.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/quor | grep -q 'readlink -f' || fail "the launcher is not the relocatable one"
for field in Package Version Architecture Maintainer Description Depends Section; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
# Dependencies come from the binary's shared libraries.
for lib in libsdl2 libjpeg62-turbo zlib1g libvorbisfile3; do
  dpkg-deb -f "$deb" Depends | grep -q "$lib" || fail "Depends lacks $lib: $(dpkg-deb -f "$deb" Depends)"
done
echo "deb test passed: $(basename "$deb"), $(echo "$files" | wc -l) entries"
