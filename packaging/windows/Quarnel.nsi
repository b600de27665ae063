; The Windows installer, made by scripts/build-windows.sh:
;   makensis -DVERSION=1.2.3.4 -DSTAGE=<folder with the programs> -DOUTFILE=<setup.exe> Quarnel.nsi
; It installs for the current user (no administrator needed, as on the office machines
; the loggers are read on): the programs, a Start menu entry, "Open with" for .dat files
; and an uninstaller that takes all of it away again.
; A 64-bit installer for the 64-bit programs.
Target amd64-unicode
!include "MUI2.nsh"
!include "FileFunc.nsh"

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be given with -D"
!endif

!define APPNAME "Quarnel"
!define PROGID "Quarnel.DataLog"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnel"
; The mutex that quarnel.exe and quarnel-cli.exe keep while they run (kRunningMark, in
; platform/os/System.h), in the namespace of the user's session.
!define RUNNING_MARK "Local\Quarnel.Running"

Name "${APPNAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${APPNAME}"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"
SetCompressor /SOLID lzma
; The line at the foot of every page, in place of the NSIS version.
BrandingText "${APPNAME} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=0 "FileDescription" "${APPNAME} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "The Quarnel developers"

!define MUI_ICON "${STAGE}\quarnel.ico"
!define MUI_UNICON "${STAGE}\quarnel.ico"
; The program's own pictures beside this script (the finish page's and the headings'), made
; by quarnel-make-icon (its target "icon" writes them).
!define MUI_WELCOMEFINISHPAGE_BITMAP "Wizard.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "Header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "Header.bmp"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quarnel.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "English"

LangString QuarnelRunning ${LANG_TRADCHINESE} "Quarnel 正在執行（視窗或 quarnel-cli）。請先關閉它，再按「重試」；按「取消」則一切維持原狀。"
LangString QuarnelRunning ${LANG_ENGLISH} "Quarnel is running (its window or quarnel-cli). Close it first, then choose Retry; Cancel leaves everything as it is."

; A program at work keeps its files: an install could not replace them, and an uninstall
; would take the uninstall entry away and leave the programs and their folder behind. Asked to
; close it first; a silent run ends at once with status 2, having changed nothing.
!macro WAIT_UNTIL_QUARNEL_ENDS UN
Function ${UN}WaitUntilQuarnelEnds
  again:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARK}") p .r0'
    IntPtrCmp $0 0 ended
    System::Call 'kernel32::CloseHandle(p r0)'
    IfSilent refuse
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(QuarnelRunning)" IDRETRY again
  refuse:
    SetErrorLevel 2
    Quit
  ended:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_QUARNEL_ENDS ""
!insertmacro WAIT_UNTIL_QUARNEL_ENDS "un."

Function .onInit
  Call WaitUntilQuarnelEnds
FunctionEnd

Function un.onInit
  Call un.WaitUntilQuarnelEnds
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${STAGE}\quarnel.exe"
  File "${STAGE}\quarnel-cli.exe"
  File "${STAGE}\quarnel.ico"
  File "${STAGE}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\quarnel.exe" "" "$INSTDIR\quarnel.ico"

  ; "Open with" for .dat: a program of its own kind, offered beside whatever opens .dat now,
  ; never taking the extension from it.
  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Quarnel data log"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\quarnel.exe,0"
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\quarnel.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\.dat\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "Software\Classes\Applications\quarnel.exe\shell\open\command" "" '"$INSTDIR\quarnel.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\Applications\quarnel.exe\SupportedTypes" ".dat" ""
  WriteRegStr HKCU "Software\Classes\Applications\quarnel.exe" "FriendlyAppName" "${APPNAME}"

  WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "The Quarnel developers"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\quarnel.exe,0"
  WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
  ; Settings > Apps shows the size of what was installed, in KB, as counted now.
  ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTKEY}" "EstimatedSize" $0

  ; Explorer reads the new association now rather than after the next sign-in.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\quarnel.exe"
  Delete "$INSTDIR\quarnel-cli.exe"
  Delete "$INSTDIR\quarnel.ico"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APPNAME}.lnk"

  DeleteRegValue HKCU "Software\Classes\.dat\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\.dat\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\.dat"
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "Software\Classes\Applications\quarnel.exe"
  DeleteRegKey HKCU "${UNINSTKEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
