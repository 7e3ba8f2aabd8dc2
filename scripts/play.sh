#!/usr/bin/env bash
# Installs what is missing, builds, generates the content and starts the game
# in the build folder, which holds the data/ the build made (scripts copied,
# media generated) and keeps game.ini, profiles.ini and gerr.log. Extra
# arguments go to the game, e.g. --headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DQUOR_TESTS=OFF -DQUOR_BENCH=OFF
cmake --build build
cd build
# The players of a checkout that played from its own folder come along once.
for f in game.ini profiles.ini; do
  [ -e "$f" ] || [ ! -f "../$f" ] || cp "../$f" "$f"
done
exec ./app/quor "$@"
