#!/usr/bin/env bash
# The package manager's manifest (build/winget/) against the setup file it
# was written for, and against what that file does when it is run the way the
# manifest tells the package manager to run it: the silent and log switches,
# what each exit code means, the folder switch and the progress-only switch,
# and the uninstall entry the package manager looks for afterwards (AppsAndFeaturesEntries, the product code being the
# uninstall key's name). Python's YAML parser reads the manifest; exiftool,
# sha256sum and Wine's reg read the setup file and the registry. Runs in a
# Wine prefix of its own.
#
#   winget-manifest.sh <manifest folder> <setup exe> <wine root>
source "$(dirname "$0")/lib.sh"
manifests=$1 setup_exe=$2 wine_root=$3
id=Orvik.VelmoraDpsMeter
uninstall_root='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Every value of the three files as "<file kind>|<path>|<value>", paths such
# as InstallerSwitches.Silent or Installers[0].InstallerUrl, numbers in JSON.
flat=$(python3 - "$manifests/$id.yaml" "$manifests/$id.installer.yaml" "$manifests/$id.locale.en-US.yaml" <<'PY'
import json, sys, yaml

def walk(path, value):
    if isinstance(value, dict):
        for key, child in value.items():
            yield from walk(f"{path}.{key}" if path else key, child)
    elif isinstance(value, list):
        if not value:
            yield path, "[]"
        for i, child in enumerate(value):
            yield from walk(f"{path}[{i}]", child)
    else:
        yield path, value if isinstance(value, str) else json.dumps(value)

for kind, name in zip(("version", "installer", "locale"), sys.argv[1:]):
    with open(name, encoding="utf-8") as f:
        for path, value in walk("", yaml.safe_load(f)):
            print(f"{kind}|{path}|{value}")
PY
) || { fail "the manifest files in $manifests cannot be read"; finish; }

# field <kind> <path>: the value, empty when absent.
field() { awk -F'|' -v k="$1" -v p="$2" '$1 == k && $2 == p { sub(/^[^|]*\|[^|]*\|/, ""); print; exit }' <<<"$flat"; }
# codes <kind> <path pattern>: the numbers at the paths that match, one a line.
codes() { awk -F'|' -v k="$1" -v p="$2" '$1 == k && $2 ~ p { print $3 }' <<<"$flat"; }

version=$(exiftool -s3 -ProductVersion "$setup_exe")
for kind in version installer locale; do
  expect "$kind PackageIdentifier" "$id" "$(field $kind PackageIdentifier)"
  expect "$kind PackageVersion (the setup file's ProductVersion)" "$version" "$(field $kind PackageVersion)"
  expect "$kind ManifestVersion" "1.10.0" "$(field $kind ManifestVersion)"
done
expect "version ManifestType" version "$(field version ManifestType)"
expect "installer ManifestType" installer "$(field installer ManifestType)"
expect "locale ManifestType" defaultLocale "$(field locale ManifestType)"
expect "DefaultLocale" en-US "$(field version DefaultLocale)"
expect "PackageLocale" en-US "$(field locale PackageLocale)"

