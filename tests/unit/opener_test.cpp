#include "tools/quorvin-open/opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activation/sealing.h"
#include "opener_fixtures.h"
#include "sealing_fixtures.h"
#include "tools/quorvin-open/document_check.h"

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
      {"cut short", sample.substr(0, sample.size() - 4), key, OpenStatus::kNotWholeBlocks},
      {"three bytes", "Zm9v", key, OpenStatus::kNotWholeBlocks},
      {"key not PEM", sample, "no key here", OpenStatus::kKeyUnreadable},
      {"public half as key", sample, ReadDevelopmentPublicKey("builtin"),
       OpenStatus::kKeyUnreadable},
      // Only the headers matter: a reader that asked for the pass phrase would wait at a
      // terminal instead of refusing.
      {"encrypted key", sample,
       "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
       "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n" +
           std::string(64, 'A') + "\n-----END RSA PRIVATE KEY-----\n",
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

// The test vectors that docs/format.md gives other implementations (and the program-run
// tests use): each document is what this program prints, its sealed file what it writes
// for that document under the development key, and each opens and checks.
TEST(Opener, TestVectorsAreWhatTheProgramWrites) {
  EXPECT_EQ(ReadFixture("vectors/machine.json"), BuildActivationDocument(MachineValues()));
  for (const std::string name : {"machine", "quoting"}) {
    const std::string document = ReadFixture("vectors/" + name + ".json");
    const std::string sealed = ReadFixture("vectors/" + name + ".sealed");
    EXPECT_EQ(SealText(document), sealed) << name;
    OpenedDocument opened;
    ASSERT_EQ(OpenSealedText(sealed, DevelopmentPrivateKey(), &opened), OpenStatus::kOpened)
        << name;
    EXPECT_EQ(opened.document, document) << name;
    std::vector<std::string> findings;
    EXPECT_TRUE(CheckActivationDocument(opened, &findings)) << name << ": " << findings[0];
  }
}

// Editors and upload forms end files with line endings; nothing else is let through.
TEST(Opener, IgnoresLineEndingsAtTheEndOnly) {
  const std::string sample = ReadFixture("sealed/sample-document.sealed");
  const std::string half = sample.substr(0, 428);
  struct {
    const char* what;
    std::string text;
    OpenStatus status;
  } const cases[] = {
      {"line feed", sample + "\n", OpenStatus::kOpened},
      {"carriage return and line feed", sample + "\r\n", OpenStatus::kOpened},
      {"several", sample + "\r\n\n\r\r\n", OpenStatus::kOpened},
      {"only line endings", "\r\n\n", OpenStatus::kEmptyFile},
      {"line ending first", "\n" + sample, OpenStatus::kNotBase64},
      {"line broken inside", half + "\r\n" + sample.substr(half.size()), OpenStatus::kNotBase64},
      {"blank at the end", sample + " ", OpenStatus::kNotBase64},
      {"tab at the end", sample + "\t", OpenStatus::kNotBase64},
      {"blank after the line ending", sample + "\n ", OpenStatus::kNotBase64},
      {"zero byte at the end", sample + std::string(1, '\0'), OpenStatus::kNotBase64},
      {"line ending before padding",
       sample.substr(0, sample.size() - 1) + "\n=", OpenStatus::kNotBase64},
  };
  for (const auto& c : cases) {
    OpenedDocument opened;
    EXPECT_EQ(OpenSealedText(c.text, DevelopmentPrivateKey(), &opened), c.status) << c.what;
    if (c.status == OpenStatus::kOpened) {
      EXPECT_EQ(opened.document, ReadFixture("sealed/sample-document.json")) << c.what;
    }
  }
}

// Files at the limit are decoded; one byte more is refused before decoding, as a text and
// as a file, whatever the content.
TEST(Opener, RefusesFilesOverTheSizeLimit) {
  const CScratchFolder folder;
  const std::string zeros(kMaxSealedFileSize, 'A');  // Base64 of zero bytes: whole blocks
  struct {
    const char* what;
    std::string content;
    OpenStatus read;
    OpenStatus open;
  } const cases[] = {
      {"at the limit", zeros, OpenStatus::kOpened, OpenStatus::kWrongKey},
      {"one byte over", zeros + "A", OpenStatus::kTooLarge, OpenStatus::kTooLarge},
      {"over by a line ending", zeros + "\n", OpenStatus::kTooLarge, OpenStatus::kTooLarge},
      {"far over, no Base64", std::string(3 * kMaxSealedFileSize, '!'), OpenStatus::kTooLarge,
       OpenStatus::kTooLarge},
      {"largest the program writes, with a line ending",
       SealText(JsonDocumentOfLength(58 * 128)) + "\r\n", OpenStatus::kOpened, OpenStatus::kOpened},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write("file", c.content);
    std::string content = "left over";
    EXPECT_EQ(ReadSealedFile(path, &content), c.read) << c.what;
    EXPECT_EQ(content, c.read == OpenStatus::kOpened ? c.content : "") << c.what;
    OpenedDocument opened;
    EXPECT_EQ(OpenSealedText(c.content, DevelopmentPrivateKey(), &opened), c.open) << c.what;
    EXPECT_EQ(
        OpenSealedFile(path, QUORVIN_FIXTURES_DIR "/keys/dev-builtin-sealing-private.pem", &opened),
        c.open)
        << c.what;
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
  // Looking for the member must not add it to a document that lacks it.
  ASSERT_EQ(OpenSealedText(SealText("{\"a\" : 1}"), DevelopmentPrivateKey(), &opened),
            OpenStatus::kOpened);
  EXPECT_EQ(opened.root.getMemberNames(), std::vector<std::string>{"a"});
}

TEST(Opener, ReportsUnreadableFiles) {
  const std::string fixtures = QUORVIN_FIXTURES_DIR;
  const std::string sample = fixtures + "/sealed/sample-document.sealed";
  const std::string key = fixtures + "/keys/dev-builtin-sealing-private.pem";
  const std::string missing = fixtures + "/sealed/no-such-file";
  OpenedDocument opened;
  EXPECT_EQ(OpenSealedFile(missing, key, &opened), OpenStatus::kFileUnreadable);
  EXPECT_EQ(OpenSealedFile(fixtures + "/sealed", key, &opened), OpenStatus::kFileUnreadable);
  EXPECT_EQ(OpenSealedFile(sample, missing, &opened), OpenStatus::kKeyUnreadable);
  EXPECT_EQ(OpenSealedFile(sample, key, &opened), OpenStatus::kOpened);
}

}  // namespace
