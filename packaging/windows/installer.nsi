; The Windows installer: per user, no administrator rights, into the user's own program
; folder, which the program may write its sample files into. A Start-menu entry for each of
; the two windows and an uninstaller; nothing else is touched.
;
;   makensis -DVERSION=1.0.0 -DPROGRAMS=<folder holding the files> -DOUTFILE=<setup.exe> installer.nsi
; A 64-bit installer for the 64-bit programs: it also runs where only 64-bit programs do.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define PRODUCT "Excel-Quorvane"
!define CHECK_ENTRY "Excel-Quorvane 模板检查"
!define GUIDE_ENTRY "Excel-Quorvane 使用说明"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Quorvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
; No packager's line at the foot of the pages.
BrandingText " "
; Said when a program file is open, as when the program runs during an update: the buttons by
; the names a Chinese Windows shows on them.
FileErrorText "无法写入文件：$\r$\n$\r$\n$0$\r$\n$\r$\n它可能正在使用中：请先关闭 ${PRODUCT}，然后点“重试”；点“中止”停止安装，点“忽略”跳过这个文件。" "无法写入文件：$\r$\n$\r$\n$0$\r$\n$\r$\n它可能正在使用中：请先关闭 ${PRODUCT}，然后点“重试”，或点“取消”停止安装。"

; The finish page offers to start the program.
!define MUI_FINISHPAGE_RUN "$INSTDIR\quorvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 ${PRODUCT}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\quorvane.exe"
  File "${PROGRAMS}\quorvane-check.exe"
  File "${PROGRAMS}\quorvane-batch.exe"
  File "${PROGRAMS}\说明.txt"
  File "${PROGRAMS}\使用说明.html"
  File "${PROGRAMS}\*.png"
  SetOutPath "$INSTDIR\translations"
  File "${PROGRAMS}\translations\qtbase_zh_CN.qm"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\quorvane.exe"
  CreateShortcut "$SMPROGRAMS\${CHECK_ENTRY}.lnk" "$INSTDIR\quorvane-check.exe"
  CreateShortcut "$SMPROGRAMS\${GUIDE_ENTRY}.lnk" "$INSTDIR\使用说明.html"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quorvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Sample files the program wrote stay, and with them the folder: they may have been edited.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${CHECK_ENTRY}.lnk"
  Delete "$SMPROGRAMS\${GUIDE_ENTRY}.lnk"
  Delete "$INSTDIR\quorvane.exe"
  Delete "$INSTDIR\quorvane-check.exe"
  Delete "$INSTDIR\quorvane-batch.exe"
  Delete "$INSTDIR\说明.txt"
  Delete "$INSTDIR\使用说明.html"
  Delete "$INSTDIR\*.png"
  Delete "$INSTDIR\translations\qtbase_zh_CN.qm"
  RMDir "$INSTDIR\translations"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
