#!/usr/bin/env bash
# Installs the Debian packages Quor builds with; as a normal user it prints
# the apt-get line to run instead.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config
      zlib1g-dev libjpeg62-turbo-dev libpng-dev libsdl2-dev libx11-dev libxtst-dev libgl-dev
      libogg-dev libvorbis-dev libcairo2-dev libfreetype-dev fonts-dejavu-core
      libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth libgl1-mesa-dri twm
      appstream desktop-file-utils dpkg-dev file
      clang libclang-rt-14-dev)
# With --packaging: what the Debian package's build and checks need
# (tests/packaging/debian_test.sh), without what they merely recommend.
tools=()
[ "${1:-}" != --packaging ] || tools=(debhelper lintian devscripts fakeroot git)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${pkgs[@]}"; do installed "$p" || missing+=("$p"); done
missing_tools=()
for p in ${tools[@]+"${tools[@]}"}; do installed "$p" || missing_tools+=("$p"); done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_tools[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  [ ${#missing[@]} -eq 0 ] || echo "  apt-get install -y ${missing[*]}" >&2
  [ ${#missing_tools[@]} -eq 0 ] || echo "  apt-get install -y --no-install-recommends ${missing_tools[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
[ ${#missing[@]} -eq 0 ] || apt-get install -y "${missing[@]}"
[ ${#missing_tools[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${missing_tools[@]}"
