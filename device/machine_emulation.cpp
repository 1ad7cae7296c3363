/*
 * Only an answered ARM64 native machine means emulation; everything else means none.
 */
#include "device/machine_emulation.h"

X64Emulation X64EmulationOf(const MachineAnswer& answer) {
  if (!answer.answered) return X64Emulation::kNone;
  return answer.native == kMachineArm64 ? X64Emulation::kOnArm64 : X64Emulation::kNone;
}
