// What the OpenSSL-based key backends share: the key file's (private_key_openssl.cpp) and the
// token's (private_key_pkcs11.cpp), which both hold an EVP_PKEY.
#pragma once

#include <openssl/evp.h>

#include <string>

// The "SHA-256 <hex>" fingerprint of key's public half (FormatKeyFingerprint); empty when
// the public half cannot be written out.
std::string FingerprintOfPublicHalf(EVP_PKEY* key);
