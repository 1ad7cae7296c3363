#pragma once
// Fixture files for the sealing and opening tests: development key pairs and a sample file.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "activation/sealing_keys.h"
#include "reader/opener.h"
#include "tests/support/opener_support.h"

inline std::string ReadFixture(const std::string& relativePath) {
  std::string content;
  EXPECT_TRUE(ReadWholeFile(std::string(QUORVIN_FIXTURES_DIR) + "/" + relativePath, &content))
      << relativePath;
  return content;
}

// The development public keys live with the sources, not among the fixtures.
inline std::string ReadDevelopmentPublicKey(const char* name) {
  return ReadFixture(std::string("../../activation/keys/dev-") + name + "-sealing-public.pem");
}

inline std::string ReadDevelopmentPrivateKey(const char* name) {
  return ReadFixture(std::string("keys/dev-") + name + "-sealing-private.pem");
}

// A key slot as the build lays it out: the PEM text, zero-padded to the slot size.
struct KeySlot {
  char bytes[kSealingKeySlotSize] = {};
  explicit KeySlot(const std::string& pem) {
    EXPECT_LT(pem.size(), sizeof bytes);
    std::memcpy(bytes, pem.data(), std::min(pem.size(), sizeof bytes - 1));
  }
};