sha=$(sha256sum "$setup_exe" | cut -d' ' -f1)
expect "InstallerSha256 (of the setup file)" "$sha" "$(field installer 'Installers[0].InstallerSha256' | tr 'A-F' 'a-f')"
expect "Architecture" x64 "$(field installer 'Installers[0].Architecture')"
[[ $(field installer 'Installers[0].InstallerUrl') == https://* ]] || fail "InstallerUrl is not an https address"
expect "InstallerType" exe "$(field installer InstallerType)"
expect "Scope" user "$(field installer Scope)"
expect "UpgradeBehavior" install "$(field installer UpgradeBehavior)"
expect "Silent switch" /S "$(field installer InstallerSwitches.Silent)"
expect "SilentWithProgress switch" /passive "$(field installer InstallerSwitches.SilentWithProgress)"
log_switch=$(field installer InstallerSwitches.Log)
[[ $log_switch == *"<LOGPATH>"* ]] || fail "the Log switch '$log_switch' has no <LOGPATH>"
location_switch=$(field installer InstallerSwitches.InstallLocation)
[[ $location_switch == *"<INSTALLPATH>"* ]] || fail "the InstallLocation switch '$location_switch' has no <INSTALLPATH>"

own_wine_prefix "$wine_root" winget_manifest
trap stop_wine_prefix EXIT
local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
install_dir=$(winepath -u "$local_app_data\\Programs\\Velmora DPS Meter" 2>/dev/null)

# run_as_the_package_manager <log name> <switches>: the setup file with the
# switches and the Log switch, <LOGPATH> replaced by C:\<log name>; sets rc
# and log. The switches are words of a command line: double quotes in them
# group a word with spaces, as the program's splitter reads them.
run_as_the_package_manager() {
  log=$WINEPREFIX/drive_c/$1
  local words
  mapfile -d '' words < <(python3 -c 'import shlex, sys; print("\0".join(shlex.split(sys.argv[1])), end="\0")' "$2")
  rc=0
  timeout -k 5 120 wine "$setup_exe" "${words[@]}" "${log_switch//<LOGPATH>/C:\\$1}" \
    </dev/null >/dev/null 2> >(quiet_wine_notice) || rc=$?
}
success_codes=$(codes installer '^InstallerSuccessCodes\[')
expected_codes=$(codes installer '^ExpectedReturnCodes\[[0-9]+\]\.InstallerReturnCode$')

# A failed install: a file where the install folder goes.
mkdir -p "$(dirname "$install_dir")"
echo "in the way" >"$install_dir"
silent=$(field installer InstallerSwitches.Silent)
run_as_the_package_manager failed.log "$silent"
[ "$rc" != 0 ] || fail "the failed install exited with 0"
grep -qx -- "$rc" <<<"$success_codes" && fail "exit code $rc of a failed install is in InstallerSuccessCodes"
grep -qx -- "$rc" <<<"$expected_codes" || fail "exit code $rc of a failed install is not in ExpectedReturnCodes"
[[ $(tail -n 1 "$log" 2>/dev/null | tr -d '\r') == *"exit code $rc" ]] || fail "the Log switch gave no log of the failure"
rm -f "$install_dir"

# A first install into the folder the user chose, with spaces in its name.
chosen='C:\Games\Velmora DPS Meter'
run_as_the_package_manager installed.log "$silent ${location_switch//<INSTALLPATH>/$chosen}"
expect "exit code of the install" 0 "$rc"
[[ $(tail -n 1 "$log" 2>/dev/null | tr -d '\r') == *"exit code 0" ]] || fail "the Log switch gave no log of the install"
[ -f "$WINEPREFIX/drive_c/Games/Velmora DPS Meter/velmora-dps-meter.exe" ] ||
  fail "the InstallLocation switch did not install into $chosen"
[ ! -e "$install_dir" ] || fail "the install with InstallLocation went to the default folder too"

# The progress-only switch: the window without questions, which closes by
# itself; here an update of the install above.
run_as_the_package_manager updated.log "$(field installer InstallerSwitches.SilentWithProgress)"
expect "exit code of the SilentWithProgress update" 0 "$rc"
[[ $(tail -n 1 "$log" 2>/dev/null | tr -d '\r') == *"exit code 0" ]] || fail "the Log switch gave no log of the update"

# The uninstall entry the package manager matches the package by.
product_code=$(field installer 'AppsAndFeaturesEntries[0].ProductCode')
[ -n "$product_code" ] || fail "AppsAndFeaturesEntries has no ProductCode"
if ! entry=$(wine reg query "$uninstall_root\\$product_code" 2>/dev/null); then
  fail "no uninstall key $uninstall_root\\$product_code after the install"
fi
entry=$(tr -d '\r' <<<"$entry")
location=$(awk '$1 == "InstallLocation" && $2 ~ /^REG_/ { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print; exit }' <<<"$entry")
expect "the registered InstallLocation (the InstallLocation switch's folder)" "$chosen" "$location"
for name in DisplayName Publisher DisplayVersion; do
  written=$(awk -v n="$name" '$1 == n && $2 ~ /^REG_/ { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print; exit }' <<<"$entry")
  expect "AppsAndFeaturesEntries $name (the registry value)" "$written" "$(field installer "AppsAndFeaturesEntries[0].$name")"
done
expect "defaultLocale Publisher (the registry's)" \
  "$(field installer 'AppsAndFeaturesEntries[0].Publisher')" "$(field locale Publisher)"

finish
