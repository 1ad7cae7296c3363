#pragma once
// What the reader's tests, fuzz targets and benches need of it beyond what it ships: whole
// files read without a bound, and openings in one call with a single opener or key text.

#include <json/value.h>

#include <string>

#include "reader/opener.h"

// Reads a whole file as bytes; false when it cannot be opened or read, with *cause (when
// given) saying why: "no such file", "a folder, not a file", "not readable (permission
// denied)" or the system's words.
bool ReadWholeFile(const std::string& path, std::string* content, std::string* cause = nullptr);

// OpenSealedText (opener.h) with one opener.
OpenStatus OpenSealedText(const std::string& sealedText, CBlockOpener& opener,
                          OpenedDocument* opened);

// The same with privateKeyPem (a PEM private key text) parsed for this call; the text's own
// faults are reported before the key's.
OpenStatus OpenSealedText(const std::string& sealedText, const std::string& privateKeyPem,
                          OpenedDocument* opened);

// Reads the sealed file and the key at the given paths and opens it; opened->fault says
// what caused a failure.
OpenStatus OpenSealedFile(const std::string& sealedPath, const std::string& keyPath,
                          OpenedDocument* opened);

// Parses the JSON text from begin to end strictly (ParseStrictJson); true only for an
// object, which is stored in *object: a --json line read back.
bool ParseJsonObject(const char* begin, const char* end, Json::Value* object);
