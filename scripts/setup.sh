#!/usr/bin/env bash
# Installs what skyhop needs on Debian 12 or 13.
#   scripts/setup.sh play   what building and running the game needs, no more
#   scripts/setup.sh        that and everything the tests, the other builds
#                           and the benchmarks need (the web's Node.js too)
# Idempotent and non-interactive: packages already present are skipped, and
# miniaudio is fetched from Debian 13 alone when the system has no miniaudio.h.
set -euo pipefail
PROFILE=${1:-all}
case "$PROFILE" in
  play|all) ;;
  *) printf 'setup: error: unknown profile "%s"; use "play" or nothing\n' "$PROFILE" >&2; exit 2 ;;
esac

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
# The same lists on both releases; names that differ between them are worked
# out below from what the release itself offers.
PACKAGES=(
  # building the game, and a GL driver to run it (any desktop has one);
  # gettext and appstream's ITS rules merge the menu entry's translations
  cmake g++ make pkg-config gettext appstream
  libglfw3-dev libglm-dev libstb-dev python3-glad
  libgl1-mesa-dri libglx-mesa0
)
if [ "$PROFILE" = all ]; then
  PACKAGES+=(
    git libtinyobjloader-dev
    libgtest-dev googletest libbenchmark-dev
    # hardening: fuzzing and sanitizers (clang's runtime is added below)
    clang
    # the Windows build, and running it under Wine
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 dpkg-dev
    # packaging: its linters (devscripts brings hardening-check), the
    # Windows icon's tools, and what tells why two releases differ
    file lintian devscripts desktop-file-utils icoutils diffoscope-minimal
    # running the real program in tests: X server, window helpers, pictures
    xvfb xauth x11-utils python3-xlib python3 python3-numpy imagemagick
    # sound tests: a real sound server and its recorder; asset tool's voice
    pulseaudio pulseaudio-utils sox espeak-ng
    # benchmarks: where a frame's time goes
    linux-perf
    # the Debian 13 test root (scripts/test-debian13.sh)
    debootstrap
  )
  # The web build and its tests: Debian's emscripten, zopflipng for its
  # picture, and the browsers it is played in: Chromium, Firefox ESR, and
  # WebKitGTK's MiniBrowser with its WebDriver (the node packages come from
  # package-lock.json below), a Japanese font for the page in Japanese (a
  # player's system has one; this one has Cyrillic in DejaVu already), and
  # glibc's locale data, from which the tests make the locale WebKit takes
  # its language from. SKYHOP_SETUP_WEB=0 leaves them out, for a system
  # without Node.js 20.
  if [ "${SKYHOP_SETUP_WEB:-1}" != 0 ]; then
    PACKAGES+=(emscripten esbuild zopfli chromium firefox-esr webkit2gtk-driver fonts-vlgothic locales)
  fi
  if [ "$VERSION_CODENAME" = trixie ]; then
    # GLFW 3.4 plays natively on Wayland, tested under a headless compositor
    # with its screenshot and key tools.
    PACKAGES+=(sway grim wtype)
  fi
fi
if [ "$VERSION_CODENAME" = trixie ]; then
  # miniaudio is in Debian 13 itself; GLFW 3.4 plays on Wayland, where the
  # game's own presentation needs wayland-client.
  PACKAGES+=(libminiaudio-dev libwayland-dev)
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
candidate() { apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ {print $2}'; }

# The package lists: a fresh system (or root) has none yet.
updated=0
if ! ls /var/lib/apt/lists/*_Packages > /dev/null 2>&1; then
  say "reading the package lists"
  $SUDO apt-get update -q
  updated=1
fi

if [ "$PROFILE" = all ]; then
  # clang's runtime (sanitizers, libFuzzer) is named after clang's major
  # version, which differs between releases: take the one the clang package
  # of this release depends on.
  clang_major=$( { dpkg-query -W -f='${Depends}\n' clang 2>/dev/null || true;
                   apt-cache show --no-all-versions clang 2>/dev/null | sed -n 's/^Depends: //p'; } |
                 grep -o 'clang-[0-9][0-9]*' | head -n 1 | cut -d- -f2)
  [ -n "$clang_major" ] || die "cannot tell which clang $PRETTY_NAME has (package clang not found)"
  PACKAGES+=("libclang-rt-$clang_major-dev")

  # Node.js 20 or newer with npm runs the browser tests. Debian 13 has it;
  # Debian 12's own is 18, too old, so a newer one must come from elsewhere.
  if [ "${SKYHOP_SETUP_WEB:-1}" != 0 ]; then
    node_major() { "$1" -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0; }
    if [ "$(node_major node)" -lt 20 ] || ! command -v npm > /dev/null; then
      debian_node=$(candidate nodejs)
      if [ "${debian_node%%.*}" -ge 20 ] 2>/dev/null; then
        PACKAGES+=(nodejs npm)
      else
        die "the web build's tests need Node.js 20 or newer with npm, but $PRETTY_NAME has only ${debian_node:-no Node.js}: install Node.js 20 or newer (for example from nodejs.org) and run this again, or set SKYHOP_SETUP_WEB=0 to leave the web build and its tests out"
      fi
    fi
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$updated" = 1 ] || $SUDO apt-get update -q
  # Every name must exist on this release before anything is installed, so
  # a name it lacks never leaves a half-installed system.
  unknown=()
  for p in "${missing[@]}"; do
    c=$(candidate "$p")
    [ -n "$c" ] && [ "$c" != "(none)" ] || unknown+=("$p")
  done
  [ ${#unknown[@]} -eq 0 ] || die "not in $PRETTY_NAME: ${unknown[*]}; nothing was installed"
  say "installing: ${missing[*]}"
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
else
  # The archive's address comes from the system's own apt sources.
  . "$(dirname "$0")/lib/private-apt.sh"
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

# ---- Node packages for the browser tests ----------------------------------------
# Exactly the versions in package-lock.json; Playwright drives Debian's
# Chromium and downloads no browser of its own.
if [ "$PROFILE" = all ] && [ "${SKYHOP_SETUP_WEB:-1}" != 0 ]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  if (cd "$root" && node -e '
        const lock = require("./package-lock.json").packages;
        for (const [path, { version }] of Object.entries(lock)) {
          if (!path) continue;
          if (require(`./${path}/package.json`).version !== version) process.exit(1);
        }' 2>/dev/null); then
    say "node packages present"
  else
    say "installing the node packages of package-lock.json"
    (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi

say "done"
