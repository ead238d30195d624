#!/usr/bin/env bash
# Installs what skyhop needs to build, play and test on Debian 12 (or 13).
# Idempotent and non-interactive: packages already present are skipped, and
# miniaudio is fetched from Debian 13 alone when the system has no miniaudio.h.
set -euo pipefail

say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: error: %s\n' "$*" >&2; exit 1; }

# ---- Which system is this? -------------------------------------------------
[ -r /etc/os-release ] || die "cannot read /etc/os-release; this script knows Debian 12 and 13 only"
. /etc/os-release
case "${ID:-}:${VERSION_CODENAME:-}" in
  debian:bookworm|debian:trixie) say "system: $PRETTY_NAME" ;;
  *) die "unknown system '${PRETTY_NAME:-$ID}'; this script knows Debian 12 (bookworm) and 13 (trixie) only. Install the packages listed in scripts/setup.sh by hand." ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || die "not root and no sudo: run this script as root"
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

# ---- Debian packages -------------------------------------------------------
PACKAGES=(
  # build
  cmake g++ make pkg-config git
  libglfw3-dev libglm-dev libstb-dev python3-glad libtinyobjloader-dev
  libgtest-dev googletest libbenchmark-dev
  # hardening: fuzzing and sanitizers
  clang libclang-rt-14-dev
  # the Windows build, and running it under Wine
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 dpkg-dev
  # packaging: its linters
  file lintian desktop-file-utils
  # running the real program in tests: X server, Mesa, window helpers, pictures
  xvfb xauth x11-utils python3-xlib python3 python3-numpy imagemagick
  libgl1-mesa-dri libglx-mesa0
  # sound tests: a real sound server and its recorder; asset tool's voice
  pulseaudio pulseaudio-utils sox espeak-ng
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing: ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  say "all Debian packages present"
fi

# ---- miniaudio (header only) ------------------------------------------------
# Debian 12 has no miniaudio; Debian 13's libminiaudio-dev is architecture all
# with no dependencies. Fetch that one package through a private apt
# configuration (its own source list and state), so the system's sources,
# pins and installed packages stay exactly as they were.
if [ -f /usr/include/miniaudio.h ] || [ -f /usr/include/miniaudio/miniaudio.h ]; then
  say "miniaudio.h present"
elif [ "$VERSION_CODENAME" = trixie ]; then
  say "installing libminiaudio-dev"
  $SUDO apt-get install -y -q --no-install-recommends libminiaudio-dev
else
  # The archive's address comes from the system's own apt sources.
  . "$(dirname "$0")/private-apt.sh"
  priv=$(mktemp -d /tmp/skyhop-apt.XXXXXX)
  trap 'rm -rf "$priv"' EXIT
  private_apt_init "$priv" deb trixie || die "cannot set up the private apt configuration"
  APT_PRIV=("${PRIVATE_APT[@]}")
  mirror=$PRIVATE_APT_MIRROR
  say "fetching libminiaudio-dev from Debian 13 ($mirror trixie), that package only"
  $SUDO apt-get -q "${APT_PRIV[@]}" update
  (cd "$priv/archives" && $SUDO apt-get -q "${APT_PRIV[@]}" download libminiaudio-dev)
  deb=$(ls "$priv"/archives/libminiaudio-dev_*_all.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || deb=$(ls "$priv"/archives/libminiaudio-dev_*.deb | head -n 1)
  dpkg-deb -f "$deb" Depends | grep -q . && die "libminiaudio-dev now has dependencies; refusing to pull anything else from Debian 13"
  $SUDO dpkg -i "$deb"
fi

say "done"
