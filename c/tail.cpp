// The command-line tail (see tail.h).
#include "tail.h"

#include <string.h>

#include "memory.h"
#include "platform.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const char *SkipProgramName(const char *line) {
  const char *p = line;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    // Without a closing quote p already stands on the NUL, and stepping past it would read beyond
    // the string.
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && !IsBlank(*p)) ++p;
  }
  while (IsBlank(*p)) ++p;
  return p;
}

char *CopyCommandLineTail() {
  const char *tail = SkipProgramName(PlatformCommandLine());
  size_t length = strlen(tail);
  // An empty tail still asks for 1 byte, since AllocMem treats a size of 0 as an internal error.
  char *copy = static_cast<char *>(AllocMem(length + 1));
  memcpy(copy, tail, length + 1);
  return copy;
}
