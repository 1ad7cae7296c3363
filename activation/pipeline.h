// The generation pipeline: from the path field's text to the activation file on disk
// and exactly one outcome message. The platform (adapters, sealing, code pages, folders,
// the file) comes in through CGenerationPlatform so that the logic runs anywhere.
#pragma once

#include <cstddef>
#include <string>

#include "activation/document.h"
#include "activation/outcome.h"

constexpr std::size_t kNarrowPathSize = 1024;  // 1,023 bytes of path and the terminator

class CGenerationPlatform {
 public:
  virtual ~CGenerationPlatform() = default;
  virtual void GetFirstMacAddress(char* text) = 0;   // 18 bytes, zero on entry
  virtual void GetDeviceMacAddress(char* text) = 0;  // 18 bytes, zero on entry
  virtual DeviceFactReaders FactReaders() = 0;
  virtual void SealDocument(const char* documentText, char* sealedText) = 0;  // 10,000 bytes
  // Both in the thread's ANSI code page, no flags; unmappable characters become the
  // code page's default character. Empty when the conversion yields nothing.
  virtual std::string ToNarrow(const std::wstring& wide) = 0;
  virtual std::wstring ToWide(const char* narrow) = 0;
  virtual int CreateDirectoryTree(const std::wstring& folder) = 0;
  // Holds the activation file lock around the whole write.
  virtual int WriteActivationFile(const char* sealedText, const char* narrowPath) = 0;
};

// Runs the pipeline for a narrow path; shows one message through sink and returns
// its outcome. A path over 1,023 bytes is refused before anything runs.
GenerationOutcome GenerateActivationFile(const char* narrowPath, CGenerationPlatform& platform,
                                         MessageSink& sink);

// The generate button's part: refuses an empty field text, makes the narrow path
// (refused when over 1,023 bytes) and runs GenerateActivationFile.
GenerationOutcome GenerateFromPathField(const wchar_t* fieldText, CGenerationPlatform& platform,
                                        MessageSink& sink);
