#include "device/hex_digits.h"
#include "reader/keys/private_key.h"

bool LooksLikePem(const std::string& text) { return text.find("-----BEGIN ") != std::string::npos; }

std::string DescribeUnparsedKey(const std::string& text) {
  if (text.find("-----BEGIN PUBLIC KEY-----") != std::string::npos ||
      text.find("-----BEGIN RSA PUBLIC KEY-----") != std::string::npos) {
    return "a public key; opening needs the private half";
  }
  if (text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
      text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos) {
    return "an encrypted key; no pass phrase is asked for, so store it unencrypted "
           "(openssl pkey -in KEY -out PLAIN.pem)";
  }
  if (!LooksLikePem(text)) {
    return "not a PEM text (DER or another form); convert it "
           "(openssl pkey -inform DER -in KEY -out KEY.pem)";
  }
  return "a PEM text that does not parse as a private key";
}

std::string FormatKeyFingerprint(const unsigned char (&digest)[32]) {
  std::string text = "SHA-256 ";
  for (const unsigned char byte : digest) {
    text += LowerHexDigit(byte >> 4);
    text += LowerHexDigit(byte);
  }
  return text;
}
