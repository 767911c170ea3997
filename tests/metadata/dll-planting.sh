#!/usr/bin/env bash
# DLL planting: the setup executable is started from the download folder, so
# a hostile page can leave DLLs beside it named like the system DLLs it
# loads. This check plants a marker DLL (plant_marker.c) there under every
# such name, starts the program from that folder in modes that change
# nothing on the machine, and fails when a marker appears or Wine reports
# loading a native DLL from the folder, or when a run leaves a file there.
#
# Wine prefers its builtin DLLs, which would hide a fault, so every planted
# name that is not a KnownDLL gets native-first ("n,b"): Wine then searches
# as Windows does, the executable's folder first, unless the program has
# restricted the search to System32 or the manifest pins the DLL. KnownDLLs
# (known-dlls.txt) get builtin-only ("b"), since Windows never looks for them
# beside the executable and Wine has no such list.
#
# The names: the static imports, every DLL the program loads in each mode
# (from a first run with Wine's loaddll trace, so a DLL the window starts to
# load is planted without editing this file), and the system DLLs that the
# program or Windows load on Windows but Wine does not (the table below). A
# control program that loads dwmapi.dll with the default search first shows
# that planting works in this prefix at all.
#
#   dll-planting.sh <objdump> <setup exe> <marker dll> <control exe> <known-dlls.txt> <wine root>
source "$(dirname "$0")/lib.sh"
objdump=$1
setup_exe=$(realpath "$2") marker_dll=$(realpath "$3") control_exe=$(realpath "$4")
list=$(realpath "$5") wine_root=$(realpath "$6")

# System DLLs outside the KnownDLLs that the program loads on Windows, or
# that Windows loads into it, and that Wine's builtins do not show.
on_windows=(
  version.dll          # Windows' compatibility layer, for files named like setup programs
  comctl32.dll         # message boxes, the folder picker, the window's subclass
  uxtheme.dll          # visual styles of every window
  dwmapi.dll           # the window's transparent surface
  opengl32.dll         # the window's renderer
  propsys.dll          # the folder picker
  windows.storage.dll  # shell32's known folders, shortcuts and the folder picker
  userenv.dll          # known folders of the user profile
  profapi.dll          # known folders of the user profile
  cryptbase.dll        # advapi32's first use of its crypto functions
  textshaping.dll      # text in the common controls on Windows 11
)
# Wine's own DLLs, with no Windows counterpart to plant.
wine_only() { case $1 in ntdll.dll | zlib1.dll | wine*) return 0 ;; *) return 1 ;; esac; }

# The modes: name | expected exit code, or "-" for a run that is ended after
# a few seconds | arguments. None of them changes the machine: the clean-up
# copy's mode with a folder without uninstall.exe exits at once, a silent
# uninstall with nothing installed exits with 2, and the window only looks.
modes=(
  'cleanup|0|/_cleanup C:\Downloads\empty'
  'uninstall|2|/uninstall /S'
  'window|-|'
)
window_seconds=6

