#!/usr/bin/env bash
# Checks a published release against its source, with no key and no token: in a clone at
# the commit BUILDINFO.txt names, it builds the programs unsigned with the public sealing
# keys published beside them, attaches the published detached signatures, builds the zip and
# the MSI from those, and compares every released file with the rebuild byte for byte.
#
#   bash scripts/verify-release.sh DIST [--windeps DIR]
#
# Exit 0 when every file is the same; 1 naming each file that differs; 2 when it cannot
# check (wrong commit, files missing).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

refuse() {
  echo "verify-release: $*" >&2
  exit 2
}
usage() { sed -n '2,11s/^# \{0,1\}//p' "$0"; }
case ${1:-} in
  --help | -h) usage; exit 0 ;;
  "") usage >&2; exit 2 ;;
esac
dist=$1
shift
windeps=$root/build/windeps
while [ $# -gt 0 ]; do
  case $1 in
    --windeps) [ $# -ge 2 ] || refuse "--windeps needs a folder"; windeps=$2; shift 2 ;;
    *) refuse "unknown argument '$1'" ;;
  esac
done
[ -f "$dist/BUILDINFO.txt" ] || refuse "$dist/BUILDINFO.txt: no such file; DIST is the release's folder"
dist=$(realpath "$dist")
info() { sed -n "s/^$1: //p" "$dist/BUILDINFO.txt"; }

commit=$(info commit)
head=$(git -C "$root" rev-parse HEAD 2>/dev/null) || refuse "$root is not a git clone"
[ "$commit" = "$head" ] ||
  refuse "the release was built from $commit, this clone is at $head: git checkout $commit"
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  refuse "this clone has uncommitted changes; the rebuild must be the commit alone"
[[ $(info "working tree") == clean* ]] ||
  refuse "the release was built from a working tree with uncommitted changes; it matches no commit"

# What the rebuild needs: the sealing keys' public halves, the server names, and the
# signatures when the release is signed.
args=(--builtin-key "$dist/builtin-sealing-public.pem" --other-key "$dist/other-sealing-public.pem")
for key in builtin-sealing-public.pem other-sealing-public.pem; do
  [ -f "$dist/$key" ] || refuse "$dist/$key: no such file (published beside every release)"
done
for slot in "built-in" other; do
  said=$(info "$slot sealing key")
  fingerprint=$(cmake -DKEY="$dist/${slot/-/}-sealing-public.pem" -P "$root/cmake/CheckSealingKey.cmake" 2>/dev/null)
  [ "SHA-256 ${fingerprint% *}, ${fingerprint##* } key" = "$said" ] ||
    refuse "$dist/${slot/-/}-sealing-public.pem is not the $slot key BUILDINFO.txt names ($said)"
  [[ $said == *", development key" ]] && development=yes
done
[ -n "${development:-}" ] && args+=(--development-keys)
for name in configured built-in; do
  value=$(info "$name server name")
  [ -n "$value" ] && [ "$value" != default ] && args+=("--${name/-/}-server" "$value")
done
signed=false
if [[ $(info osslsigncode) == *"(signed both programs and the MSI)" ]]; then
  signed=true
  args+=(--attach-signatures "$dist")
fi

# The release's fixed time, which need not be the commit's (SOURCE_DATE_EPOCH).
epoch=$(info "fixed time" | cut -d' ' -f1)
[[ $epoch =~ ^[0-9]+$ ]] || refuse "BUILDINFO.txt gives no fixed time"

work=$root/build/verify-release
rm -rf "$work"
mkdir -p "$work"
echo "=== rebuilding $commit$($signed && echo ", with the published signatures attached")"
if ! SOURCE_DATE_EPOCH=$epoch bash "$root/scripts/release.sh" "${args[@]}" --dist "$work/dist" --build-dir "$work/build" \
    --windeps "$windeps" >"$work/release.log" 2>&1; then
  tail -n 30 "$work/release.log" >&2
  echo "verify-release: the rebuild failed (its log: $work/release.log)" >&2
  exit 2
fi

# The files a user downloads: the zip and the MSI, each file in the zip as it stands in the
# zip, and the copies beside it.
differs=0
compare() {
  if [ ! -f "$2" ]; then
    echo "verify-release: $1 is missing from the release"
    differs=$((differs + 1))
  elif ! cmp -s "$2" "$3"; then
    echo "verify-release: $1 differs from the rebuild"
    differs=$((differs + 1))
  else
    echo "    same: $1"
  fi
}
zip=$(cd "$work/dist" && ls ./*.zip) msi=$(cd "$work/dist" && ls ./*.msi)
zip=${zip#./} msi=${msi#./}
mkdir -p "$work/released" "$work/rebuilt"
unzip -q "$dist/$zip" -d "$work/released" 2>/dev/null
unzip -q "$work/dist/$zip" -d "$work/rebuilt"
for file in $(cd "$work/rebuilt" && ls); do
  compare "$file" "$dist/$file" "$work/rebuilt/$file"
  compare "$file in $zip" "$work/released/$file" "$work/rebuilt/$file"
done
compare "$msi" "$dist/$msi" "$work/dist/$msi"
compare "$zip" "$dist/$zip" "$work/dist/$zip"
if [ "$differs" != 0 ]; then
  echo "verify-release: $differs of the released files are not what commit $commit builds"
  exit 1
fi
echo "verify-release: every released file is what commit $commit builds$($signed && echo ", signed with the published signatures")"
rm -rf "$work"
