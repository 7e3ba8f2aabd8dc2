#!/bin/sh
# Tunes the time of every level for a person's pace (tools/gen/tune/README.md).
# Each level is played by quor-tune with two seconds of thought per move (and
# the first ten also with three) as two players, the careful one (--policy
# best --powers last) and the casual one (--policy top3 --powers eager), with
# the profile a player reaching it would have (quor-profiles), on the tuning
# seeds 1-30 with a long clock, to learn how long each seed's win takes.
#
# Of the wins it takes
#   - the median win of the careful player at 2 s (med);
#   - the win it needs (need): the 28th quickest of 30 seeds of the careful
#     player at 2 s and the 27th of the casual player at 2 s (and, for
#     levels 1-10, of both players at 3 s), plus 3 % and two seconds, so
#     that on seeds it never saw the careful player still wins 85 % and the
#     casual one 80 %.
# The share of the time the careful player's median seed keeps (left) falls
# from 50 % on level 1 to 15 % on level 45, but never below what the need
# leaves (1 - med / need), and it moves at most 4 points (--step) from one
# level to the next: a level that needs more time lifts its neighbours a
# little, so the curve has no sudden step; one that needs more than 55 %
# lifts them as a level at 55 % would. The check seeds' medians lie up to
# ten points from the tuning seeds', so the curve is kept well inside the
# check's ten. The time is med / (1 - left).
# Seeds 31-60 are never tuned on: tools/gen/tune/check_times.sh plays them.
# The level scripts are rewritten in place (key "time" of each level
# section). Levels that cannot meet the rules (no win for the need, more than
# 55 % left, 95 % of the careful wins past six minutes) are named on standard
# error: make their board or goals smaller, not their time longer.
#
# usage: tools/gen/tune_levels.sh BUILD_DIR [arcade|puzzle ...] [--seeds "1 2 3"] [--cap SECONDS] [--jobs N]
#        [--step POINTS]
# Every level of a type is tuned at once: the curve joins them.
set -eu
build=$(cd "${1:?usage: tune_levels.sh BUILD_DIR [TYPES] [--seeds LIST] [--cap SECONDS] [--jobs N] [--step POINTS]}" && pwd)
shift
types=""
seeds=$(seq 1 30)
cap=1800
jobs=5
step=4
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds=$2; shift 2 ;;
    --cap) cap=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --step) step=$2; shift 2 ;;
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
for type in $types; do
  sed "s/^time=[0-9]*/time=$cap/" "$build/data/scripts/game/$type.ini" > "$work/long.ini"
  mv "$work/long.ini" "$work/data/scripts/game/$type.ini"
  for player in careful casual; do
    table() { sh "$here/tune/level_table.sh" "$build" --data "$work" --types "$type" --seeds "$seeds" --player "$player" --jobs "$jobs" --raw "$@"; }
    table --think 2 | sed "s/^/$player /"
    table --levels "$(seq 1 10)" --think 3 | sed "s/^/$player /"
  done
done > "$work/raw"

# Lines: PLAYER TYPE LEVEL THINK SEED won|lost SECONDS. One line out per
# level: TYPE LEVEL TIME and the warnings.
awk -v nseeds="$(echo $seeds | wc -w)" -v stepPts="$step" '
  function sortn(a, n,   i, j, v) {
    for (i = 2; i <= n; i++) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v }
  }
  # The win at rank ceil(q * N) of the N seeds (a lost seed is slowest).
  function at(k, q,   c, i, x, r) {
    c = n[k]
    for (i = 1; i <= c; i++) x[i] = u[k, i]
    sortn(x, c)
    r = int(q * nseeds + 0.999)
    return r <= c ? x[r] : -1
  }
  { k = $1 " " $2 " " $3 " " $4; lv[$2 " " $3] = 1; last[$2] = $3 > last[$2] ? $3 : last[$2] }
  $6 == "won" { n[k]++; u[k, n[k]] = $7 }
  END {
    step = stepPts / 100
    for (l in lv) {
      split(l, p, " "); type = p[1]; L = p[2]
      med[l] = at("careful " l " 2", 0.5)
      need = at("careful " l " 2", 0.93); why[l] = ""
      q = at("casual " l " 2", 0.9); if (q < 0 || (need >= 0 && q > need)) need = q
      if (L <= 10)
        for (pl = 0; pl < 2; pl++) {
          q = at((pl ? "casual " : "careful ") l " 3", 0.9)
          if (q < 0 || (need >= 0 && q > need)) need = q
        }
      if (need < 0 || med[l] < 0) { why[l] = " not won on enough seeds"; lmin[l] = 0.55; need = 0 }
      else lmin[l] = 1 - med[l] / (need * 1.03 + 2)
      g[l] = 0.50 - 0.35 * (L - 1) / (last[type] > 1 ? last[type] - 1 : 1)
      # A level that needs more than 55 % left wants a smaller board: it
      # lifts its neighbours only as far as a level at 55 % would.
      if (g[l] < lmin[l]) g[l] = lmin[l] <= 0.55 ? lmin[l] : 0.55
    }
    # Neighbours of a level that needs more time are lifted until no step
    # between two levels is more than step.
    for (pass = 0; pass < 60; pass++)
      for (l in lv) {
        split(l, p, " "); a = p[1] " " (p[2] - 1); b = p[1] " " (p[2] + 1)
        if ((a in g) && g[a] - step > g[l]) g[l] = g[a] - step
        if ((b in g) && g[b] - step > g[l]) g[l] = g[b] - step
      }
    for (l in lv) {
      if (why[l] != "") { print l, "-", why[l]; continue }
      t = int(med[l] / (1 - (lmin[l] > g[l] ? lmin[l] : g[l])) + 0.999)
      note = ""
      if (lmin[l] > 0.55) note = note " needs " int(100 * lmin[l]) " % left"
      # 95 % of the careful wins within six minutes.
      k = "careful " l " 2"; c = 0
      for (i = 1; i <= n[k]; i++) if (u[k, i] <= t) w[++c] = u[k, i]
      sortn(w, c)
      if (c && w[int(0.95 * c + 0.999)] > 360) note = note " 95 % of the wins take " int(w[int(0.95 * c + 0.999)]) " s"
      print l, t, note
    }
  }' "$work/raw" | sort -k1,1 -k2,2n > "$work/times"

while read -r type level t note; do
  [ -n "$note" ] && echo "$type $level:$note" >&2
  [ "$t" = "-" ] && continue
  set_time "$root/data/scripts/game/$type.ini" "$level" "$t"
  echo "$type $level: time $t s"
done < "$work/times"
