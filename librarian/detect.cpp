// Processor detection and the back-end table.
#include "dispatcher.h"

#include "platform.h"

namespace {

unsigned char FoldUpper(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Equal over the whole string after folding A-Z to lower case; other bytes compare as they are.
bool SameFolded(const char *a, const char *b) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(a);
  const unsigned char *q = reinterpret_cast<const unsigned char *>(b);
  // A shorter b ends the loop by itself, since its NUL differs from the nonzero byte of a, so
  // neither pointer passes its terminator.
  for (; *p != 0 && FoldUpper(*p) == FoldUpper(*q); ++p, ++q) {
  }
  // Both strings must have ended: "x86" against "x86_64" stops with p at its NUL but q at '_',
  // giving false.
  return *p == 0 && *q == 0;
}

}  // namespace

CpuFamily DetectCpuFamily() {
  switch (PlatformProcessorType()) {
    case 386:
    case 486:
    case 586:
      return CPU_X86;
    case 21064:
      return CPU_ALPHA;
  }
  // Reached for every processor type without a case above, so an unlisted number alone does not
  // mean CPU_UNKNOWN.
  const char *architecture = PlatformGetEnv("PROCESSOR_ARCHITECTURE");
  if (architecture == nullptr) return CPU_UNKNOWN;
  if (SameFolded(architecture, "x86")) return CPU_X86;
  if (SameFolded(architecture, "alpha")) return CPU_ALPHA;
  if (SameFolded(architecture, "ppc")) return CPU_PPC;
  return CPU_UNKNOWN;
}

const char *BackEndName(CpuFamily family) {
  switch (family) {
    case CPU_X86:
      return "librarian386.exe";
    case CPU_ALPHA:
      return "librarianaxp.exe";
    case CPU_PPC:
      return "librarianppc.exe";
    case CPU_UNKNOWN:
      break;
  }
  // Callers must rule out CPU_UNKNOWN first, because the launch code reads the name's first
  // character without a null check.
  return nullptr;
}
