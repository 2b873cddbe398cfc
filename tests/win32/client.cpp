// A C++ client of the header, with the C++ library's and the C runtime's headers after numerics.h, or
// before it without NUMERICS_HEADER_FIRST.
#define NUMERICS_SUPPORT
#if defined(NUMERICS_HEADER_FIRST)
#include "numerics.h"
#endif
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#if !defined(NUMERICS_HEADER_FIRST)
#include "numerics.h"
#endif

#include "client_checks.inc"

int main() {
  Check(DOMAIN == 1 && SING == 2 && PLOSS == 6, "DOMAIN, SING and PLOSS");
  Check(std::sqrt(4.0) == 2.0, "std::sqrt");
  return RunChecks();
}
