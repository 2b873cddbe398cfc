// Arcsine, arccosine, arctangent and the two-argument arctangent, with their C and intrinsic forms.
//
// IF@DATAN is the core. With an x87 it returns __atan87; without one it reduces |x| in two steps and
// evaluates a fitted odd polynomial:
//   1. |x| > 1: atan|x| = pi/2 - atan(1/|x|);
//   2. a > 2 - sqrt(3): atan a = pi/6 + atan((sqrt(3)*a - 1)/(a + sqrt(3))), the numerator formed as
//      (sqrt(3) - 1)*a - 0.5 - 0.5 + a to keep its precision;
//   then atan a = a * P(a*a) on [0, 2 - sqrt(3)]. |x| = 1 gives pi/4 and |x| > 2^1022 gives pi/2 at
//   once; |x| below 25 * 2^-1022 (zeros included) is its own arctangent, as on the x87.
// IF@DASIN and IF@DACOS are atan(x / sqrt(1 - x*x)) and pi/2 minus it, with 1 - x*x screened first.
// IF@DATAN2 divides y by x unless the exponents show that the quotient would overflow or underflow, in
// which case the largest finite or smallest normal double of the right sign stands in for it, then moves
// the arctangent into y's half-plane. Two quotients would be NaNs: -0/-0, which takes 2^-1022 as
// (-0, -1) does (so -pi), and infinity over infinity, which takes 1 of the right sign (+-pi/4, +-3pi/4).
//
// The zero and sign tests look at the upper half of a double: +0.0 and the positive values below
// 2^-1042 are zero, every value with the sign set (-0.0 too) is negative.
#include "bits.h"
#include "decompose.h"
#include "../frame/report.h"
#include "numerics_impl.h"
#include "poly.h"
#include "runtime_services.h"

using numerics::Bits;
using numerics::High;

namespace {

using numerics::D;

constexpr double kPi = D(0x400921FB54442D18);           // 3.141592653589793
constexpr double kPiOver2 = D(0x3FF921FB54442D18);      // 1.5707963267948966
constexpr double kPiOver4 = D(0x3FE921FB54442D18);      // 0.7853981633974483
constexpr double kPiOver6 = D(0x3FE0C152382D7366);      // 0.5235987755982989
constexpr double kTwoMinusSqrt3 = D(0x3FD126145E9ECD56);  // 0.2679491924311227
constexpr double kSqrt3Minus1 = D(0x3FE76CF5D0B09955);  // 0.7320508075688773
constexpr double kSqrt3 = D(0x3FFBB67AE8584CAA);        // 1.7320508075688772
constexpr double kLargeBound = D(0x7FD0000000000000);   // 2^1022
constexpr double kSmallBound = D(0x0059000000000000);   // 5.5626846462680035e-307 = 25 * 2^-1022
constexpr double kSmallestNormal = D(0x0010000000000000);  // 2.2250738585072014e-308 = 2^-1022
constexpr double kLargestFinite = D(0x7FEFFFFFFFFFFFFF);   // 1.7976931348623157e308

// atan a = a * P(a*a) on [0, 2 - sqrt(3)], highest degree first.
constexpr double kAtan[9] = {
    D(0x3FA6BA38FC981CC3),  // 0.0443895157187
    D(0xBFB098D361010021),  // -0.06483193510303
    D(0x3FB3A8C045CD98A5),  // 0.0767936869066
    D(0xBFB7457733A14D73),  // -0.0909037114191074
    D(0x3FBC71C4E4F2A560),  // 0.11111097898051048
    D(0xBFC249248E5BB38D),  // -0.14285714102825545
    D(0x3FC9999999929D76),  // 0.1999999999872945
    D(0xBFD55555555552F0),  // -0.3333333333332993
    D(0x3FF0000000000000),  // 1.0
};

constexpr MathErrorCode kAcosDomain = 0x2041;   // FUNC_ACOS | M_DOMAIN | V_ZERO
constexpr MathErrorCode kAsinDomain = 0x2042;   // FUNC_ASIN | M_DOMAIN | V_ZERO
constexpr MathErrorCode kAtan2Domain = 0x204D;  // FUNC_ATAN2 | M_DOMAIN | V_ZERO

// The upper-half sign: 0 when the upper 32 bits are zero, -1 when the sign is set, else 1.
inline int Sign(double x) { return High(x) == 0 ? 0 : High(x) < 0 ? -1 : 1; }

double SoftAtan(double x) {
  double a = numerics::Fabs(x);
  double r;
  if (a == 1.0) {
    r = kPiOver4;
  } else if (a > kLargeBound) {
    r = kPiOver2;
  } else if (a < kSmallBound) {
    return x;
  } else {
    const bool complement = a > 1.0;
    if (complement) a = 1.0 / a;
    const bool add_pi_over_6 = a > kTwoMinusSqrt3;
    if (add_pi_over_6) a = ((((kSqrt3Minus1 * a) + (-0.5)) + (-0.5)) + a) / (a + kSqrt3);
    r = numerics::Horner(a * a, kAtan, 8) * a;
    if (add_pi_over_6) r = r + kPiOver6;
    if (complement) r = kPiOver2 - r;
  }
  return High(x) < 0 ? -r : r;
}

// The exponent that guards atan2's quotient: frexp's, except that -0.0 counts by its bit fields
// (exponent field 0, so -1022). As a negative value -0.0 must reach the replacement by 2^-1022: a zero
// quotient would tell the quadrant correction nothing.
inline int GuardExponent(double v) {
  int e;
  numerics::Frexp(v, &e);
  return Bits(v) == numerics::kSignBit ? -1022 : e;
}

}  // namespace

