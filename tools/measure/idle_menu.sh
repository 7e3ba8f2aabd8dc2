#!/usr/bin/env bash
# Idle main menu in a window: CPU over 10 s (utime + stime of every thread,
# from /proc/PID/stat, counted after the menu is up) and peak memory (VmHWM).
# usage: tools/measure/idle_menu.sh BUILD_DIR [game options, e.g. --device soft]
# Needs DISPLAY; set ASOUND=null to play into ALSA's null device,
# FULLSCREEN=1 to measure full screen, SCALE=1 or 2 to force the pictures'
# scale.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
home=$(mktemp -d /tmp/quor-measure-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$home"' EXIT
ln -s "$build/data" "$home/data"
printf '[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_SCREENMODE=%s\r\nmain_name=Ann\r\n' "${FULLSCREEN:-0}" >"$home/profiles.ini"
# No game.ini unless SCALE is set: the first start writes the default one
# (windowed).
[ -z "${SCALE:-}" ] || printf '[video]\r\nScale=%s\r\n' "$SCALE" >"$home/game.ini"
if [ "${ASOUND:-}" = null ]; then
    printf 'pcm.!default { type null }\n' >"$home/.asoundrc"
    export HOME="$home"
else
    export SDL_AUDIODRIVER=dummy
fi
cd "$home"
"$build/app/quor" "$@" >"$home/out.txt" 2>&1 &
pid=$!
# The menu is up once the loading is over; settle a little beyond it.
sleep "${SETTLE:-6}"
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
sleep 10
t1=$(ticks); s1=$(date +%s.%N)
threads=$(for t in /proc/$pid/task/*; do printf '%s:%s ' "$(cat "$t/comm")" "$(awk '{print $14 + $15}' "$t/stat")"; done)
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
kill "$pid"; wait "$pid" 2>/dev/null || true
awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" -v m="$hwm" \
    'BEGIN { printf "cpu=%.1f%% peak=%.1fMiB\n", (b - a) / hz / (e - s) * 100, m / 1024 }'
echo "thread ticks: $threads"
grep -h "video:" "$home/gerr.log" 2>/dev/null || true
