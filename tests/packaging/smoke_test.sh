#!/bin/sh
# The built game plays headless for a moment in a folder of its own that
# sees the build's data/, and leaves a picture of its last frame.
# Usage: smoke_test.sh QUOR_BINARY BUILD_DIR
set -eu
quor=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ln -s "$build/data" "$tmp/data"
mkdir -m 700 "$tmp/run"
cd "$tmp"
XDG_RUNTIME_DIR="$tmp/run" LC_ALL=C timeout 120 "$quor" --headless --frames 200 --screenshot shot.png ||
  { echo "FAIL: the game ended with $?" >&2; cat gerr.log >&2 2>/dev/null || true; exit 1; }
[ -s shot.png ] || { echo "FAIL: no screenshot" >&2; exit 1; }
echo "smoke test passed"
