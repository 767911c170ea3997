#!/usr/bin/env bash
# Installs the Debian packages and source packages the build and the tests need.
# Safe to run again: it only calls apt when something is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps_dir="${VELMORA_DEPS_DIR:-$here/.deps}"

packages=(
  # cross toolchain and build
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build make python3 dpkg-dev
  # the host compiler of the build-machine tools (the payload packer)
  gcc libc6-dev
  # libraries and data taken from Debian
  libdeflate-dev unicode-data fonts-noto-core libstb-dev googletest
  # Windows under Wine, a private X display and GUI driving
  wine wine64 xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  # independent readers used by the tests
  liblnk-utils icoutils libimage-exiftool-perl pev osslsigncode openssl python3-yaml
  # the reproducibility check copies the tree that git knows
  git
  # artwork and CJK font checks
  librsvg2-bin fonts-noto-cjk
  # the fuzz targets: clang with its sanitizer and libFuzzer runtimes; font
  # subsets of the installed Noto fonts as the font check's seeds
  clang libclang-rt-dev python3-fonttools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# Source packages come from the machine's own Debian archive: each entry of
# its apt sources for this release (deb822 .sources files or the classic
# sources.list) is repeated for deb-src, with the same addresses, suites and
# keyring. Other archives (a vendor's packages) are left out: most carry no
# sources.
deb_src_file=/etc/apt/sources.list.d/velmora-deb-src.sources
deb_src_list=/etc/apt/sources.list.d/velmora-deb-src.list
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

deb822_sources_for_deb_src() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$deb_src_file" ] || continue
    awk -v codename="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        types = suites = out = ""; enabled = 1
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          if (line ~ /^Types:/) { types = line; line = "Types: deb-src" }
          if (line ~ /^Suites:/) suites = " " substr(line, 8) " "
          if (line ~ /^Enabled:[ \t]*no/) enabled = 0
          out = out line "\n"
        }
        if (enabled && types ~ /[ \t]deb([ \t]|$)/ && suites ~ ("[ \t]" codename "[ \t]")) printf "%s\n", out
      }' "$f"
  done
}

classic_sources_for_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != "$deb_src_list" ] || continue
    # deb [options] URI suite components: the suite is the first word after
    # the URI, options in brackets kept as they are.
    sed -n -E "s/^[[:space:]]*deb([[:space:]]+\[[^]]*\])?([[:space:]]+[^[:space:]]+[[:space:]]+$codename[[:space:]].*)$/deb-src\1\2/p" "$f"
  done
}

# write_if_changed <file> <content>
write_if_changed() {
  local file=$1 content=$2
  if [ -z "$content" ]; then
    [ -e "$file" ] || return 0
    "${sudo_cmd[@]}" rm -f "$file"
  else
    [ "$(cat "$file" 2>/dev/null)" = "$content" ] && return 0
    printf '%s\n' "$content" | "${sudo_cmd[@]}" tee "$file" >/dev/null
  fi
  need_update=1
}

ensure_deb_src() {
  local deb822 classic
  deb822=$(deb822_sources_for_deb_src)
  classic=$(classic_sources_for_deb_src)
  if [ -z "$deb822$classic" ]; then
    echo "install-deps.sh: no Debian $codename archive in the apt sources to take source packages from" >&2
    exit 1
  fi
  write_if_changed "$deb_src_file" "$deb822"
  write_if_changed "$deb_src_list" "$classic"
}

need_update=0
ensure_deb_src
if [ ${#missing[@]} -gt 0 ] || [ "$need_update" = 1 ] || [ ! -d "$deps_dir/libdeflate" ] || [ ! -d "$deps_dir/imgui" ] || [ ! -d "$deps_dir/freetype" ]; then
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
fetch_source freetype freetype
echo "dependencies ready in $deps_dir"
