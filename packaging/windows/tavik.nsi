; tavik-setup.exe: tavik.exe and tavik.scr for the user alone, no administrator rights needed.
;   makensis -DVERSION=1.1.0 -DBUILD=<build folder> -DOUTFILE=<setup.exe> tavik.nsi
; /S installs silently; with /S, /CURRENT also makes tavik the current screen saver. An install
; that fails exits 2 and registers nothing; a second install updates the first where it is.
Unicode true
; 64-bit: the default 32-bit stub does nothing on a Windows (or a wine) without 32-bit support.
Target amd64-unicode
SetCompressor /SOLID lzma
; A file that cannot be written ends the install, never skipped.
AllowSkipFiles off

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tavik"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 17

Name "tavik"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\tavik"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "tavik"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "tavik ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The tavik developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The tavik developers; MIT License"

!define MUI_ICON "${BUILD}\tavik.ico"
!define MUI_UNICON "${BUILD}\tavik.ico"
!define MUI_ABORTWARNING

Var Previous  ; the folder of the copy already installed, or empty

!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE DirectoryPre
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "tavik is installed. The Start menu has it twice: $\"tavik$\", the whole show, and $\"tavik screen saver settings$\", its speed as a screen saver."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Windows' screen saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Says why, and ends the install or the uninstall with exit code 2 before it registers anything.
!macro Fail MESSAGE
  DetailPrint "${MESSAGE}"
  MessageBox MB_ICONSTOP|MB_OK "${MESSAGE}" /SD IDOK
  SetErrorLevel 2
  Abort
!macroend

Section "tavik (the show and the screen saver)" SecProgram
  SectionIn RO
  ${If} $Previous != ""
  ${AndIf} $Previous != $INSTDIR
    DetailPrint "tavik is installed in $Previous: updating it there"
    StrCpy $INSTDIR $Previous
  ${EndIf}
  ClearErrors
  CreateDirectory "$INSTDIR"
  SetOutPath "$INSTDIR"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$INSTDIR\*.*"
    !insertmacro Fail "The folder $INSTDIR cannot be made."
  ${EndIf}
  ClearErrors
  File "${BUILD}\tavik.exe"
  File "${BUILD}\tavik.scr"
  File "${BUILD}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    !insertmacro Fail "The files cannot be written into $INSTDIR."
  ${EndIf}
  CreateShortCut "$SMPROGRAMS\tavik.lnk" "$INSTDIR\tavik.exe" "" "$INSTDIR\tavik.exe" 0 SW_SHOWNORMAL "" "The whole show"
  CreateShortCut "$SMPROGRAMS\tavik screen saver settings.lnk" "$INSTDIR\tavik.scr" "/c" "$INSTDIR\tavik.scr" 0 SW_SHOWNORMAL "" "The speed of the tavik screen saver"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "tavik"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The tavik developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavik.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make tavik the current screen saver" SecCurrent
  ; What the user had before tavik first became current, kept once for the uninstaller to put
  ; back: an empty text stands for no value.
  ClearErrors
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "ScreenSaverBefore"
  ${If} ${Errors}
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "ScreenSaverBefore" $0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "ScreenSaveActiveBefore" $1
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\tavik.scr"
  ; Stored, and told to the running system, which keeps its own copy.
  System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i 3)'
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

Function .onInit
  ; A folder that can never be made: the installer would take its own default in its place.
  ; $CMDLINE has no /D=; the process's own command line has.
  System::Call 'kernel32::GetCommandLineW() t .r0'
  ClearErrors
  ${GetOptions} $0 "/D=" $1
  ${IfNot} ${Errors}
    StrCpy $2 $1 1 -1
    ${If} $2 == "\"
      StrCpy $1 $1 -1
    ${EndIf}
    ${If} $1 != $INSTDIR
      MessageBox MB_ICONSTOP|MB_OK "The folder $1 cannot be made." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  ; An update goes where the copy already installed is, wherever /D= or the user points.
  ReadRegStr $Previous HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${IfNot} ${FileExists} "$Previous\uninstall.exe"
    StrCpy $Previous ""
  ${EndIf}
  ${If} $Previous != ""
    StrCpy $INSTDIR $Previous
  ${EndIf}
  ; Silently, tavik becomes current only when asked.
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/CURRENT" $1
    ${If} ${Errors}
      !insertmacro UnselectSection ${SecCurrent}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function DirectoryPre
  ${If} $Previous != ""
    Abort  ; no choice of folder for an update
  ${EndIf}
