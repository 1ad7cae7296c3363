@echo off
rem quorvin-provision.cmd FOLDER
rem Writes this machine's activation information file to FOLDER\%COMPUTERNAME%.txt with the
rem QuorvinCli.exe beside this script, and its output and then its --adapters lines to
rem FOLDER\%COMPUTERNAME%.log, whose last line is "exit N". Exits with the front-end's exit
rem code. FOLDER is a local folder or a share (\\server\share\activation); quote it when it
rem holds spaces. Any number of machines may share one folder.
rem When NAME.txt is there and NAME.log records another device address than the one this
rem run sealed (another machine of the same name, or this one with another adapter), that
rem file is kept: this machine writes NAME-ADDRESS.txt and NAME-ADDRESS.log instead,
rem ADDRESS being the device address sealed in it, and exits 10 once that file is written.
rem Runs of one name take turns: the folder FOLDER\NAME.lock is made (cmd's mkdir fails when
rem it exists, also on a share), the file and its log are made inside it and moved out
rem whole, and the folder is removed. Without a device address nothing is written (exit 4).
rem Every name (the folder, the computer name, this script's own folder) may hold & ^ % ( )
rem and spaces: each one is expanded inside double quotes only and never on a "call" line,
rem so that nothing in it ends a command or a bracketed block; what is read from a file on
rem the share is taken through a for variable and looked at without its quotes.
setlocal EnableExtensions DisableDelayedExpansion

if "%~1"=="" goto usage
if not "%~2"=="" goto usage
if not defined COMPUTERNAME goto noname
set "QUORVIN_CLI=%~dp0QuorvinCli.exe"
if not exist "%QUORVIN_CLI%" goto nocli
set "QUORVIN_FOLDER=%~1"
rem One trailing backslash would double in the names below ("C:\" and "\\server\share\").
if "%QUORVIN_FOLDER:~-1%"=="\" set "QUORVIN_FOLDER=%QUORVIN_FOLDER:~0,-1%"
set "QUORVIN_NAME=%QUORVIN_FOLDER%\%COMPUTERNAME%"
set "QUORVIN_LOCK=%QUORVIN_NAME%.lock"
set "QUORVIN_NEW=%QUORVIN_LOCK%\new.txt"
set "QUORVIN_NEW_LOG=%QUORVIN_LOCK%\new.log"

rem This machine's device address now, from the line "device address: XX-XX-XX-XX-XX-XX
rem (adapter N)". It only decides whether to go on and names this run's turn: the file is
rem named and recorded by the address the generation itself reports as sealed.
set "QUORVIN_ADDRESS="
rem The command line is that of a cmd /c of its own, which drops the outer quotes and expands
rem the variable once, inside the inner ones.
for /f "tokens=1-3" %%a in ('""%%QUORVIN_CLI%%" --adapters"') do (
  if "%%a"=="device" if "%%b"=="address:" set "QUORVIN_ADDRESS=%%c"
)
if "%QUORVIN_ADDRESS%"=="none," set "QUORVIN_ADDRESS="
if not defined QUORVIN_ADDRESS goto noaddress

rem Another machine making the folder at the same moment is no failure.
if not exist "%QUORVIN_FOLDER%\" mkdir "%QUORVIN_FOLDER%" 2>nul
if not exist "%QUORVIN_FOLDER%\" goto nofolder

rem The turn. %RANDOM% alone would repeat: cmd seeds it with the second it started in.
set "QUORVIN_TOKEN=%QUORVIN_ADDRESS%-%RANDOM%%RANDOM%"
set "QUORVIN_TAKEN_OVER="
set "QUORVIN_SEEN="
set /a QUORVIN_WAITS=0
:lock
mkdir "%QUORVIN_LOCK%" 2>nul
if not errorlevel 1 goto locked
if not exist "%QUORVIN_LOCK%\" goto nolock
rem A run holds the turn for seconds. The same owner for 120 waits of about a second is a
rem run that ended without giving it back (a machine switched off midway).
call :owner
if not "%QUORVIN_OWNER%"=="%QUORVIN_SEEN%" set /a QUORVIN_WAITS=0
set "QUORVIN_SEEN=%QUORVIN_OWNER%"
set /a QUORVIN_WAITS+=1
if %QUORVIN_WAITS% GEQ 120 goto takeover
"%SystemRoot%\System32\ping.exe" -n 2 127.0.0.1 >nul 2>&1
goto lock
:takeover
set /a QUORVIN_WAITS=0
call :owner
if not "%QUORVIN_OWNER%"=="%QUORVIN_SEEN%" goto lock
set "QUORVIN_TAKEN_OVER=%QUORVIN_SEEN%"
rd /s /q "%QUORVIN_LOCK%" 2>nul
goto lock
:locked
>"%QUORVIN_LOCK%\owner" echo %QUORVIN_TOKEN%

"%QUORVIN_CLI%" --sealed-address "%QUORVIN_NEW%" >"%QUORVIN_NEW_LOG%" 2>&1
set "QUORVIN_EXIT=%ERRORLEVEL%"
if "%QUORVIN_EXIT%"=="4" goto noaddresslater
set "QUORVIN_SEALED="
for /f "usebackq tokens=1-4" %%a in ("%QUORVIN_NEW_LOG%") do (
  if "%%a"=="sealed" if "%%b"=="device" if "%%c"=="address:" set "QUORVIN_SEALED=%%d"
)
rem The name decides by the sealed address; a failed run's log goes where this machine's
rem file would have gone by the address it had at the start.
set "QUORVIN_OWN=%QUORVIN_ADDRESS%"
if defined QUORVIN_SEALED set "QUORVIN_OWN=%QUORVIN_SEALED%"

rem The address the existing file's log records: the sealed one, or, in a log without one
rem (a failed run, or a log from before that line), its --adapters device address.
set "QUORVIN_KEPT="
set "QUORVIN_RECORDED="
set "QUORVIN_LISTED="
if not exist "%QUORVIN_NAME%.txt" goto decided
if not exist "%QUORVIN_NAME%.log" goto decided
for /f "usebackq tokens=1-4" %%a in ("%QUORVIN_NAME%.log") do (
  if "%%a"=="sealed" if "%%b"=="device" if "%%c"=="address:" set "QUORVIN_RECORDED=%%d"
  if "%%a"=="device" if "%%b"=="address:" set "QUORVIN_LISTED=%%c"
)
rem Any machine that may write the share may write that log: its text is taken into a
rem variable by a for variable (never parsed again), its quotes are dropped before it is
rem expanded inside quotes, and only an address text passes (not "none,").
if not defined QUORVIN_RECORDED if defined QUORVIN_LISTED set "QUORVIN_RECORDED=%QUORVIN_LISTED:"=%"
if defined QUORVIN_RECORDED set "QUORVIN_RECORDED=%QUORVIN_RECORDED:"=%"
if not defined QUORVIN_RECORDED goto decided
for /f "delims=0123456789ABCDEFabcdef-" %%x in ("%QUORVIN_RECORDED%") do set "QUORVIN_RECORDED="
if defined QUORVIN_RECORDED if "%QUORVIN_RECORDED:~16%"=="" set "QUORVIN_RECORDED="
if defined QUORVIN_RECORDED if not "%QUORVIN_RECORDED:~17%"=="" set "QUORVIN_RECORDED="
if not defined QUORVIN_RECORDED goto decided
if /i not "%QUORVIN_RECORDED%"=="%QUORVIN_OWN%" set "QUORVIN_KEPT=%QUORVIN_RECORDED%"
:decided
set "QUORVIN_FILE=%QUORVIN_NAME%.txt"
set "QUORVIN_LOG=%QUORVIN_NAME%.log"
if defined QUORVIN_KEPT set "QUORVIN_FILE=%QUORVIN_NAME%-%QUORVIN_OWN%.txt"
if defined QUORVIN_KEPT set "QUORVIN_LOG=%QUORVIN_NAME%-%QUORVIN_OWN%.log"

rem A front-end older than the script knows no --sealed-address: a wrong command line.
if "%QUORVIN_EXIT%"=="64" goto unsealed
if not "%QUORVIN_EXIT%"=="0" goto report
if not defined QUORVIN_SEALED goto unsealed
rem A folder of that name would take the file inside it; and move replaces a read-only file
rem under some systems, where the front-end never does. Attributes read "drahscotl", a "-"
rem for each one not set.
set "QUORVIN_ATTRIBUTES=---------"
if exist "%QUORVIN_FILE%" for %%f in ("%QUORVIN_FILE%") do set "QUORVIN_ATTRIBUTES=%%~af"
if not "%QUORVIN_ATTRIBUTES:~0,1%"=="-" goto notreplaced
if not "%QUORVIN_ATTRIBUTES:~1,1%"=="-" goto notreplaced
move /y "%QUORVIN_NEW%" "%QUORVIN_FILE%" >nul 2>&1
rem Whether it moved, rather than its exit code, which not every cmd sets.
if exist "%QUORVIN_NEW%" goto notreplaced
if defined QUORVIN_KEPT set "QUORVIN_EXIT=10"
goto report

:unsealed
>>"%QUORVIN_NEW_LOG%" echo quorvin-provision: the front-end does not say which address it sealed: this QuorvinCli.exe is older than the script; copy both from one release
set "QUORVIN_EXIT=9009"
goto report

:notreplaced
>>"%QUORVIN_NEW_LOG%" echo quorvin-provision: "%QUORVIN_FILE%" is a folder, a read-only file, or in use: it is left as it was
set "QUORVIN_EXIT=7"

:report
rem What identified the machine, so that a changed identity can be explained later: a read
rem of its own, after the one sealed.
"%QUORVIN_CLI%" --adapters >>"%QUORVIN_NEW_LOG%" 2>&1
if defined QUORVIN_TAKEN_OVER >>"%QUORVIN_NEW_LOG%" echo quorvin-provision: took over "%QUORVIN_LOCK%", whose owner "%QUORVIN_TAKEN_OVER%" had not ended its run for 2 minutes
if "%QUORVIN_EXIT%"=="0" >>"%QUORVIN_NEW_LOG%" echo quorvin-provision: wrote "%QUORVIN_FILE%"
if not "%QUORVIN_EXIT%"=="10" goto keptsaid
rem To the log and to the script's own output.
>>"%QUORVIN_NEW_LOG%" echo quorvin-provision: kept "%QUORVIN_NAME%.txt": its log records device address %QUORVIN_KEPT%, this machine's is %QUORVIN_OWN% (another machine of this name, or this one with another adapter)
>>"%QUORVIN_NEW_LOG%" echo quorvin-provision: this machine's file is "%QUORVIN_FILE%", newer than "%QUORVIN_NAME%.txt"; upload the one that belongs to the machine
>&2 echo quorvin-provision: kept "%QUORVIN_NAME%.txt": its log records device address %QUORVIN_KEPT%, this machine's is %QUORVIN_OWN% (another machine of this name, or this one with another adapter)
>&2 echo quorvin-provision: this machine's file is "%QUORVIN_FILE%", newer than "%QUORVIN_NAME%.txt"; upload the one that belongs to the machine
:keptsaid
rem The redirection first: "echo exit 2>>log" would redirect stream 2.
>>"%QUORVIN_NEW_LOG%" echo exit %QUORVIN_EXIT%
move /y "%QUORVIN_NEW_LOG%" "%QUORVIN_LOG%" >nul 2>&1
if exist "%QUORVIN_NEW_LOG%" goto logstays
call :unlock
exit /b %QUORVIN_EXIT%

:logstays
>&2 echo quorvin-provision: cannot replace "%QUORVIN_LOG%"; this run's log follows
type "%QUORVIN_NEW_LOG%" 1>&2
call :unlock
exit /b %QUORVIN_EXIT%

:noaddresslater
rem The adapter went between the two reads: as at the start, nothing is left behind.
type "%QUORVIN_NEW_LOG%" 1>&2
call :unlock
goto noaddress

:unlock
rem Only this run's own turn: one taken over meanwhile belongs to another run.
call :owner
if "%QUORVIN_OWNER%"=="%QUORVIN_TOKEN%" rd /s /q "%QUORVIN_LOCK%" 2>nul
exit /b 0

:owner
rem Who has the turn, "none" while its owner file is not there yet. Any machine may write
rem that file: its quotes are dropped before it is expanded, and only inside quotes.
set "QUORVIN_OWNER=none"
if exist "%QUORVIN_LOCK%\owner" for /f "usebackq delims=" %%t in ("%QUORVIN_LOCK%\owner") do set "QUORVIN_OWNER=%%t"
set "QUORVIN_OWNER=%QUORVIN_OWNER:"=%"
exit /b 0

:noaddress
>&2 echo quorvin-provision: no valid device address (the network adapters may not be up yet); nothing was written, run again later
"%QUORVIN_CLI%" --adapters 1>&2
exit /b 4

:nofolder
echo quorvin-provision: cannot make or reach the folder "%QUORVIN_FOLDER%"; nothing was written 1>&2
exit /b 6

:nolock
echo quorvin-provision: cannot make "%QUORVIN_LOCK%", the folder that gives runs of one name their turn (the account needs the right to create folders there); nothing was written 1>&2
exit /b 7

:noname
echo quorvin-provision: COMPUTERNAME is not set 1>&2
exit /b 64

:nocli
echo quorvin-provision: no QuorvinCli.exe beside this script in "%~dp0" 1>&2
exit /b 9009

:usage
echo Usage: quorvin-provision.cmd FOLDER 1>&2
echo Writes FOLDER\%%COMPUTERNAME%%.txt and FOLDER\%%COMPUTERNAME%%.log (last line: exit N). 1>&2
exit /b 64
