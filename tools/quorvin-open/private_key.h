#pragma once
// The reader's private-key operations behind one small interface: OpenSSL's libcrypto in
// the native build, mbed TLS in the Windows build (CMake picks the source file).

#include <cstddef>
#include <memory>
#include <string>

#include "tools/quorvin-open/open_status.h"

constexpr std::size_t kPrivateKeyBlockSize = 128;

// One worker's means of opening blocks: its own copy of the key, with its own blinding
// values and random generator, so that workers share nothing that changes.
class CBlockOpener {
 public:
  virtual ~CBlockOpener() = default;
  // Raw RSA private operation (blinded) on the kPrivateKeyBlockSize bytes at in, written to
  // out (as many bytes); false when the block is not below the modulus or the operation fails.
  virtual bool OpenBlock(const unsigned char* in, unsigned char* out) = 0;
};

// A private key parsed once; never changes after loading, so any thread may make openers.
class CPrivateKey {
 public:
  virtual ~CPrivateKey() = default;
  // A new opener for one thread; null when its copy or random generator cannot be set up.
  virtual std::unique_ptr<CBlockOpener> NewBlockOpener() const = 0;
  // The SHA-256 digest of the public half's DER SubjectPublicKeyInfo as "SHA-256 " and 64
  // lower-case hexadecimal digits: the form the release's BUILDINFO.txt lists keys in.
  virtual const std::string& Fingerprint() const = 0;
};

// Parses a PEM private key text (never asks for a pass phrase). Gives kOpened and sets *key,
// or kKeyUnreadable (not a readable private key) or kKeyNotRsa1024, leaving *key as it was;
// *cause (when given) then says which: see DescribeUnparsedKey, "not an RSA key", or "an
// RSA key of N bits, not 1024".
OpenStatus LoadPrivateKey(const std::string& pem, std::unique_ptr<CPrivateKey>* key,
                          std::string* cause = nullptr);

// Why a key text that the library does not take as a private key is none: "a public key,
// ...", "an encrypted key, ...", "not a PEM text, ..." or "a PEM text that does not parse
// as a private key". Both libraries' loaders use it, so that they say the same.
std::string DescribeUnparsedKey(const std::string& text);

// True when text has a PEM BEGIN line at all; a DER key has none.
bool LooksLikePem(const std::string& text);

// "SHA-256 " and the lower-case hexadecimal digits of a 32-byte digest.
std::string FormatKeyFingerprint(const unsigned char (&digest)[32]);
