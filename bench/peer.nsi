; The peer installer of the benchmark: the same silent job as the setup
; program's /S, written for makensis (Debian's nsis package). It installs
; the payload as velmora-dps-meter.exe and its uninstaller as uninstall.exe
; into the same per-user folder, makes the Start-menu and the desktop
; shortcut and writes the same eleven values of the uninstall key; its
; uninstaller, started with /S, removes all of it and the folder.
;
;   makensis -DCOMPRESSOR=zlib|lzma -DPAYLOAD=<exe> -DSIZE_KB=<n> -DOUTFILE=<exe> peer.nsi
; 64-bit like the setup program (this Wine runs 64-bit programs only).
Target amd64-unicode
SetCompressor /SOLID ${COMPRESSOR}
Name "Velmora DPS Meter by Orvik"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
SilentUnInstall silent
InstallDir "$LOCALAPPDATA\Programs\Velmora DPS Meter"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelmoraDpsMeter"
!define LINK "Velmora DPS Meter by Orvik.lnk"

Section
  SetOutPath "$INSTDIR"
  File "/oname=velmora-dps-meter.exe" "${PAYLOAD}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS"
  CreateShortcut "$SMPROGRAMS\${LINK}" "$INSTDIR\velmora-dps-meter.exe" "" "" 0 SW_SHOWNORMAL "" "Velmora DPS Meter by Orvik"
  CreateShortcut "$DESKTOP\${LINK}" "$INSTDIR\velmora-dps-meter.exe" "" "" 0 SW_SHOWNORMAL "" "Velmora DPS Meter by Orvik"
  WriteRegStr HKCU "${KEY}" "DisplayName" "Velmora DPS Meter by Orvik"
  WriteRegStr HKCU "${KEY}" "DisplayVersion" "2.9.1"
  WriteRegStr HKCU "${KEY}" "Publisher" "Orvik"
  WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\velmora-dps-meter.exe"
  WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${KEY}" "URLInfoAbout" "https://velmora.orvik.games/velmora-dps-meter/"
  WriteRegDWORD HKCU "${KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${LINK}"
  Delete "$DESKTOP\${LINK}"
  DeleteRegKey HKCU "${KEY}"
  Delete "$INSTDIR\velmora-dps-meter.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
