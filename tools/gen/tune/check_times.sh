#!/bin/sh
# How the level times hold, for both players (the careful one: --policy best
# --powers last; the casual one: --policy top3 --powers eager), on the seeds
# the times are tuned on (1-30, tools/gen/tune_levels.sh) and on the check
# seeds 31-60 that the tuning never plays, each level at its own time, at
# 2 s a move, and the first ten also at 3 s. It writes into OUT_DIR
#   levels.tsv  one line per level: type level time, then for each of the
#               careful and casual players at 2 s on 1-30 and 31-60, and at
#               3 s on 31-60 (levels 1-10): wins/games; then the careful
#               player's median share of time left, median win and the win
#               95 % of its wins reach, at 2 s on 31-60;
#   table.md    the same as Markdown tables, one per game type, and the
#               summary below them;
#   raw.txt     every game: PLAYER SET TYPE LEVEL THINK SEED won|lost SECONDS;
# and prints the summary: the worst level of each type for each player, the
# largest step of the curve, the longest 95th-percentile win and every level
# that misses a target:
#   careful at 2 s >= 85 %, casual at 2 s >= 80 % (check seeds); levels 1-10
#   at 3 s >= 80 % for both; the careful player's median time left 10-55 %,
#   moving at most 10 points from one level to the next, except breathers
#   (at most one level in five) that move at most 20; 95 % of its wins within
#   six minutes.
# usage: tools/gen/tune/check_times.sh BUILD_DIR OUT_DIR [--types "arcade puzzle"]
#        [--tuned "1 ... 30"] [--check "31 ... 60"] [--jobs N]
# Exit 1 when a level misses a target.
set -eu
build=$(cd "${1:?usage: check_times.sh BUILD_DIR OUT_DIR [options]}" && pwd)
out=${2:?usage: check_times.sh BUILD_DIR OUT_DIR [options]}
shift 2
types="arcade puzzle"
tuned=$(seq 1 30)
check=$(seq 31 60)
jobs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --types) types=$2; shift 2 ;;
    --tuned) tuned=$2; shift 2 ;;
    --check) check=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "check_times.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The time of each level first, then one line per game (kept in OUT_DIR/raw.txt).
for type in $types; do
  awk -v type="$type" '{ sub(/\r$/, "") } /^\[/ { lv = substr($0, 2, length($0) - 2) }
    /^time=/ { print "time", "-", type, lv, substr($0, 6) }' "$build/data/scripts/game/$type.ini"
done > "$work/raw"
for player in careful casual; do
  table() { sh "$here/level_table.sh" "$build" --types "$types" --player "$player" --jobs "$jobs" --raw "$@"; }
  table --think 2 --seeds "$tuned" | sed "s/^/$player tuned /"
  table --think 2 --seeds "$check" | sed "s/^/$player check /"
  table --think 3 --levels "$(seq 1 10)" --seeds "$check" | sed "s/^/$player check /"
done >> "$work/raw"
cp "$work/raw" "$out/raw.txt"

