// Scenarios of a driver program: each is a named function, registered where it is
// defined, and run by name from the command line:
//   <driver>.exe SCENARIO [--shots] [--NAME VALUE]...
// Exit code 0 when every check passed, 1 when one failed, 2 for bad usage, 77 when none
// failed but a part could not be checked (Skip).
#pragma once

#include <string>

#include "drawn_text.h"
#include "report.h"
#include "ui_driver.h"

// The value of --name on the command line, or the empty text.
std::wstring Option(const char* name);

struct ScenarioRegistration {
  ScenarioRegistration(const char* name, void (*run)());
};

#define DRIVER_SCENARIO(function, name)                                      \
  static void function();                                                    \
  static const ScenarioRegistration function##Registration(name, &function); \
  static void function()
