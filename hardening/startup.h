// The programs' first code: the process-wide hardening, before the C runtime starts.
#pragma once

// The entry point of every program that links quorvin_startup (the linker is told so):
// sets the DLL rule (hardening/system_dlls.h), then the stack guard (hardening/stack_guard.h),
// then runs the C runtime's own entry for the program's subsystem, which initialises the
// runtime, constructs the static objects and calls wmain or wWinMain. Never returns to
// the caller with the runtime not run.
extern "C" int QuorvinStartup();
