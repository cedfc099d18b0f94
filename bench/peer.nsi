; The peer of LumekSetup.exe for the benchmark: a stock NSIS installer doing the same job on a
; fresh machine, silently and in the same order: the image, the hook library and the product,
; the six uninstall values, the uninstaller, then the product started. NSIS defaults are kept
; (zlib compression, no solid archive), as a team reaching for NSIS would ship it.
;
;   makensis -DBIN=<folder of the shipped binaries> -DRESOURCES=<folder of the image>
;            -DPUBLISHER=<company name> -DOUTFILE=<installer>
;            -DPRODUCT=<product file> -DHOOK=<hook library file> -DUNINSTALLER=<uninstaller file>
;            -DIMAGE=<image file> -DIMAGES=<its folder> peer.nsi

!define UNINSTALL_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Lumek"

Unicode true
Name "Lumek"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Lumek"
RequestExecutionLevel admin
SilentInstall silent

Section
  SetOutPath "$INSTDIR\${IMAGES}"
  File "${RESOURCES}/${IMAGE}"
  SetOutPath "$INSTDIR"
  File "${BIN}/${HOOK}"
  File "${BIN}/${PRODUCT}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumek"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallPath" "$INSTDIR\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\"
  File "${BIN}/${UNINSTALLER}"

  Exec '"$INSTDIR\${PRODUCT}"'
SectionEnd
