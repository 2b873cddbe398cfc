// Bit-field work on doubles shared by the exported fabs, frexp and ldexp and the software paths that
// take values apart in line. No floating-point arithmetic: masks, shifts and the exponent field.
//
// A double whose upper half (upper 32 bits) is all zero counts as zero: +0.0 and the positive values
// below 2^-1042 pass through unchanged with exponent 0. Other subnormals, -0.0 among them, are
// normalised first (a zero significand passes through unchanged); infinities and NaNs pass through.
#pragma once

#include <stdint.h>

#include "bits.h"
#include "runtime_services.h"

namespace numerics {

constexpr uint64_t kSignBit = 0x8000000000000000ull;
constexpr uint64_t kExponentField = 0x7FF0000000000000ull;
constexpr uint64_t kFraction = 0x000FFFFFFFFFFFFFull;

// The sign bit cleared in an SSE register (no trip of the bits through integer registers and memory).
inline double Fabs(double x) { return __builtin_fabs(x); }

// True for +infinity and -infinity (exponent field all ones, fraction zero).
inline bool IsInfinite(double x) { return (Bits(x) & ~kSignBit) == kExponentField; }

// A double split into its sign with fraction (b) and its exponent field (e), a subnormal rewritten as a
// normal significand with an exponent of 0 or below. False for a zero significand (nothing to scale).
inline bool Unpack(double x, uint64_t &b, int &e) {
  b = Bits(x);
  e = static_cast<int>((b >> 52) & 0x7FF);
  if (e != 0) return true;
  uint64_t fraction = b & kFraction;
  if (fraction == 0) return false;
  const int shift = __builtin_clzll(fraction) - 11;  // leading bit to bit 52
  fraction <<= shift;
  e = 1 - shift;
  b = (b & kSignBit) | (fraction & kFraction);
  return true;
}

// x = result * 2^*exponent with 0.5 <= |result| < 1 for every finite non-zero x that is not treated as
// zero. Infinities and NaNs are returned unchanged with the exponent 1025 (their field less 1022), so
// every exponent threshold of the callers counts them as huge.
inline double Frexp(double x, int *exponent) {
  uint64_t b;
  int e;
  if (High(x) == 0 || !Unpack(x, b, e)) {
    *exponent = 0;
    return x;
  }
  *exponent = e - 1022;
  if (e == 0x7FF) return x;
  return FromBits((b & ~kExponentField) | (uint64_t{1022} << 52));
}

// x * 2^n with n clamped to [-16000, 16000]. A result below the normal range is +0.0 with no report; one
// above it sets ERANGE and is +HUGE_VAL or -HUGE_VAL by the sign of x, without the handler.
inline double Ldexp(double x, int n) {
  uint64_t b;
  int e;
  if (High(x) == 0 || !Unpack(x, b, e) || e == 0x7FF) return x;
  n = n < -16000 ? -16000 : n > 16000 ? 16000 : n;
  const int scaled = e + n;
  if (scaled <= 0) return 0.0;
  if (scaled >= 2047) {
    __set_ERANGE();
    return (b & kSignBit) ? -_HugeValue : _HugeValue;
  }
  return FromBits((b & ~kExponentField) | (static_cast<uint64_t>(scaled) << 52));
}

// modf: the runtime's __ModF on a local copy of x and a local integral part; the integral part is stored
// through integral and the fraction returned. In line, so that the software paths that split a value
// call the runtime directly.
inline double Modf(double x, double *integral) {
  double fraction = x, whole;
  __ModF(&fraction, &whole);
  *integral = whole;
  return fraction;
}

}  // namespace numerics
