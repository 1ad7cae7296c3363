// minimal_exit: writes "ok" and returns 0, with nothing of the front-end's. What wine does
// to it when many start at once is wine's own (burst_load.sh compares the two).
#include <windows.h>

int wmain() {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ok\r\n", 4, &written, nullptr);
  return 0;
}
