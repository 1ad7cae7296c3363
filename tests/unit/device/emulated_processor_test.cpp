#include "device/emulated_processor.h"

#include <gtest/gtest.h>

namespace {

TEST(EmulatedProcessor, TellsTheEmulatorsBrandFromProcessors) {
  const struct {
    const char* text;
    bool emulated;
  } cases[] = {
      {"Virtual CPU @ 3.41GHz", true},
      {"Virtual CPU @ 2.50GHz", true},
      {"Virtual CPU", true},
      // The processor text is not trimmed: blanks the brand begins with are passed over.
      {"   Virtual CPU @ 3.41GHz", true},
      {"Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", false},
      {"Snapdragon(R) X Elite - X1E78100 - Qualcomm(R) Oryon(TM) CPU", false},
      // Other brands with the words in them: a hypervisor's guest, not the emulator.
      {"QEMU Virtual CPU version 2.5+", false},
      {"Virtual CPUs", false},
      {"virtual cpu @ 3.41GHz", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsEmulatedProcessorText(c.text), c.emulated) << (c.text ? c.text : "null");
  }
}

}  // namespace