extern "C" {

double nm_IF_DATAN(double x) { return __real87 ? nm___atan87(x) : SoftAtan(x); }

double nm_atan(double x) { return nm_IF_DATAN(x); }

float nm_IF_ATAN(float x) { return static_cast<float>(nm_IF_DATAN(x)); }

double nm_IF_DASIN(double x) {
  const double t = 1.0 - x * x;
  if (High(t) < 0) return numerics::Report(kAsinDomain, x);
  if (High(t) == 0) return High(x) < 0 ? -kPiOver2 : kPiOver2;
  return nm_IF_DATAN(x / nm_IF_DSQRT(numerics::InRegister(t)));
}

double nm_asin(double x) { return nm_IF_DASIN(x); }

float nm_IF_ASIN(float x) { return static_cast<float>(nm_IF_DASIN(x)); }

double nm_IF_DACOS(double x) {
  const double t = 1.0 - x * x;
  if (High(t) < 0) return numerics::Report(kAcosDomain, x);
  if (High(t) == 0) return High(x) < 0 ? kPi : 0.0;
  return kPiOver2 - nm_IF_DATAN(x / nm_IF_DSQRT(numerics::InRegister(t)));
}

double nm_acos(double x) { return nm_IF_DACOS(x); }

float nm_IF_ACOS(float x) { return static_cast<float>(nm_IF_DACOS(x)); }

double nm_IF_DATAN2(double y, double x) {
  const int sy = Sign(y), sx = Sign(x);
  if (sy == 0) {
    if (sx == 0) return numerics::Report(kAtan2Domain, y, x);
    return sx < 0 ? kPi : 0.0;
  }
  if (sx == 0) return sy > 0 ? kPiOver2 : -kPiOver2;

  const int d = GuardExponent(y) - GuardExponent(x);
  double t;
  if (d > 1024)
    t = sx == sy ? kLargestFinite : -kLargestFinite;
  else if (d < -1021 || (Bits(y) == numerics::kSignBit && Bits(x) == numerics::kSignBit))
    t = sx == sy ? kSmallestNormal : -kSmallestNormal;
  else if (numerics::IsInfinite(y) && numerics::IsInfinite(x))
    t = sx == sy ? 1.0 : -1.0;
  else
    t = y / x;

  const double r = nm_IF_DATAN(t);
  const int sr = Sign(r);
  if (sy < 0 && sr > 0) return r + (-kPi);
  if (sy > 0 && sr < 0) return r + kPi;
  return r;
}

double nm_atan2(double y, double x) { return nm_IF_DATAN2(y, x); }

float nm_IF_ATAN2(float y, float x) { return static_cast<float>(nm_IF_DATAN2(y, x)); }

}  // extern "C"
