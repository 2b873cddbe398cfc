// The error of a result in units in the last place of its format, against an exact value from MPFR:
// shared by the accuracy report and numcalc's comparison mode.
#pragma once

#include <mpfr.h>

namespace accuracy {

// The precision of the exact values.
constexpr mpfr_prec_t kPrecision = 200;

// The formats a result is measured in: double (53 bits), float (24) and the 80-bit format (64).
enum class Format { Double, Float, Extended };

// Error of got against the exact value, in units of the last place of the format. A NaN, an infinity
// or a zero on one side only (against the correctly rounded value) counts as a wrong class, with error
// 0 in the statistics. got must be a value of the format.
double UlpError(long double got, mpfr_srcptr exact, Format format, bool &wrong_class);

// The double and float forms (single: float).
inline double UlpError(double got, mpfr_srcptr exact, bool single, bool &wrong_class) {
  return UlpError(static_cast<long double>(got), exact, single ? Format::Float : Format::Double, wrong_class);
}

// The exact value correctly rounded to the format (to nearest, ties to even).
long double Rounded(mpfr_srcptr exact, Format format);

}  // namespace accuracy
