; The installer of Namfex! for 64-bit Windows, in German. It installs for the current user alone, so
; it needs no administrator: the program folder under %LOCALAPPDATA%\Programs, an entry in the Start
; menu and in "Senden an" (Explorer passes the selected files and folders to namfex.exe, which takes
; them as a drop), and the uninstaller with its entry among the user's installed programs. The
; uninstaller removes all of that; the user's settings (HKCU\Software\Quorvel Software\Namfex!) stay.
; Built by package.sh, which defines:
;   VERSION   the program's version (x.y.z)
;   FILES     a folder with install.nsh and uninstall.nsh (the program folder's files, to install
;             and to remove), namfex.ico and side.bmp (the picture of the first and last page)
;   OUTFILE   the installer to write
;   SIZE_KB   the program folder's size
; Silent: "setup.exe /S" installs, "Uninstall.exe /S" removes.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define NAME "Namfex!"
!define PUBLISHER "Quorvel Software"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"

Name "${NAME}"
BrandingText "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
; An update goes where the first installation went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include MUI2.nsh
!define MUI_ICON "${FILES}\namfex.ico"
!define MUI_UNICON "${FILES}\namfex.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${FILES}\side.bmp"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "${NAME} ${VERSION} installieren"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "${PUBLISHER}"

Section
  SetShellVarContext current
  !include "${FILES}\install.nsh"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The links start the program in its own folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\namfex.exe"
  CreateShortcut "$SENDTO\${NAME}.lnk" "$INSTDIR\namfex.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\namfex.exe"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section Uninstall
  SetShellVarContext current
  ClearErrors
  !include "${FILES}\uninstall.nsh"
  ; A file still in use (a Namfex! still running) stays; the user is told, and can remove it later.
  IfErrors 0 +2
    MessageBox MB_ICONEXCLAMATION "Einige Dateien konnten nicht entfernt werden (läuft ${NAME} noch?).$\r$\nSie liegen weiter in $INSTDIR." /SD IDOK
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when it is empty: files the user put there stay.
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SENDTO\${NAME}.lnk"
  ; The entries the program made for its presets ("Namfex! (Vorlage NAME).lnk").
  Delete "$SENDTO\${NAME} (Vorlage *).lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
