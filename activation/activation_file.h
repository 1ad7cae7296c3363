// Writing the activation file so that it is either the whole sealed text or left as
// it was: the text goes into a temporary file beside the target, which replaces the
// target only once all of it is on the storage device.
#pragma once

#include "activation/file_system.h"

// 1 when narrowPath holds exactly sealedText (no terminator, nothing added), 0 when
// the target may not be replaced or any open, write, flush, close or replace failed;
// then no temporary file is left and the target is untouched. The caller holds the
// activation file lock.
int WriteActivationFile(const char* sealedText, const char* narrowPath, CFileSystem& files);
