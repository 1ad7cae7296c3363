#!/usr/bin/env bash
# The zip's guide (res/release-README.txt) says what the programs and the README say: the
# front-end's exit codes (its usage texts are their source) in both languages and in the
# README's administrators' table, the default path, a certutil line for each program and
# script the zip ships, and the checksum command that holds where the zip is unpacked.
. "$(dirname "$0")/release-env.sh"
guide=$REPO/res/release-README.txt
codes() { grep -o "$1" | grep -o '[0-9]\+' | LC_ALL=C sort -n | tr '\n' ' '; }

# The codes listed by the front-end's help in one language (kUsageEnglish, kUsageChinese).
usage_codes() {
  sed -n "/^const wchar_t kUsage$1\[\] =/,/;\$/p" "$REPO/tools/cli/front_end.cpp" | codes '^ *L"  [0-9]\+ '
}
front_end=$(usage_codes English)
[ -n "$front_end" ] || fail "no exit codes read from the front-end's usage text"
[ "$(usage_codes Chinese)" = "$front_end" ] ||
  fail "the front-end's Chinese usage lists exit codes '$(usage_codes Chinese)', its English '$front_end'"
for language in 中文 English; do
  said=$(awk -v l="== $language ==" '/^== / { on = ($0 == l) } on' "$guide" | codes '^    [0-9]\+ ')
  [ "$said" = "$front_end" ] || fail "$language guide lists exit codes '$said', the front-end '$front_end'"
done
# The administrators' table adds the script's own 9009.
table=$(sed -n '/^## For administrators/,/^## Release/p' "$REPO/README.md" | codes '^| [0-9]\+ |' |
  sed 's/9009 //')
[ "$table" = "$front_end" ] || fail "README's table lists exit codes '$table', the front-end '$front_end'"

default=$(sed -n 's/.*kDefaultActivationPath\[\] = L"\(.*\)";/\1/p' "$REPO/activation/pipeline.h" |
  sed 's/\\\\/\\/g')
[ "$(grep -cF "$default" "$guide")" -ge 4 ] || fail "the guide does not give the default path $default"
shipped=$(sed -n 's/^files=(\(.*\))$/\1/p' "$REPO/scripts/release.sh")
[ -n "$shipped" ] || fail "no list of the zip's files in scripts/release.sh"
for file in $shipped; do
  [ "$file" = README.txt ] && continue
  [ "$(grep -cF "certutil -hashfile $file SHA256" "$guide")" = 2 ] ||
    fail "the guide has no certutil line for $file in both languages"
done
[ "$(grep -cF 'sha256sum -c --ignore-missing SHA256SUMS' "$guide")" = 2 ] &&
  grep -qF 'sha256sum -c --ignore-missing SHA256SUMS' "$REPO/README.md" ||
  fail "the guide or the README lacks sha256sum -c --ignore-missing SHA256SUMS"
finish
