// Bit-level access to float, double and ExtendedReal values, shared by every family.
// The library is compiled with -fno-builtin, so plain memcpy would be a call into the C library:
// __builtin_memcpy keeps these copies inline register moves.
#pragma once

#include <stdint.h>
#include <string.h>

#include "numerics_types.h"

namespace numerics {

inline uint64_t Bits(double x) { uint64_t b; __builtin_memcpy(&b, &x, 8); return b; }
// On i386 a 64-bit integer lives in two 32-bit registers: copied through memory, its halves would be
// stored 4 bytes at a time and read back in one 8-byte load, which cannot take them from the store buffer
// and waits until they are written. There the halves are joined in an SSE register instead (the same bits).
inline double FromBits(uint64_t b) {
#if defined(__i386__) && defined(__SSE2__)
  typedef int V4 __attribute__((vector_size(16)));
  typedef double V2 __attribute__((vector_size(16)));
  const V4 low = {static_cast<int>(static_cast<uint32_t>(b)), 0, 0, 0};
  const V4 high = {static_cast<int>(static_cast<uint32_t>(b >> 32)), 0, 0, 0};
  V4 joined;
  __asm__("punpckldq %2, %0" : "=x"(joined) : "0"(low), "x"(high));
  return __builtin_bit_cast(V2, joined)[0];
#else
  double x;
  __builtin_memcpy(&x, &b, 8);
  return x;
#endif
}
inline uint32_t Bits(float x) { uint32_t b; __builtin_memcpy(&b, &x, 4); return b; }
inline float FloatFromBits(uint32_t b) { float x; __builtin_memcpy(&x, &b, 4); return x; }
// The double of a bit pattern, for the constants and coefficient tables (a constant expression).
constexpr double D(uint64_t bits) { return __builtin_bit_cast(double, bits); }

// v itself, through a register the compiler cannot see into: no folding of the operations around it
// (such as a negation carried through a division, or a widening and narrowing taken as nothing), which
// would change the sign or the quietness of a NaN.
inline double Opaque(double v) {
  __asm__("" : "+x"(v));
  return v;
}

// v in an SSE register for the call it is passed to: on i386 a double the compiler holds in memory (an
// argument of the caller, a constant) is pushed as two 4-byte halves, which the callee's 8-byte load
// cannot take from the store buffer; from a register it is stored in one 8-byte move. The same bits.
inline double InRegister(double v) {
  __asm__("" : "+x"(v));
  return v;
}

// The upper 32 bits of a double, read as a signed integer (the library's zero and sign test).
inline int32_t High(double x) { return static_cast<int32_t>(Bits(x) >> 32); }
inline uint32_t Low(double x) { return static_cast<uint32_t>(Bits(x)); }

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