FunctionEnd

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; Ends the tavik.exe and tavik.scr that run from $INSTDIR, so that their files can go.
Function un.EndRunningCopies
  System::Alloc 4096
  Pop $R0
  System::Call 'kernel32::K32EnumProcesses(p R0, i 4096, *i .R1) i .R2'
  ${If} $R2 == 0
    StrCpy $R1 0
  ${EndIf}
  IntOp $R1 $R1 / 4
  StrCpy $R3 0
  ${While} $R3 < $R1
    IntOp $R4 $R3 * 4
    IntPtrOp $R5 $R0 + $R4
    System::Call '*$R5(i .R6)'
    ; PROCESS_QUERY_LIMITED_INFORMATION, PROCESS_TERMINATE and SYNCHRONIZE
    System::Call 'kernel32::OpenProcess(i 0x101001, i 0, i R6) p .R7'
    ${If} $R7 != 0
      System::Call 'kernel32::QueryFullProcessImageNameW(p R7, i 0, w .R8, *i ${NSIS_MAX_STRLEN}) i .R9'
      ${If} $R9 <> 0
        ${If} $R8 == "$INSTDIR\tavik.scr"
        ${OrIf} $R8 == "$INSTDIR\tavik.exe"
          DetailPrint "Ending $R8 (process $R6)"
          System::Call 'kernel32::TerminateProcess(p R7, i 1)'
          System::Call 'kernel32::WaitForSingleObject(p R7, i 10000)'
        ${EndIf}
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p R7)'
    ${EndIf}
    IntOp $R3 $R3 + 1
  ${EndWhile}
  System::Free $R0
FunctionEnd

!macro RemoveOrFail FILE
  ClearErrors
  Delete "${FILE}"
  ${If} ${Errors}
  ${OrIf} ${FileExists} "${FILE}"
    !insertmacro Fail "${FILE} is in use: close it, then uninstall tavik again."
  ${EndIf}
!macroend

Section "Uninstall"
  Call un.EndRunningCopies
  !insertmacro RemoveOrFail "$INSTDIR\tavik.scr"
  !insertmacro RemoveOrFail "$INSTDIR\tavik.exe"
  Delete "$INSTDIR\README.txt"
  ; The uninstaller that started this copy of itself may not have ended yet, and its file is
  ; not free until it has (on a busy machine, a while): tried again for up to half a minute.
  StrCpy $R0 0
  ${Do}
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
    ${OrIf} $R0 >= 300
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $R0 $R0 + 1
  ${Loop}
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\tavik.lnk"
  Delete "$SMPROGRAMS\tavik screen saver settings.lnk"
  ; The screen saver as it was before tavik first became current, unless the user chose
  ; another since.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$INSTDIR\tavik.scr"
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "ScreenSaverBefore"
    ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "ScreenSaveActiveBefore"
    ${If} $1 == ""
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $1
    ${EndIf}
    ${If} $2 == "1"
      StrCpy $3 1
    ${Else}
      StrCpy $3 0
    ${EndIf}
    ; The running system told, the stored value then put back as it was.
    System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i $3, p 0, i 2)'
    ${If} $2 == ""
      DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $2
    ${EndIf}
  ${EndIf}
  ; The settings tavik.scr stored, and the entry in the programs list.
  DeleteRegKey HKCU "Software\tavik"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
