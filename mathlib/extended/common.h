// The pieces of the 80-bit core that the general paths and every target's usual paths share: the
// format's limits, building a result, the rounding step and the test that sends a pair of operands to a
// usual path. For the files of this folder only.
#pragma once

#include <stdint.h>

#include "extended.h"

namespace numerics::ext80 {
namespace {

constexpr int kMaxExponent = 0x7FFF;

inline Extended Make(uint64_t sig, unsigned sign, unsigned exponent) {
  return Extended{sig, static_cast<uint16_t>(sign << 15 | exponent)};
}
inline Extended Infinity(unsigned sign) { return Make(kIntegerBit, sign, kMaxExponent); }
inline Extended Zero(unsigned sign) { return Make(0, sign, 0); }

// A usual path's result, into a value or into an entry's ten bytes.
inline void Put(Extended *r, Extended v) { *r = v; }
inline void Put(ExtendedReal *r, Extended v) { Store(r, v); }

// hi rounded to nearest, ties to even, on lo (bit 63 the rounding bit, bits 62-0 sticky). A carry out
// gives 2^63 and raises *exponent by one.
inline uint64_t RoundNearestEven(uint64_t hi, uint64_t lo, int *exponent) {
  const uint64_t up = (lo >> 63) & (static_cast<uint64_t>(lo << 1 != 0) | hi) & 1;
  const uint64_t sig = hi + up;
  const uint64_t carry = up & (sig == 0);
  *exponent += static_cast<int>(carry);
  return sig | carry << 63;
}

// The significand rounded to nearest, ties to even, keeping bits 63 down to `kept_low`; a carry out
// gives 2^63 and raises *exponent by one.
inline uint64_t RoundSignificand(uint64_t sig, int kept_low, unsigned *exponent) {
  const uint64_t round_bit = sig >> (kept_low - 1) & 1;
  const uint64_t sticky = (sig & ((1ull << (kept_low - 1)) - 1)) != 0;
  const uint64_t up = round_bit & (sticky | sig >> kept_low);
  const uint64_t kept = sig & ~((1ull << kept_low) - 1);
  const uint64_t rounded = kept + (up << kept_low);
  if (rounded < kept) {
    ++*exponent;
    return kIntegerBit;
  }
  return rounded;
}

// Both operands normal, the condition of every usual path: exponent fields ea and eb from 1 to 32766
// and both integer bits set (the top bits of the significands' high words `high_a`, `high_b`). One
// expression without branches: which condition fails is not predictable, only that one rarely does.
inline bool BothNormal(unsigned ea, unsigned eb, uint32_t high_a, uint32_t high_b) {
  return (ea - 1 < 0x7FFEu) & (eb - 1 < 0x7FFEu) & static_cast<bool>((high_a & high_b) >> 31);
}

}  // namespace

// The general paths of the exported operations with their stores (arith.cpp), where an entry's usual
// path hands a pair of operands over; their symbols are named here, so that a usual path written in
// assembly can jump to them.
void StoreAddGeneral(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r) __asm__("numerics_ext80_add_general");
void StoreSubtractGeneral(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r)
    __asm__("numerics_ext80_subtract_general");
void StoreMultiplyGeneral(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r)
    __asm__("numerics_ext80_multiply_general");
void StoreDivideGeneral(const ExtendedReal *a, const ExtendedReal *b, ExtendedReal *r)
    __asm__("numerics_ext80_divide_general");

}  // namespace numerics::ext80
