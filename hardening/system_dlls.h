// Where the programs' DLLs come from.
#pragma once

// Makes System32 the only folder searched for DLLs loaded from now on: the delay-loaded
// imports (iphlpapi, gdiplus), their dependencies and what system DLLs load at run time.
// Neither the program's folder nor the current folder is searched. The start-up step
// (hardening/startup.cpp) calls it before anything else runs; programs never do.
void LoadDllsFromSystem32Only();
