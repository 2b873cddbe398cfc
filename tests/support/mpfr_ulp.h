// Error in units in the last place of a double against an exact MPFR value, for the tests that check a
// stated accuracy (they link MPFR; the rest of the test support does not need it).
#pragma once

#include <mpfr.h>

namespace numerics_test {

// |got - exact| in units of 2^(exponent of exact - 53): the last place of a normal double result.
inline double UlpError(double got, mpfr_srcptr exact) {
  mpfr_t d;
  mpfr_init2(d, 200);
  mpfr_set_d(d, got, MPFR_RNDN);
  mpfr_sub(d, d, exact, MPFR_RNDN);
  mpfr_abs(d, d, MPFR_RNDN);
  mpfr_mul_2si(d, d, -(mpfr_get_exp(exact) - 53), MPFR_RNDN);
  const double e = mpfr_get_d(d, MPFR_RNDN);
  mpfr_clear(d);
  return e;
}

}  // namespace numerics_test
