#include "reader/opener.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../sealing_fixtures.h"
#include "activation/base64.h"
#include "activation/sealing.h"
#include "opener_fixtures.h"
#include "reader/document/document_check.h"

namespace {

TEST(Opener, OpensTheSampleFileAndItsDeviceInfo) {
  OpenedDocument opened;
  ASSERT_EQ(OpenSealedText(ReadFixture("sealed/sample-document.sealed"),
                           ReadDevelopmentPrivateKey("builtin"), &opened),
            OpenStatus::kOpened);
  EXPECT_EQ(opened.document, ReadFixture("sealed/sample-document.json"));
  ASSERT_TRUE(opened.hasDeviceInfo);
  EXPECT_EQ(opened.deviceInfo, ReadFixture("sealed/sample-device-info.json"));
}

// The PEM body of a key file as its DER bytes.
std::string DerOf(const std::string& pem) {
  std::string body;
  for (std::size_t at = pem.find('\n'); at != std::string::npos;) {
    const std::size_t end = pem.find('\n', at + 1);
    const std::string line = pem.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    if (line.rfind("-----", 0) != 0) body += line;
    at = end;
  }
  std::string der;
  EXPECT_TRUE(DecodeBase64(body, &der));
  return der;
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

  // The key's faults each say which they are, in the words the message line carries.
  const std::string publicKey = "a public key; opening needs the private half";
  const std::string encrypted =
      "an encrypted key; no pass phrase is asked for, so store it unencrypted "
      "(openssl pkey -in KEY -out PLAIN.pem)";
  const std::string notPem =
      "not a PEM text (DER or another form); convert it "
      "(openssl pkey -inform DER -in KEY -out KEY.pem)";
  struct {
    const char* what;
    std::string sealed;
    std::string key;
    OpenStatus status;
    std::string cause;
  } const cases[] = {
      {"empty file", "", key, OpenStatus::kEmptyFile, ""},
      {"not Base64", "this is not Base64!", key, OpenStatus::kNotBase64, ""},
      {"cut short", sample.substr(0, sample.size() - 4), key, OpenStatus::kNotWholeBlocks, ""},
      {"three bytes", "Zm9v", key, OpenStatus::kNotWholeBlocks, ""},
      {"key not PEM", sample, "no key here", OpenStatus::kKeyUnreadable, notPem},
      {"key in DER", sample, DerOf(key), OpenStatus::kKeyUnreadable, notPem},
      {"public half as key", sample, ReadDevelopmentPublicKey("builtin"),
       OpenStatus::kKeyUnreadable, publicKey},
      // Only the headers matter: a reader that asked for the pass phrase would wait at a
      // terminal instead of refusing.
      {"encrypted key", sample,
       "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
       "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n" +
           std::string(64, 'A') + "\n-----END RSA PRIVATE KEY-----\n",
       OpenStatus::kKeyUnreadable, encrypted},
      {"encrypted PKCS #8 key", sample,
       "-----BEGIN ENCRYPTED PRIVATE KEY-----\n" + std::string(64, 'A') +
           "\n-----END ENCRYPTED PRIVATE KEY-----\n",
       OpenStatus::kKeyUnreadable, encrypted},
      {"PEM that does not parse", sample,
       "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", OpenStatus::kKeyUnreadable,
       "a PEM text that does not parse as a private key"},
      {"RSA-2048 key", sample, ReadFixture("keys/dev-rsa2048-private.pem"),
       OpenStatus::kKeyNotRsa1024, "an RSA key of 2048 bits, not 1024"},
      {"EC key", sample, ReadFixture("keys/dev-ec-private.pem"), OpenStatus::kKeyNotRsa1024,
       "not an RSA key"},
      {"other key", sample, ReadDevelopmentPrivateKey("other"), OpenStatus::kWrongKey, ""},
      {"block above the modulus", allOnes, key, OpenStatus::kWrongKey, ""},
      // Text, not noise, comes out: the key is right, the text is no document.
      {"not JSON", notJson, key, OpenStatus::kForeignJson,
       "line 1, column 1: not a JSON object: an unexpected \"t\""},
      {"JSON but no object", jsonArray, key, OpenStatus::kForeignJson,
       "line 1, column 1: not a JSON object: an unexpected \"[\""},
  };
  for (const auto& c : cases) {
    OpenedDocument opened;
    EXPECT_EQ(OpenSealedText(c.sealed, c.key, &opened), c.status) << c.what;
    EXPECT_EQ(opened.document, "") << c.what;
    EXPECT_EQ(opened.fault, c.cause) << c.what;
    EXPECT_EQ(opened.keyIndex, c.status == OpenStatus::kForeignJson ? 0 : OpenedDocument::kNoKey)
        << c.what;
  }
}

// Openers of the development keys, in the order named.
struct KeyRing {
  std::vector<std::unique_ptr<CPrivateKey>> keys;
  std::vector<std::unique_ptr<CBlockOpener>> owned;
  std::vector<CBlockOpener*> openers;
  explicit KeyRing(const std::vector<const char*>& names) {
    for (const char* name : names) {
      std::unique_ptr<CPrivateKey> key;
      EXPECT_EQ(LoadPrivateKey(ReadDevelopmentPrivateKey(name), &key), OpenStatus::kOpened);
      owned.push_back(key->NewBlockOpener());
      openers.push_back(owned.back().get());
      keys.push_back(std::move(key));
    }
  }
};

std::string SealedWith(const char* keyName, const std::string& document) {
  const KeySlot slot(ReadDevelopmentPublicKey(keyName));
  std::vector<char> out(kSealedTextSize, '\0');
  SealDocumentWithKey(slot.bytes, document.c_str(), out.data());
  return out.data();
}

// Files sealed with either key open in one run, each with its own key, whichever order the
// keys come in; the documents this program writes and others alike.
TEST(Opener, OpensEachFileWithTheKeyThatOpensIt) {
  const std::string machine = BuildActivationDocument(MachineValues());
  const std::string other = "{\"a\" : \"1\"}";
  for (const auto& order :
       std::vector<std::vector<const char*>>{{"builtin", "other"}, {"other", "builtin"}}) {
    const KeyRing ring(order);
    for (const char* sealedWith : {"builtin", "other"}) {
      for (const std::string& document : {machine, other}) {
        const std::string where = std::string(sealedWith) + ", keys " + order[0] + " " + order[1] +
                                  ": " + document.substr(0, 12);
        OpenedDocument opened;
        ASSERT_EQ(OpenSealedText(SealedWith(sealedWith, document), ring.openers, &opened),
                  OpenStatus::kOpened)
            << where;
        EXPECT_EQ(opened.document, document) << where;
        ASSERT_LT(opened.keyIndex, order.size()) << where;
        EXPECT_STREQ(order[opened.keyIndex], sealedWith) << where;
      }
    }
  }
  // The fingerprint is the release tooling's: SHA-256 of the public half's DER.
  const KeyRing builtin({"builtin"});
  EXPECT_EQ(builtin.keys[0]->Fingerprint(),
            "SHA-256 65b5e7e506e6ad21fc6f2525919f791d5da58a73edf95f5cb3a1ecbc94654c96");
  // No key of the run opens it: a wrong key, as with one key.
  OpenedDocument opened;
  EXPECT_EQ(OpenSealedText(SealedWith("other", machine), builtin.openers, &opened),
            OpenStatus::kWrongKey);
  EXPECT_EQ(opened.keyIndex, OpenedDocument::kNoKey);
}

// The key that opens the first block is known; a later block that does not open is damage
// after sealing, named by its number, not a wrong key.
TEST(Opener, TellsDamageAfterSealingFromAWrongKey) {
  std::string blocks;
  ASSERT_TRUE(DecodeBase64(ReadFixture("vectors/machine.sealed"), &blocks));
  ASSERT_EQ(blocks.size(), 5 * kSealBlockSize);
  const auto encoded = [](const std::string& bytes) {
    std::vector<char> text(kSealedTextSize, '\0');
    EXPECT_GT(Base64Encode(text.data(), reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int32_t>(bytes.size()), static_cast<int32_t>(text.size())),
              0);
    return std::string(text.data());
  };
  const auto changed = [&](std::size_t block, std::size_t at) {
    std::string bytes = blocks;
    bytes[block * kSealBlockSize + at] ^= 0x01;
    return encoded(bytes);
  };
  std::string aboveModulus = blocks;
  aboveModulus.replace(2 * kSealBlockSize, kSealBlockSize, std::string(kSealBlockSize, '\xff'));
  struct {
    const char* what;
    std::string sealed;
    const char* fault;
  } const cases[] = {
      {"last block changed", changed(4, 127), "block 5 of 5 does not open"},
      {"second block changed", changed(1, 64), "block 2 of 5 does not open"},
      {"a block above the modulus", encoded(aboveModulus), "block 3 of 5 does not open"},
      {"cut after the fourth block", encoded(blocks.substr(0, 4 * kSealBlockSize)),
       "the text stops at the end of block 4 of 4, inside its object"},
      {"the vector", ReadFixture("vectors/damaged.sealed"), "block 5 of 5 does not open"},
  };
  const KeyRing ring({"other", "builtin"});
  for (const auto& c : cases) {
    OpenedDocument opened;
    EXPECT_EQ(OpenSealedText(c.sealed, ring.openers, &opened), OpenStatus::kDamaged) << c.what;
    EXPECT_EQ(opened.fault, c.fault) << c.what;
    EXPECT_EQ(opened.keyIndex, 1u) << c.what;
    EXPECT_EQ(opened.document, "") << c.what;
    // With the other key alone the first block does not open either: a wrong key.
    EXPECT_EQ(OpenSealedText(c.sealed, *ring.openers[0], &opened), OpenStatus::kWrongKey) << c.what;
  }
  EXPECT_EQ(DescribeOpenFault(OpenStatus::kDamaged, "block 5 of 5 does not open"),
            "block 5 of 5 does not open: the file was damaged or cut after sealing");
}

// A block changed after sealing opens to noise: whichever byte of whichever block after the
// first is changed, the file is damaged at that block, and it never opens.
TEST(Opener, NamesTheChangedBlockWhereverTheChangeIs) {
  std::string blocks;
  ASSERT_TRUE(DecodeBase64(ReadFixture("vectors/machine.sealed"), &blocks));
  const std::size_t count = blocks.size() / kSealBlockSize;
  const KeyRing ring({"other", "builtin"});
  std::size_t tried = 0;
  for (std::size_t block = 1; block < count; ++block) {
    for (std::size_t at = 0; at < kSealBlockSize; at += 4) {
      std::string bytes = blocks;
      // One bit of the byte, a different one along the block.
      bytes[block * kSealBlockSize + at] ^= static_cast<char>(1 << (at / 4 % 8));
      std::vector<char> text(kSealedTextSize, '\0');
      ASSERT_GT(Base64Encode(text.data(), reinterpret_cast<const uint8_t*>(bytes.data()),
                             static_cast<int32_t>(bytes.size()), static_cast<int32_t>(text.size())),
                0);
      OpenedDocument opened;
      const std::string where =
          "block " + std::to_string(block + 1) + ", byte " + std::to_string(at);
      EXPECT_EQ(OpenSealedText(text.data(), ring.openers, &opened), OpenStatus::kDamaged) << where;
      EXPECT_EQ(opened.fault, "block " + std::to_string(block + 1) + " of " +
                                  std::to_string(count) + " does not open")
          << where;
      ++tried;
    }
  }
  EXPECT_EQ(tried, (count - 1) * kSealBlockSize / 4);
}

// The blocks of first's sealing, then those of rest's sealing from the next block on: a
// file whose every block opens, its text put together as no sealing of one text gives it.
std::string SpliceSealed(const std::string& first, const std::string& rest) {
  std::string head;
  std::string tail;
  EXPECT_TRUE(DecodeBase64(SealText(first), &head));
  EXPECT_TRUE(DecodeBase64(SealText(rest), &tail));
  EXPECT_LT(head.size(), tail.size());
  const std::string bytes = head + tail.substr(head.size());
  std::vector<char> text(kSealedTextSize, '\0');
  EXPECT_GT(Base64Encode(text.data(), reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int32_t>(bytes.size()), static_cast<int32_t>(text.size())),
            0);
  return text.data();
}

// Text that opened is refused for what it is, never as damage naming a block that opened:
// foreign text in a code page (high bytes, no control byte), and a zero byte, which this
// program never seals, in any block that is text.
TEST(Opener, NamesNoBlockThatOpenedToText) {
  const std::string opening = std::string(kDocumentOpening) + "1.0\",\n   \"cpuModel\" : \"";
  // GBK's 实验室 ("laboratory"), 20 times: 120 bytes from 0x80 up, in the second block.
  std::string codePage;
  for (int i = 0; i < 20; ++i) codePage += "\xCA\xB5\xD1\xE9\xCA\xD2";
  // No high byte at a block's start, where sealing may refuse it.
  const std::string filler(130 - opening.size(), 'x');
  const std::string foreign = opening + filler + codePage + "\",\n   \"memory\" : 16\n}\n";
  const std::string machine = ReadFixture("vectors/machine.json");
  struct {
    const char* what;
    std::string sealed;
    std::string fault;  // its end
  } const cases[] = {
      {"code-page text in a foreign document", SealText(foreign),
       "member \"memory\" is a number, not a string"},
      // One block of 100 bytes, its zero fill, then the machine's blocks from the second on.
      {"a zero byte in block 1", SpliceSealed(machine.substr(0, 100), machine),
       "a raw byte 0x00 inside a string"},
      // Two blocks, the second with its own fill: zero bytes are no noise.
      {"a zero fill in block 2", SpliceSealed(machine.substr(0, 200), machine),
       "a raw byte 0x00 inside a string"},
  };
  for (const auto& c : cases) {
    OpenedDocument opened;
    EXPECT_EQ(OpenSealedText(c.sealed, DevelopmentPrivateKey(), &opened), OpenStatus::kForeignJson)
        << c.what << ": " << opened.fault;
    EXPECT_EQ(
        opened.fault.substr(opened.fault.size() - std::min(opened.fault.size(), c.fault.size())),
        c.fault)
        << c.what;
    EXPECT_EQ(opened.keyIndex, 0u) << c.what;
  }
  // Code-page text in a document as this program prints it opens.
  const std::string ours = opening + filler + codePage + "\"\n}\n";
  EXPECT_EQ(SealAndOpen(ours).document, ours);
}

// The machine's document with text inserted before the member named, or with its first
// occurrence of from replaced by to.
std::string MachineDocumentWith(const std::string& from, const std::string& to) {
  std::string document = ReadFixture("vectors/machine.json");
  const std::size_t at = document.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return document.replace(at, from.size(), to);
}

// The reader takes exactly the JSON this program writes: anything else opens with the key
// but is refused, naming what is wrong and where, outside "deviceInfo" or in its text.
TEST(Opener, RefusesJsonThisProgramDoesNotWrite) {
  const std::string deep(1001, '[');
  const std::string platform = "   \"platform\"";
  const std::string cpuModel = "\\\"cpuModel\\\"";
  struct {
    const char* what;
    std::string document;
    std::string fault;  // the end of opened.fault
  } const cases[] = {
      {"member twice",
       MachineDocumentWith(
           "\n}\n", ",\n   \"deviceFingerPrint\" : \"88440ff9dd5d5c6819d6d4652279a1bc\"\n}\n"),
       "line 8, column 4: member \"deviceFingerPrint\" appears twice"},
      {"member twice in deviceInfo",
       MachineDocumentWith(cpuModel, "\\\"osVersion\\\" : \\\"x\\\",\\n   " + cpuModel),
       "deviceInfo, line 8, column 4: member \"osVersion\" appears twice"},
      {"nested deep", MachineDocumentWith(platform, "   \"deep\" : " + deep + ",\n" + platform),
       "line 6, column 13: member \"deep\" nested deeper than a document can be"},
      {"nested deep in deviceInfo",
       MachineDocumentWith(cpuModel, "\\\"deep\\\" : " + deep + ",\\n   " + cpuModel),
       "deviceInfo, line 2, column 13: member \"deep\" nested deeper than a document can be"},
      {"an object for a member", MachineDocumentWith("\"1.0\"", "{}"),
       "member \"assistantVersion\" nested deeper than a document can be"},
      {"a comment", MachineDocumentWith(platform, "   // edited\n" + platform),
       "line 6, column 4: a comment"},
      {"a trailing comma", MachineDocumentWith("\"Lumetra\"\n", "\"Lumetra\",\n"),
       "a comma after the last member"},
      // Before the document it would be a high byte at a block's start, which sealing refuses.
      {"a byte-order mark", MachineDocumentWith(": \"{", ": \"\xEF\xBB\xBF{"),
       "deviceInfo, line 1, column 1: a byte-order mark before the object"},
      {"raw control bytes", ReadFixture("sealed/raw-control-bytes.json"),
       "line 4, column 48: a raw byte 0x1B inside a string"},
      {"a number", MachineDocumentWith("\"1.0\"", "1e400"),
       "member \"assistantVersion\" is a number, not a string"},
      {"true", MachineDocumentWith("\"1.0\"", "true"),
       "member \"assistantVersion\" is true or false, not a string"},
      {"null", MachineDocumentWith("\"1.0\"", "null"),
       "member \"assistantVersion\" is null, not a string"},
      {"a lone surrogate", MachineDocumentWith("Lumetra", "\\uD800"),
       "an escape \\uD800, which this program never writes"},
      {"a high code point", MachineDocumentWith("Lumetra", "\\u00E9"),
       "an escape \\u00E9, which this program never writes"},
      {"an escape JSON lacks", MachineDocumentWith("Lumetra", "\\x41"),
       "an escape \"\\x\" that JSON does not have"},
      {"something after", ReadFixture("vectors/machine.json") + "{}",
       "line 9, column 1: something after the object"},
      {"an empty deviceInfo text",
       MachineDocumentWith(cpuModel, "\\\"\\\"").substr(0, 0) + "{\"deviceInfo\" : \"\"}",
       "deviceInfo, line 1, column 1: no object: the text holds only blanks"},
      // Lines count as jsoncpp counts them: a bare carriage return ends one.
      {"carriage returns", "{\r\"a\" : \"b\",\r\n\"a\" : \"c\"}",
       "line 3, column 1: member \"a\" appears twice"},
  };
  for (const auto& c : cases) {
    OpenedDocument opened;
    ASSERT_FALSE(SealText(c.document).empty()) << c.what;
    EXPECT_EQ(OpenSealedText(SealText(c.document), DevelopmentPrivateKey(), &opened),
              OpenStatus::kForeignJson)
        << c.what;
    EXPECT_EQ(
        opened.fault.substr(opened.fault.size() - std::min(opened.fault.size(), c.fault.size())),
        c.fault)
        << c.what;
    EXPECT_EQ(opened.document, "") << c.what;
    EXPECT_EQ(opened.keyIndex, 0u) << c.what;
  }
  EXPECT_EQ(DescribeOpenFault(OpenStatus::kForeignJson,
                              "line 9, column 4: member \"macAddress\" appears twice"),
            "the document is not JSON as this program writes it: line 9, column 4: member "
            "\"macAddress\" appears twice");
  // What JSON allows and the printing alone differs in opens; --check names it.
  for (const std::string& document :
       {std::string("{\"a\":\"b\"}"), std::string("\t{ \"a\" : \"\\u0041\\/\" }\r\n"),
        MachineDocumentWith("\n", "\r\n")}) {
    OpenedDocument opened;
    EXPECT_EQ(OpenSealedText(SealText(document), DevelopmentPrivateKey(), &opened),
              OpenStatus::kOpened)
        << document;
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
  }
  // The quoting vector has control bytes in its processor text, which no brand string
  // holds, and a lower-case address, which this program never writes.
  for (const auto& [name, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"machine", {}},
           {"quoting",
            {"cpuModel: not a processor brand string (at most 48 printable bytes): \"Quote \\\" "
             "back \\\\ esc \\u001B del \\u007F high \\u00E9\\u00FF tab\\t\"",
             "macAddress: in lower case, not as this program writes it: \"aa-bb-cc-dd-ee-ff\""}}}) {
    OpenedDocument opened;
    ASSERT_EQ(OpenSealedText(ReadFixture("vectors/" + name + ".sealed"), DevelopmentPrivateKey(),
                             &opened),
              OpenStatus::kOpened);
    std::vector<std::string> findings;
    CheckActivationDocument(opened, &findings);
    EXPECT_EQ(findings, expected) << name;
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
  SealDocumentWithKey(slot.bytes, "{\"other\" : \"5\"}\n", sealed);
  OpenedDocument opened;
  ASSERT_EQ(OpenSealedText(sealed, ReadDevelopmentPrivateKey("builtin"), &opened),
            OpenStatus::kOpened);
  EXPECT_EQ(opened.document, "{\"other\" : \"5\"}\n");
  EXPECT_FALSE(opened.hasDeviceInfo);
  EXPECT_TRUE(opened.deviceInfoObject.isNull());
  // Looking for the member must not add it to a document that lacks it.
  ASSERT_EQ(OpenSealedText(SealText("{\"a\" : \"1\"}"), DevelopmentPrivateKey(), &opened),
            OpenStatus::kOpened);
  EXPECT_EQ(opened.root.getMemberNames(), std::vector<std::string>{"a"});
}

// Each says why: the message line names the file and this cause. (Permissions are not
// tried: the tests may run as root, who reads every file.)
TEST(Opener, ReportsUnreadableFiles) {
  const std::string fixtures = QUORVIN_FIXTURES_DIR;
  const std::string sample = fixtures + "/sealed/sample-document.sealed";
  const std::string key = fixtures + "/keys/dev-builtin-sealing-private.pem";
  const std::string missing = fixtures + "/sealed/no-such-file";
  struct {
    std::string sealed;
    std::string key;
    OpenStatus status;
    const char* fault;
  } const cases[] = {
      {missing, key, OpenStatus::kFileUnreadable, "no such file"},
      {fixtures + "/sealed", key, OpenStatus::kFileUnreadable, "a folder, not a file"},
      {sample, missing, OpenStatus::kKeyUnreadable, "no such file"},
      {sample, fixtures + "/keys", OpenStatus::kKeyUnreadable, "a folder, not a file"},
      {sample, key, OpenStatus::kOpened, ""},
  };
  for (const auto& c : cases) {
    OpenedDocument opened;
    EXPECT_EQ(OpenSealedFile(c.sealed, c.key, &opened), c.status) << c.sealed << " " << c.key;
    EXPECT_EQ(opened.fault, c.fault) << c.sealed << " " << c.key;
  }
  EXPECT_EQ(DescribeOpenFault(OpenStatus::kFileUnreadable, "no such file"),
            "cannot read the sealed file: no such file");
}

#ifndef _WIN32
// What is not a regular file is refused at once, never waited on: a FIFO with no writer, a
// device that never ends; a key or a list may be a pipe, a sealed file not. A folder's
// entries are not followed through symbolic links; a path given is.
TEST(Opener, RefusesInputsThatAreNotFiles) {
  const CScratchFolder folder;
  const std::string fifo = folder.PathOf("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sample = folder.Write("sample", ReadFixture("sealed/sample-document.sealed"));
  const std::string link = folder.PathOf("link");
  ASSERT_EQ(symlink(sample.c_str(), link.c_str()), 0);
  struct {
    std::string path;
    bool followLinks;
    OpenStatus status;
    const char* cause;
  } const cases[] = {
      {fifo, true, OpenStatus::kFileUnreadable, "a FIFO, not a regular file"},
      {"/dev/zero", true, OpenStatus::kFileUnreadable, "a device, not a regular file"},
      {link, false, OpenStatus::kFileUnreadable, "a symbolic link, not followed"},
      {link, true, OpenStatus::kOpened, ""},
  };
  for (const auto& c : cases) {
    std::string content;
    std::string cause;
    EXPECT_EQ(ReadSealedFile(c.path, &content, &cause, c.followLinks), c.status) << c.path;
    EXPECT_EQ(cause, c.cause) << c.path;
  }
  std::string pem;
  std::string cause;
  EXPECT_FALSE(ReadKeyFile("/dev/zero", &pem, &cause));
  EXPECT_EQ(cause, "a device, not a regular file");
  // A key file past any key's size is read no further.
  const std::string big = folder.Write("big.pem", std::string(kMaxKeyFileSize + 1, 'A'));
  EXPECT_FALSE(ReadKeyFile(big, &pem, &cause));
  EXPECT_EQ(cause, "over 65,536 bytes, more than any key file");
  EXPECT_TRUE(
      ReadKeyFile(folder.Write("at-limit.pem", std::string(kMaxKeyFileSize, 'A')), &pem, &cause));
}
#endif

}  // namespace
