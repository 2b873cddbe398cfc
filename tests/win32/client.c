/* A C client of the header: the C runtime's headers first (their DOMAIN ... PLOSS macros, matherr,
   _wtof, wcstod), then numerics.h. */
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <time.h>
#include <wchar.h>

#define NUMERICS_SUPPORT
#include "numerics.h"

#include "client_checks.inc"

int main(void) {
  Check(DOMAIN == 1 && PLOSS == 6, "DOMAIN and PLOSS");
  return RunChecks();
}
