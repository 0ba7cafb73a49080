; The installer of the Windows window, made by scripts/package-windows with makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0 -DARCH=win64 -DSTAGE=<folder> -DSUPPORT=<folder>
;            -DICON=<QuorvelSetup.ico> -DOUTFILE=<installer.exe> QuorvelSetup.nsi
; STAGE holds what the zip holds (the programs, Servers\, LICENSE.txt, README.txt). SUPPORT holds
; Names.nsh, which defines PRODUCT and FILE_TYPE as the program's own texts (ApplicationTitle and
; FileTypeName of profile/Texts.h), and Servers.nsh, the Delete line of each catalogue file, so
; that the uninstaller removes what the installer put there and nothing a user added.
;
; For one user, without administrator rights: the program goes to
; %LOCALAPPDATA%\Programs\QuorvelSetup, its Start menu entry, file type and uninstall entry to the
; user's own part of the registry. The user's own catalogue (%APPDATA%\quorvelsetup\Servers) is the
; user's and stays through an upgrade and an uninstall.
Unicode true
!if "${ARCH}" == "win64"
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
; The files keep no time of the machine that made the installer (they get the time they are
; installed), so two builds of one commit give the same installer.
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true

!include /CHARSET=UTF8 "${SUPPORT}/Names.nsh"
!define KEY "QuorvelSetup"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${KEY}"
!define PROGID "QuorvelSetup.qchannel"
!define CLASSES "Software\Classes"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
; The installer names the program it installs, not the tool that made it.
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\QuorvelSetup"
InstallDirRegKey HKCU "Software\${KEY}" "InstallDir"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} のインストーラー"
VIAddVersionKey /LANG=0 "LegalCopyright" "MIT License"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\QuorvelSetup.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${STAGE}\QuorvelSetup.exe"
  File "${STAGE}\qchannel.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\Servers"
  File "${STAGE}\Servers\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\QuorvelSetup.exe"

  ; The file type: offered in "Open with" always; the default opener only where no other program
  ; (the chat client, say) has claimed .qchannel files.
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "${FILE_TYPE}"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\QuorvelSetup.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\QuorvelSetup.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\.qchannel\OpenWithProgids" "${PROGID}" ""
  ReadRegStr $0 HKCU "${CLASSES}\.qchannel" ""
  ${If} $0 == ""
    WriteRegStr HKCU "${CLASSES}\.qchannel" "" "${PROGID}"
  ${EndIf}
  ; SHCNE_ASSOCCHANGED: Explorer shows the new icon and opener without a restart.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKCU "Software\${KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\QuorvelSetup.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\QuorvelSetup.exe"
  Delete "$INSTDIR\qchannel.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  !include /CHARSET=UTF8 "${SUPPORT}/Servers.nsh"
  RMDir "$INSTDIR\Servers"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The install may have made the user's program folder; left empty, it goes too.
  RMDir "$LOCALAPPDATA\Programs"

  Delete "${SHORTCUT}"

  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  DeleteRegValue HKCU "${CLASSES}\.qchannel\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.qchannel\OpenWithProgids"
  ReadRegStr $0 HKCU "${CLASSES}\.qchannel" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.qchannel" ""
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\.qchannel"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  DeleteRegKey HKCU "Software\${KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
