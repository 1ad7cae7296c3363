// The generation pipeline: from the path field's text to the activation file on disk and
// exactly one outcome message. Every platform call goes through CGenerationPlatform, in
// this order: the two addresses, the four device facts, the sealing, the path's code
// page, the directories, then the file under the activation file lock.
#pragma once

#include <cstddef>
#include <string>

#include "activation/outcome.h"
#include "activation/platform.h"

constexpr std::size_t kNarrowPathSize = 1024;  // 1,023 bytes of path and the terminator

// The generate button's part: refuses an exactly empty field text, makes the narrow path
// (refused when over 1,023 bytes) and runs GenerateActivationFile. Shows one message
// through sink and returns its outcome.
GenerationOutcome GenerateFromPathField(const wchar_t* fieldText, CGenerationPlatform& platform,
                                        CMessageSink& sink);

// The pipeline proper for a narrow path; a path over 1,023 bytes is refused before
// anything runs. Shows one message through sink and returns its outcome.
GenerationOutcome GenerateActivationFile(const char* narrowPath, CGenerationPlatform& platform,
                                         CMessageSink& sink);

// The document as the pipeline would seal it: reads both addresses, and only when both
// pass the address check the four device facts. False, document untouched, when an
// address fails; nothing is sealed or written either way.
bool ComposeActivationDocument(CGenerationPlatform& platform, std::string* document);

// 1 when path names an existing directory on return (there before or made now, outermost
// first), 0 otherwise. Paths of 3 characters or fewer are only tested, never made;
// directories made before a later step fails stay.
int CreateDirectoryTree(std::wstring path, CGenerationPlatform& platform);

// 1 when narrowPath holds exactly sealedText (no terminator, nothing added), 0 when the
// target may not be replaced or any open, write, flush, close or replace failed; then no
// temporary file is left and the target is untouched. Holds the activation file lock
// from before the target is probed until after the replace.
int WriteActivationFile(const char* sealedText, const char* narrowPath,
                        CGenerationPlatform& platform);
