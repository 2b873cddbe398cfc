// The usual paths of the 80-bit conversions to double and float on x86_64, for convert.cpp (which holds
// the general paths and the entries): the rounding on the 64-bit significand.
#pragma once

#include "../common.h"

namespace numerics::ext80 {
namespace {

// The double: a normal result, or false for the whole conversion.
inline bool ToDoubleUsual(Extended x, uint64_t *bits) {
  unsigned exponent = ExponentOf(x);
  const uint64_t sig = RoundSignificand(x.sig, 11, &exponent);
  const int e = static_cast<int>(exponent) - kDoubleRebias;
  if (__builtin_expect(e - 1u >= 2046u || ExponentOf(x) == kMaxExponent, 0)) return false;
  *bits = static_cast<uint64_t>(x.se >> 15) << 63 | static_cast<uint64_t>(e) << 52 | (sig >> 11 & 0x000FFFFFFFFFFFFFull);
  return true;
}

// The float bits, for every operand.
inline uint32_t FloatBits(Extended x) {
  const uint32_t sign = static_cast<uint32_t>(x.se >> 15) << 31;
  const unsigned field = ExponentOf(x);
  unsigned exponent = field;
  const uint64_t sig = RoundSignificand(x.sig, 40, &exponent);
  const uint32_t fraction = static_cast<uint32_t>(sig >> 40) & 0x007FFFFFu;
  if (__builtin_expect(field == kMaxExponent, 0)) return sign | 0x7F800000u | fraction;
  const int e = static_cast<int>(exponent) - kFloatRebias;
  if (e <= 0) return 0;
  if (e >= 255) return sign | 0x7F800000u;
  return sign | static_cast<uint32_t>(e) << 23 | fraction;
}

}  // namespace
}  // namespace numerics::ext80
