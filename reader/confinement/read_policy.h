#pragma once
// What the confined reader may read, decided here and nowhere else: the flags its inputs
// are opened with (input_file.cpp opens with them, and the seccomp filter lets no other
// flag through), and what each of its two processes may read once confined.

#include <fcntl.h>

#include "reader/command_line.h"
#include "reader/confinement/sandbox.h"

#ifndef _WIN32
// An input: read-only, never waited on (a FIFO with no writer, a device), never the
// controlling terminal, never inherited by a program.
constexpr int kInputOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// A folder's entry: its symbolic link is not followed.
constexpr int kFolderEntryOpenFlag = O_NOFOLLOW;
// Every flag an open may carry once confined: the inputs', folder listings' (O_DIRECTORY)
// and the C library's own reads (O_LARGEFILE). Any other bit ends the process: writing,
// creating, truncating, appending, O_TMPFILE (whose own bit comes with O_DIRECTORY),
// O_PATH, O_NOATIME and the rest.
constexpr unsigned kConfinedOpenFlags =
    kInputOpenFlags | kFolderEntryOpenFlag | O_DIRECTORY | O_LARGEFILE;
#endif

// The parser's plan: a single-file command and --compare open every input before they
// are confined and may open nothing afterwards; --json may read beneath the folders given
// and the files given, and anywhere with --files-from, whose paths come only as the list
// is read.
SandboxPlan PlanForParser(const ReaderCommand& command);

// The key holder's: no open at all for file keys (read before it is confined); read-only
// anywhere with a token key, whose module reads its own files at every operation.
SandboxPlan PlanForKeyHolder(const ReaderCommand& command);
