@echo off
rem quorvin-provision.cmd FOLDER
rem Hands over to the QuorvinCli.exe beside this script: QuorvinCli.exe --provision FOLDER
rem does the provisioning (docs/administrators.md) and its exit code is this script's. Kept
rem for Group Policy start-up and logon scripts, which run batch files; everything else may
rem run QuorvinCli.exe --provision itself. The arguments pass as they were given, inside
rem their quotes; a missing or second FOLDER is the front-end's to refuse (exit 64).
setlocal EnableExtensions DisableDelayedExpansion
if not exist "%~dp0QuorvinCli.exe" goto nocli
"%~dp0QuorvinCli.exe" --provision %*
exit /b %ERRORLEVEL%

:nocli
echo quorvin-provision: no QuorvinCli.exe beside this script in "%~dp0" 1>&2
exit /b 9009
