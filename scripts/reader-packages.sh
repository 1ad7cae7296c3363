#!/usr/bin/env bash
# Builds the reader's Debian package from debian/ once per release, each inside a minimal
# root of that release, so that dpkg-shlibdeps names that release's libraries; then checks
# each package with that release's lintian and in a clean root of its release: it installs
# with apt, opens the format's test vectors confined, and opens them with the key on that
# release's SoftHSM2 through its libp11.
#
#   scripts/reader-packages.sh [--archive URL] [--components LIST] [--script NAME] [RELEASE[:SUFFIX]]...
#
# RELEASE is a codename debootstrap knows (default: bookworm and trixie, side by side);
# SUFFIX goes after the Debian revision (bookworm deb12u1, trixie deb13u1; another release
# must name its own, e.g. noble:ubuntu24.04.1). --archive is the archive the roots come from
# (default: the Debian archive this machine's apt uses), --components its components
# (default main), --script debootstrap's script for a codename it does not know yet.
#
# Needs root, debootstrap and unshare. The roots are kept under build/roots (RELEASE-base
# as debootstrap made it, RELEASE-build with the build tools), made again when broken;
# the packages, their .buildinfo and .changes, the logs and lintian's output go to
# build/packages. The archive's address is read from apt's configuration at run time and
# appears in no file this writes: the roots' apt sources and lists exist only while apt
# runs, and the logs carry ARCHIVE in its place.
# Exits 0 when every package passed, 1 when one failed, 77 when none failed but a release
# was skipped (no archive reachable, not root, no debootstrap), naming the step.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
roots=$root/build/roots
out=$root/build/packages

archive='' components=main script=''
releases=()
while [ $# -gt 0 ]; do
  case $1 in
    --archive) archive=${2:?--archive needs a URL}; shift 2 ;;
    --components) components=${2:?--components needs a list}; shift 2 ;;
    --script) script=${2:?--script needs a name}; shift 2 ;;
    -h|--help) sed -n '2,/^set -uo/{/^set -uo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    -*) echo "reader-packages: unknown option \"$1\"" >&2; exit 64 ;;
    *) releases+=("$1"); shift ;;
  esac
