// A stand-in for a librarian back-end on Windows, built under each back-end's name. Writes the path
// of its own executable, its raw command line, the number of arguments that its C runtime split
// from that line and each of them, each followed by a NUL, to standard output. Then ends with the
// exit code in BACKEND_EXIT_STATUS (any 32-bit value, "-1" for all bits set; default 0).
#include <windows.h>

#include <stdlib.h>
#include <string.h>

namespace {

void Put(HANDLE out, const char *text, DWORD length) {
  DWORD written;
  WriteFile(out, text, length, &written, nullptr);
  WriteFile(out, "", 1, &written, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  Put(out, self, n < sizeof self ? n : 0);
  const char *line = GetCommandLineA();
  Put(out, line, static_cast<DWORD>(strlen(line)));
  char count[16];
  Put(out, count, static_cast<DWORD>(wsprintfA(count, "%d", argc)));
  for (int i = 0; i < argc; ++i) Put(out, argv[i], static_cast<DWORD>(strlen(argv[i])));
  char status[32];
  DWORD m = GetEnvironmentVariableA("BACKEND_EXIT_STATUS", status, sizeof status);
  ExitProcess(m > 0 && m < sizeof status ? static_cast<UINT>(strtoll(status, nullptr, 0)) : 0);
}
