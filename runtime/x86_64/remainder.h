// The remainder's one-step way on x86_64, for cruntime.cpp (inside its anonymous namespace): both
// operands normal, and the divisor's exponent at most 63 below the dividend's: the x87's FPREM completes
// in one step, and one division of the dividend's significand, shifted by the exponent difference, by
// the divisor's gives the same remainder and quotient bits (with no x87 exception in either case). Its
// twin for i386 is i386/remainder.h.
#pragma once

inline bool OneStepOperands(uint64_t bx, uint64_t by) {
  const unsigned ex = ExponentField(bx), ey = ExponentField(by);
  return ex - 1u < 0x7FEu && ey - 1u < 0x7FEu && static_cast<int>(ex) - static_cast<int>(ey) <= 63;
}

// The remainder's bits (sign of x, exact) and the low three bits of |quotient|, for OneStepOperands.
inline uint64_t OneStepRemainder(uint64_t bx, uint64_t by, unsigned *q) {
  const int ex = static_cast<int>(ExponentField(bx)), ey = static_cast<int>(ExponentField(by));
  const uint64_t sign = bx & kSign;
  if (ex < ey) {  // |x| < |y|: the quotient is 0 and the remainder x itself
    *q = 0;
    return bx;
  }
  const unsigned d = static_cast<unsigned>(ex - ey);
  const uint64_t mx = (bx & kFraction) | (kFraction + 1), my = (by & kFraction) | (kFraction + 1);
  // mx * 2^d as hi:lo; hi < 2^52 <= my, so the quotient fits in 64 bits.
  const uint64_t hi = d == 0 ? 0 : mx >> (64 - d), lo = mx << d;
  uint64_t quotient, r;
  __asm__("divq %4" : "=a"(quotient), "=d"(r) : "a"(lo), "d"(hi), "rm"(my) : "cc");
  *q = static_cast<unsigned>(quotient) & 7;
  if (r == 0) return sign;
  // r counts units of y's last place, 2^(ey - 1075).
  const int shift = __builtin_clzll(r) - 11;  // leading bit to bit 52
  if (ey - shift >= 1) return sign | static_cast<uint64_t>(ey - shift) << 52 | ((r << shift) & kFraction);
  return sign | r << (ey - 1);  // a subnormal remainder, exact
}

// The condition codes as the x87's FPREM leaves them (C0, C3, C1 = quotient bits 2, 1, 0; C2 clear), so
// that the status word after the call is the same on both ways: FPREM of q by 1.
inline void SetQuotientConditionCodes(unsigned q) {
  const int32_t value = static_cast<int32_t>(q);
  __asm__ volatile("fld1\n\tfildl %0\n\tfprem\n\tfstp %%st(0)\n\tfstp %%st(0)" : : "m"(value) : "st", "st(1)");
}
