// Whether a processor text is the one Windows' x64 emulation on ARM64 gives x64 programs:
// CPUID there answers with the emulator's brand string ("Virtual CPU @ 3.41GHz"), the same
// on every such machine, not the processor's. Portable, so that the front-ends (which can
// also ask Windows whether the process is emulated) and the reader judge one text alike.
#pragma once

// The word for it where notes are listed; scripts may match on it, and it never changes.
constexpr char kEmulatedProcessorNote[] = "x64 emulation on ARM";

// True when text (zero-terminated; null gives false), after the blanks a brand string may
// begin with, is "Virtual CPU" alone or followed by a blank and more (" @ 3.41GHz").
bool IsEmulatedProcessorText(const char* text);