# Lines: PLAYER SET TYPE LEVEL THINK SEED won|lost SECONDS_USED.
awk -v tsv="$out/levels.tsv" -v md="$out/table.md" '
  function sortn(a, n,   i, j, v) {
    for (i = 2; i <= n; i++) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v }
  }
  function frac(k) { return all[k] ? sprintf("%d/%d", won[k], all[k]) : "-" }
  function share(k) { return all[k] ? won[k] / all[k] : 1 }
  $1 == "time" { t[$3 " " $4] = $5; next }
  !(($3 " " $4) in t) { next }
  {
    l = $3 " " $4; k = $1 " " $2 " " l " " $5; all[k]++; lv[l] = 1; last[$3] = $4 > last[$3] ? $4 : last[$3]
    if ($7 == "won") won[k]++
    if ($1 == "careful" && $2 == "check" && $5 == 2) {
      n[l]++; s[l, n[l]] = $7 == "won" ? 1 - $8 / t[l] : 0
      if ($7 == "won") { nw[l]++; w[l, nw[l]] = $8 }
    }
  }
  END {
    bad = 0
    for (l in lv) {
      c = n[l]; for (i = 1; i <= c; i++) x[i] = s[l, i]; sortn(x, c); left[l] = c ? x[int(c / 2) + 1] : 0
      c = nw[l]; for (i = 1; i <= c; i++) x[i] = w[l, i]; sortn(x, c)
      medw[l] = c ? x[int(c / 2) + 1] : 0; p95[l] = c ? x[int(0.95 * c + 0.999)] : 0
    }
    print "type\tlevel\ttime\tcareful_tuned\tcareful_check\tcasual_tuned\tcasual_check\tcareful3_check\tcasual3_check\tleft\tmedian_win\tp95_win" > tsv
    for (ti = 1; ti <= 2; ti++) {
      type = ti == 1 ? "arcade" : "puzzle"
      if (!(type in last)) continue
      printf "\n%s:\n\n| Level | time | careful 1-30 | careful 31-60 | casual 1-30 | casual 31-60 | 3 s careful | 3 s casual | left | median win | 95 %% win |\n", type > md
      print "|---|---|---|---|---|---|---|---|---|---|---|" > md
      breathers = 0; worstC = worstK = ""; wc = wk = 2
      for (L = 1; L <= last[type]; L++) {
        l = type " " L
        kc2 = "careful check " l " 2"; kk2 = "casual check " l " 2"; kc3 = "careful check " l " 3"; kk3 = "casual check " l " 3"
        printf "%s\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%.3f\t%.0f\t%.0f\n", type, L, t[l], frac("careful tuned " l " 2"), frac(kc2),
          frac("casual tuned " l " 2"), frac(kk2), frac(kc3), frac(kk3), left[l], medw[l], p95[l] > tsv
        printf "| %d | %d s | %s | %s | %s | %s | %s | %s | %.0f %% | %.0f s | %.0f s |\n", L, t[l], frac("careful tuned " l " 2"),
          frac(kc2), frac("casual tuned " l " 2"), frac(kk2), frac(kc3), frac(kk3), 100 * left[l], medw[l], p95[l] > md
        miss = ""
        if (share(kc2) < 0.85) miss = miss " careful " frac(kc2)
        if (share(kk2) < 0.80) miss = miss " casual " frac(kk2)
        if (share(kc3) < 0.80) miss = miss " careful-3s " frac(kc3)
        if (share(kk3) < 0.80) miss = miss " casual-3s " frac(kk3)
        if (left[l] < 0.10 || left[l] > 0.55) miss = miss sprintf(" left %.0f%%", 100 * left[l])
        if (p95[l] > 360) miss = miss sprintf(" p95 %.0fs", p95[l])
        if (L > 1) {
          d = 100 * (left[l] - left[type " " (L - 1)])
          if (d < 0) d = -d
          if (d > maxstep[type]) { maxstep[type] = d; maxat[type] = L }
          if (d > 20) miss = miss sprintf(" step %.0f", d)
          else if (d > 10) breathers++
        }
        if (share(kc2) < wc) { wc = share(kc2); worstC = L " (" frac(kc2) ")" }
        if (share(kk2) < wk) { wk = share(kk2); worstK = L " (" frac(kk2) ")" }
        if (p95[l] > longest) { longest = p95[l]; longat = l }
        if (miss != "") { bad++; misses = misses sprintf("%s %d:%s\n", type, L, miss) }
      }
      if (breathers > last[type] / 5) { bad++; misses = misses sprintf("%s: %d steps of 10-20 points (at most %d)\n", type, breathers, last[type] / 5) }
      sum = sum sprintf("- %s: worst level careful %s, casual %s; largest step of the curve %.0f points (%d to %d); %d steps of 10-20 points\n",
        type, worstC, worstK, maxstep[type], maxat[type] - 1, maxat[type], breathers)
    }
    sum = sum sprintf("- longest 95th-percentile win of the careful player: %.0f s (%s)\n", longest, longat)
    printf "\n%s", sum > md
    printf "%s", sum
    if (misses != "") printf "\nlevels that miss a target:\n%s", misses
    exit bad > 0
  }' "$work/raw" && status=0 || status=1
exit $status
