// Bit-level access to float, double and ExtendedReal values, shared by every family.
#pragma once

#include <stdint.h>
#include <string.h>

#include "numerics_types.h"

namespace numerics {

// The library is compiled with -fno-builtin, under which memcpy is a real call: these use the compiler's
// own bit cast and copy so that they cost nothing.
constexpr uint64_t Bits(double x) { return __builtin_bit_cast(uint64_t, x); }
constexpr double FromBits(uint64_t b) { return __builtin_bit_cast(double, b); }
constexpr uint32_t Bits(float x) { return __builtin_bit_cast(uint32_t, x); }
constexpr float FloatFromBits(uint32_t b) { return __builtin_bit_cast(float, b); }

// The upper 32 bits of a double, read as a signed integer (the library's zero and sign test).
constexpr int32_t High(double x) { return static_cast<int32_t>(Bits(x) >> 32); }
constexpr uint32_t Low(double x) { return static_cast<uint32_t>(Bits(x)); }

// An ExtendedReal as plain values: the 64-bit significand and the sign/exponent word.
struct Extended {
  uint64_t sig;
  uint16_t se;
};

inline Extended Load(const ExtendedReal *p) {
  Extended v;
  __builtin_memcpy(&v.sig, p->bytes, 8);
  __builtin_memcpy(&v.se, p->bytes + 8, 2);
  return v;
}

// Writes exactly the ten bytes of *p.
inline void Store(ExtendedReal *p, Extended v) {
  __builtin_memcpy(p->bytes, &v.sig, 8);
  __builtin_memcpy(p->bytes + 8, &v.se, 2);
}

}  // namespace numerics
