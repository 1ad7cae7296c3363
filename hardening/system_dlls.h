// Where the programs' DLLs come from.
#pragma once

// Makes System32 the only folder searched for DLLs loaded from now on: the delay-loaded
// imports (iphlpapi, gdiplus), their dependencies and what system DLLs load at run time.
// Neither the program's folder nor the current folder is searched. Call it first thing
// in the entry point, before any delay-loaded function.
void LoadDllsFromSystem32Only();
