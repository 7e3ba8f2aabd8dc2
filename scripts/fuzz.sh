#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a fixed number of executions,
# seeded from the content a build generated (its data/), two at a time.
# Usage: scripts/fuzz.sh [build-dir] [executions per target] [content build-dir]
# FUZZ_TARGETS="tga jpeg" runs only those targets.
# The seed is fixed, so a find is found again by the same run: any find
# (crash, hang, leak, memory blow-up) fails the script; the input is printed
# in base64 and saved under tests/fuzz/corpus/<target>/, whose inputs the
# tests replay, ready to commit with the mend.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
runs=${2:-100000}
content=$(cd "${3:-build}" 2>/dev/null && pwd || true)
root=$PWD
if [ ! -d "$content/data/gfx" ]; then
  echo "fuzz.sh: no generated content in ${3:-build}/data (build the game first)" >&2
  exit 1
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUOR_WERROR=ON -DQUOR_FUZZ=ON -DQUOR_TESTS=OFF -DQUOR_BENCH=OFF -DQUOR_CONTENT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target fuzzers
work=$(mktemp -d)
# The targets' own files (the INI writer syncs each save) live in memory when they can.
files=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$files"' EXIT
"$build/tests/fuzz/fuzz_seeds" "$content/data" "$work/seeds" >/dev/null
export build runs root work files

# One target: its longest input (where the readers decide: headers, first
# rows, first sections; it keeps a run within its time in CI), then the run.
run_one() {
  local t=$1 max=$2
  mkdir -p "$work/corpus/$t"
  local start=$SECONDS
  if ! TMPDIR="$files" LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
      "$build/tests/fuzz/fuzz_$t" -runs="$runs" -max_len="$max" -timeout=20 -rss_limit_mb=1024 \
      -seed=1 -print_final_stats=1 -artifact_prefix="$work/$t-" "$work/corpus/$t" "$work/seeds/$t" \
      >"$work/$t.log" 2>&1; then
    tail -n 40 "$work/$t.log" >&2
    local a kept
    for a in "$work/$t-"*; do
      [ -e "$a" ] || continue
      mkdir -p "$root/tests/fuzz/corpus/$t"
      kept="$root/tests/fuzz/corpus/$t/find-$(sha1sum "$a" | cut -c1-16)"
      cp "$a" "$kept"
      echo "fuzz $t: the input, saved as ${kept#"$root"/}, follows in base64:" >&2
      base64 "$a" >&2
    done
    echo "fuzz $t: FAILED" >&2
    return 1
  fi
  local count
  count=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$')
  echo "fuzz $t: $count executions in $((SECONDS - start)) s"
  [ "$count" -ge "$runs" ]
}
export -f run_one
# The slowest first, so that the two lanes end together.
targets=("ogg 8192" "ini_write 1024" "map 1024" "font 1024" "menu 256" "tga 8192"
  "keyframes 1024" "ini_read 1024" "jpeg 4096" "packed 8192" "wav 8192")
chosen=()
for entry in "${targets[@]}"; do
  if [ -z "${FUZZ_TARGETS:-}" ] || [[ " $FUZZ_TARGETS " == *" ${entry% *} "* ]]; then
    chosen+=("$entry")
  fi
done
if [ ${#chosen[@]} -eq 0 ]; then
  echo "fuzz.sh: no target named in FUZZ_TARGETS=$FUZZ_TARGETS" >&2
  exit 2
fi
if ! printf '%s\n' "${chosen[@]}" | xargs -P 2 -L 1 bash -c 'run_one "$@"' _; then
  echo "fuzz.sh: a target found an input or fell short of its executions (above)" >&2
  exit 1
fi
