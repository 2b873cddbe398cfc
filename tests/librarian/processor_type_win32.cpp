// Linked into a test copy of librarian.exe: GetSystemInfo as the program sees it, with the
// processor type taken from LIBRARIAN_TEST_PROCESSOR_TYPE when that is set. Everything else about
// the program, its platform layer included, is the real one. The program calls the system through
// its import slot __imp__GetSystemInfo@4; defining that slot here makes the link take it instead of
// the one of the system's import library.
#include <windows.h>

#include <stdlib.h>

namespace {

void WINAPI SystemInfoWithTestProcessorType(LPSYSTEM_INFO info) {
  using GetSystemInfoFunction = void(WINAPI *)(LPSYSTEM_INFO);
  auto system = reinterpret_cast<GetSystemInfoFunction>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemInfo")));
  system(info);
  char value[16];
  DWORD n = GetEnvironmentVariableA("LIBRARIAN_TEST_PROCESSOR_TYPE", value, sizeof value);
  if (n > 0 && n < sizeof value) info->dwProcessorType = strtoul(value, nullptr, 10);
}

}  // namespace

extern "C" {
extern void *const g_system_info_slot asm("__imp__GetSystemInfo@4");
void *const g_system_info_slot = reinterpret_cast<void *>(&SystemInfoWithTestProcessorType);
}
