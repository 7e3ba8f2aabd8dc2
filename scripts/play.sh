#!/usr/bin/env bash
# Installs what is missing, builds, generates the content and starts the game
# from the folder that holds data/ (where game.ini, profiles.ini and gerr.log
# live). Extra arguments go to the game, e.g. --headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DQUOR_TESTS=OFF -DQUOR_BENCH=OFF
cmake --build build
exec ./build/app/quor "$@"
