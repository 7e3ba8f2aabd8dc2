#!/bin/sh
# Tunes the time of every level with the reference player (quor-tune, the
# quor-bot player that rests a step before each move and aims its swaps): each
# level is played on five seeds with a long clock to learn how long a win
# takes, then given enough time that at least four of the five seeds win and
# no win leaves more than 80 % of the time. The level scripts are rewritten
# in place (key "time" of each level section).
#
# usage: tools/gen/tune_levels.sh BUILD_DIR [arcade|puzzle ...] [--levels "1 2 3"] [--cap SECONDS]
set -eu
build=${1:?usage: tune_levels.sh BUILD_DIR [TYPES] [--levels LIST] [--cap SECONDS]}
shift
types=""
levels=$(seq 1 45)
cap=1800
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels=$2; shift 2 ;;
    --cap) cap=$2; shift 2 ;;
    *) types="$types $1"; shift ;;
  esac
done
[ -n "$types" ] || types="arcade puzzle"
root=$(cd "$(dirname "$0")/../.." && pwd)
bot="$(cd "$build" && pwd)/tools/gen/quor-tune"
[ -x "$bot" ] || { echo "no quor-tune in $build" >&2; exit 1; }

# The bot plays in a scratch copy of the scripts so the real ones change
# only when a level's time is settled.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
for d in gfx fonts sound music translation.ini; do ln -s "$root/data/$d" "$work/data/$d"; done
cp -r "$root/data/scripts" "$work/data/scripts"

# From level 13 on the player has the upgrades the money won by then buys
# (40 coins a level), and sets off the hero's powers. Ice, which stops the
# clock, is left out: the times must also suit a player who never buys it.
profile() {
  f="$work/profile$1.ini"
  keys="IB0 IB1 IB2 IB3 X2 BLACKHOLE QUAKE ICE FLASH POWER"
  {
    printf '[MAIN]\r\nMAIN_PLAYER=Tuner\r\n[Tuner]\r\nmain_name=Tuner\r\nCOMMON_GAMETYPE=0\r\n'
    for mode in ARCADE PUZZLE; do
      printf '%s_LEVEL=%s\r\n' "$mode" "$1"
      i=1
      for v in $2; do
        printf '%s_%s=%s\r\n' "$mode" "$(echo $keys | cut -d' ' -f$i)" "$v"
        i=$((i + 1))
      done
    done
  } > "$f"
  echo "$f"
}
# helmet gloves sword boots x2 blackhole quake ice flash power
p13=$(profile 13 "1 1 0 1 1 0 0 0 1 0")
p25=$(profile 25 "2 1 0 1 2 1 1 0 1 0")
p37=$(profile 37 "2 2 0 1 2 1 1 0 2 1")
extra() {
  if [ "$1" -ge 37 ]; then echo "--profile $p37 --powers"
  elif [ "$1" -ge 25 ]; then echo "--profile $p25 --powers"
  elif [ "$1" -ge 13 ]; then echo "--profile $p13 --powers"
  fi
}

# set_time FILE LEVEL SECONDS: rewrites the time key of one level section.
set_time() {
  awk -v sec="[$2]" -v t="$3" '
    { line = $0; sub(/\r$/, "", line) }
    /^\[/ { cur = line }
    cur == sec && line ~ /^time=/ { printf "time=%s\r\n", t; next }
    { print }' "$1" > "$1.new" && mv "$1.new" "$1"
}

# play TYPE LEVEL: five seeds in parallel, one "won|lost TIME_LEFT" line each.
play() {
  for s in 1 2 3 4 5; do
    (cd "$work" && "$bot" "$1" "$2" --seed "$s" $(extra "$2") | tail -n 1) > "$work/seed$s" &
  done
  wait
  for s in 1 2 3 4 5; do
    sed -n 's/^result=\([a-z]*\) .*time_left=\([0-9]*\).*/\1 \2/p' "$work/seed$s"
  done
}

for type in $types; do
  script="data/scripts/game/$type.ini"
  for level in $levels; do
    set_time "$work/$script" "$level" "$cap"
    used=$(play "$type" "$level" | awk -v cap="$cap" '$1 == "won" { print cap * 40 - $2 }' | sort -n)
    wins=$(printf '%s\n' "$used" | grep -c . || true)
    if [ "$wins" -lt 4 ]; then
      echo "$type $level: the reference player wins only $wins of 5 within $cap s; time left at $cap" >&2
      set_time "$root/$script" "$level" "$cap"
      continue
    fi
    # The time is a multiple of the fourth-quickest win: generous on the first
    # levels (2.5 times) and tighter towards the last (1.3 times), never less
    # than that win with a small margin, and never so much that the quickest
    # win would leave more than 80 % of it.
    steps=$(printf '%s\n' "$used" | sed -n 4p)
    fastest=$(printf '%s\n' "$used" | sed -n 1p)
    least=$(( (steps * 11 / 10 + 39) / 40 + 5 ))
    t=$(( steps * (250 - 120 * (level - 1) / 44) / 100 / 40 ))
    most=$(( fastest * 5 * 95 / 100 / 40 ))
    [ "$t" -gt "$most" ] && t=$most
    [ "$t" -lt "$least" ] && t=$least
    tries=0
    while :; do
      set_time "$work/$script" "$level" "$t"
      verdict=$(play "$type" "$level" | awk -v t="$t" '
        $1 == "won" { w++; if ($2 > t * 40 * 0.8) slack++ }
        END { print (w >= 4 && slack == 0) ? "ok" : (w < 4 ? "short" : "long") }')
      [ "$verdict" = ok ] && break
      tries=$((tries + 1))
      [ $tries -ge 6 ] && break
      if [ "$verdict" = short ]; then t=$(( t * 115 / 100 + 1 )); else t=$(( t * 90 / 100 )); fi
    done
    echo "$type $level: time $t s ($verdict)"
    set_time "$root/$script" "$level" "$t"
  done
done
