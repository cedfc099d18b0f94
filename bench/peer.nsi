; The peer of LumekSetup.exe for the benchmark: a stock NSIS installer doing the same job on a
; fresh machine, silently and in the same order: the image, the hook library and the product,
; the six uninstall values, the uninstaller, then the product started. NSIS defaults are kept
; (zlib compression, no solid archive), as a team reaching for NSIS would ship it.
;
;   makensis -DBIN=<folder of the shipped binaries> -DRESOURCES=<folder of Flag.png>
;            -DPUBLISHER=<company name> -DOUTFILE=<installer> peer.nsi

!define UNINSTALL_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Lumek"

Unicode true
Name "Lumek"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Lumek"
RequestExecutionLevel admin
SilentInstall silent

Section
  SetOutPath "$INSTDIR\Resources"
  File "${RESOURCES}/Flag.png"
  SetOutPath "$INSTDIR"
  File "${BIN}/StartHook.dll"
  File "${BIN}/Lumek.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumek.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumek"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\KillMe.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallPath" "$INSTDIR\KillMe.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\"
  File "${BIN}/KillMe.exe"

  Exec '"$INSTDIR\Lumek.exe"'
SectionEnd
