// Prints, byte for byte, the activation document that QuorvinCli.exe should seal on a
// machine with the given facts: expected_document FIRST_MAC DEVICE_MAC TOTAL_BYTES.
// The operating system is a default wine prefix's, the processor's brand string is
// read here with CPUID, the memory text is worked out here in whole numbers, and no
// drive reports a serial. Independent of device/, so that a fault there shows.
#include <cpuid.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "activation/document.h"
#include "activation/fingerprint.h"

namespace {

unsigned long long g_totalBytes;

std::string OsVersion() { return "windows 7 6.1"; }

std::string CpuModel() {
  char text[49] = {};
  for (unsigned leaf = 0x80000002; leaf <= 0x80000004; ++leaf) {
    unsigned registers[4] = {};
    __cpuid(leaf, registers[0], registers[1], registers[2], registers[3]);
    char piece[17] = {};
    std::memcpy(piece, registers, 16);
    std::strcat(text, piece);
  }
  return text;
}

// Hundredths of a GiB from whole GiB and whole MiB, halves rounded up.
std::string Memory() {
  char text[64];
  const unsigned long long mebibytes = g_totalBytes >> 20;
  const unsigned long long hundredths = (mebibytes * 100 * 2 + 1024) / 2048;
  std::sprintf(text, "total %llu.%02llu GB", hundredths / 100, hundredths % 100);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: expected_document FIRST_MAC DEVICE_MAC TOTAL_BYTES\n");
    return 1;
  }
  g_totalBytes = std::strtoull(argv[3], nullptr, 10);
  char firstFingerprint[kFingerprintTextSize] = {};
  char deviceFingerprint[kFingerprintTextSize] = {};
  ComputeFingerprint(argv[1], static_cast<uint32_t>(std::strlen(argv[1])), firstFingerprint);
  ComputeFingerprint(argv[2], static_cast<uint32_t>(std::strlen(argv[2])), deviceFingerprint);
  ActivationDocumentValues values;
  values.macAddress = argv[2];
  values.deviceFingerPrint = deviceFingerprint;
  values.firstMacAddress = argv[1];
  values.firstDeviceFinger = firstFingerprint;
  values.osVersion = OsVersion();
  values.cpuModel = CpuModel();
  values.memoryInfo = Memory();
  const std::string document = BuildActivationDocument(values);
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(document.data(), 1, document.size(), stdout);
  return 0;
}
