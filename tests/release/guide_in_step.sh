#!/usr/bin/env bash
# The zip's guide (res/release-README.txt) says what the programs and the release page say:
# the default path, a certutil line and a Get-FileHash entry for each program and script the
# zip ships, and the checksum command that holds where the zip is unpacked. (Its exit codes are kept in step
# with docs/using.md by a unit test.)
. "$(dirname "$0")/release-env.sh"
guide=$REPO/res/release-README.txt
default=$(sed -n 's/.*kDefaultActivationPath\[\] = L"\(.*\)";/\1/p' "$REPO/activation/pipeline.h" |
  sed 's/\\\\/\\/g')
[ "$(grep -cF "$default" "$guide")" -ge 4 ] || fail "the guide does not give the default path $default"
shipped=$(sed -n 's/^files=(\(.*\))$/\1/p' "$REPO/scripts/release.sh")
[ -n "$shipped" ] || fail "no list of the zip's files in scripts/release.sh"
get_file_hash=$(grep -F 'Get-FileHash ' "$guide")
[ "$(wc -l <<<"$get_file_hash")" = 2 ] || fail "the guide has no Get-FileHash line in both languages"
for file in $shipped; do
  # The texts (the guide, the licence and its notice) are listed in SHA256SUMS only.
  [[ $file == *.txt ]] && continue
  [ "$(grep -cF "certutil -hashfile $file SHA256" "$guide")" = 2 ] ||
    fail "the guide has no certutil line for $file in both languages"
  [ "$(grep -cE "[ ,]$file(,|\$)" <<<"$get_file_hash")" = 2 ] ||
    fail "the guide's Get-FileHash lines do not name $file in both languages"
done
[ "$(grep -cF 'sha256sum -c --ignore-missing SHA256SUMS' "$guide")" = 2 ] &&
  grep -qF 'sha256sum -c --ignore-missing SHA256SUMS' "$REPO/docs/release.md" ||
  fail "the guide or docs/release.md lacks sha256sum -c --ignore-missing SHA256SUMS"
finish
