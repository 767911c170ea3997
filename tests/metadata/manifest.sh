#!/usr/bin/env bash
# The setup executable's application manifest (resource type 24, id 1),
# extracted with wrestool and parsed as XML with Python's own parser: every
# element that keeps the setup unelevated, DPI-aware, on the current common
# controls and on Windows 10 and 11, and the pin of version.dll to System32.
#
#   manifest.sh <exe> <work folder>
source "$(dirname "$0")/lib.sh"
exe=$1 work=$2
work_dir "$work"

expect "manifest resources (type 24)" "--type=24 --name=1" \
  "$(wrestool -l --type=24 "$exe" | awk '{ print $1, $2 }' | paste -sd' ')"
wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest.xml"

python3 - "$work/manifest.xml" <<'PY' || failures=$((failures + 1))
import sys
import xml.etree.ElementTree as ET

raw = open(sys.argv[1], 'rb').read()
problems = []
def check(what, expected, actual):
    if expected != actual:
        problems.append(f'{what}\n  expected: {expected!r}\n  actual:   {actual!r}')

try:
    raw.decode('utf-8')
except UnicodeDecodeError as e:
    problems.append(f'the manifest is not UTF-8: {e}')
check('XML declaration', True, raw.startswith(b'<?xml version="1.0" encoding="UTF-8"'))

V1 = '{urn:schemas-microsoft-com:asm.v1}'
V3 = '{urn:schemas-microsoft-com:asm.v3}'
WS2005 = '{http://schemas.microsoft.com/SMI/2005/WindowsSettings}'
WS2016 = '{http://schemas.microsoft.com/SMI/2016/WindowsSettings}'
COMPAT = '{urn:schemas-microsoft-com:compatibility.v1}'

root = ET.fromstring(raw)
check('root element', V1 + 'assembly', root.tag)
check('manifestVersion', '1.0', root.get('manifestVersion'))

def one(parent, path, what):
    found = parent.findall(path)
    check(f'number of {what}', 1, len(found))
    return found[0] if found else ET.Element('missing')

check('assemblyIdentity', {'type': 'win32', 'name': 'Orvik.VelmoraDpsMeter.Setup', 'version': '1.0.0.0',
                           'processorArchitecture': '*'},
      one(root, V1 + 'assemblyIdentity', 'assemblyIdentity').attrib)
check('description', 'Velmora DPS Meter by Orvik \u2014 setup', one(root, V1 + 'description', 'description').text)
check('requestedExecutionLevel', {'level': 'asInvoker', 'uiAccess': 'false'},
      one(root, f'{V3}trustInfo/{V3}security/{V3}requestedPrivileges/{V3}requestedExecutionLevel',
          'requestedExecutionLevel').attrib)
check('common controls', {'type': 'win32', 'name': 'Microsoft.Windows.Common-Controls', 'version': '6.0.0.0',
                          'processorArchitecture': '*', 'publicKeyToken': '6595b64144ccf1df', 'language': '*'},
      one(root, f'{V1}dependency/{V1}dependentAssembly/{V1}assemblyIdentity', 'dependent assemblies').attrib)
settings = f'{V3}application/{V3}windowsSettings/'
check('dpiAware', 'true/pm', one(root, settings + WS2005 + 'dpiAware', 'dpiAware').text)
check('dpiAwareness', 'PerMonitorV2', one(root, settings + WS2016 + 'dpiAwareness', 'dpiAwareness').text)
check('supportedOS', {'Id': '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'},
      one(root, f'{COMPAT}compatibility/{COMPAT}application/{COMPAT}supportedOS', 'supportedOS').attrib)
# Windows loads version.dll before the program's first line for files named
# like setup programs; it must come from System32, not the download folder.
check('pinned DLLs', [{'name': 'version.dll', 'loadFrom': '%SystemRoot%\\system32\\'}],
      [f.attrib for f in root.findall(V1 + 'file')])

for p in problems:
    print('FAIL ' + p)
sys.exit(1 if problems else 0)
PY

finish
