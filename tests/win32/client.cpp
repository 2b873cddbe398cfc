// A C++ client of the header: numerics.h first, then the C++ library's and the C runtime's headers.
#define NUMERICS_SUPPORT
#include "numerics.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "client_checks.inc"

int main() {
  Check(DOMAIN == 1 && SING == 2 && PLOSS == 6, "DOMAIN, SING and PLOSS");
  Check(std::sqrt(4.0) == 2.0, "std::sqrt");
  return RunChecks();
}
