@echo off
rem quorvin-provision.cmd FOLDER
rem Writes this machine's activation information file to FOLDER\%COMPUTERNAME%.txt with the
rem QuorvinCli.exe beside this script, and its output and then its --adapters lines to
rem FOLDER\%COMPUTERNAME%.log, whose last line is "exit N". Exits with the front-end's exit
rem code. FOLDER is a local folder or a share (\\server\share\activation); quote it when it
rem holds spaces. Each machine touches only its own names, so any number of machines may
rem share one folder.
rem When NAME.txt is there and NAME.log records another device address than this machine's
rem (another machine of the same name, or this one with another adapter), that file is kept:
rem this machine writes NAME-ADDRESS.txt and NAME-ADDRESS.log instead, ADDRESS being its
rem device address, and exits 10 once that file is written.
setlocal EnableExtensions DisableDelayedExpansion

if "%~1"=="" goto usage
if not "%~2"=="" goto usage
if not defined COMPUTERNAME (
  echo quorvin-provision: COMPUTERNAME is not set 1>&2
  exit /b 64
)
set "QUORVIN_CLI=%~dp0QuorvinCli.exe"
if not exist "%QUORVIN_CLI%" (
  echo quorvin-provision: no QuorvinCli.exe beside this script ^(%~dp0^) 1>&2
  exit /b 9009
)
set "QUORVIN_FOLDER=%~1"
rem One trailing backslash would double in the names below ("C:\" and "\\server\share\").
if "%QUORVIN_FOLDER:~-1%"=="\" set "QUORVIN_FOLDER=%QUORVIN_FOLDER:~0,-1%"
set "QUORVIN_FILE=%QUORVIN_FOLDER%\%COMPUTERNAME%.txt"
set "QUORVIN_LOG=%QUORVIN_FOLDER%\%COMPUTERNAME%.log"

rem This machine's device address as the file writes it, from the line
rem "device address: XX-XX-XX-XX-XX-XX (adapter N)"; "device address: none, ..." when
rem there is no valid one.
set "QUORVIN_ADDRESS="
for /f "tokens=1-3" %%a in ('call "%%QUORVIN_CLI%%" --adapters') do (
  if "%%a %%b"=="device address:" set "QUORVIN_ADDRESS=%%c"
)
if "%QUORVIN_ADDRESS%"=="none," set "QUORVIN_ADDRESS="
rem The address the existing file's log records, when it is another one.
set "QUORVIN_KEPT="
if defined QUORVIN_ADDRESS if exist "%QUORVIN_FILE%" if exist "%QUORVIN_LOG%" (
  for /f "usebackq tokens=1-3" %%a in ("%QUORVIN_LOG%") do (
    if "%%a %%b"=="device address:" set "QUORVIN_KEPT=%%c"
  )
)
if "%QUORVIN_KEPT%"=="none," set "QUORVIN_KEPT="
if /i "%QUORVIN_KEPT%"=="%QUORVIN_ADDRESS%" set "QUORVIN_KEPT="
if defined QUORVIN_KEPT (
  set "QUORVIN_KEPT_FILE=%QUORVIN_FILE%"
  set "QUORVIN_FILE=%QUORVIN_FOLDER%\%COMPUTERNAME%-%QUORVIN_ADDRESS%.txt"
  set "QUORVIN_LOG=%QUORVIN_FOLDER%\%COMPUTERNAME%-%QUORVIN_ADDRESS%.log"
)

rem The log must open before the front-end runs, so the folder is made here first; another
rem machine making it at the same moment is no failure, and the front-end judges the rest.
if not exist "%QUORVIN_FOLDER%\" mkdir "%QUORVIN_FOLDER%" 2>nul
rem copy opens the log itself, so a folder that refuses it is an exit code, not a message.
copy /y nul "%QUORVIN_LOG%" >nul 2>nul
if errorlevel 1 goto nolog

"%QUORVIN_CLI%" "%QUORVIN_FILE%" >"%QUORVIN_LOG%" 2>&1
set "QUORVIN_EXIT=%ERRORLEVEL%"
rem What identified the machine, so that a changed identity can be explained later.
"%QUORVIN_CLI%" --adapters >>"%QUORVIN_LOG%" 2>&1
if defined QUORVIN_KEPT call :kept >>"%QUORVIN_LOG%"
if defined QUORVIN_KEPT call :kept 1>&2
if defined QUORVIN_KEPT if "%QUORVIN_EXIT%"=="0" set "QUORVIN_EXIT=10"
rem The redirection first: "echo exit 2>>log" would redirect stream 2.
>>"%QUORVIN_LOG%" echo exit %QUORVIN_EXIT%
exit /b %QUORVIN_EXIT%

:nolog
rem No log can be written there: the front-end's output goes to this script's output.
echo quorvin-provision: cannot write %QUORVIN_LOG% 1>&2
"%QUORVIN_CLI%" "%QUORVIN_FILE%"
set "QUORVIN_EXIT=%ERRORLEVEL%"
"%QUORVIN_CLI%" --adapters
if defined QUORVIN_KEPT call :kept
if defined QUORVIN_KEPT if "%QUORVIN_EXIT%"=="0" set "QUORVIN_EXIT=10"
echo exit %QUORVIN_EXIT%
exit /b %QUORVIN_EXIT%

:kept
echo quorvin-provision: kept %QUORVIN_KEPT_FILE%: its log records device address %QUORVIN_KEPT%, this machine's is %QUORVIN_ADDRESS% ^(another machine of this name, or this one with another adapter^)
echo quorvin-provision: this machine's file is %QUORVIN_FILE%, newer than %QUORVIN_KEPT_FILE%; upload the one that belongs to the machine
exit /b 0

:usage
echo Usage: quorvin-provision.cmd FOLDER 1>&2
echo Writes FOLDER\%%COMPUTERNAME%%.txt and FOLDER\%%COMPUTERNAME%%.log ^(last line: exit N^). 1>&2
exit /b 64