known=$(grep -v -e '^#' -e '^$' "$list" | tr 'A-Z' 'a-z')
is_known() { grep -qx "$1" <<<"$known"; }
imports=$("$objdump" -p "$setup_exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')

clean_up() {
  stop_wine_prefix
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}

own_wine_prefix "$wine_root" dll_planting
trap clean_up EXIT
# The window mode opens a window: on an X display of this check's own, so it
# cannot get in the way of tests that drive windows on the shared one.
start_private_xvfb 1280x800
plant=$WINEPREFIX/drive_c/Downloads
mkdir -p "$plant/empty"
cp "$setup_exe" "$plant/VelmoraDpsMeter-Setup.exe"
cp "$control_exe" "$plant/plant-control.exe"
cd "$plant"
base_overrides="mscoree=;mshtml=;winemenubuilder.exe=d"
wine cmd /c exit 0 >/dev/null 2>&1 || true  # starts this prefix's wineserver and services

# run_mode <mode> <overrides> <log>: runs the setup program in one mode and
# prints its exit code ("-" when it was ended).
run_mode() {
  local name expected args rc
  IFS='|' read -r name expected args <<<"$1"
  local limit=60
  [ "$expected" = "-" ] && limit=$window_seconds
  # shellcheck disable=SC2086  # the arguments split on blanks, none has one
  WINEDLLOVERRIDES=$2 WINEDEBUG=+pid,+loaddll timeout -k 5 "$limit" \
    wine 'C:\Downloads\VelmoraDpsMeter-Setup.exe' $args 2>"$3" </dev/null >/dev/null && rc=0 || rc=$?
  [ "$expected" = "-" ] && rc="-"
  echo "$rc"
}

# The DLLs that the setup process loaded, by file name, from a loaddll log.
loaded_names() {
  local pid
  pid=$(grep -m1 -F 'VelmoraDpsMeter-Setup.exe" at' "$1" | cut -d: -f1) || true
  [ -n "$pid" ] || return 0
  grep "^$pid:[0-9a-f]*:trace:loaddll:.*Loaded L\"" "$1" | sed -E 's/.*Loaded L"([^"]*)".*/\1/; s/.*\\//' | tr 'A-Z' 'a-z'
}

# 1. What the program loads, without anything planted.
discovered=""
for mode in "${modes[@]}"; do
  log=$(mktemp)
  run_mode "$mode" "$base_overrides" "$log" >/dev/null
  discovered+=$'\n'$(loaded_names "$log")
  rm -f "$log"
done

# 2. The control: planting works here.
cp "$marker_dll" "$plant/dwmapi.dll"
WINEDLLOVERRIDES="$base_overrides;dwmapi=n,b" wine 'C:\Downloads\plant-control.exe' </dev/null >/dev/null 2>&1 || true
if [ ! -f "$plant/dwmapi.dll.loaded" ]; then
  fail "control: a program that loads dwmapi.dll by name did not pick up the planted copy; this Wine set-up cannot show planting"
  finish
fi
rm -f "$plant"/*.loaded "$plant/plant-control.exe"

# 3. Plant every name.
names=$(printf '%s\n' $imports $discovered "${on_windows[@]}" | grep '\.dll$' | sort -u)
overrides=$base_overrides
planted=()
for dll in $names; do
  wine_only "$dll" && continue
  cp "$marker_dll" "$plant/$dll"
  if is_known "$dll"; then
    overrides+=";${dll%.dll}=b"
  else
    overrides+=";${dll%.dll}=n,b"
    planted+=("$dll")
  fi
done
echo "planted, native first: ${planted[*]}"
echo "planted, KnownDLLs: $(for d in $names; do is_known "$d" && printf '%s ' "$d"; done)"

# 4. Run every mode with the planted DLLs. A run also leaves nothing else in
# the download folder.
before=$(cd "$plant" && find . | sort)
for mode in "${modes[@]}"; do
  IFS='|' read -r name expected _ <<<"$mode"
  log=$(mktemp)
  rc=$(run_mode "$mode" "$overrides" "$log")
  expect "$name: exit code" "$expected" "$rc"
  for hit in "$plant"/*.loaded; do
    [ -e "$hit" ] || continue
    fail "$name: the planted $(basename "$hit" .loaded) was loaded"
    rm -f "$hit"
  done
  while read -r native; do
    [ -n "$native" ] && fail "$name: Wine loaded the native $native from the download folder"
  done < <(grep -F ': native' "$log" | grep -F 'Loaded L"C:\\Downloads\\' | grep -v -F 'VelmoraDpsMeter-Setup.exe"' |
           sed -E 's/.*Loaded L"([^"]*)".*/\1/; s/\\\\/\\/g' || true)
  rm -f "$log"
  while read -r extra; do
    [ -n "$extra" ] && fail "$name: left ${extra#./} in the download folder"
  done < <(comm -13 <(echo "$before") <(cd "$plant" && find . | sort))
done

finish
