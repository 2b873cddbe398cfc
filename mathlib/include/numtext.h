// Internals shared by the decimal text conversions (mathlib/numtext): the table of powers of ten and the
// scaling by a power of ten, used by both directions.
#pragma once

#include <stdint.h>

#include "bits.h"

namespace numerics::numtext {

// One 12-byte slot of PowersOfTen: the ten bytes of an 80-bit value (significand low word first, then
// the sign/exponent word) and two zero bytes.
struct PowerOfTenSlot {
  uint32_t sig_low, sig_high;
  uint16_t se, zero;
};
static_assert(sizeof(PowerOfTenSlot) == 12, "12-byte slots");

// Entry k (0..12) is 10^(2^k) rounded to nearest; entry 13 stands for 10^8192 and holds infinity.
constexpr int kPowersOfTen = 14;
extern const PowerOfTenSlot PowersOfTen[kPowersOfTen];

inline Extended PowerOfTen(int k) {
  const PowerOfTenSlot &s = PowersOfTen[k];
  return Extended{static_cast<uint64_t>(s.sig_high) << 32 | s.sig_low, s.se};
}

// *x becomes *x times 10^n (divided by 10^-n for n < 0), in the software 80-bit arithmetic. Beyond about
// 4932 decimal orders the result is infinity or zero.
void ScaleByPowerOfTen(Extended *x, int n);

}  // namespace numerics::numtext
