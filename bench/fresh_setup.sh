#!/usr/bin/env bash
# What a newcomer's first run costs on a fresh Debian: a root made with
# debootstrap (minbase) from the archive this system uses, this tree copied
# in, and the README's play command (play) or set-up command (all) run there.
# Prints the packages installed and the time taken; for play, the time from
# the command's start to the game's first frame, on an Xvfb of this system.
#   bench/fresh_setup.sh bookworm|trixie play|all
# Needs root (debootstrap, chroot, mounts). The pristine root is kept in
# /var/cache/skyhop/fresh-RELEASE.tar and each run starts from a copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."
RELEASE=${1:?release: bookworm or trixie}
WHAT=${2:?play or all}
CACHE=/var/cache/skyhop
PRISTINE=$CACHE/fresh-$RELEASE.tar
ROOT=$(mktemp -d /tmp/skyhop-fresh-$RELEASE.XXXXXX)
say() { printf 'fresh %s %s: %s\n' "$RELEASE" "$WHAT" "$*"; }

if [ ! -f "$PRISTINE" ]; then
  . scripts/lib/private-apt.sh
  mirror=$(debian_archive_address)
  say "making a pristine root from $mirror"
  mkdir -p "$CACHE"
  debootstrap --variant=minbase "$RELEASE" "$ROOT" "$mirror" > /dev/null
  tar -C "$ROOT" -cf "$PRISTINE" .
else
  tar -C "$ROOT" -xf "$PRISTINE"
fi

xvfb=""
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
  unmount_root "$ROOT"
  # Never remove through a mount that is still there (this system's /dev).
  if grep -q " $ROOT/" /proc/mounts; then
    say "left $ROOT in place: something is still mounted in it"
  else
    rm -rf "$ROOT"
  fi
}
. scripts/lib/debian-root.sh
trap cleanup EXIT
mount_root "$ROOT"
mkdir -p "$ROOT/tmp/.X11-unix"
copy_tree "$ROOT"

inside() {
  chroot "$ROOT" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb DISPLAY="${DISPLAY_FOR_ROOT:-}" /bin/bash -euo pipefail -c "$1"
}
packages() { inside "dpkg-query -W -f='\${Status}\n' | grep -c 'install ok installed'"; }

before=$(packages)
start=$(date +%s.%N)
if [ "$WHAT" = play ]; then
  # A display for the game, as a desktop has.
  Xvfb :77 -screen 0 1600x900x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  while [ ! -S /tmp/.X11-unix/X77 ]; do sleep 0.1; done
  mount --bind /tmp/.X11-unix "$ROOT/tmp/.X11-unix"
  export DISPLAY_FOR_ROOT=:77
  # The play command until the game's first frame line, then closed.
  inside 'cd /src && exec bash scripts/play.sh' > "$ROOT/play.log" 2>&1 &
  play=$!
  while ! grep -qx '[01]' "$ROOT/play.log" 2> /dev/null; do
    kill -0 "$play" 2> /dev/null || { tail -n 20 "$ROOT/play.log"; say "the play command ended before a frame"; exit 1; }
    sleep 0.1
  done
  first_frame=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
  pkill -f "^build/skyhop$" || true
  wait "$play" || true
  say "first frame $first_frame s after the command started"
else
  inside 'cd /src && bash scripts/setup.sh' > /dev/null
  say "set-up took $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }') s"
fi
after=$(packages)
say "$((after - before)) packages installed ($before in the fresh root, $after after)"
