// Hyperbolic functions and their inverses: cosh, sinh, tanh with their intrinsic forms, and acosh,
// asinh, atanh (IF@DACOSH, IF@DASINH and IF@DATANH are second names of these three, so they take their
// argument as the build's C functions do).
//
// All are the textbook formulas on IF@DEXP, IF@DLOG and IF@DSQRT, with cut-offs:
//   cosh, sinh  (e +- 1/e)/2 with e = exp(x); |x| above ln of the largest double is an overflow report,
//               although cosh and sinh are still finite a little beyond it; at or below 2^-26 (one unit
//               above) cosh is 1 and sinh is x.
//   tanh        (1 - e)/(1 + e) with e = exp(-2x); +-1 from |x| = 64 on, x itself near zero.
//   acosh       ln(x + sqrt(x*x - 1)) for 1 <= x < 2^512.
//   asinh       ln(x + sqrt(x*x + 1)) for x with the sign clear, -asinh(-x) for x with the sign set, so
//               that large negative arguments do not cancel.
//               From 2^512 on x*x overflows, while x + sqrt(x*x -+ 1) is exactly 2x in double: both take
//               ln(x) + ln 2 there, the formula's own value, finite up to the largest double.
//   atanh       ln((1 + x)/(1 - x))/2 for |x| < 1.
// Known limits: sinh loses digits to the cancellation in e - 1/e between 1.5e-8 and about 1e-5.
#include "bits.h"
#include "decompose.h"
#include "../frame/report.h"
#include "numerics_impl.h"
#include "runtime_services.h"

using numerics::High;

namespace {

using numerics::D;

// 709.782712893384 = ln of the largest double
constexpr double kHyperbolicOverflowLimit = D(0x40862E42FEFA39EF);
constexpr double kSmallLimit = D(0x3E50000000000001);     // 1.490116119384766e-08, one unit above 2^-26
constexpr double kSaturation = 64.0;                      // tanh is +-1 in double from here on
constexpr double kSquareOverflow = D(0x5FF0000000000000);  // 2^512: x*x overflows from here on
constexpr double kLn2 = D(0x3FE62E42FEFA39EF);             // 0.6931471805599453 = ln 2

constexpr MathErrorCode kCoshOverflow = 0x8105;     // FUNC_COSH | M_OVERFLOW | V_HUGEVAL
constexpr MathErrorCode kSinhOverflow = 0x8106;     // FUNC_SINH | M_OVERFLOW | V_HUGEVAL
constexpr MathErrorCode kSinhNegOverflow = 0x1106;  // FUNC_SINH | M_OVERFLOW | V_NEG_HUGEVAL
constexpr MathErrorCode kAcoshDomain = 0x1048;      // FUNC_ACOSH | M_DOMAIN | V_NEG_HUGEVAL
constexpr MathErrorCode kAtanhDomain = 0x104C;      // FUNC_ATANH | M_DOMAIN | V_NEG_HUGEVAL

}  // namespace

extern "C" {

double nm_IF_DCOSH(double x) {
  const double a = numerics::Fabs(x);
  if (a > kHyperbolicOverflowLimit) return numerics::Report(kCoshOverflow, x);
  if (a > kSmallLimit) {
    const double e = nm_IF_DEXP(numerics::InRegister(x));
    return (e + 1.0 / e) * 0.5;
  }
  return 1.0;
}

double nm_cosh(double x) { return nm_IF_DCOSH(x); }

float nm_IF_COSH(float x) { return static_cast<float>(nm_IF_DCOSH(x)); }

double nm_IF_DSINH(double x) {
  const double a = numerics::Fabs(x);
  if (a > kHyperbolicOverflowLimit) {
    return numerics::Report(High(x) < 0 ? kSinhNegOverflow : kSinhOverflow, x);
  }
  if (a > kSmallLimit) {
    const double e = nm_IF_DEXP(numerics::InRegister(x));
    return (e - 1.0 / e) * 0.5;
  }
  return x;
}

double nm_sinh(double x) { return nm_IF_DSINH(x); }

float nm_IF_SINH(float x) { return static_cast<float>(nm_IF_DSINH(x)); }

double nm_IF_DTANH(double x) {
  const double a = numerics::Fabs(x);
  if (a >= kSaturation) return High(x) < 0 ? -1.0 : 1.0;
  if (a <= kSmallLimit) return x;
  const double e = nm_IF_DEXP(-2.0 * x);
  return (1.0 - e) / (1.0 + e);
}

double nm_tanh(double x) { return nm_IF_DTANH(x); }

float nm_IF_TANH(float x) { return static_cast<float>(nm_IF_DTANH(x)); }

double nm_acosh(double x) {
  if (x < 1.0) return numerics::Report(kAcoshDomain, x);
  if (x >= kSquareOverflow) return nm_IF_DLOG(x) + kLn2;
  return nm_IF_DLOG(x + nm_IF_DSQRT(x * x - 1.0));
}

double nm_asinh(double x) {
  if (High(x) < 0) return -nm_asinh(-x);
  if (x >= kSquareOverflow) return nm_IF_DLOG(x) + kLn2;
  return nm_IF_DLOG(x + nm_IF_DSQRT(x * x + 1.0));
}

double nm_atanh(double x) {
  if (numerics::Fabs(x) >= 1.0) return numerics::Report(kAtanhDomain, x);
  return 0.5 * nm_IF_DLOG((1.0 + x) / (1.0 - x));
}

}  // extern "C"
