/*
 * Settles mismatches of class first, returning 0 for them, then subtracts the remaining finite
 * pairs in MPFR and scales the difference by the format's spacing at the exact value.
 */
#include "ulp_error.h"

#include <algorithm>
#include <cmath>

namespace accuracy {

long double Rounded(mpfr_srcptr exact, Format format) {
  switch (format) {
    case Format::Float: return static_cast<long double>(mpfr_get_flt(exact, MPFR_RNDN));
    case Format::Double: return static_cast<long double>(mpfr_get_d(exact, MPFR_RNDN));
    case Format::Extended: break;
  }
  return mpfr_get_ld(exact, MPFR_RNDN);
}

double UlpError(long double got, mpfr_srcptr exact, Format format, bool &wrong_class) {
  wrong_class = false;
  const bool got_nan = std::isnan(got), got_inf = std::isinf(got);
  if (mpfr_nan_p(exact) || got_nan) {
    wrong_class = mpfr_nan_p(exact) != got_nan;
    return 0;
  }
  // The correctly rounded value decides whether the true result overflows the format.
  const long double rounded = Rounded(exact, format);
  // Infinities of equal sign match; a zero against a nonzero rounded value does not.
  if (std::isinf(rounded) || got_inf || (rounded == 0) != (got == 0)) {
    wrong_class = got != rounded;
    return 0;
  }
  const int precision = format == Format::Float ? 24 : format == Format::Double ? 53 : 64;
  const long min_exponent = format == Format::Float ? -149 : format == Format::Double ? -1074 : -16445;
  // MPFR significands lie in [0.5, 1), so 1.0 has exponent 1 and its double spacing is 2^(1-53) =
  // 2^-52. The floor keeps the subnormal spacing, and a zero has no exponent to read.
  const long e = mpfr_zero_p(exact) ? min_exponent : std::max<long>(mpfr_get_exp(exact) - precision, min_exponent);
  mpfr_t d;
  mpfr_init2(d, kPrecision);
  mpfr_set_ld(d, got, MPFR_RNDN);
  mpfr_sub(d, d, exact, MPFR_RNDN);
  mpfr_abs(d, d, MPFR_RNDN);
  mpfr_mul_2si(d, d, -e, MPFR_RNDN);
  const double error = mpfr_get_d(d, MPFR_RNDN);
  mpfr_clear(d);
  return error;
}

}  // namespace accuracy
