// The stack guard as the programs have it (hardening/stack_guard.c), built with the same
// -fstack-protector-strong:
//   guard_probe.exe guard         prints the guard, and the guard a C++ static object saw
//   guard_probe.exe overrun TEXT  copies TEXT into an 8-byte buffer, then says "returned"
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

struct CStaticWitness {
  CStaticWitness() : seen(__stack_chk_guard) {}
  std::uintptr_t seen;
};
CStaticWitness g_witness;

// Not inlined, so that its frame and its check are its own.
__attribute__((noinline)) std::size_t CopyIntoSmallBuffer(const char* text) {
  char buffer[8];
  std::strcpy(buffer, text);
  return std::strlen(buffer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
    std::printf("guard %016llx static %016llx\n",
                static_cast<unsigned long long>(__stack_chk_guard),
                static_cast<unsigned long long>(g_witness.seen));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "overrun") == 0) {
    const std::size_t length = CopyIntoSmallBuffer(argv[2]);
    std::printf("returned %zu\n", length);
    return 0;
  }
  return 64;
}
