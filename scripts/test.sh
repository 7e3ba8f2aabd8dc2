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
# The tests start once it writes its number (it listens then), not after a
# guessed pause; at most 30 s on a loaded machine, or until it has failed.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  ready=$(mktemp)
  Xvfb :97 -screen 0 1024x768x24 -nolisten tcp -noreset -displayfd 3 3>"$ready" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$ready"' EXIT
  export DISPLAY=:97
  for _ in $(seq 300); do
    [ -s "$ready" ] || ! kill -0 $xvfb_pid 2>/dev/null && break
    sleep 0.1
  done
fi
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
