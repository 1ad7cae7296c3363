#pragma once
// The reader's private-key operations behind one small interface: OpenSSL's libcrypto in
// the native build, mbed TLS in the Windows build (CMake picks the source file).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "reader/open_status.h"

constexpr std::size_t kPrivateKeyBlockSize = 128;

// One worker's means of opening blocks: its own copy of the key, with its own blinding
// values and random generator, so that workers share nothing that changes.
class CBlockOpener {
 public:
  virtual ~CBlockOpener() = default;
  // Raw RSA private operation (blinded) on the kPrivateKeyBlockSize bytes at in, written to
  // out (as many bytes); false when the block is not below the modulus or the operation fails.
  virtual bool OpenBlock(const unsigned char* in, unsigned char* out) = 0;
  // The same for count blocks in a row, stopping at the first that does not open: how many
  // opened. The key holder's stand-in (key_process.h) sends them in one message.
  virtual std::size_t OpenBlocks(const unsigned char* in, unsigned char* out, std::size_t count) {
    std::size_t opened = 0;
    while (opened < count &&
           OpenBlock(in + opened * kPrivateKeyBlockSize, out + opened * kPrivateKeyBlockSize)) {
      ++opened;
    }
    return opened;
  }
  // True when one call for a whole file costs less than one for its first block and one for
  // the rest (the key holder's stand-in: one message instead of two).
  virtual bool PrefersWholeFiles() const { return false; }
  // Told the decoded blocks of the next few files this opener will open whole, in order;
  // the key holder's stand-in opens them in one message.
  virtual void Prefetch(const std::vector<const std::string*>& files) { (void)files; }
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

// A private key on a PKCS#11 token, named by an RFC 7512 URI: "pkcs11:" path attributes
// (token, object, id, serial, manufacturer, model, type=private) and the query's
// pin-source, a file URI of this machine (file:PATH, file:///PATH, file://localhost/PATH).
// Values are percent-decoded; names are matched as written, in lower case, except that
// pin-value in any spelling is refused.
struct TokenUriValue {
  bool has = false;
  std::string value;
};
struct TokenKeyUri {
  TokenUriValue token, object, id, serial, manufacturer, model;
  std::string pinFile;  // the path of pin-source
};

// True when key names a token's key ("pkcs11:...") rather than a PEM file.
bool IsTokenKeyUri(const std::string& key);

// Parses text into *uri; false with *cause naming what is wrong. A PIN in the URI itself
// (pin-value) is refused: command lines show in the process list. No cause holds a value
// of pin-value.
bool ParseTokenKeyUri(const std::string& text, TokenKeyUri* uri, std::string* cause);

// The URI as messages show it: the value of every attribute whose name reads pin-value,
// in any case or percent-encoded, hidden as "...".
std::string TokenKeyUriForMessages(const std::string& text);

// A PIN as read from its file, in a buffer of its own that is wiped when the object goes,
// on every path out of its owner: never copied into a string or left in freed memory.
class CTokenPin {
 public:
  // A PIN and its line ending; anything longer is no PIN file.
  static constexpr std::size_t kMaxFileSize = 4096;
  CTokenPin() = default;
  ~CTokenPin() { Wipe(); }
  CTokenPin(const CTokenPin&) = delete;
  CTokenPin& operator=(const CTokenPin&) = delete;

  const char* Text() const { return m_text; }  // zero-terminated
  std::size_t Size() const { return m_size; }
  // Zeroes every byte of the buffer, in a way the compiler keeps.
  void Wipe();

 private:
  friend bool ReadTokenPin(const TokenKeyUri& uri, CTokenPin* pin, std::string* cause);
  char m_text[kMaxFileSize + 2] = {};  // one byte past the limit, and a terminator
  std::size_t m_size = 0;
};

// Reads the PIN from uri's pin-source file (its first line) into *pin; false with *cause,
// *pin then wiped.
bool ReadTokenPin(const TokenKeyUri& uri, CTokenPin* pin, std::string* cause);

// Logs in to the token of the PKCS#11 module at modulePath and finds the private key uri
// names; the key never leaves the token, each block is opened on it (CKM_RSA_X_509). Gives
// kOpened and sets *key, or kKeyUnreadable (a URI that does not parse, a PIN file that
// cannot be read, a module that does not load, no such token, a wrong PIN, no such key) or
// kKeyNotRsa1024, with *cause saying which.
OpenStatus LoadTokenPrivateKey(const std::string& uri, const std::string& modulePath,
                               std::unique_ptr<CPrivateKey>* key, std::string* cause);
