// Square root and magnitude: sqrt and its intrinsic forms on one worker, IF@DSQRT; the integer square
// root of an 80-bit value, __sqrt, which serves the software path through __sqrtd; hypot and cabs.
//
// IF@DSQRT reports any argument with the sign bit set (-0.0 included) as a domain error, then takes the
// x87's FSQRT when the runtime reports one. The software path returns an argument whose upper half is
// zero unchanged (+0.0, and the positive values below 2^-1042, whose true root it does not compute) and
// otherwise goes through the 80-bit root, rounded back to double by the conversion.
//
// __sqrt works on the 64-bit significand S and the unbiased exponent e: the result exponent is floor(e/2),
// and its significand the integer root of N * 2^32 with N = S * 2^32 (e odd) or S * 2^31 (e even), a
// 96-bit integer. A 32-bit Newton iteration from above on the upper 64 bits of N gives g, one long
// division of N by g extends it to 64 quotient bits, and the root is (g * 2^32 + Q) / 2 rounded up: the
// correctly rounded root or one unit above it in the last of its 64 bits. Zeros stay, +infinity stays,
// other NaNs and infinities become quiet NaNs, negative values and unnormals the indefinite NaN; an 80-bit
// denormal is normalised first.
//
// hypot and cabs add the squares directly. Only when that sum overflows to infinity from finite
// arguments, or falls below the smallest normal double while an argument is not zero, they scale as the
// double-complex modulus does: a * sqrt(1 + (b/a)^2) with a the larger magnitude. A scaled result that
// is still infinite sets ERANGE, as ldexp does beyond the range, without the handler.
#include "bits.h"
#include "decompose.h"
#include "../extended/extended.h"
#include "../frame/report.h"
#include "numerics_impl.h"
#include "runtime_services.h"

using numerics::Bits;
using numerics::High;
using numerics::ext80::kBias;

namespace {

constexpr numerics::Extended kIndefinite = numerics::ext80::kDefaultNaN;  // the indefinite NaN
constexpr MathErrorCode kSqrtDomain = 0x2043;  // FUNC_SQRT | M_DOMAIN | V_ZERO

// The integer square root of N * 2^32, N = S * 2^32 when odd, else S * 2^31; S has its top bit set.
uint64_t RootSignificand(uint64_t s, bool odd) {
  // N as three 32-bit words: top, middle, low.
  const uint32_t top = static_cast<uint32_t>(odd ? s >> 32 : s >> 33);
  const uint32_t middle = static_cast<uint32_t>(odd ? s : s >> 1);
  const uint32_t low = odd ? 0 : static_cast<uint32_t>(s) << 31;
  uint32_t g;
  uint64_t quotient;        // low 64 bits of the 65-bit quotient of N by g
  unsigned quotient_carry;  // its bit 64
  if (top == 0xFFFFFFFFu) {
    if (middle == 0xFFFFFFFFu) return 0xFFFFFFFFFFFFFFFFull;
    g = 0xFFFFFFFFu;
    quotient = ((static_cast<uint64_t>(middle) << 32) | low) / g;
    quotient_carry = 1;
  } else {
    const uint64_t t = (static_cast<uint64_t>(top) << 32) | middle;
    g = 0x80000000u + (top >> 1);
    uint64_t q, r;
    for (;;) {
      q = t / g;
      r = t % g;
      if (g - 1 <= q) break;
      g = static_cast<uint32_t>((g + q) >> 1);  // 33-bit sum, truncated
    }
    quotient = (q << 32) + (((r << 32) | low) / g);
    quotient_carry = 0;
  }
  // X = g * 2^32 + Q, 65 bits; the root is X / 2 with the bit shifted out added back.
  const uint64_t x = (static_cast<uint64_t>(g) << 32) + quotient;
  const uint64_t x_top = quotient_carry + (x < quotient ? 1u : 0u);
  return ((x_top << 63) | (x >> 1)) + (x & 1);
}

// sqrt(x*x + y*y) with the squares added in double; see the file comment for when it scales.
double Magnitude(double x, double y) {
  constexpr double kInfinity = __builtin_inf();
  constexpr double kSmallestNormal = __builtin_bit_cast(double, 0x0010000000000000ull);  // 2^-1022
  const double sum = x * x + y * y;
  double a = numerics::Fabs(x), b = numerics::Fabs(y);
  const bool overflowed = sum == kInfinity && a != kInfinity && b != kInfinity;
  const bool underflowed = sum < kSmallestNormal && (a != 0 || b != 0);
  if (!overflowed && !underflowed) return nm_IF_DSQRT(sum);
  // The double-complex modulus: the larger magnitude times sqrt(1 + ratio^2).
  double r;
  if (a > b) {
    const double ratio = b / a;
    r = a * nm_IF_DSQRT(1.0 + ratio * ratio);
  } else {
    const double ratio = a / b;
    r = b * nm_IF_DSQRT(1.0 + ratio * ratio);
  }
  if (r == kInfinity) __set_ERANGE();  // the true value is beyond the double range
  return r;
}

// The integer square root of an 80-bit value: special operands in their order, then the root of a
// normal (or normalised denormal) value.
numerics::Extended Root(numerics::Extended v) {
  const unsigned exponent = v.se & 0x7FFFu;
  if (v.sig == 0) {
    return exponent != 0 ? kIndefinite : v;  // zeros stay; a pseudo-infinity or unnormal zero does not
  }
  const uint32_t hi = static_cast<uint32_t>(v.sig >> 32), lo = static_cast<uint32_t>(v.sig);
  if (lo == 0 && hi != 0 && v.se == 0x7FFF) return v;  // +infinity, or a positive NaN with lo zero
  if (exponent == 0x7FFF) {                         // other infinities and NaNs
    v.sig |= 0xC000000000000000ull;
    return v;
  }
  if (v.se & 0x8000u) return kIndefinite;  // negative, not zero
  uint64_t s = v.sig;
  int e;
  if (exponent == 0) {  // a denormal: normalised first
    const int shift = __builtin_clzll(s);
    s <<= shift;
    e = 1 - kBias - shift;
  } else if (!(s >> 63)) {  // an unnormal
    return kIndefinite;
  } else {
    e = static_cast<int>(exponent) - kBias;
  }
  return {RootSignificand(s, (e & 1) != 0), static_cast<uint16_t>((e >> 1) + kBias)};
}


}  // namespace

extern "C" {

double nm_IF_DSQRT(double x) {
  if (Bits(x) >> 63) return numerics::Report(kSqrtDomain, x);
  if (__real87) return nm___sqrt87(x);
  if (High(x) == 0) return x;
  return nm___sqrtd(x);
}

double nm_sqrt(double x) { return nm_IF_DSQRT(x); }

float nm_IF_SQRT(float x) { return static_cast<float>(nm_IF_DSQRT(x)); }

// Through the 80-bit format: exact conversion up, the integer root, and the conversion down, whose
// rounding to nearest gives the result.
double nm___sqrtd(double x) {
  return numerics::FromBits(numerics::ext80::ToDoubleBits(Root(numerics::ext80::FromDouble(x))));
}

void nm___sqrt(ExtendedReal *value) { numerics::Store(value, Root(numerics::Load(value))); }

double nm_hypot(double x, double y) { return Magnitude(x, y); }

double nm_cabs(ComplexDouble z) { return Magnitude(z.re, z.im); }

}  // extern "C"
