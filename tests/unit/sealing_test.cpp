#include "activation/sealing.h"

#include <gtest/gtest.h>
#include <mbedtls/bignum.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>

#include <string>
#include <vector>

#include "activation/base64.h"
#include "activation/sealing_key_loading.h"
#include "sealing_fixtures.h"

namespace {

// Seals into a heap buffer of exactly kSealedTextSize bytes, so that ASan sees any overrun.
std::string Seal(const std::string& document, const char* keySlot = nullptr) {
  // Not cleared: the sealing clears it, so a refusal leaves no stale text.
  std::vector<char> out(kSealedTextSize, 'x');
  if (keySlot == nullptr) {
    SealDocument(document.c_str(), out.data());
  } else {
    SealDocumentWithKey(keySlot, document.c_str(), out.data());
  }
  EXPECT_NE(std::find(out.begin(), out.end(), '\0'), out.end());
  return std::string(out.data());
}

std::string DecodeOrFail(const std::string& text) {
  std::string bytes;
  EXPECT_TRUE(DecodeBase64(text, &bytes));
  return bytes;
}

// A JSON object of exactly length bytes (length at least 9), so that the opener accepts it.
std::string JsonDocumentOfLength(std::size_t length) {
  std::string document = "{\"k\":\"" + std::string(length - 8, 'x') + "\"}";
  return document;
}

TEST(Sealing, TextLengthFollowsTheBlockCount) {
  EXPECT_EQ(Seal(""), "");
  for (std::size_t length = 1; length <= 384; ++length) {
    const std::string text = Seal(std::string(length, 'a'));
    const std::size_t blocks = (length + 127) / 128;
    const std::size_t expected[] = {0, 172, 344, 512};
    const char* const ending[] = {"", "=", "==", ""};
    ASSERT_EQ(text.size(), expected[blocks]) << length;
    const std::size_t padding = std::strlen(ending[blocks]);
    EXPECT_EQ(text.substr(text.size() - padding), ending[blocks]) << length;
    EXPECT_NE(text[text.size() - padding - 1], '=') << length;
  }
}

TEST(Sealing, OnlyDocumentsThatFitAreSealed) {
  EXPECT_EQ(kMaxSealedTextLength, 9900u);
  EXPECT_EQ(Seal(std::string(58 * 128, 'a')).size(), kMaxSealedTextLength);
  for (std::size_t length : {58 * 128 + 1, 59 * 128, 78 * 128, 79 * 128, 20000}) {
    EXPECT_EQ(Seal(std::string(length, 'a')), "") << length;
  }
}

TEST(Sealing, SameDocumentGivesTheSameText) {
  const std::string document = ReadFixture("sealed/sample-document.json");
  EXPECT_EQ(Seal(document), Seal(document));
}

// The fixture was sealed block by block by another RSA implementation with the development
// key, so this pins the block layout, the byte order and the Base64 text.
TEST(Sealing, MatchesAnIndependentlySealedFile) {
  const KeySlot slot(ReadDevelopmentPublicKey("builtin"));
  EXPECT_EQ(Seal(ReadFixture("sealed/sample-document.json"), slot.bytes),
            ReadFixture("sealed/sample-document.sealed"));
}

TEST(Sealing, OpensWithThePrivateKeyToTheDocument) {
  const KeySlot slot(ReadDevelopmentPublicKey("builtin"));
  const std::string privateKey = ReadDevelopmentPrivateKey("builtin");
  // Lengths at, just below and above block ends, up to the longest that is sealed.
  for (std::size_t length : {9, 127, 128, 129, 255, 256, 1000, 58 * 128}) {
    const std::string document = JsonDocumentOfLength(length);
    OpenedDocument opened;
    ASSERT_EQ(OpenSealedText(Seal(document, slot.bytes), privateKey, &opened), OpenStatus::kOpened)
        << length;
    EXPECT_EQ(opened.document, document) << length;
  }
}

TEST(Sealing, DocumentsSharingTheirFirstBlockShareTheFirstResultBlock) {
  const std::string head(128, 'h');
  const std::string first = DecodeOrFail(Seal(head + "one"));
  const std::string second = DecodeOrFail(Seal(head + "another tail"));
  ASSERT_EQ(first.size(), 256u);
  ASSERT_EQ(second.size(), 256u);
  EXPECT_EQ(first.substr(0, 128), second.substr(0, 128));
  EXPECT_NE(first.substr(128), second.substr(128));
}

// A block whose value is not below the modulus cannot be sealed; a document with such a block
// is not sealed at all rather than sealed with a block nobody can open.
TEST(Sealing, BlockAboveTheModulusSealsNothing) {
  const std::string high(1, '\xff');
  for (const std::string& document :
       {high + "rest", std::string(128, 'a') + high + "rest", std::string(256, 'a') + high}) {
    EXPECT_EQ(Seal(document), "") << document.size();
  }
  // A high byte elsewhere in a block keeps the block below the modulus.
  EXPECT_EQ(Seal("a" + high).size(), 172u);
}

TEST(SealingKeys, ChoiceFollowsTheServerNames) {
  const char builtIn[] = "built-in key";
  const char other[] = "other key";
  struct {
    const char* configured;
    const char* builtInName;
    const char* chosen;
  } const cases[] = {
      {"activation.example", "activation.example", builtIn},
      {"activation.example", "activation.example2", other},
      {"Activation.example", "activation.example", other},
      {"", "", builtIn},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseSealingKey(c.configured, c.builtInName, builtIn, other), c.chosen)
        << c.configured << " / " << c.builtInName;
  }
}

