#!/usr/bin/env bash
# The installer under wine's msiexec, in a fresh 64-bit prefix of its own: a silent install
# into Program Files (the installed QuorvinCli.exe prints its version, the Uninstall entry
# names the product), an upgrade to a version higher only in the fourth field (one product
# left, the new one), a refused downgrade, removal; a folder outside Program Files whose
# parent does not exist refused; then an install into a folder given on the command line,
# which an upgrade keeps.
# Arguments: REPO WORK Quorvin.exe QuorvinCli.exe VERSION
set -uo pipefail
. "$(dirname "$0")/msi-env.sh"

# Two packages of the same programs: this version and the next one up.
for v in "$VERSION" "$next"; do
  bash "$REPO/scripts/build-msi.sh" "$WORK/stage" "$v" 1765000000 "$WORK/Quorvin-$v.msi" ||
    { fail "build-msi.sh $v failed"; finish; }
done
old_msi='Z:'${WORK//\//\\}'\Quorvin-'$VERSION.msi
new_msi='Z:'${WORK//\//\\}'\Quorvin-'$next.msi
property() {
  msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"
}
old_code=$(property "$WORK/Quorvin-$VERSION.msi" ProductCode)
new_code=$(property "$WORK/Quorvin-$next.msi" ProductCode)
old_product=$(property "$WORK/Quorvin-$VERSION.msi" ProductVersion)
new_product=$(property "$WORK/Quorvin-$next.msi" ProductVersion)
[ "$old_code" != "$new_code" ] || fail "$VERSION and $next have one ProductCode $old_code"

start=$(date +%s)
wine wineboot -u >/dev/null 2>&1 || { fail "wineboot failed"; finish; }
wineserver -w
echo "fresh prefix: $(($(date +%s) - start)) s"
prepare_msiexec

UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# quorvin_entries: "CODE VERSION PUBLISHER FOLDER" for each Uninstall entry named Quorvin.
quorvin_entries() {
  wine reg query "$UNINSTALL" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY/ { if (name == "Quorvin") print code, version, publisher, folder
              n = split($0, part, "\\"); code = part[n]; name = version = publisher = folder = "" }
    $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
    $1 == "DisplayVersion" { version = $3 }
    $1 == "Publisher" { sub(/^ *Publisher +REG_SZ +/, ""); publisher = $0 }
    $1 == "InstallLocation" { sub(/^ *InstallLocation +REG_SZ +/, ""); folder = $0 }
    END { if (name == "Quorvin") print code, version, publisher, folder }'
}
SHIPPED="LICENSE.txt NOTICE.txt Quorvin.exe QuorvinCli.exe README.txt quorvin-provision.cmd "

# expect_installed CASE FOLDER(unix) WINDOWS_FOLDER CODE PRODUCT_VERSION : the files in FOLDER,
# the front-end there runs, one Uninstall entry, the Start menu shortcut.
expect_installed() {
  local name=$1 folder=$2 windows=$3 code=$4 product=$5 printed
  [ "$(ls "$folder" 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')" = "$SHIPPED" ] ||
    fail "$name: $folder holds '$(ls "$folder" 2>/dev/null | tr '\n' ' ')', expected $SHIPPED"
  printed=$(wine "$windows\\QuorvinCli.exe" --version 2>&1 | tr -d '\r')
  [ "$printed" = "QuorvinCli.exe $VERSION" ] ||
    fail "$name: the installed QuorvinCli.exe --version printed '$printed'"
  [ "$(quorvin_entries)" = "$code $product Quorvin $windows\\" ] ||
    fail "$name: Uninstall entries '$(quorvin_entries)', expected '$code $product Quorvin $windows\\'"
  # Wine puts it in the user's menu rather than the machine's.
  [ -n "$(find "$DRIVE_C" -name Quorvin.lnk -path '*Start Menu/Programs/*')" ] ||
    fail "$name: no Start menu shortcut"
}

# expect_removed CASE FOLDER(unix) : no files, no entry, no shortcut.
expect_removed() {
  [ ! -e "$2" ] || fail "$1: $2 is still there, holding '$(ls -A "$2" | tr '\n' ' ')'"
  [ -z "$(quorvin_entries)" ] || fail "$1: Uninstall entries left: $(quorvin_entries)"
  [ -z "$(find "$DRIVE_C" -name Quorvin.lnk)" ] || fail "$1: the shortcut is still there"
}

default=$DRIVE_C/'Program Files/Quorvin'
msi "install" 0 /i "$old_msi"
expect_installed "install" "$default" 'C:\Program Files\Quorvin' "$old_code" "$old_product"
# Not in Wow6432Node: a later version looks for the folder in the 64-bit view.
wine reg query 'HKLM\Software\Quorvin' /v InstallDir 2>/dev/null | grep -qF 'C:\Program Files\Quorvin\' ||
  fail "install: no InstallDir value in the 64-bit HKLM\\Software\\Quorvin"
msi "upgrade" 0 /i "$new_msi"
expect_installed "upgrade" "$default" 'C:\Program Files\Quorvin' "$new_code" "$new_product"
msi "downgrade" 1603 /i "$old_msi"
expect_installed "after the downgrade" "$default" 'C:\Program Files\Quorvin' "$new_code" "$new_product"
msi "removal" 0 /x "$new_code"
expect_removed "removal" "$default"

# A folder outside Program Files whose parent does not exist is refused before anything is
# made: the installer would create the parent with the drive's inherited rights.
msi "new parent outside Program Files" 1603 /i "$old_msi" 'INSTALLDIR=C:\Made\Here\Quorvin'
[ ! -e "$DRIVE_C/Made" ] || fail "new parent outside Program Files: it made $(find "$DRIVE_C/Made" | tr '\n' ' ')"
# Under /qn the condition's message goes nowhere (Windows writes it into the log, wine does
# not); what the log shows is the search finding no parent and the launch conditions failing.
log=$WORK/new-parent-outside-Program-Files.log
grep -q '^Property(S): INSTALLPARENTFOUND = ' "$log" &&
  fail "new parent outside Program Files: the search found a parent: $(grep INSTALLPARENTFOUND "$log")"
grep -q 'LaunchConditions\. Return value [03]\.$' "$log" ||
  fail "new parent outside Program Files: the launch conditions did not stop it: $(grep -m3 'Return value' "$log")"
[ -z "$(quorvin_entries)" ] || fail "new parent outside Program Files: an Uninstall entry was left"

# A folder of the administrator's choice, whose parent the administrator made, kept by an
# upgrade that does not name it.
mkdir -p "$DRIVE_C/Tools"
chosen=$DRIVE_C/Tools/Quorvin
msi "install elsewhere" 0 /i "$old_msi" 'INSTALLDIR=C:\Tools\Quorvin'
expect_installed "install elsewhere" "$chosen" 'C:\Tools\Quorvin' "$old_code" "$old_product"
grep -qF 'Property(S): INSTALLPARENTFOUND = C:\Tools\Quorvin\..\' "$WORK/install-elsewhere.log" ||
  fail "install elsewhere: the search did not find C:\\Tools: $(grep INSTALLPARENTFOUND "$WORK/install-elsewhere.log")"
msi "upgrade elsewhere" 0 /i "$new_msi"
expect_installed "upgrade elsewhere" "$chosen" 'C:\Tools\Quorvin' "$new_code" "$new_product"
[ ! -e "$default" ] || fail "upgrade elsewhere: it installed into Program Files too"
msi "removal elsewhere" 0 /x "$new_code"
expect_removed "removal elsewhere" "$chosen"
finish
