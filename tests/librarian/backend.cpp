// A stand-in for a librarian back-end. Writes the path of its own executable, then each entry of
// its argument vector, each followed by a NUL, to standard output. Then ends: by the signal named in
// BACKEND_SIGNAL when that is set, otherwise with the status in BACKEND_EXIT_STATUS (default 0).
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = '\0';
  fwrite(self, 1, strlen(self) + 1, stdout);
  for (int i = 0; i < argc; ++i) fwrite(argv[i], 1, strlen(argv[i]) + 1, stdout);
  fflush(stdout);
  if (const char *sig = getenv("BACKEND_SIGNAL")) {
    signal(atoi(sig), SIG_DFL);
    raise(atoi(sig));
  }
  const char *status = getenv("BACKEND_EXIT_STATUS");
  return status != nullptr ? atoi(status) : 0;
}
