#!/usr/bin/env bash
# The game in a window: CPU over 10 s (utime + stime of every thread, from
# /proc/PID/stat, counted once the scene is up) and peak memory (VmHWM), in
# one of these scenes (SCENE=, default menu):
#   menu    the idle main menu
#   board   the idle board of the first puzzle level
#   play    the same board with a swap tried every 1.5 s
#   launch  the start to a usable main menu, twice (a first start without
#           game.ini, then a later one), clicking into the window from the
#           moment it is mapped; the game's log tells when the menu opened
#   all     every scene in turn
# usage: tools/measure/idle_menu.sh BUILD_DIR [game options, e.g. --device soft]
# Needs DISPLAY, or XVFB=1 to start a 1024 x 768 Xvfb with openbox of its own;
# set ASOUND=null to play into ALSA's null device (HOME with an .asoundrc),
# BOARD_SETTLE=S for the seconds from the level's start to measuring the
# board (default 9), FULLSCREEN=1 to measure full screen, SCALE=1 or 2 to
# force the pictures' scale, PEER=gweled to measure gweled the same way
# beside it (menu: its first window, board: after a new game, play: with
# swaps, launch: to its mapped window), SHOTS=DIR to keep a picture of the
# display (xwd) when each scene is measured.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
scene=${SCENE:-menu}
hz=$(getconf CLK_TCK)
server=
wm=
cleanup()
{
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
}
trap cleanup EXIT

if [ -n "${XVFB:-}" ]; then
    for n in $(seq 610 640); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        server=$!
        sleep 1
        if kill -0 "$server" 2>/dev/null; then
            export DISPLAY=":$n"
            break
        fi
        server=
    done
    [ -n "$server" ] || { echo "no display started" >&2; exit 1; }
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
fi
: "${DISPLAY:?needs DISPLAY or XVFB=1}"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# A fresh folder for one run: the game's data, a player Ann, ALSA's null
# device when asked.
newHome()
{
    home=$(mktemp -d /tmp/quor-measure-XXXXXX)
    ln -s "$build/data" "$home/data"
    printf '[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=1\r\nCOMMON_SCREENMODE=%s\r\nARCADE_LEVEL=1\r\nPUZZLE_LEVEL=1\r\nARCADE_MONEY=0\r\nPUZZLE_MONEY=0\r\nmain_name=Ann\r\n' \
        "${FULLSCREEN:-0}" >"$home/profiles.ini"
    # No game.ini unless SCALE is set: the first start writes the default
    # one (windowed).
    [ -z "${SCALE:-}" ] || printf '[video]\r\nScale=%s\r\n' "$SCALE" >"$home/game.ini"
    printf 'pcm.!default { type null }\n' >"$home/.asoundrc"
    # A runtime folder of its own: the game runs once per user and runtime
    # folder, so another game of the same user (a test, a player) would take
    # this start to the front and end it.
    mkdir -m 700 "$home/run"
}

# How the game's sound is silenced.
soundEnv()
{
    if [ "${ASOUND:-}" = null ]; then
        echo "HOME=$home"
    else
        echo "SDL_AUDIODRIVER=dummy"
    fi
}

