#!/usr/bin/env bash
# A won level on a full disk, as a player meets it: the game folder's
# profiles.ini on a 256 KiB tmpfs that is filled before the level is won,
# then shop -> map -> main menu (more than ten other scripts read), space
# freed, and one more save event. Prints whether the disk held the old bytes
# while full and the level and money the file ends with; SHOT=FILE.png keeps
# the frame with the save notice. Runs in a private mount namespace
# (root, or a user allowed unprivileged user namespaces).
# usage: tools/measure/full_disk_save.sh BUILD_DIR   (LANG picks the language)
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${QUOR_IN_NAMESPACE:-}" ]; then
    export QUOR_IN_NAMESPACE=1
    flags=-m
    [ "$(id -u)" -eq 0 ] || flags="-r -m"
    exec unshare $flags --propagation private bash "$0" "$@"
fi
work=$(mktemp -d /tmp/quor-fulldisk-XXXXXX)
trap 'umount "$work/disk" 2>/dev/null || true; rm -rf "$work"' EXIT
disk=$work/disk
mkdir "$disk"
mount -t tmpfs -o size=256k tmpfs "$disk"
printf '[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nCOMMON_GAMETYPE=1\r\nCOMMON_SOUND=100\r\nCOMMON_MUSIC=70\r\nCOMMON_SCREENMODE=0\r\nARCADE_LEVEL=1\r\nPUZZLE_LEVEL=1\r\nARCADE_MONEY=0\r\nPUZZLE_MONEY=0\r\nmain_name=Ann\r\n' >"$disk/profiles.ini"
cp "$disk/profiles.ini" "$work/before.ini"
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
shot=${SHOT:+$(realpath -m "$SHOT")}
{
    printf 'steps 200\nexpect UIMainMenu\nclick 570 240\nsteps 40\nexpect UIMap\nkey 13\nsteps 40\n'
    printf 'key 32\nsteps 40\nkey 32\nsteps 40\nexpect UIGame\nplay\nexpect UIGame+UIDialogLevelWin\nsteps 40\n'
    [ -z "$shot" ] || printf 'shot %s\n' "$shot"
    printf 'steps 20\nkey 32\nsteps 60\nexpect UIUpgradeMenu\nclick 675 548\nsteps 80\nexpect UIMap\n'
    printf 'key 27\nsteps 60\nexpect UIMainMenu\n'
    # The runner reads on while this waits: the disk is still full.
    sleep 5
    if cmp -s "$disk/profiles.ini" "$work/before.ini"; then echo "while full: profiles.ini unchanged" >&2
    else echo "while full: profiles.ini CHANGED" >&2; fi
    rm -f "$disk/filler"
    # One more save event: the main menu's Options, accepted.
    printf 'click 570 352\nsteps 60\nexpect UIOptions\nkey 13\nsteps 60\n'
} | (cd "$work" && ln -s "$repo/data" data && "$build/tools/quor-run/quor-run" --data "$work" --profiles "$disk/profiles.ini")
grep -a "could not write\|written after\|told the player\|is lost" "$work/gerr.log" || true
level=$(grep -a '^PUZZLE_LEVEL=' "$disk/profiles.ini" | tr -d '\r')
money=$(grep -a '^PUZZLE_MONEY=' "$disk/profiles.ini" | tr -d '\r')
echo "after space returned: $level $money (the win: PUZZLE_LEVEL=2 PUZZLE_MONEY=40)"
