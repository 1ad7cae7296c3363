/* The mbed TLS 3.6 configuration of the Windows build (scripts/build-windows-deps.sh passes it
 * as MBEDTLS_CONFIG_FILE, and cmake/Dependencies.cmake gives the programs the same one). It
 * takes the place of mbedtls/mbedtls_config.h; mbed TLS's build_info.h adjusts and checks it.
 * Only what the programs and the Windows reader call: the RSA public operation on a PEM public
 * key (sealing), the RSA private operation on a PEM or PKCS#8 private key with a random
 * generator for blinding and the public half written out for its fingerprint (the reader).
 * No TLS, no X.509, no PSA (3.6's RSA and pk layer run on the legacy modules without it), no
 * ciphers beyond the AES that CTR_DRBG runs on, no file access. Encrypted private keys are
 * refused by the reader before they reach the parser, so neither PEM decryption nor
 * PKCS#5/PKCS#12 is built. */
#ifndef QUORVIN_MBEDTLS_CONFIG_H
#define QUORVIN_MBEDTLS_CONFIG_H

/* The platform: x86-64 assembly for bignum multiplication; the platform layer, which mbed TLS
 * requires on Windows for its snprintf. */
#define MBEDTLS_HAVE_ASM
#define MBEDTLS_PLATFORM_C

/* RSA with PKCS#1 v1.5 (the pk layer's RSA wrappers need a padding). */
#define MBEDTLS_BIGNUM_C
#define MBEDTLS_OID_C
#define MBEDTLS_RSA_C
#define MBEDTLS_PKCS1_V15
#define MBEDTLS_MD_C
#define MBEDTLS_SHA256_C

/* Keys: DER and PEM public and private keys, and the public half written out as DER. */
#define MBEDTLS_ASN1_PARSE_C
#define MBEDTLS_ASN1_WRITE_C
#define MBEDTLS_BASE64_C
#define MBEDTLS_PEM_PARSE_C
#define MBEDTLS_PK_C
#define MBEDTLS_PK_PARSE_C
#define MBEDTLS_PK_WRITE_C

/* Elliptic-curve keys are parsed only so that the reader can say an EC key is not an RSA
 * key; the NIST curves cover the EC keys that tools write by default. Nothing signs,
 * verifies or agrees keys with them. */
#define MBEDTLS_ECP_C
#define MBEDTLS_ECP_DP_SECP256R1_ENABLED
#define MBEDTLS_ECP_DP_SECP384R1_ENABLED
#define MBEDTLS_ECP_DP_SECP521R1_ENABLED
#define MBEDTLS_ECP_NIST_OPTIM

/* The random generator behind RSA blinding: AES (software only, no AES-NI detection). */
#define MBEDTLS_AES_C
#define MBEDTLS_CTR_DRBG_C
#define MBEDTLS_ENTROPY_C

#endif /* QUORVIN_MBEDTLS_CONFIG_H */
