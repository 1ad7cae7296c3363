# Sourced by the wine test scripts: one 64-bit prefix per build tree, made once.
# QUORVIN_WINEPREFIX picks it; the default sits beside the build's executables.
export WINEPREFIX=${QUORVIN_WINEPREFIX:-${WINEPREFIX:-$PWD/wineprefix}}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=${LANG:-C.UTF-8}
# Every wine of the tests goes through bin/wine, which keeps the loader's heap away from
# the page wine maps first (see there). Resolved once, so that nested scripts keep it.
if [ -z "${QUORVIN_REAL_WINE:-}" ]; then
  QUORVIN_REAL_WINE=$(command -v wine) || { echo "FAIL: wine is not installed" >&2; return 1; }
  export QUORVIN_REAL_WINE
  PATH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/bin:$PATH
fi

# quorvin_prefix_settings : what every prefix needs beyond its boot (also set in prefixes
# made before these settings were).
quorvin_prefix_settings() {
  # Every wine session boots afresh: services.exe starts the drivers, nsiproxy.sys among
  # them (the adapter list), and wine's first program waits until that boot is done.
  # services.exe gives each driver 10 s to answer, then ends it: under load a session
  # would come up without adapters or drives. A bound of 2 minutes keeps the wait for
  # them finite.
  if ! grep -q '^"ServicesPipeTimeout"="120000"' "$WINEPREFIX/system.reg" 2>/dev/null; then
    wine reg add 'HKLM\System\CurrentControlSet\Control' /v ServicesPipeTimeout /t REG_SZ \
      /d 120000 /f >/dev/null 2>&1
    wineserver -w
  fi
  # A program that crashes must fail its test at once: on a screen, winedbg's crash
  # dialog would wait for a click until the test's timeout. Without it, winedbg writes
  # the backtrace to the test's output and the exit code stays the exception's.
  if ! grep -q '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      >/dev/null 2>&1
    wineserver -w
  fi
}

# quorvin_boot_prefix : a new prefix in $WINEPREFIX, set up as the tests want it.
quorvin_boot_prefix() {
  rm -rf "$WINEPREFIX"
  wine wineboot -u >/dev/null 2>&1
  # Captions without a window manager, and no 2 s wait at every window close.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # Chinese text needs a CJK font linked behind the dialog fonts.
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" "微软雅黑"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-zenhei.ttc,WenQuanYi Zen Hei' /f >/dev/null 2>&1
  done
  wineserver -w
  quorvin_prefix_settings
  touch "$WINEPREFIX/.quorvin-ready"
}

# quorvin_prepare_base : wineprefix-base beside $WINEPREFIX, booted once (under its lock).
# Every prefix beside it is a copy of it: a copy takes a second, a boot half a minute of
# processor time. No program ever runs in the base, and a prefix holds no path of its own.
quorvin_prepare_base() {
  local base
  base=$(dirname "$WINEPREFIX")/wineprefix-base
  mkdir -p "$(dirname "$base")"
  (
    flock 8
    [ -f "$base/.quorvin-ready" ] || WINEPREFIX=$base quorvin_boot_prefix
  ) 8>"$base.lock"
  [ -f "$base/.quorvin-ready" ]
}

quorvin_prepare_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.quorvin-ready" ]; then
      base=$(dirname "$WINEPREFIX")/wineprefix-base
      quorvin_prepare_base
      # Copied aside and moved into place: an interrupted copy leaves no prefix that
      # looks ready.
      rm -rf "$WINEPREFIX" "$WINEPREFIX.new"
      [ -f "$base/.quorvin-ready" ] && cp -a "$base" "$WINEPREFIX.new" &&
        mv "$WINEPREFIX.new" "$WINEPREFIX" || { echo "FAIL: no wine prefix" >&2; exit 1; }
    fi
    quorvin_prefix_settings
    # A group of tests that shares a prefix keeps one session for its whole run
    # (QUORVIN_WINESERVER_KEEP: seconds the server stays after the session's last
    # program): each program then starts in about a tenth of a second instead of booting
    # a session of its own. The session's processes (services.exe, the drivers) live as
    # long as the server and keep the streams they were started with, so it is booted
    # here, on none of a test's streams nor on the lock. A namespace test calls this
    # inside its namespace, and so the server runs there.
    if [ -n "${QUORVIN_WINESERVER_KEEP:-}" ] &&
      wineserver -p"$QUORVIN_WINESERVER_KEEP" </dev/null >/dev/null 2>&1 9>&-; then
      wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
    fi
  ) 9>"$WINEPREFIX.lock"
}

# The window tests' prefix, a stand-in for a Chinese Windows: zh_CN system and user
# locale, wine's Tahoma and Marlett in Windows\Fonts, and the font mapping of such a
# Windows (tests/wine/README.md). Every call sets it all again, so whatever ran in the
# prefix before, under whatever locale, the window sees the same fonts.
#   quorvin_prepare_window_prefix [DPI] [--no-cjk-links]
quorvin_prepare_window_prefix() {
  local dpi=${1:-96} here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  quorvin_prepare_prefix
  export LOCPATH=$WINEPREFIX.locales
  (
    flock 9
    # Made aside and moved into place, so that an interrupted run leaves no half locale.
    [ -d "$LOCPATH/zh_CN.UTF-8" ] || { rm -rf "$LOCPATH.new" && mkdir -p "$LOCPATH.new" &&
      localedef -i zh_CN -f UTF-8 "$LOCPATH.new/zh_CN.UTF-8" && mkdir -p "$LOCPATH" &&
      mv "$LOCPATH.new/zh_CN.UTF-8" "$LOCPATH/" && rm -rf "$LOCPATH.new"; } || exit 1
    # Debian's wine does not look where fonts-wine puts its fonts.
    local fonts=$WINEPREFIX/drive_c/windows/Fonts font
    mkdir -p "$fonts"
    for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
      cmp -s "/usr/share/wine/fonts/$font" "$fonts/$font" ||
        cp "/usr/share/wine/fonts/$font" "$fonts/$font" || exit 1
    done
  ) 9>"$WINEPREFIX.lock" || { echo "FAIL: the window prefix cannot be prepared" >&2; return 1; }
  unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
  export LANG=zh_CN.UTF-8
  local reg
  reg=$(mktemp --suffix=.reg)
  # Earlier sessions end first: each process of this one starts under the locale above.
  wineserver -w
  python3 "$here/window-stand-in.py" "$dpi" "$reg" "${@:2}" &&
    wine regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
  local status=$?
  rm -f "$reg"
  return $status
}