# The window of a process, once it is mapped.
windowOf()
{
    local pid=$1 w
    for _ in $(seq 1 600); do
        w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.05
    done
    echo "no window of process $pid" >&2
    return 1
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# A swap tried every 1.5 s, from cell to cell of a board at (X, Y) with
# cells of C pixels, COLS x ROWS.
swapper()
{
    local w=$1 x=$2 y=$3 c=$4 cols=$5 rows=$6 i=0
    while :; do
        local col=$((i % (cols - 1))) row=$(((i / (cols - 1)) % rows))
        local ax=$((x + col * c + c / 2)) ay=$((y + row * c + c / 2))
        xdotool mousemove --window "$w" "$ax" "$ay" mousedown 1 sleep 0.05 \
            mousemove --window "$w" $((ax + c)) "$ay" sleep 0.05 mouseup 1 >/dev/null 2>&1 || true
        i=$((i + 7))
        sleep 1.4
    done
}

stopSwapper()
{
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# CPU over 10 s and the peak so far of process $1.
measure()
{
    local pid=$1 t0 t1 s0 s1 threads hwm
    t0=$(ticks "$pid"); s0=$(date +%s.%N)
    sleep 10
    t1=$(ticks "$pid"); s1=$(date +%s.%N)
    threads=$(for t in /proc/$pid/task/*; do printf '%s:%s ' "$(cat "$t/comm")" "$(awk '{print $14 + $15}' "$t/stat")"; done)
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" -v m="$hwm" \
        'BEGIN { printf "cpu=%.1f%% peak=%.1fMiB", (b - a) / hz / (e - s) * 100, m / 1024 }'
    echo " threads: $threads"
}

# Quor in one scene.
quorScene()
{
    local scene=$1 pid w sw=
    shift
    newHome
    (cd "$home" && exec env XDG_RUNTIME_DIR="$home/run" "$(soundEnv)" "$build/app/quor" "$@" >"$home/out.txt" 2>&1) &
    pid=$!
    w=$(windowOf "$pid")
    case "$scene" in
    menu)
        # The menu is up once the loading is over; settle a little beyond it.
        waitMenu 10 || true
        sleep "${SETTLE:-2}"
        ;;
    board | play)
        waitMenu 10 || true
        sleep 1
        click "$w" 570 240; sleep 2.5     # puzzle: the map
        xdotool key --window "$w" Return; sleep 2.5   # the comics
        xdotool key --window "$w" space; sleep 1.5
        # The goal card, the wipe and the stones falling in take some 6 s
        # from this key on a loaded machine; measured sooner, the "idle"
        # board's 10 s held up to 90 frames of that start (3 drawn whole).
        xdotool key --window "$w" space; sleep "${BOARD_SETTLE:-9}"   # the board, filled and still
        if [ "$scene" = play ]; then
            swapper "$w" 126 100 44 7 6 &
            sw=$!
            sleep 1.5
        fi
        ;;
    esac
    printf 'quor %-6s ' "$scene"
    [ -z "${SHOTS:-}" ] || xwd -root -silent >"$SHOTS/quor-$scene.xwd"
    measure "$pid"
    stopSwapper "$sw"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    grep -h "video:\|loading:" "$home/gerr.log" 2>/dev/null | sed 's/^/    /' || true
    [ -n "${KEEP:-}" ] || rm -rf "$home"
}

waitMenu()
{
    for _ in $(seq 1 $((${1} * 20))); do
        grep -q "main menu opens" "$home/gerr.log" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# Start to a usable menu: clicks into a corner of the window (where the menu
# has no button) every 20 ms from the moment it is mapped.
quorLaunch()
{
    local pid w clicker ms
    newHome
    for start in first later; do
        (cd "$home" && exec env XDG_RUNTIME_DIR="$home/run" "$(soundEnv)" "$build/app/quor" "$@" >"$home/out.txt" 2>&1) &
        pid=$!
        w=$(windowOf "$pid")
        (while :; do xdotool mousemove --window "$w" 4 4 click 1 >/dev/null 2>&1 || true; sleep 0.02; done) &
        clicker=$!
        waitMenu 15 || true
        kill "$clicker" 2>/dev/null || true
        ms=$(sed -n 's/.*main menu opens \([0-9]*\) ms.*/\1/p' "$home/gerr.log" | tail -1)
        echo "quor launch  $start start: menu usable ${ms:-?} ms after the start ($(grep -h 'content loaded' "$home/gerr.log" | tail -1 | sed 's/.*loaded in //'))"
        kill "$pid"; wait "$pid" 2>/dev/null || true
    done
    [ -n "${KEEP:-}" ] || rm -rf "$home"
}

# gweled in one scene: it opens on its board.
peerScene()
{
    local scene=$1 pid w sw= s0 s1
    newHome
    s0=$(date +%s.%N)
    (cd "$home" && exec env HOME="$home" /usr/games/gweled >/dev/null 2>&1) &
    pid=$!
    w=$(windowOf "$pid")
    s1=$(date +%s.%N)
    if [ "$scene" = launch ]; then
        awk -v s="$s0" -v e="$s1" 'BEGIN { printf "gweled launch: window mapped %.0f ms after the start\n", (e - s) * 1000 }'
        kill "$pid"; wait "$pid" 2>/dev/null || true
        rm -rf "$home"
        return
    fi
    sleep 3
    if [ "$scene" != menu ]; then
        xdotool key --window "$w" ctrl+n >/dev/null 2>&1 || true
        sleep 3
    fi
    if [ "$scene" = play ]; then
        eval "$(xdotool getwindowgeometry --shell "$w")"
        # gweled's board fills the window below its menu bar: 8 x 8 cells.
        swapper "$w" 0 $((HEIGHT - WIDTH)) $((WIDTH / 8)) 8 8 &
        sw=$!
        sleep 1.5
    fi
    printf 'gweled %-6s ' "$scene"
    [ -z "${SHOTS:-}" ] || xwd -root -silent >"$SHOTS/gweled-$scene.xwd"
    measure "$pid"
    stopSwapper "$sw"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -rf "$home"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
scenes=$scene
[ "$scene" != all ] || scenes="menu board play launch"
for s in $scenes; do
    if [ "$s" = launch ]; then
        quorLaunch "$@"
    else
        quorScene "$s" "$@"
    fi
    [ "${PEER:-}" != gweled ] || peerScene "$s"
done
