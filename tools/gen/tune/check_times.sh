#!/bin/sh
# How the level times hold on seeds the tuning never saw. Plays every level
# at 2 s a move (and the first ten also at 3 s) with the planned profile and
# the powers, on the tuning's seeds (1-10, 21-30, 61-80, tools/gen/tune_levels.sh)
# and on held-out seeds (11-20) that the tuning never plays,
# each at the level's own time, and once more on the held-out seeds with a
# long clock to learn the time they would need. One line per level:
#   TYPE LEVEL time=T tuned=W/N held=W/N [held3=W/N] need=S [UNDER]
# where need is the win four fifths of the held-out seeds reach (rounded up
# from the sorted wins) and UNDER marks a level that wins fewer than four in
# five held-out seeds at 2 s (or, for levels 1-10, at 3 s).
# usage: tools/gen/tune/check_times.sh BUILD_DIR [--types "arcade puzzle"] [--levels "1 2"]
#        [--tuned "1 ... 10 21 ... 30 61 ... 80"] [--held "11 ... 20"] [--jobs N]
# Exit 1 when a level is UNDER.
set -eu
build=$(cd "${1:?usage: check_times.sh BUILD_DIR [options]}" && pwd)
shift
types="arcade puzzle"
levels=$(seq 1 45)
tuned="$(seq 1 10) $(seq 21 30) $(seq 61 80)"
held=$(seq 11 20)
jobs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --types) types=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --tuned) tuned=$2; shift 2 ;;
    --held) held=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "check_times.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=""
for level in $levels; do
  [ "$level" -le 10 ] && first="$first $level"
done

# A scratch copy of the data whose clocks are 30 minutes long.
mkdir -p "$work/long/data"
for d in "$build"/data/*; do [ "${d##*/}" = scripts ] || ln -s "$d" "$work/long/data/"; done
cp -r "$build/data/scripts" "$work/long/data/scripts"
for type in $types; do
  sed 's/^time=[0-9]*/time=1800/' "$build/data/scripts/game/$type.ini" >"$work/long.ini"
  mv "$work/long.ini" "$work/long/data/scripts/game/$type.ini"
done

table() { sh "$here/level_table.sh" "$build" --types "$types" --jobs "$jobs" --raw "$@"; }
table --levels "$levels" --think 2 --seeds "$tuned" | sed 's/^/tuned /' >"$work/raw"
table --levels "$levels" --think 2 --seeds "$held" | sed 's/^/held /' >>"$work/raw"
[ -z "$first" ] || table --levels "$first" --think 3 --seeds "$held" | sed 's/^/held /' >>"$work/raw"
table --levels "$levels" --think 2 --seeds "$held" --data "$work/long" | sed 's/^/long /' >>"$work/raw"
for type in $types; do
  awk -v type="$type" '{ sub(/\r$/, "") } /^\[/ { lv = substr($0, 2, length($0) - 2) }
    /^time=/ { print "time", type, lv, 2, 0, "-", substr($0, 6) }' "$build/data/scripts/game/$type.ini"
done >>"$work/raw"

# Lines: SET TYPE LEVEL THINK SEED won|lost SECONDS.
awk '
  function sortn(a, n,   i, j, v) {
    for (i = 2; i <= n; i++) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v }
  }
  { k = $2 " " $3 }
  $1 == "time" { t[k] = $7; next }
  $1 == "long" { n[k]++; u[k, n[k]] = $6 == "won" ? $7 : 1e9; next }
  { c = $1 " " k " " $4; all[c]++; won[c] += $6 == "won"; lv[k] = 1 }
  END {
    bad = 0
    for (k in lv) {
      m = n[k]
      for (i = 1; i <= m; i++) x[i] = u[k, i]
      sortn(x, m)
      w = int((4 * m + 4) / 5)
      need = x[w] >= 1e9 ? "-" : int(x[w] + 0.999)
      h2 = "held " k " 2"; h3 = "held " k " 3"
      under = won[h2] < int((4 * all[h2] + 4) / 5) || (h3 in all && won[h3] < int((4 * all[h3] + 4) / 5))
      bad += under
      printf "%s time=%d tuned=%d/%d held=%d/%d%s need=%s%s\n", k, t[k], won["tuned " k " 2"], all["tuned " k " 2"],
        won[h2], all[h2], h3 in all ? sprintf(" held3=%d/%d", won[h3], all[h3]) : "", need, under ? " UNDER" : ""
    }
    exit bad > 0
  }' "$work/raw" >"$work/table" && status=0 || status=1
sort -k1,1 -k2,2n "$work/table"
exit $status
