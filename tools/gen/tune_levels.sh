#!/bin/sh
# Tunes the time of every level for a person's pace (tools/gen/tune/README.md):
# each level is played by quor-tune with two seconds of thought per move
# (and the first ten also with three), with the profile a player reaching it
# would have (quor-profiles) and the hero's powers, on seeds 1-10, 21-30 and 61-80 with a long
# clock, to learn how long each seed's win takes. The time then is the
# larger of
#   - the median win plus the share of time left wanted on the median seed,
#     falling evenly from 45 % on level 1 to 15 % on level 45;
#   - the win that four fifths of the seeds reach (the 32nd-quickest of
#     forty) at 2 s (and, for levels 1-10, at 3 s) with a small margin, so that
#     four seeds in five are won.
# Seeds 11-20 and 31-60 are never tuned on: they check that the times hold on games
# the tuning did not see (tools/gen/tune/check_times.sh).
# The level scripts are rewritten in place (key "time" of each level
# section); levels that cannot meet the rules (fewer than four wins in five,
# a median win over six minutes, more than half of the time left) are named
# on standard error: make their board or goals smaller, not their time longer.
#
# usage: tools/gen/tune_levels.sh BUILD_DIR [arcade|puzzle ...] [--levels "1 2 3"] [--seeds "1 2 3"] [--cap SECONDS] [--jobs N]
set -eu
build=$(cd "${1:?usage: tune_levels.sh BUILD_DIR [TYPES] [--levels LIST] [--cap SECONDS] [--jobs N]}" && pwd)
shift
types=""
levels=$(seq 1 45)
seeds="$(seq 1 10) $(seq 21 30) $(seq 61 80)"
cap=1800
jobs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --cap) cap=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) types="$types $1"; shift ;;
  esac
done
[ -n "$types" ] || types="arcade puzzle"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# set_time FILE LEVEL SECONDS: rewrites the time key of one level section.
set_time() {
  awk -v sec="[$2]" -v t="$3" '
    { line = $0; sub(/\r$/, "", line) }
    /^\[/ { cur = line }
    cur == sec && line ~ /^time=/ { printf "time=%s\r\n", t; next }
    { print }' "$1" > "$1.new" && mv "$1.new" "$1"
}

# The players learn the win times in a scratch copy whose clocks are long.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
for d in "$build"/data/*; do [ "${d##*/}" = scripts ] || ln -s "$d" "$work/data/"; done
cp -r "$build/data/scripts" "$work/data/scripts"
first=""
for level in $levels; do
  [ "$level" -le 10 ] && first="$first $level"
done
for type in $types; do
  for level in $levels; do set_time "$work/data/scripts/game/$type.ini" "$level" "$cap"; done
  sh "$here/tune/level_table.sh" "$build" --data "$work" --types "$type" --levels "$levels" --seeds "$seeds" --think 2 --jobs "$jobs" --raw
  [ -z "$first" ] || sh "$here/tune/level_table.sh" "$build" --data "$work" --types "$type" --levels "$first" --seeds "$seeds" --think 3 --jobs "$jobs" --raw
done > "$work/raw"

# One line per level: TYPE LEVEL TIME and the warnings. Of N seeds, W are
# to be won (four in five, rounded up). As level_table.sh and the level test
# count, the median win is the upper of the two middle ones for an even N
# and the median share left the upper of the two middle shares, which is the
# lower middle win.
awk -v nseeds="$(echo $seeds | wc -w)" '
  function sortn(a, n,   i, j, v) {
    for (i = 2; i <= n; i++) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v }
  }
  BEGIN { want = int((4 * nseeds + 4) / 5); mid = int(nseeds / 2) + 1; left = nseeds - mid + 1 }
  $5 == "won" { k = $1 " " $2 " " $3; n[k]++; u[k, n[k]] = $6 }
  { lv[$1 " " $2] = 1 }
  END {
    for (l in lv) {
      split(l, p, " "); L = p[2]
      k2 = l " 2"; c = n[k2]
      for (i = 1; i <= c; i++) a[i] = u[k2, i]
      sortn(a, c)
      if (c < want) { print l, "-", "won only " c " of " nseeds " at 2 s"; continue }
      med = a[mid]
      f = 0.45 - 0.30 * (L - 1) / 44
      t = a[left] / (1 - f)
      if (a[want] * 1.03 + 2 > t) t = a[want] * 1.03 + 2
      note = ""
      if (L <= 10) {
        k3 = l " 3"; c3 = n[k3]
        for (i = 1; i <= c3; i++) b[i] = u[k3, i]
        sortn(b, c3)
        if (c3 < want) note = note " won only " c3 " of " nseeds " at 3 s"
        else if (b[want] * 1.03 + 2 > t) t = b[want] * 1.03 + 2
      }
      t = int(t + 0.999)
      if (med > 360) note = note " median win " med " s"
      if (1 - a[left] / t > 0.5) note = note " median leaves " int(100 * (1 - a[left] / t)) " %"
      print l, t, note
    }
  }' "$work/raw" | sort -k1,1 -k2,2n > "$work/times"

while read -r type level t note; do
  [ -n "$note" ] && echo "$type $level: $note" >&2
  [ "$t" = "-" ] && continue
  set_time "$root/data/scripts/game/$type.ini" "$level" "$t"
  echo "$type $level: time $t s"
done < "$work/times"
