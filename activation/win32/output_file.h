// The activation file's folder and file on the real file system.
#pragma once

#include <string>

// 1 when GetFileAttributesW reports a folder at path, 0 otherwise.
int IsExistingDirectory(const std::wstring& path);
// 1 when path names an existing folder on return, missing ones made outermost first.
int CreateDirectoryTree(const std::wstring& path);
// 1 when narrowPath holds exactly sealedText; 0 with the previous file untouched and no
// temporary file left otherwise. Holds the activation file lock throughout.
int WriteActivationFile(const char* sealedText, const char* narrowPath);
