// Classification of float, double and 80-bit values on their bit patterns, sign and finiteness tests,
// the three-way upper-half sign test, and the x87 status word.
#include "bits.h"
#include "numerics_impl.h"
#include "runtime_services.h"

using numerics::Bits;
using numerics::High;
using numerics::Load;

extern "C" {

int nm__FDClass(double x) {
  const uint64_t b = Bits(x);
  const uint32_t hi = static_cast<uint32_t>(b >> 32), lo = static_cast<uint32_t>(b);
  if ((hi & 0x7FF00000u) == 0x7FF00000u)
    return (hi & 0x7FFFFFFFu) == 0x7FF00000u && lo == 0 ? CLASS_INFINITY : CLASS_NAN;
  if ((hi & 0x7FFFFFFFu) == 0 && lo == 0) return CLASS_ZERO;
  return (hi & 0x7FF00000u) != 0 ? CLASS_NORMAL : CLASS_DENORMAL;
}

int nm__FSClass(float x) {
  const uint32_t b = Bits(x), magnitude = b & 0x7FFFFFFFu;
  if ((b & 0x7F800000u) == 0x7F800000u) return magnitude == 0x7F800000u ? CLASS_INFINITY : CLASS_NAN;
  if (magnitude == 0) return CLASS_ZERO;
  return (b & 0x7F800000u) != 0 ? CLASS_NORMAL : CLASS_DENORMAL;
}

// An exponent other than 0 and 0x7FFF is normal whether or not the integer bit is set (unnormals);
// only the significand 0x8000000000000000 under the all-ones exponent is an infinity.
int nm__FLClass(ExtendedReal x) {
  const numerics::Extended v = Load(&x);
  const unsigned exponent = v.se & 0x7FFFu;
  if (exponent == 0x7FFF) return v.sig == 0x8000000000000000ull ? CLASS_INFINITY : CLASS_NAN;
  if (exponent == 0) return v.sig == 0 ? CLASS_ZERO : CLASS_DENORMAL;
  return CLASS_NORMAL;
}

int nm__FDSign(double x) { return static_cast<int>(Bits(x) >> 63); }
int nm__FSSign(float x) { return static_cast<int>(Bits(x) >> 31); }
int nm__FLSign(ExtendedReal x) { return x.bytes[9] >> 7; }

int nm__finite(double x) { return (High(x) & 0x7FF00000) != 0x7FF00000; }

// Looks at the upper half only: +0.0 and positive values below 2^-1042 give 0, -0.0 gives -1.
int nm___sgn(double x) {
  const int32_t hi = High(x);
  return hi == 0 ? 0 : hi < 0 ? -1 : 1;
}

unsigned nm__status87(void) {
  if (!__8087) return 0;
  unsigned short sw;
  __asm__ volatile("fnstsw %0" : "=m"(sw));
  return sw;
}

unsigned nm__clear87(void) {
  if (!__8087) return 0;
  unsigned short sw;
  __asm__ volatile("fnstsw %0\n\tfnclex" : "=m"(sw));
  return sw;
}

}  // extern "C"
