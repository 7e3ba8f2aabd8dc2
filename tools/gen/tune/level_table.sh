#!/bin/sh
# Plays every level on the check seeds 31-60 (or those of --seeds) at each
# pace given (seconds of thought per move) with the profile a player reaching
# it would have (quor-profiles), as the careful player (--policy best
# --powers last) or the casual one (--player casual: --policy top3 --powers
# eager), and prints one line per level and pace:
#   TYPE LEVEL THINK wins=W/N left=P% win=SECONDS p95=SECONDS
# where P is the median share of the level's time left (a lost seed counts
# as 0), SECONDS the median time the won seeds took and p95 the win that 95 %
# of the won seeds reach. With --raw it prints one line per seed instead:
# TYPE LEVEL THINK SEED won|lost SECONDS_USED.
#
# usage: tools/gen/tune/level_table.sh BUILD_DIR [--types "arcade puzzle"]
#        [--levels "1 2 3"] [--think "0 1 2 3"] [--seeds "31 ... 60"]
#        [--player careful|casual] [--jobs N] [--data DIR] [--raw]
set -eu
build=$(cd "${1:?usage: level_table.sh BUILD_DIR [options]}" && pwd)
shift
types="arcade puzzle"
levels=$(seq 1 45)
thinks="2"
seeds=$(seq 31 60)
player=careful
jobs=5
data=$build  # the folder that holds the build's data/
raw=0
while [ $# -gt 0 ]; do
  case "$1" in
    --types) types=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --think) thinks=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --player) player=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --data) data=$(cd "$2" && pwd); shift 2 ;;
    --raw) raw=1; shift ;;
    *) echo "level_table.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$player" in
  careful) how="--policy best --powers last" ;;
  casual) how="--policy top3 --powers eager" ;;
  *) echo "level_table.sh: --player careful|casual" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The players run in a scratch folder that sees data/, so that nothing they
# write (the diagnostic log) lands in the tree.
mkdir -p "$work/cwd"
ln -s "$data/data" "$work/cwd/data"
(cd "$work/cwd" && "$build/tools/gen/quor-profiles" "$work/profiles" >/dev/null)

for type in $types; do for level in $levels; do for think in $thinks; do for seed in $seeds; do
  echo "$type $level $think $seed"
done; done; done; done |
  W=$work D=$work/cwd BOT=$build/tools/gen/quor-tune HOW=$how xargs -P "$jobs" -L 1 sh -c '
    p=$(printf "%s/profiles/profile%02d.ini" "$W" "$2")
    r=$(cd "$D" && "$BOT" "$1" "$2" --seed "$4" --think "$3" --profile "$p" $HOW 2>"$W/e_$1_$2_$3_$4" | tail -n 1)
    echo "$1 $2 $3 $4 $r" > "$W/r_$1_$2_$3_$4"' sh

# A diagnostic of the players (a refused map, a missing script) is shown once.
cat "$work"/e_* | sort -u >&2

# The time of each level, from its script.
for type in $types; do
  awk -v type="$type" '{ sub(/\r$/, "") } /^\[/ { lv = substr($0, 2, length($0) - 2) }
    /^time=/ { print type, lv, substr($0, 6) }' "$data/data/scripts/game/$type.ini"
done > "$work/times"

cat "$work"/r_* | awk -v times="$work/times" -v raw="$raw" '
  BEGIN { while ((getline l < times) > 0) { split(l, f, " "); t[f[1] " " f[2]] = f[3] } }
  {
    key = $1 " " $2 " " $3; won = $5 == "result=won"
    left = 0
    for (i = 5; i <= NF; i++)
      if ($i ~ /^time_left=/) left = substr($i, 11)
    if (raw) { printf "%s %s %s\n", key " " $4, won ? "won" : "lost", (t[$1 " " $2] * 40 - left) / 40; next }
    n[key]++; w[key] += won
    share[key, n[key]] = won ? 100 * left / (t[$1 " " $2] * 40) : 0
    if (won) { nw[key]++; used[key, nw[key]] = (t[$1 " " $2] * 40 - left) / 40 }
    keys[key] = 1
  }
  # The share q of the sorted values: the median (the upper of the two
  # middle ones for an even count) at q = 0.5, the win 95 % reach at 0.95.
  function quantile(a, k, c, q,   i, j, v, m, at) {
    for (i = 1; i <= c; i++) m[i] = a[k, i]
    for (i = 2; i <= c; i++) { v = m[i]; for (j = i - 1; j >= 1 && m[j] > v; j--) m[j + 1] = m[j]; m[j + 1] = v }
    at = q == 0.5 ? int(c / 2) + 1 : int(q * c + 0.999)
    return c ? m[at < 1 ? 1 : at] : 0
  }
  END {
    if (raw) exit
    for (k in keys)
      printf "%s wins=%d/%d left=%.0f%% win=%.0f p95=%.0f\n", k, w[k], n[k], quantile(share, k, n[k], 0.5),
        quantile(used, k, nw[k], 0.5), quantile(used, k, nw[k], 0.95)
  }' | sort -k1,1 -k2,2n -k3,3n -k4,4n
