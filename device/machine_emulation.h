// Whether this x64 program runs on an x64 processor or under the x64 emulation of Windows
// on ARM, from what the system says of the process's and the machine's architecture
// (IsWow64Process2). Under emulation the processor's brand text comes from the emulator
// ("Virtual CPU @ 3.41GHz" and the like), the same on every such machine.
#pragma once

// Image machine types as the system names them.
constexpr unsigned short kMachineUnknown = 0x0000;  // also: the process runs natively
constexpr unsigned short kMachineI386 = 0x014C;
constexpr unsigned short kMachineAmd64 = 0x8664;
constexpr unsigned short kMachineArm64 = 0xAA64;

// The system's answer for this process. Not answered where the call is missing (Windows
// before 10 version 1511: no Windows of those runs on ARM) or failed.
struct MachineAnswer {
  bool answered = false;
  unsigned short process = kMachineUnknown;  // the WOW64 guest, or unknown when none
  unsigned short native = kMachineUnknown;   // the machine's own
};

enum class X64Emulation {
  kNone,     // an x64 processor, or the system could not say: no emulation
  kOnArm64,  // emulated on an ARM64 processor
};

// On an ARM64 machine no x86 or x64 program runs natively: it is emulated whatever the
// process's own answer (unknown for an x64 program, which is no WOW64 guest there).
X64Emulation X64EmulationOf(const MachineAnswer& answer);
