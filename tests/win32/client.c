/* A C client of the header, with the C runtime's headers (their DOMAIN ... PLOSS macros, matherr,
   _wtof, wcstod) before numerics.h, or after it with NUMERICS_HEADER_FIRST. */
#define NUMERICS_SUPPORT
#if defined(NUMERICS_HEADER_FIRST)
#include "numerics.h"
#endif
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <time.h>
#include <wchar.h>
#if !defined(NUMERICS_HEADER_FIRST)
#include "numerics.h"
#endif

#include "client_checks.inc"

int main(void) {
  Check(DOMAIN == 1 && PLOSS == 6, "DOMAIN and PLOSS");
  return RunChecks();
}
