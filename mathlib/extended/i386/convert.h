// The usual paths of the 80-bit conversions to double and float on i386, for convert.cpp (which holds
// the general paths and the entries): the rounding in 32-bit words, by an addition whose carry is the
// decision to round up.
#pragma once

#include <x86intrin.h>

#include "../common.h"

namespace numerics::ext80 {
namespace {

// In 32-bit words: adding 2^10 - 1 plus the lowest kept bit (bit 11, counted as 1) carries into bit 11
// exactly when rounding to nearest, ties to even, goes up; a carry out of the significand leaves its
// fraction bits zero (2^63) and raises the exponent. A field of 32767 gives an exponent beyond the
// normal range, for the whole conversion.
inline bool ToDoubleUsual(Extended x, uint64_t *bits) {
  const uint32_t hi = static_cast<uint32_t>(x.sig >> 32), lo = static_cast<uint32_t>(x.sig);
  uint32_t rounded_lo, rounded_hi;
  unsigned char carry = _addcarry_u32(0, lo, 0x3FFu + (lo >> 11 & 1), &rounded_lo);
  carry = _addcarry_u32(carry, hi, 0, &rounded_hi);
  const int e = static_cast<int>(ExponentOf(x)) - kDoubleRebias + carry;
  if (__builtin_expect(e - 1u >= 2046u, 0)) return false;
  const uint32_t high =
      static_cast<uint32_t>(x.se >> 15) << 31 | static_cast<uint32_t>(e) << 20 | (rounded_hi >> 11 & 0x000FFFFFu);
  *bits = static_cast<uint64_t>(high) << 32 | (rounded_hi << 21 | rounded_lo >> 11);
  return true;
}

// In 32-bit words: the rounding to 24 bits needs only the high word and whether the low one is zero.
// Adding 2^39 - 1 plus the lowest kept bit (bit 40, counted as 1) carries into bit 40 exactly when
// rounding to nearest, ties to even, goes up: in the high word that is 0x7F plus the carry out of the
// low word, which is 1 unless both the low word and that bit are 0. A carry out of the significand
// leaves its fraction bits zero (2^63) and raises the exponent.
inline uint32_t FloatBits(Extended x) {
  const uint32_t hi = static_cast<uint32_t>(x.sig >> 32), lo = static_cast<uint32_t>(x.sig);
  const uint32_t sign = static_cast<uint32_t>(x.se >> 15) << 31;
  uint32_t rounded;
  const unsigned char carry =
      _addcarry_u32(0, hi, 0x7Fu + static_cast<uint32_t>((lo | (hi >> 8 & 1)) != 0), &rounded);
  const uint32_t fraction = rounded >> 8 & 0x007FFFFFu;
  const unsigned field = ExponentOf(x);
  if (__builtin_expect(field == kMaxExponent, 0)) return sign | 0x7F800000u | fraction;
  const int e = static_cast<int>(field) - kFloatRebias + carry;
  if (e <= 0) return 0;
  if (e >= 255) return sign | 0x7F800000u;
  return sign | static_cast<uint32_t>(e) << 23 | fraction;
}

}  // namespace
}  // namespace numerics::ext80
