#!/bin/sh
# Builds the Debian packages from two clean clones of the repository's HEAD in
# different folders (compiler warnings fail the build; the second skips the
# smoke test), and checks them: lintian finds no error or warning, every
# hardening-check line the toolchain can give passes, the files and the
# dependencies are there, the clone is as checked out after the build and
# clean (and dpkg-source -b succeeds), and the two builds are the same bytes.
# Usage: debian_test.sh [REPOSITORY]
set -eu
repo=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

build() {  # build NAME DEB_BUILD_OPTIONS
  git clone -q "$repo" "$work/$1/quor"
  start=$(date +%s)
  (cd "$work/$1/quor" && QUOR_WERROR=ON DEB_BUILD_OPTIONS="$2" dpkg-buildpackage -us -uc -b >"$work/$1.log" 2>&1) ||
    { tail -n 60 "$work/$1.log" >&2; fail "dpkg-buildpackage failed in build $1"; }
  echo "debian: build $1 in $(($(date +%s) - start)) s"
}
build one ""
cd "$work/one"
changes=$(ls ./*.changes)
debs=$(ls ./*.deb)

# lintian: errors and warnings fail; pedantic and info tags are shown.
lintian --pedantic -I --fail-on error,warning "$changes" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian"; }
echo "debian: lintian: no error or warning; other tags: $(grep -c '^[IPX]:' "$work/lintian.txt" || true)"
grep '^[IPX]:' "$work/lintian.txt" | sed 's/ \[.*//' | sort | uniq -c || true

# hardening-check on every program in the game's package. Control-flow
# protection (IBT and SHSTK marks) needs the C library's start files marked
# too; where the toolchain's are not (Debian 12), no program can carry it,
# and that one line is not asked for.
cf=""
if ! readelf -n "$(gcc -print-file-name=Scrt1.o)" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
  cf=--nocfprotection
  echo "debian: this toolchain's Scrt1.o has no control-flow marks; hardening-check $cf"
fi
mkdir "$work/quor"
dpkg-deb -x quor_*_*.deb "$work/quor"
for elf in $(find "$work/quor" -type f -perm -u+x); do
  file -b "$elf" | grep -q '^ELF' || continue
  hardening-check $cf "$elf" >"$work/hardening.txt" 2>&1 || { cat "$work/hardening.txt" >&2; fail "hardening-check $elf"; }
done
grep -q 'Immediate binding: yes' "$work/hardening.txt" || fail "hardening-check checked nothing"

# The files and the fields.
has() {  # has PACKAGE PATH...
  pkg=$1
  shift
  list=$(dpkg-deb -c "$pkg"_*.deb | awk '{print $6}' | sed 's|^\./||')
  for f in "$@"; do echo "$list" | grep -qx "$f" || fail "$pkg lacks $f"; done
}
has quor usr/games/quor usr/libexec/quor/quor usr/share/man/man6/quor.6.gz usr/share/doc/quor/copyright \
  usr/share/applications/io.github.quor_game.Quor.desktop usr/share/metainfo/io.github.quor_game.Quor.metainfo.xml \
  usr/share/icons/hicolor/256x256/apps/io.github.quor_game.Quor.png
has quor-data usr/share/quor/data/translation.ini usr/share/quor/data/lang/fr/translation.ini \
  usr/share/quor/data/scripts/menu/main.ini usr/share/quor/data/gfx/menu/loading.jpg \
  usr/share/quor/data/lang/de/gfx/comics/page1.jpg usr/share/quor/data/2x/fonts/button.tgaz usr/share/doc/quor-data/copyright
[ "$(dpkg-deb -f quor-data_*_all.deb Architecture)" = all ] || fail "quor-data is not Architecture: all"
depends=$(dpkg-deb -f quor_*_*.deb Depends)
for lib in quor-data libgl1 libsdl2 libjpeg62-turbo zlib1g libvorbisfile3 libpng16; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
dpkg-deb --fsys-tarfile quor_*_*.deb | tar -xO ./usr/games/quor | grep -q '\.\./libexec/quor/quor' ||
  fail "the launcher does not find the game from /usr/games"

# The clone as checked out once the build is cleaned, and a source package.
(cd quor && fakeroot debian/rules clean >/dev/null 2>&1 && git status --porcelain --ignored) >"$work/left.txt"
[ ! -s "$work/left.txt" ] || { cat "$work/left.txt" >&2; fail "the build left files in the source tree"; }
(cd quor && dpkg-source -b . >"$work/source.log" 2>&1) || { cat "$work/source.log" >&2; fail "dpkg-source -b"; }

# The second build gives the same bytes.
build two nocheck
for deb in $debs; do
  cmp -s "$deb" "$work/two/$deb" || fail "$deb differs between two builds"
done
echo "debian test passed: $(echo $debs | wc -w) packages, the same bytes twice"
