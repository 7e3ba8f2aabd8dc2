#!/usr/bin/env bash
# The player's soak over all 90 levels, and how the level times hold on
# seeds they were not tuned on.
#  1. tests/soak for every level of both game types (QUOR_SOAK_ALL=1) at the
#     pace the times are tuned for (2 s a move), the game seeded with an
#     unseen seed after Try again: one line per level, its wall time and
#     whether every path passed.
#  2. tools/gen/tune/level_table.sh on the tuning's seeds (1-10, 21-30, 61-80) and
#     on unseen seeds 11-20 (2 s a move, the planned purchases and the powers), side by
#     side: wins and the median share of the time left on each.
# usage: tools/measure/soak.sh BUILD_DIR [--jobs N] [--think SECONDS] [--draw N] [--only soak|seeds]
#        [--seeds "11 12 ... 20"]
# Exit 1 when a level's soak failed.
set -euo pipefail
build=$(cd "${1:?usage: soak.sh BUILD_DIR [--jobs N] [--think S] [--draw N] [--only soak|seeds]}" && pwd)
shift
jobs=8
think=2
draw=4
only=""
unseen="$(seq 11 20 | tr '\n' ' ')"
tuned="$(seq 1 10 | tr '\n' ' ')$(seq 21 30 | tr '\n' ' ')$(seq 61 80 | tr '\n' ' ')"
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --think) think=$2; shift 2 ;;
    --draw) draw=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --seeds) unseen=$2; shift 2 ;;
    *) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

if [ "$only" != seeds ]; then
  bin="$build/tests/test_soak"
  [ -x "$bin" ] || { echo "soak.sh: $bin is not built" >&2; exit 2; }
  QUOR_SOAK_ALL=1 "$bin" --gtest_list_tests | awk '/^  / { print $1 }' >"$work/tests"
  echo "soak: $(wc -l <"$work/tests") levels, ${think} s a move, every ${draw}th frame drawn, $jobs at a time"
  start=$(date +%s)
  # Each level in a process of its own, in a folder of its own.
  W=$work B=$bin QUOR_SOAK_ALL=1 QUOR_SOAK_THINK=$think QUOR_SOAK_DRAW=$draw LC_ALL=C \
    xargs -P "$jobs" -a "$work/tests" -I{} sh -c '
      name=$(echo "{}" | tr / _)
      t0=$(date +%s.%N)
      if "$B" --gtest_filter="*{}" >"$W/$name.out" 2>&1 && grep -q "\[  PASSED  \] 1 test" "$W/$name.out"; then
        verdict=ok; else verdict=FAILED; fi
      t1=$(date +%s.%N)
      line=$(grep "^soak .* seed=" "$W/$name.out" | tail -n 1)
      walked=$(grep "^soak .* walked:" "$W/$name.out" | sed "s/.*walked: //")
      printf "%s %s %s wall=%ss\n" "${line:-soak {} (no result line)}" "$walked" "$verdict" "$(awk -v a="$t0" -v b="$t1" "BEGIN { printf \"%.0f\", b - a }")" >"$W/$name.res"'
  end=$(date +%s)
  sort -k2,2 -k3,3n "$work"/*.res
  failed=$(cat "$work"/*.res | grep -c " FAILED " || true)
  lost=$(cat "$work"/*.res | grep -c TUNED-PACE-LOST-3 || true)
  shuffled=$(cat "$work"/*.res | grep -c reshuffled=yes || true)
  echo "soak: $(cat "$work"/*.res | wc -l) levels in $((end - start)) s, $failed failed;" \
    "$lost lost three unseen seeds at the pace; the reshuffle walked on $shuffled"
  for f in "$work"/*.res; do
    if grep -q " FAILED " "$f"; then
      n=$(basename "$f" .res)
      echo "--- $n"
      grep -E "Failure|Expected|Actual|Which is|the tuned player" "$work/$n.out" | head -n 20
    fi
  done
  [ "$failed" -eq 0 ] || status=1
fi

if [ "$only" != soak ]; then
  echo "seeds: quor-tune at $think s a move, tuned seeds $tuned against unseen seeds $unseen"
  sh "$root/tools/gen/tune/level_table.sh" "$build" --think "$think" --jobs "$jobs" --seeds "$tuned" >"$work/tuned"
  sh "$root/tools/gen/tune/level_table.sh" "$build" --think "$think" --jobs "$jobs" --seeds "$unseen" >"$work/unseen"
  # TYPE LEVEL  tuned: wins left  unseen: wins left  and a mark where the unseen seeds do worse.
  join -j1 <(awk '{ print $1 "_" $2, $4, $5 }' "$work/tuned" | sort) \
           <(awk '{ print $1 "_" $2, $4, $5 }' "$work/unseen" | sort) |
    awk '{
      split($1, k, "_"); tw = $2; sub(/wins=/, "", tw); uw = $4; sub(/wins=/, "", uw)
      tl = $3; sub(/left=/, "", tl); sub(/%/, "", tl); ul = $5; sub(/left=/, "", ul); sub(/%/, "", ul)
      split(uw, u, "/"); mark = u[1] < int((4 * u[2] + 4) / 5) ? "  UNDER 4 IN 5" : ""
      printf "%s %2d  tuned %s %3d%% left  unseen %s %3d%% left  (%+d points)%s\n", k[1], k[2], tw, tl, uw, ul, ul - tl, mark
    }' | sort -k1,1 -k2,2n
fi
exit $status
