#include "tools/quorvin-open/opener.h"

#include <gtest/gtest.h>

#include <string>

#include "activation/sealing.h"
#include "sealing_fixtures.h"

namespace {

TEST(Opener, DecodesOnlyWellFormedBase64) {
  struct {
    const char* text;
    bool decodes;
    const char* bytes;
  } const cases[] = {
      {"", true, ""},
      {"Zg==", true, "f"},
      {"Zm8=", true, "fo"},
      {"Zm9vYmFy", true, "foobar"},
      {"Zm9vYg==", true, "foob"},
      {"Zg=", false, ""},       // not whole groups
      {"Z===", false, ""},      // three padding characters
      {"Zg==Zg==", false, ""},  // padding before the end
      {"Zh==", false, ""},      // bits the padding drops are not zero
      {"Zm9v\n", false, ""},    // a line ending
      {"Zm 9", false, ""},
      {"Zm-_", false, ""},  // the URL alphabet
  };
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(DecodeBase64(c.text, &bytes), c.decodes) << c.text;
    if (c.decodes) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

TEST(Opener, OpensTheSampleFileAndItsDeviceInfo) {
  OpenedDocument opened;
  ASSERT_EQ(OpenSealedText(ReadFixture("sealed/sample-document.sealed"),
                           ReadDevelopmentPrivateKey("builtin"), &opened),
            OpenStatus::kOpened);
  EXPECT_EQ(opened.document, ReadFixture("sealed/sample-document.json"));
  ASSERT_TRUE(opened.hasDeviceInfo);
  EXPECT_EQ(opened.deviceInfo, ReadFixture("sealed/sample-device-info.json"));
}

TEST(Opener, ReportsEachKindOfBadInput) {
  const std::string sample = ReadFixture("sealed/sample-document.sealed");
  const std::string key = ReadDevelopmentPrivateKey("builtin");
  const KeySlot slot(ReadDevelopmentPublicKey("builtin"));
  char notJson[kSealedTextSize] = {};
  SealDocumentWithKey(slot.bytes, "this is no JSON object", notJson);
  char jsonArray[kSealedTextSize] = {};
  SealDocumentWithKey(slot.bytes, "[1, 2, 3]", jsonArray);
  std::string allOnes;
  for (int i = 0; i < 42; ++i) allOnes += "////";
  allOnes += "//8=";  // 128 bytes of 0xFF: above every 1024-bit modulus

  struct {
    const char* what;
    std::string sealed;
    std::string key;
    OpenStatus status;
  } const cases[] = {
      {"empty file", "", key, OpenStatus::kEmptyFile},
      {"not Base64", "this is not Base64!", key, OpenStatus::kNotBase64},
      {"line ending added", sample + "\r\n", key, OpenStatus::kNotBase64},
      {"cut short", sample.substr(0, sample.size() - 4), key, OpenStatus::kNotWholeBlocks},
      {"three bytes", "Zm9v", key, OpenStatus::kNotWholeBlocks},
      {"key not PEM", sample, "no key here", OpenStatus::kKeyUnreadable},
      {"public half as key", sample, ReadDevelopmentPublicKey("builtin"),
       OpenStatus::kKeyUnreadable},
      {"RSA-2048 key", sample, ReadFixture("keys/dev-rsa2048-private.pem"),
       OpenStatus::kKeyNotRsa1024},
      {"EC key", sample, ReadFixture("keys/dev-ec-private.pem"), OpenStatus::kKeyNotRsa1024},
      {"other key", sample, ReadDevelopmentPrivateKey("other"), OpenStatus::kWrongKey},
      {"not JSON", notJson, key, OpenStatus::kWrongKey},
      {"JSON but no object", jsonArray, key, OpenStatus::kWrongKey},
      {"block above the modulus", allOnes, key, OpenStatus::kWrongKey},
  };
  for (const auto& c : cases) {
    OpenedDocument opened;
    EXPECT_EQ(OpenSealedText(c.sealed, c.key, &opened), c.status) << c.what;
    EXPECT_EQ(opened.document, "") << c.what;
    EXPECT_NE(std::string(DescribeOpenStatus(c.status)), "") << c.what;
  }
}

TEST(Opener, DocumentWithoutDeviceInfoHasNone) {
  const KeySlot slot(ReadDevelopmentPublicKey("builtin"));
  char sealed[kSealedTextSize] = {};
  SealDocumentWithKey(slot.bytes, "{\"deviceInfo\" : 5}\n", sealed);
  OpenedDocument opened;
  ASSERT_EQ(OpenSealedText(sealed, ReadDevelopmentPrivateKey("builtin"), &opened),
            OpenStatus::kOpened);
  EXPECT_EQ(opened.document, "{\"deviceInfo\" : 5}\n");
  EXPECT_FALSE(opened.hasDeviceInfo);
}

TEST(Opener, ReportsUnreadableFiles) {
  const std::string fixtures = QUORVIN_FIXTURES_DIR;
  const std::string sample = fixtures + "/sealed/sample-document.sealed";
  const std::string key = fixtures + "/keys/dev-builtin-sealing-private.pem";
  const std::string missing = fixtures + "/sealed/no-such-file";
  OpenedDocument opened;
  EXPECT_EQ(OpenSealedFile(missing, key, &opened), OpenStatus::kFileUnreadable);
  EXPECT_EQ(OpenSealedFile(sample, missing, &opened), OpenStatus::kKeyUnreadable);
  EXPECT_EQ(OpenSealedFile(sample, key, &opened), OpenStatus::kOpened);
}

}  // namespace
