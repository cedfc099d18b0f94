; The peer of LumekSetup.exe for the benchmark: a stock NSIS installer doing the same job on a
; fresh machine, silently and in the same order: the image, the hook library and the product,
; the six uninstall values, the uninstaller, what Apps and Features shows beside them (version,
; size, install date, no "Modify" or "Repair"), then the product started. NSIS defaults are kept
; (zlib compression, no solid archive), and the size and date come from NSIS's own FileFunc
; library, as a team reaching for NSIS would ship it.
;
; Like LumekSetup.exe it starts the product through the desktop shell, so that the product does
; not run with the installer's rights, the way NSIS scripts commonly do it: explorer.exe hands
; the program to the running shell. With -DDIRECT_START it starts the product itself, with the
; installer's rights.
;
;   makensis -DBIN=<folder of the shipped binaries> -DRESOURCES=<folder of the image>
;            -DPUBLISHER=<company name> -DOUTFILE=<installer>
;            -DPRODUCT=<product file> -DHOOK=<hook library file> -DUNINSTALLER=<uninstaller file>
;            -DIMAGE=<image file> -DIMAGES=<its folder> -DVERSION=<product version>
;            [-DDIRECT_START] peer.nsi

!include FileFunc.nsh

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
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

!ifdef DIRECT_START
  Exec '"$INSTDIR\${PRODUCT}"'
!else
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${PRODUCT}"'
!endif
SectionEnd
