// Making the folder part of the activation file's path exist.
#pragma once

#include <string>

#include "activation/file_system.h"

// 1 when path names an existing folder on return (there before or made now, outermost
// first), 0 otherwise. Paths of 3 characters or fewer are only tested, never made;
// folders made before a later step fails stay.
int CreateDirectoryTree(std::wstring path, CFolderSystem& folders);
