#!/usr/bin/env bash
# Installs the Debian packages and source packages the build and the tests need.
# Safe to run again: it only calls apt when something is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps_dir="${VELMORA_DEPS_DIR:-$here/.deps}"

packages=(
  # cross toolchain and build
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build make python3 dpkg-dev
  # libraries and data taken from Debian
  libdeflate-dev unicode-data fonts-noto-core libstb-dev googletest
  # Windows under Wine, a private X display and GUI driving
  wine wine64 xvfb xauth xdotool imagemagick
  # independent readers used by the tests
  liblnk-utils icoutils libimage-exiftool-perl pev osslsigncode openssl
  # the reproducibility check copies the tree that git knows
  git
  # artwork and CJK font checks
  librsvg2-bin fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

ensure_deb_src() {
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; then
    return
  fi
  echo "adding a deb-src entry for Debian's source packages"
  "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/velmora-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
}

need_update=0
ensure_deb_src
if [ ${#missing[@]} -gt 0 ] || [ "$need_update" = 1 ] || [ ! -d "$deps_dir/libdeflate" ] || [ ! -d "$deps_dir/imgui" ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source packages compiled with the MinGW toolchain: unpacked once under $deps_dir.
fetch_source() { # name of the source package, folder name under $deps_dir
  local pkg=$1 dest=$deps_dir/$2
  [ -d "$dest" ] && return
  local tmp; tmp=$(mktemp -d "$deps_dir/.fetch.XXXXXX")
  (cd "$tmp" && apt-get source -qq "$pkg" >/dev/null 2>&1 || apt-get source "$pkg")
  local unpacked; unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  mv "$unpacked" "$dest"
  rm -rf "$tmp"
}
mkdir -p "$deps_dir"
fetch_source libdeflate libdeflate
fetch_source imgui imgui
echo "dependencies ready in $deps_dir"