TEST(SealingKeys, SlotsThatHoldNoUsableKeySealNothing) {
  const std::string pem = ReadDevelopmentPublicKey("builtin");
  std::string wrongLabel = pem;
  wrongLabel.replace(wrongLabel.find("PUBLIC"), 6, "PUBLIK");
  std::string wrongAlgorithm = pem;
  wrongAlgorithm[27 + 14] = 'X';  // inside the rsaEncryption identifier
  const std::string cases[] = {"",         "not a key",    pem.substr(0, 200),
                               wrongLabel, wrongAlgorithm, ReadFixture("keys/rsa512-public.pem")};
  for (const std::string& text : cases) {
    const KeySlot slot(text);
    mbedtls_pk_context container;
    EXPECT_EQ(LoadSealingKeySlot(slot.bytes, &container), nullptr) << text;
    mbedtls_pk_free(&container);
    EXPECT_EQ(Seal("{}", slot.bytes), "") << text;
  }
}

TEST(SealingKeys, BuiltInSlotsHoldTheirPemAndTwoZeroBytes) {
  for (const char* slot : {BuiltInServerSealingKey, OtherServerSealingKey}) {
    EXPECT_EQ(std::strlen(slot), 270u);
    EXPECT_EQ(slot[270], '\0');
    EXPECT_EQ(slot[271], '\0');
    mbedtls_pk_context container;
    mbedtls_rsa_context* rsa = LoadSealingKeySlot(slot, &container);
    ASSERT_NE(rsa, nullptr);
    EXPECT_EQ(mbedtls_rsa_check_pubkey(rsa), 0);
    mbedtls_pk_free(&container);
  }
}

// The default build seals with the development key; a build configured with release keys
// has no private half here to compare with.
TEST(SealingKeys, DefaultKeyMatchesTheDevelopmentPrivateKey) {
  if (std::string(BuiltInServerSealingKey) != ReadDevelopmentPublicKey("builtin") ||
      std::string(ConfiguredServerName) != BuiltInServerName) {
    GTEST_SKIP() << "built with other sealing keys or server names";
  }
  const std::string document = JsonDocumentOfLength(300);
  OpenedDocument opened;
  EXPECT_EQ(OpenSealedText(Seal(document), ReadDevelopmentPrivateKey("builtin"), &opened),
            OpenStatus::kOpened);
  EXPECT_EQ(opened.document, document);
  EXPECT_EQ(OpenSealedText(Seal(document), ReadDevelopmentPrivateKey("other"), &opened),
            OpenStatus::kWrongKey);
}

}  // namespace
