#!/usr/bin/env bash
# Builds everything (content included) and runs every test.
# Usage: scripts/test.sh [build-dir] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${1:-build}
shift || true
cmake -S . -B "$build" -G Ninja -DQUOR_TESTS=ON "$@"
cmake --build "$build"
# OpenGL tests want a display; give them a virtual one when there is none.
# -noreset: an X server starts afresh whenever its last client leaves and
# refuses connections meanwhile, so a test that connects just after another
# test (or its own renderer probe) left would find no display.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  Xvfb :97 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=:97
  sleep 1
fi
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
