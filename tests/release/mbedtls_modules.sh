#!/usr/bin/env bash
# The cross-built mbed TLS (3.6) holds only what the programs call: none of its libraries
# defines a TLS, X.509, PSA, networking, AES-NI or PKCS#5/#12 function (the code most of its
# advisories lie in), the crypto library still has what the sealing and the reader use, and
# the module list the SBOM names is the configuration's.
. "$(dirname "$0")/release-env.sh"
prefix=$REPO/build/windeps/prefix
defined() {
  x86_64-w64-mingw32-nm --defined-only -g "$@" 2>/dev/null | awk 'NF == 3 { print $3 }' | sort -u
}
symbols=$(defined "$prefix"/lib/libmbed*.a)
[ -n "$symbols" ] || { fail "no symbols in $prefix/lib/libmbed*.a"; finish; }
# absent code | a symbol prefix it would bring
absent=("TLS|mbedtls_ssl_" "X.509|mbedtls_x509" "PSA|psa_" "PSA (mbed TLS side)|mbedtls_psa_"
        "networking|mbedtls_net_" "AES-NI detection|mbedtls_aesni_" "PKCS#12 and PKCS#5|mbedtls_pkcs")
for entry in "${absent[@]}"; do
  IFS='|' read -r what prefix_of <<<"$entry"
  found=$(grep "^$prefix_of" <<<"$symbols" | head -n 3 | tr '\n' ' ')
  [ -z "$found" ] || fail "the libraries hold $what code: $found"
done
for needed in mbedtls_rsa_public mbedtls_rsa_private mbedtls_pk_parse_public_key mbedtls_pk_parse_key \
    mbedtls_pk_write_pubkey_der mbedtls_ctr_drbg_random mbedtls_entropy_func mbedtls_sha256 mbedtls_rsa_check_pubkey; do
  grep -qx "$needed" <<<"$symbols" || fail "the crypto library lacks $needed"
done
modules=$(sed -n 's/^#define MBEDTLS_\(.*\)_C$/\1/p' "$REPO/cmake/quorvin-mbedtls-config.h" | tr 'A-Z' 'a-z')
[ "$(cat "$prefix/share/quorvin/mbedtls-modules.txt" 2>/dev/null)" = "$modules" ] ||
  fail "the prefix records the modules '$(cat "$prefix/share/quorvin/mbedtls-modules.txt" 2>/dev/null | tr '\n' ' ')', the configuration names '$(tr '\n' ' ' <<<"$modules")' (rebuild with scripts/build-windows-deps.sh)"
finish