done
[ ${#releases[@]} -gt 0 ] || releases=(bookworm trixie)

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "building in a root of each release needs root"
for tool in debootstrap unshare chroot curl; do
  command -v "$tool" >/dev/null || skip "no $tool here (scripts/setup.sh installs it)"
done

# The Debian archive apt uses here: the first "deb" source of a suite that is neither
# security nor updates nor backports, deb822 (*.sources) first, then one-line lists.
apt_archive() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      { types = uris = suites = ""; enabled = 1
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/) continue
          if ($i ~ /^Types:/) types = $i
          if ($i ~ /^URIs:/) uris = $i
          if ($i ~ /^Suites:/) suites = $i
          if ($i ~ /^Enabled:[ \t]*no/) enabled = 0 }
        main = 0; n = split(suites, s, /[ \t]+/)
        for (i = 2; i <= n; i++) if (s[i] !~ /-(security|updates|backports)$/) main = 1
        if (enabled && main && types ~ /[ \t]deb([ \t]|$)/ && uris !~ /security/) {
          split(uris, u, /[ \t]+/); print u[2]; exit } }' "$file"
  done
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) while ($i !~ /\]$/) i++; if ($i ~ /^\[/ || $i ~ /\]$/) i++
      if ($(i + 1) !~ /-(security|updates|backports)/ && $i !~ /security/) print $i }'
}
[ -n "$archive" ] || archive=$(apt_archive | head -n 1)
[ -n "$archive" ] || skip "apt's configuration here names no Debian archive"
archive=${archive%/}
host=${archive#*://}
host=${host%%/*}
# Every log passes through this: the archive's host never reaches a file.
host_pattern=$(printf '%s' "$host" | sed 's/[].[*^$\\/|]/\\&/g')
redact() { sed -e "s|$host_pattern|ARCHIVE|g"; }

# The version: the project's (CMakeLists.txt's project()), with debian/changelog's revision.
upstream=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
top=$(sed -n '1s/^quorvin-open (\([^)]*\)).*/\1/p' "$root/debian/changelog")
[ "${top%-*}" = "$upstream" ] || {
  echo "reader-packages: debian/changelog's first entry is $top, not $upstream-REVISION"; exit 1; }
revision=${top##*-}
# Each release's entry: the first entry's author, and the time of the commit built (or a
# second after the first entry, when that is later or there is no commit), so that a rebuild
# gives the same bytes and the entry is newer than the one below it.
trailer=$(grep -m 1 '^ -- ' "$root/debian/changelog")
entry_time=$(date -d "${trailer##*>  }" +%s) ||
  { echo "reader-packages: debian/changelog's first entry has no date"; exit 1; }
entry_time=$((entry_time + 1))
commit_time=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)
[ "${commit_time:-0}" -gt "$entry_time" ] && entry_time=$commit_time
trailer="${trailer%>  *}>  $(LC_ALL=C date -u -R -d "@$entry_time")"

start=$SECONDS
mkdir -p "$roots" "$out"
exec 8>"$roots/.lock"
flock -n 8 || { echo "reader-packages: another run holds $roots/.lock; waiting"; flock 8; }

# The source tree: the working tree's tracked files (uncommitted edits included, untracked
# files and build/ left out), as a tar archive read once for every release.
source_tar=$(mktemp)
trap 'rm -f "$source_tar"' EXIT
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z | while IFS= read -r -d '' f; do
     [ -e "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - --sort=name --owner=0 --group=0 --numeric-owner -cf "$source_tar")
else
  tar -C "$root" --exclude=./build --exclude=./.git --sort=name --owner=0 --group=0 \
    --numeric-owner -cf "$source_tar" .
fi || { echo "reader-packages: cannot read the source tree"; exit 1; }

# in_root ROOT [apt] COMMAND...: COMMAND in ROOT, in a mount namespace of its own: /proc, a
# /dev of the few devices a build and the tests use, the host's resolver. With "apt", the
# archive as ROOT's only apt source and apt's lists and cache on a tmpfs: both go when the
# namespace ends, however it ends, and nothing of them stays in ROOT.
read -r -d '' session <<'SESSION'
set -uo pipefail
dir=$1 with_apt=$2 archive=$3 components=$4 release=$5
shift 5
mounted=() sources=''
on_exit() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null; done
  [ -z "$sources" ] || rm -f "$sources"
}
trap on_exit EXIT
fasten() { mount "$@" && mounted+=("${@: -1}"); }
fasten -t proc proc "$dir/proc" || exit 1
fasten -t tmpfs -o mode=755,nosuid,size=16m tmpfs "$dir/dev" || exit 1
for device in null zero full random urandom tty; do
  : >"$dir/dev/$device" && fasten --bind "/dev/$device" "$dir/dev/$device" || exit 1
done
mkdir "$dir/dev/pts" "$dir/dev/shm"
fasten -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$dir/dev/pts" || exit 1
ln -s pts/ptmx "$dir/dev/ptmx"
ln -s /proc/self/fd "$dir/dev/fd"
fasten -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dir/dev/shm" || exit 1
[ -e "$dir/etc/resolv.conf" ] || : >"$dir/etc/resolv.conf"
fasten --bind /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null
if [ -n "$with_apt" ]; then
  sources=$(mktemp)
  printf 'deb %s %s %s\n' "$archive" "$release" "${components//,/ }" >"$sources"
  : >"$dir/etc/apt/sources.list"
  fasten --bind "$sources" "$dir/etc/apt/sources.list" || exit 1
  fasten -t tmpfs tmpfs "$dir/var/lib/apt/lists" || exit 1
  fasten -t tmpfs tmpfs "$dir/var/cache/apt" || exit 1
  mkdir -p "$dir/var/lib/apt/lists/partial" "$dir/var/cache/apt/archives/partial"
fi
chroot "$dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"
SESSION
in_root() {
  local dir=$1 with_apt=
  shift
  [ "$1" = apt ] && { with_apt=1; shift; }
  unshare --mount --propagation private bash -c "$session" session "$dir" "$with_apt" \
    "$archive" "$components" "$release" "$@"
}

# A root is removed only when nothing is mounted in it (its namespaces are gone), and never
# across into another file system.
remove_root() {
  if findmnt -rn -o TARGET | grep -q "^$1/"; then
    echo "something is still mounted in $1"; return 1
  fi
  rm -rf --one-file-system "$1" "$1.ok"
}

# reachable STEP: the archive answers for this release, or the release is skipped, naming STEP.
reachable() {
  local suite=$archive/dists/$release
  curl -fsS -o /dev/null --max-time 60 "$suite/InRelease" 2>/dev/null ||
    curl -fsS -o /dev/null --max-time 60 "$suite/Release" 2>/dev/null || {
    echo "SKIP: $1: cannot reach the Debian archive"; exit 77; }
}

# base_root: RELEASE-base, debootstrap's minimal root, made once and kept.
base_root() {
  local base=$roots/$release-base
  if [ -f "$base.ok" ] && chroot "$base" /bin/true 2>/dev/null &&
     [ -z "$(chroot "$base" dpkg --audit 2>&1)" ]; then
    return 0
  fi
  [ -e "$base" ] && echo "$base is incomplete or broken: made again"
  remove_root "$base" || return 1
  reachable "debootstrap $release"
  step "debootstrap $release (about 4 minutes)"
  # shellcheck disable=SC2086  # the script name, when given, is its own argument
  if ! debootstrap --variant=minbase --components="$components" "$release" "$base" "$archive" \
       $script >"$work/debootstrap.log" 2>&1; then
    redact <"$work/debootstrap.log" | tail -n 20
    [ -f "$base/debootstrap/debootstrap.log" ] && redact <"$base/debootstrap/debootstrap.log" | tail -n 20
    echo "FAIL: debootstrap $release"
    return 1
  fi
  # debootstrap's apt source and what it fetched: the host stays out of the root.
  rm -f "$base/etc/apt/sources.list"
  rm -rf "$base/var/lib/apt/lists/"* "$base/var/cache/apt/"*
  touch "$base.ok"
}

# build_root: RELEASE-build, the base with build-essential, lintian and the source's
# Build-Depends (brought up to date at every run: apt-get build-dep installs what is missing).
build_root() {
  local build=$roots/$release-build
  if [ ! -f "$build.ok" ] || ! chroot "$build" /bin/true 2>/dev/null; then
    remove_root "$build" || return 1
    cp -a "$roots/$release-base" "$build" || { echo "FAIL: cannot copy the base root"; return 1; }
    touch "$build.ok"
  fi
}

# step WORDS: what comes next, with the seconds since the start.
step() { echo "[$((SECONDS - start)) s] $*"; }

# run_release RELEASE[:SUFFIX]: the whole of one release, its log in build/packages.
run_release() {
  release=${1%%:*}
  local suffix=${1#*:}
  if [ "$suffix" = "$1" ]; then
    case $release in
      bookworm) suffix=deb12u1 ;;
      trixie) suffix=deb13u1 ;;
      *) echo "FAIL: $release: name its version suffix, e.g. $release:deb14u1"; return 1 ;;
    esac
  fi
  local version=$upstream-$revision~$suffix arch
  arch=$(dpkg --print-architecture)
  local deb=quorvin-open_${version}_$arch.deb
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT  # run_release runs in a subshell of its own
  base_root || return 1
  build_root || return 1
  local build=$roots/$release-build clean=$roots/$release-clean
  local src=/build/quorvin-open-$upstream

  # The source: the tree, with this release's changelog entry on top.
  rm -rf --one-file-system "$build/build"
  mkdir -p "$build$src"
  tar -C "$build$src" -xf "$source_tar" || { echo "FAIL: cannot unpack the source"; return 1; }
  { printf 'quorvin-open (%s) %s; urgency=medium\n\n  * Built for %s.\n\n%s\n\n' \
      "$version" "$release" "$release" "$trailer"
    cat "$root/debian/changelog"; } >"$build$src/debian/changelog"
  # The upstream tarball, for the source package: the same bytes for every release.
  (cd "$build/build" && tar --exclude="quorvin-open-$upstream/debian" --sort=name \
     --owner=0 --group=0 --numeric-owner --mtime=@0 -cJf "quorvin-open_$upstream.orig.tar.xz" \
     "quorvin-open-$upstream") || { echo "FAIL: cannot make the upstream tarball"; return 1; }

  step "build root $release: build-essential, lintian and the Build-Depends"
  reachable "apt-get in the $release build root"
  if ! in_root "$build" apt sh -c "apt-get update -q && apt-get install -y -q --no-install-recommends \
         build-essential lintian && apt-get build-dep -y -q --no-install-recommends $src" \
       </dev/null >"$work/build-deps.log" 2>&1; then
    redact <"$work/build-deps.log" | tail -n 30
    echo "FAIL: the $release build root: apt-get"
    return 1
  fi
  redact <"$work/build-deps.log" >"$out/$release.build-deps.log"

  step "dpkg-buildpackage -us -uc -b -Jauto ($release)"
  if ! in_root "$build" sh -c "cd /build && dpkg-source -b ${src#/build/} && cd $src && dpkg-buildpackage -us -uc -b -Jauto" \
       </dev/null >"$work/build.log" 2>&1; then
    redact <"$work/build.log" | tail -n 60
    echo "FAIL: dpkg-buildpackage ($release)"
    return 1
  fi
  redact <"$work/build.log" >"$out/$release.build.log"
  local made
  for made in "$build/build/"*"_$version"* "$build/build/quorvin-open_$upstream.orig.tar.xz"; do
    cp "$made" "$out/" || return 1
  done
  [ -f "$out/$deb" ] || { echo "FAIL: no $deb"; return 1; }
  echo "$deb: Depends: $(dpkg-deb -f "$out/$deb" Depends)"

  # That release's lintian, as a user (not root), on the binary and the source package.
  local lintian_code
  in_root "$build" setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp \
    lintian --fail-on error,warning --display-info "/build/quorvin-open_${version}_$arch.changes" \
    "/build/quorvin-open_$version.dsc" </dev/null >"$work/lintian.txt" 2>&1
  lintian_code=$?
  redact <"$work/lintian.txt" >"$out/$release.lintian.txt"
  # shellcheck disable=SC2016  # dpkg-query's own format
  step "lintian ($release, $(in_root "$build" dpkg-query -W -f '${Version}' lintian </dev/null)): exit $lintian_code"
  sed 's/^/  /' "$out/$release.lintian.txt"
  [ "$lintian_code" = 0 ] || { echo "FAIL: lintian ($release) reports errors or warnings"; return 1; }

  # A clean root of the release: the base as debootstrap made it, then the package by apt.
  step "clean root $release: apt-get install ./$deb"
  remove_root "$clean" || return 1
  cp -a "$roots/$release-base" "$clean" || { echo "FAIL: cannot copy the base root"; return 1; }
  mkdir -p "$clean/checks/keys"
  cp "$out/$deb" "$clean/checks/"
  cp "$root/tests/reader/check-sandbox.sh" "$root/tests/reader/check-token.sh" "$clean/checks/"
  # The checks' clean-up, where they look for it (../support beside their folder).
  mkdir -p "$clean/support"
  cp "$root/tests/support/clean-up.sh" "$clean/support/"
  cp -r "$root/tests/fixtures/vectors" "$clean/checks/"
  cp "$root/tests/fixtures/keys/dev-builtin-sealing-private.pem" \
     "$root/tests/fixtures/keys/dev-other-sealing-private.pem" "$clean/checks/keys/"
  reachable "apt-get in the $release clean root"
  in_root "$clean" apt bash -s "$deb" "$version" >"$work/clean.log" 2>&1 <<'CLEAN'
set -uo pipefail
deb=$1 version=$2
cd /checks
key=keys/dev-builtin-sealing-private.pem other=keys/dev-other-sealing-private.pem
apt-get update -q >/dev/null || { echo "FAIL: apt-get update"; exit 1; }
apt-get install -y -q --no-install-recommends "./$deb" || { echo "FAIL: apt-get install ./$deb"; exit 1; }
[ "$(dpkg-query -W -f '${Version}' quorvin-open)" = "$version" ] || { echo "FAIL: not $version installed"; exit 1; }
echo "installed: quorvin-open $version"
failures=0
/usr/bin/quorvin-open --verbose --json --key "$key" vectors/*.sealed >opened.json 2>status.txt
echo "the vectors under --json: exit $? (14: damaged.sealed opens with status 15, as it should)"
cat status.txt
grep -q '^quorvin-open: confined' status.txt || { echo "FAIL: not confined"; failures=$((failures + 1)); }
# The sandbox check asks the kernel for its Landlock ABI and searches the processes' memory
# for the key's primes with Python and openssl; the package itself needs neither.
apt-get install -y -q --no-install-recommends python3 openssl >/dev/null ||
  { echo "FAIL: apt-get install python3 openssl"; exit 1; }
bash check-sandbox.sh /usr/bin/quorvin-open "$key" "$other" vectors || failures=$((failures + 1))
# The token: the release's own SoftHSM2, made by check-token.sh, with openssl to convert the key.
apt-get install -y -q --no-install-recommends softhsm2 openssl >/dev/null ||
  { echo "FAIL: apt-get install softhsm2 openssl"; exit 1; }
module=/usr/lib/softhsm/libsofthsm2.so
[ -e "$module" ] || module=$(find /usr/lib -name libsofthsm2.so -print -quit)
echo "SoftHSM2 $(dpkg-query -W -f '${Version}' softhsm2), libp11 $(dpkg-query -W -f '${Version}' 'libp11-3*' | head -n 1): $module"
bash check-token.sh /usr/bin/quorvin-open "$module" "$key" "$other" vectors || failures=$((failures + 1))
exit $((failures > 0))
CLEAN
  local clean_code=$?
  redact <"$work/clean.log" >"$out/$release.clean-root.log"
  grep -v '^\(Get\|Hit\|Selecting\|Preparing\|Unpacking\|Setting up\|Processing\|Reading\|Building\|Fetched\|Note, selecting\|debconf: delaying\)' \
    "$out/$release.clean-root.log" | grep -v '^(Reading database' | sed 's/^/  /' | tail -n 40
  [ "$clean_code" = 0 ] || { echo "FAIL: the package in a clean $release root (kept: $clean)"; return 1; }
  remove_root "$clean"

  # This machine's own release: the package unpacks and runs here too, without installing.
  # shellcheck disable=SC1091
  if [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = "$release" ]; then
    mkdir "$work/unpacked"
    dpkg-deb -x "$out/$deb" "$work/unpacked" || { echo "FAIL: $deb does not unpack here"; return 1; }
    "$work/unpacked/usr/bin/quorvin-open" --key "$root/tests/fixtures/keys/dev-builtin-sealing-private.pem" \
      "$root/tests/fixtures/vectors/machine.sealed" 2>/dev/null |
      cmp -s - "$root/tests/fixtures/vectors/machine.json" ||
      { echo "FAIL: $deb, unpacked here, does not open the vector"; return 1; }
    apt-get install -s -q "$out/$deb" >"$work/simulated" 2>&1 ||
      { redact <"$work/simulated" | tail -n 10; echo "FAIL: $deb would not install here"; return 1; }
    echo "this machine ($release): $deb unpacks, opens the vector and would install (apt-get -s)"
  fi
  step "passed: build/packages/$deb"
}

# Every release side by side, then each one's log in turn. (A function, read whole before it
# runs, so that editing this file during a run changes nothing of it.)
main() {
  local pids=() passed=() skipped=() failed=() r i code name
  for r in "${releases[@]}"; do
    run_release "$r" >"$out/${r%%:*}.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!releases[@]}"; do
    wait "${pids[i]}"
    code=$?
    name=${releases[i]%%:*}
    echo "=== $name (build/packages/$name.log)"
    cat "$out/$name.log"
    case $code in
      0) passed+=("$name") ;;
      77) skipped+=("$(grep -m 1 '^SKIP: ' "$out/$name.log" | sed 's/^SKIP: //')") ;;
      *) failed+=("$name") ;;
    esac
  done
  echo "=== $((SECONDS - start)) s; passed: ${passed[*]:-none}; skipped: ${#skipped[@]}; failed: ${failed[*]:-none}"
  if [ ${#failed[@]} -gt 0 ]; then return 1; fi
  if [ ${#skipped[@]} -gt 0 ]; then
    (IFS=';'; echo "SKIP: ${skipped[*]}" | sed 's/;/; /g')
    return 77
  fi
  return 0
}
main; exit $?
