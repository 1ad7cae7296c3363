// The text of QuorvinCli.exe --adapters, formed from the decisions the adapter chooser
// recorded (device/adapters.h): one line per record, then the two addresses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "device/adapters.h"

// The platform's description bytes (ANSI code page) as readable text.
using DescriptionToText = std::wstring (*)(const char* bytes, std::size_t size);

// decisions: after ChooseDevice ran. listRead: false when the platform gave no list.
// Lines without their line ends.
std::vector<std::wstring> FormatAdapterReport(const std::vector<AdapterDecision>& decisions,
                                              bool listRead, DescriptionToText toText);
