@echo off
rem quorvin-provision.cmd FOLDER
rem Writes this machine's activation information file to FOLDER\%COMPUTERNAME%.txt with the
rem QuorvinCli.exe beside this script, and its output to FOLDER\%COMPUTERNAME%.log, whose last
rem line is "exit N". Exits with the front-end's exit code. FOLDER is a local folder or a
rem share (\\server\share\activation); quote it when it holds spaces. Each machine touches
rem only its own two names, so any number of machines may share one folder.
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

rem The log must open before the front-end runs, so the folder is made here first; another
rem machine making it at the same moment is no failure, and the front-end judges the rest.
if not exist "%QUORVIN_FOLDER%\" mkdir "%QUORVIN_FOLDER%" 2>nul
rem copy opens the log itself, so a folder that refuses it is an exit code, not a message.
copy /y nul "%QUORVIN_LOG%" >nul 2>nul
if errorlevel 1 goto nolog

"%QUORVIN_CLI%" "%QUORVIN_FILE%" >"%QUORVIN_LOG%" 2>&1
set "QUORVIN_EXIT=%ERRORLEVEL%"
rem The redirection first: "echo exit 2>>log" would redirect stream 2.
>>"%QUORVIN_LOG%" echo exit %QUORVIN_EXIT%
exit /b %QUORVIN_EXIT%

:nolog
rem No log can be written there: the front-end's output goes to this script's output.
echo quorvin-provision: cannot write %QUORVIN_LOG% 1>&2
"%QUORVIN_CLI%" "%QUORVIN_FILE%"
set "QUORVIN_EXIT=%ERRORLEVEL%"
echo exit %QUORVIN_EXIT%
exit /b %QUORVIN_EXIT%

:usage
echo Usage: quorvin-provision.cmd FOLDER 1>&2
echo Writes FOLDER\%%COMPUTERNAME%%.txt and FOLDER\%%COMPUTERNAME%%.log ^(last line: exit N^). 1>&2
exit /b 64
