/* Prints the processor's brand string as the host sees it, each 16-byte piece up to its
   first zero byte, and a line feed: what the Windows processor text must equal. */
#include <cpuid.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  for (unsigned leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
    unsigned int regs[4];
    char piece[17] = {0};
    __cpuid_count(leaf, 0, regs[0], regs[1], regs[2], regs[3]);
    memcpy(piece, regs, 16);
    fputs(piece, stdout);
  }
  putchar('\n');
  return 0;
}
