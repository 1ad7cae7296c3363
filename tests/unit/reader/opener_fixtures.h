#pragma once
// Documents for the reader's tests: sealed at test time with the development public key and
// opened with its private half, and a folder of files that goes away with the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../sealing_fixtures.h"
#include "activation/document.h"
#include "activation/fingerprint.h"
#include "activation/sealing.h"
#include "device/cpu_model.h"
#include "device/disk_text.h"
#include "device/memory_text.h"
#include "device/os_version.h"
#include "reader/opener.h"
#include "tests/support/opener_support.h"

inline std::string FingerprintOf(const std::string& text) {
  char fingerprint[kFingerprintTextSize];
  ComputeFingerprint(text.data(), static_cast<uint32_t>(text.size()), fingerprint);
  return fingerprint;
}

// The device texts this program writes, made by its own formatters from a machine's
// answers: version 6.2, an i7-8700's brand string, 16 GB of memory less what the firmware
// keeps, and two drives.
inline std::string MachineOsVersion() {
  char text[kOsVersionTextSize] = {};
  FormatOsVersionText(6, 2, text);
  return text;
}

inline std::string MachineCpuModel() {
  unsigned char brand[kCpuBrandSize] = {};
  const char pieces[3][17] = {"Intel(R) Core(TM", ") i7-8700 CPU @ ", "3.20GHz"};
  for (int i = 0; i < 3; ++i) std::memcpy(brand + 16 * i, pieces[i], std::strlen(pieces[i]));
  char text[kCpuModelTextSize] = {};
  FormatCpuModelText(brand, text);
  return text;
}

inline std::string MachineMemory(std::uint64_t totalPhys = 17105489920) {
  char text[kMemoryTextSize] = {};
  FormatMemoryText(totalPhys, text);
  return text;
}

inline std::string MachineDisks() {
  char text[kDiskTextSize] = {};
  AssembleDiskText(
      [](char* serial, unsigned size, int drive) -> unsigned {
        const char* const serials[] = {"S3EVNX0K123456", "WD-WCC4N1234567"};
        if (drive > 1) return 0;
        std::snprintf(serial, size, "%s", serials[drive]);
        return static_cast<unsigned>(std::strlen(serial));
      },
      text);
  return text;
}

// A machine as this program describes it: the texts above, fingerprints matching the
// addresses.
inline ActivationDocumentValues MachineValues(
    const std::string& macAddress = "66-77-88-99-AA-BB",
    const std::string& firstMacAddress = "00-11-22-33-44-55") {
  ActivationDocumentValues values;
  values.macAddress = macAddress;
  values.deviceFingerPrint = FingerprintOf(macAddress);
  values.firstMacAddress = firstMacAddress;
  values.firstDeviceFinger = FingerprintOf(firstMacAddress);
  values.osVersion = MachineOsVersion();
  values.cpuModel = MachineCpuModel();
  values.memoryInfo = MachineMemory();
  values.diskInfo = MachineDisks();
  return values;
}

// The Base64 text the program would write for document (empty when it cannot be sealed).
inline std::string SealText(const std::string& document) {
  const KeySlot slot(ReadDevelopmentPublicKey("builtin"));
  std::vector<char> out(kSealedTextSize, '\0');
  SealDocumentWithKey(slot.bytes, document.c_str(), out.data());
  return out.data();
}

inline const std::string& DevelopmentPrivateKey() {
  static const std::string key = ReadDevelopmentPrivateKey("builtin");
  return key;
}

// document sealed and opened again, as the reader sees it.
inline OpenedDocument SealAndOpen(const std::string& document) {
  OpenedDocument opened;
  EXPECT_EQ(OpenSealedText(SealText(document), DevelopmentPrivateKey(), &opened),
            OpenStatus::kOpened)
      << document;
  return opened;
}

// A JSON object of exactly length bytes (length at least 9), so that the opener accepts it.
inline std::string JsonDocumentOfLength(std::size_t length) {
  return "{\"k\":\"" + std::string(length - 8, 'x') + "\"}";
}

// A folder of its own below the temporary folder, removed with everything in it.
class CScratchFolder {
 public:
  CScratchFolder() {
    // CTest runs the cases as separate processes side by side: a random name keeps them apart.
    m_path = std::filesystem::temp_directory_path() /
             ("quorvin-open-test-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~CScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  // Writes content to name in the folder and gives its path.
  std::string Write(const std::string& name, const std::string& content) const {
    const std::string path = (m_path / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
      EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
      std::fclose(file);
    }
    return path;
  }
  std::string PathOf(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};
