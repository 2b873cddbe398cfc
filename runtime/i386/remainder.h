// The remainder's one-step way on i386 (and Win32), for cruntime.cpp (inside its anonymous namespace):
// none. i386 has no 128 / 64-bit division and keeps the x87 for every operand pair. The twin of
// x86_64/remainder.h.
#pragma once

inline bool OneStepOperands(uint64_t bx, uint64_t by) {
  (void)bx;
  (void)by;
  return false;
}

inline void SetQuotientConditionCodes(unsigned) {}
inline uint64_t OneStepRemainder(uint64_t, uint64_t, unsigned *) { return 0; }
